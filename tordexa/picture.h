#pragma once

#include "tordexa/ffmpeg.h"

#include <cstdint>

// A still as it is shown: planar full-range YUV 4:4:4, the form the JPEG
// writer takes. Move-only; it owns its frame.
class Picture {
public:
    Picture() = default;
    // A picture of one colour.
    Picture(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v);

    // The decoded frame as a player shows it: stretched by its sample aspect
    // ratio, turned by rotation degrees clockwise (a multiple of 90), and
    // scaled down to at most maxWidth pixels wide. Null when it cannot be
    // converted.
    static Picture fromFrame(
        const AVFrame &frame, AVRational sampleAspect, int rotation, int maxWidth);

    bool isNull() const { return !m_frame; }
    int width() const { return m_frame ? m_frame->width : 0; }
    int height() const { return m_frame ? m_frame->height : 0; }
    const AVFrame *frame() const { return m_frame.get(); }

    Picture scaled(int width, int height) const;
    // Copies piece into this picture with its top left corner at x, y.
    void paste(const Picture &piece, int x, int y);

    // The spread of brightness and colour; near zero for a frame of one colour.
    double detail() const;
    // Almost black, or almost a single colour: not worth showing.
    bool isPlain() const;

private:
    explicit Picture(FramePtr frame);
    Picture rotated(int rotation) const;

    FramePtr m_frame;
};
