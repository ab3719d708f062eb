#include "tordexa/videosource.h"

#include "tordexa/deadline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

// The demuxers of the video files that the snapshot dialog hands over.
const char *const videoDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,asf,mpeg,mpegts,"
                                  "mpegvideo,flv,live_flv,rm,h264,hevc,m4v,dv,ogg,nut,ivf";

// Closer than this, decoding on is cheaper than seeking again.
constexpr double forwardReach = 1.0;
// Frames decoded from a key frame to the wanted one at most (a very long
// group of pictures, or broken time stamps).
constexpr long maxForwardFrames = 1500;
// Packets that do not decode in a row before the stream counts as broken.
constexpr int maxBadPackets = 200;
// Time spent reading a file without a stated length to measure it.
constexpr auto durationScanBudget = std::chrono::seconds(4);

int normalisedRotation(double counterClockwise)
{
    const int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    return ((clockwise % 360) + 360) % 360;
}

} // namespace

VideoSource::VideoSource(const Deadline &deadline)
    : m_deadline(deadline)
    , m_frame(av_frame_alloc())
    , m_previous(av_frame_alloc())
    , m_packet(av_packet_alloc())
{
}

VideoSource::~VideoSource()
{
    avformat_close_input(&m_format);
}

bool VideoSource::open(const std::string &path, std::string &error)
{
    std::error_code fileError;
    if (!std::filesystem::is_regular_file(path, fileError)) {
        error = "동영상 파일이 없습니다: " + path;
        return false;
    }
    if (!m_frame || !m_previous || !m_packet || !(m_format = avformat_alloc_context())) {
        error = "메모리가 부족합니다";
        return false;
    }
    m_format->interrupt_callback.callback = &Deadline::interruptCallback;
    m_format->interrupt_callback.opaque = const_cast<Deadline *>(&m_deadline);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", videoDemuxers, 0);
    // The file protocol, so that no part of the path is read as a protocol name.
    const int opened = avformat_open_input(&m_format, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(m_format, nullptr) < 0) {
        error = "동영상으로 읽을 수 없습니다: " + path;
        return false;
    }
    return openDecoder(error);
}

bool VideoSource::openDecoder(std::string &error)
{
    int index = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A cover picture is not the video.
    for (unsigned i = 0;
         (index < 0 || m_format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)
         && i < m_format->nb_streams;
         ++i) {
        const AVStream *stream = m_format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            index = static_cast<int>(i);
    }
    if (index < 0 || m_format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) {
        error = "영상 트랙이 없습니다";
        return false;
    }
    m_stream = m_format->streams[index];
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (static_cast<int>(i) != index)
            m_format->streams[i]->discard = AVDISCARD_ALL;

    const AVCodec *codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
    m_decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), m_stream->codecpar) < 0) {
        error = "이 영상 형식은 풀 수 없습니다";
        return false;
    }
    m_decoder->pkt_timebase = m_stream->time_base;
    m_decoder->thread_count = 0;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
        error = "영상 디코더를 열 수 없습니다";
        return false;
    }

    if (const auto *matrix = reinterpret_cast<const int32_t *>(
            av_stream_get_side_data(m_stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)))
        m_rotation = normalisedRotation(av_display_rotation_get(matrix));

    const double base = av_q2d(m_stream->time_base);
    if (m_stream->start_time != AV_NOPTS_VALUE)
        m_start = m_stream->start_time * base;
    else if (m_format->start_time != AV_NOPTS_VALUE)
        m_start = m_format->start_time / double(AV_TIME_BASE);
    if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0)
        m_duration = m_stream->duration * base;
    else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_duration = m_format->duration / double(AV_TIME_BASE);
    if (m_duration <= 0 && !findDuration()) {
        error = "영상의 길이를 알 수 없습니다";
        return false;
    }
    return true;
}

bool VideoSource::findDuration()
{
    const auto scanEnd = Deadline::Clock::now() + durationScanBudget;
    const double base = av_q2d(m_stream->time_base);
    double first = -1;
    double end = -1;
    bool complete = false;
    while (!m_deadline.expired() && Deadline::Clock::now() < scanEnd) {
        if (av_read_frame(m_format, m_packet.get()) < 0) {
            complete = true;
            break;
        }
        if (m_packet->stream_index == m_stream->index && m_packet->pts != AV_NOPTS_VALUE) {
            const double at = m_packet->pts * base;
            if (first < 0 || at < first)
                first = at;
            end = std::max(end, at + std::max<int64_t>(m_packet->duration, 0) * base);
        }
        av_packet_unref(m_packet.get());
    }
    if (first < 0 || end <= first || m_deadline.expired())
        return false;
    m_start = first;
    m_duration = end - first;
    // Not read to the end: the part read tells the rest by its share of the bytes.
    const int64_t read = avio_tell(m_format->pb);
    const int64_t size = avio_size(m_format->pb);
    if (!complete && read > 0 && size > read)
        m_duration *= double(size) / double(read);
    return seek(m_start, SeekBy::Time) || seek(m_start, SeekBy::Bytes);
}

AVRational VideoSource::sampleAspect(const AVFrame &frame) const
{
    return av_guess_sample_aspect_ratio(m_format, m_stream, const_cast<AVFrame *>(&frame));
}

bool VideoSource::seek(double seconds, SeekBy by)
{
    if (by == SeekBy::Time) {
        const auto target = static_cast<int64_t>(seconds / av_q2d(m_stream->time_base));
        if (avformat_seek_file(m_format, m_stream->index, INT64_MIN, target, target, 0) < 0
            && av_seek_frame(m_format, m_stream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
    } else {
        const int64_t size = avio_size(m_format->pb);
        if (size <= 0 || m_duration <= 0)
            return false;
        const double share = std::clamp((seconds - m_start) / m_duration, 0.0, 1.0);
        if (av_seek_frame(
                m_format, m_stream->index, static_cast<int64_t>(share * size), AVSEEK_FLAG_BYTE)
            < 0)
            return false;
    }
    avcodec_flush_buffers(m_decoder.get());
    av_frame_unref(m_previous.get());
    m_position = -1;
    m_draining = false;
    m_keyReached = false;
    return true;
}

const AVFrame *VideoSource::frameAt(double seconds)
{
    const AVRational rate = m_stream->avg_frame_rate;
    const double halfFrame = rate.num > 0 && rate.den > 0 ? 0.5 / av_q2d(rate) : 0.02;
    m_wanted = seconds - halfFrame;
    const AVFrame *frame = firstFrameFor(seconds, halfFrame);
    for (long decoded = 0; frame && decoded < maxForwardFrames; ++decoded) {
        if (secondsOf(*frame) + halfFrame >= seconds)
            return frame;
        av_frame_unref(m_previous.get());
        av_frame_ref(m_previous.get(), frame);
        frame = nextFrame();
    }
    if (!frame)
        return m_previous->buf[0] && !m_deadline.expired() ? m_previous.get() : nullptr;
    return frame;
}

const AVFrame *VideoSource::firstFrameFor(double seconds, double halfFrame)
{
    const bool near
        = m_position >= 0 && seconds >= m_position && seconds - m_position <= forwardReach;
    if (near)
        return nextFrame();
    // Seeking by time lands on a later key frame in some formats (MPEG-TS and
    // MPEG-PS guess positions from time stamps): then seek by bytes.
    const AVFrame *frame = nullptr;
    for (const SeekBy by : { SeekBy::Time, SeekBy::Bytes }) {
        double from = seconds;
        double back = 0;
        // The first frame is before any point, also where seeks by time land late.
        const auto seekTo
            = [&](double at) { return (at <= m_start && seek(at, SeekBy::Bytes)) || seek(at, by); };
        while (seekTo(from)) {
            frame = nextFrame();
            // No frame after the point reached (past the last key frame): from earlier too.
            const double late = frame ? secondsOf(*frame) - seconds : forwardReach;
            if (frame && late <= halfFrame)
                return frame;
            if (from <= m_start)
                break;
            // Twice as far back each time: the key frame before the wanted one is
            // reached in a few seeks however far apart the key frames are.
            back = std::max({ 1.0, 2 * late, 2 * back });
            from = std::max(m_start, seconds - back);
        }
    }
    // When the format cannot seek at all, decoding on still reaches later times.
    return frame ? frame : nextFrame();
}

const AVFrame *VideoSource::nextFrame()
{
    for (int errors = 0; errors < maxBadPackets && !m_deadline.expired();) {
        const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        // A frame decoded from a broken reference after a seek by bytes.
        if (received == 0 && (m_frame->flags & AV_FRAME_FLAG_CORRUPT)) {
            ++errors;
            continue;
        }
        if (received == 0) {
            m_position = secondsOf(*m_frame);
            return m_frame.get();
        }
        if (received == AVERROR_EOF)
            return nullptr;
        if (received != AVERROR(EAGAIN))
            ++errors;
        else if (!feedDecoder())
            return nullptr;
    }
    return nullptr;
}

bool VideoSource::feedDecoder()
{
    if (m_draining)
        return false;
    for (int errors = 0; errors < maxBadPackets && !m_deadline.expired();) {
        if (av_read_frame(m_format, m_packet.get()) < 0) {
            // The end, or a read error: let the decoder give what it holds.
            m_draining = true;
            return avcodec_send_packet(m_decoder.get(), nullptr) >= 0;
        }
        // After a seek nothing decodes before a key frame: a seek that lands
        // late then costs reading, not decoding.
        const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
        if (m_packet->stream_index != m_stream->index || (!m_keyReached && !key)) {
            av_packet_unref(m_packet.get());
            continue;
        }
        m_keyReached = true;
        // On the way to the wanted frame, a frame shown before it that no
        // other frame refers to need not be decoded at all.
        const bool early = m_packet->pts != AV_NOPTS_VALUE
            && m_packet->pts * av_q2d(m_stream->time_base) < m_wanted;
        m_decoder->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        const int sent = avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        if (sent >= 0)
            return true;
        ++errors;
    }
    return false;
}

double VideoSource::secondsOf(const AVFrame &frame) const
{
    int64_t stamp = frame.best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        stamp = frame.pts;
    // Without a time stamp the frame counts as the one after the last.
    if (stamp == AV_NOPTS_VALUE)
        return m_position >= 0 ? m_position : m_start;
    return stamp * av_q2d(m_stream->time_base);
}
