#pragma once

#include "tordexa/ffmpeg.h"

#include <string>

class Deadline;

// The video stream of one file: opened through the file protocol only and
// with the demuxers of video files only, so a playlist or a concatenation
// list cannot make the extractor read other files or the network. Every
// read is broken off when the deadline passes.
class VideoSource {
public:
    explicit VideoSource(const Deadline &deadline);
    ~VideoSource();
    VideoSource(const VideoSource &) = delete;
    VideoSource &operator=(const VideoSource &) = delete;

    // False with the reason in error.
    bool open(const std::string &path, std::string &error);

    // Seconds of the stream's first frame and of its playable length. When
    // the file states no length the stream is read through once to find it.
    double startTime() const { return m_start; }
    double duration() const { return m_duration; }
    // How far a player turns the picture, clockwise: 0, 90, 180 or 270.
    int rotation() const { return m_rotation; }
    AVRational sampleAspect(const AVFrame &frame) const;

    // The first frame shown at or after the given second: the stream is
    // sought to the key frame before it and decoded forward. Near the end it
    // may be the last frame; null when nothing could be decoded or the
    // deadline has passed. Valid until the next call.
    const AVFrame *frameAt(double seconds);

private:
    bool openDecoder(std::string &error);
    bool findDuration();
    enum class SeekBy { Time, Bytes };
    bool seek(double seconds, SeekBy by);
    // The first frame decoded on the way to the given second.
    const AVFrame *firstFrameFor(double seconds, double halfFrame);
    // The next decoded frame, or null at the end of the stream.
    const AVFrame *nextFrame();
    bool feedDecoder();
    double secondsOf(const AVFrame &frame) const;

    const Deadline &m_deadline;
    AVFormatContext *m_format = nullptr;
    CodecContextPtr m_decoder;
    FramePtr m_frame;
    FramePtr m_previous;
    PacketPtr m_packet;
    AVStream *m_stream = nullptr;
    double m_start = 0;
    double m_duration = 0;
    double m_position = -1; // seconds of the last decoded frame; -1 after a seek
    double m_wanted = 0; // frames shown before this second are not asked for
    int m_rotation = 0;
    bool m_draining = false;
    bool m_keyReached = true; // false from a seek to the first key frame read after it
};
