/*
 * Turns decoded video frames into upright full-range 4:4:4 stills, composes them and measures how
 * much they show. A frame enters through fromFrame, which works out the shown size, has convert
 * scale and recolour it, and turns the result last. Each new frame comes from allocate, so the
 * pixel loops can treat the three planes as equally large, with one byte a sample. A failed
 * allocation or conversion gives a null Picture instead of an exception, and the members accept
 * one.
 */
#include "tordexa/picture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr AVPixelFormat pictureFormat = AV_PIX_FMT_YUV444P;

FramePtr allocate(int width, int height)
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    frame->format = pictureFormat;
    frame->width = width;
    frame->height = height;
    // scaled() sends such a frame through convert again, which reads these two tags. Without them
    // it would count as limited range, and as BT.709 from 720 rows up, and its colours would
    // shift.
    frame->color_range = AVCOL_RANGE_JPEG;
    frame->colorspace = AVCOL_SPC_BT470BG;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

// The colour matrix of a frame that does not name one: HD and larger
// pictures are BT.709, smaller ones BT.601, as players assume.
int colourSpaceOf(const AVFrame &frame)
{
    // The frame's value can go to sws_getCoefficients as it is, because the SWS_CS numbers follow
    // those of AVColorSpace.
    if (frame.colorspace != AVCOL_SPC_UNSPECIFIED)
        return frame.colorspace;
    return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

bool isFullRange(const AVFrame &frame)
{
    // The YUVJ formats are full range by definition, whatever color_range says.
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// Any decoded frame into full-range YUV 4:4:4 of the given size, with the
// BT.601 matrix that JPEG files use.
FramePtr convert(const AVFrame &source, int width, int height)
{
    SwsPtr scaler(
        sws_getContext(source.width, source.height, static_cast<AVPixelFormat>(source.format),
            width, height, pictureFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    // For an RGB source the matrix and range of the source are not used.
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(colourSpaceOf(source)),
        isFullRange(source) ? 1 : 0, sws_getCoefficients(SWS_CS_ITU601), 1, 0, 1 << 16, 1 << 16);
    FramePtr target = allocate(width, height);
    if (!target)
        return nullptr;
    const int rows = sws_scale(scaler.get(), source.data, source.linesize, 0, source.height,
        target->data, target->linesize);
    return rows == height ? std::move(target) : nullptr;
}

int pixels(double value)
{
    // A very flat picture keeps at least one row: 4000 x 2 scaled to a width of 320 gives a height
    // of 0.16, which rounds to 0 and becomes 1.
    return std::max(1, static_cast<int>(std::lround(value)));
}

struct PlaneSpread {
    double mean = 0;
    double deviation = 0;
    double darkShare = 0; // share of samples below the dark threshold
};

// Every fourth sample of every fourth row is enough to judge a still.
PlaneSpread spreadOf(const AVFrame &frame, int plane)
{
    constexpr int stride = 4;
    constexpr int darkBelow = 40;
    double sum = 0;
    double squares = 0;
    long dark = 0;
    long samples = 0;
    for (int y = 0; y < frame.height; y += stride) {
        // Rows may be padded, so they are linesize apart, not width.
        const std::uint8_t *row = frame.data[plane] + y * frame.linesize[plane];
        for (int x = 0; x < frame.width; x += stride) {
            const double value = row[x];
            sum += value;
            squares += value * value;
            dark += row[x] < darkBelow ? 1 : 0;
            ++samples;
        }
    }
    PlaneSpread spread;
    if (samples == 0)
        return spread;
    spread.mean = sum / samples;
    // Variance as the mean of the squares less the square of the mean: samples 0 and 100 give 5000
    // - 2500, a deviation of 50. Rounding can push a flat plane just below zero, where sqrt would
    // give NaN.
    spread.deviation = std::sqrt(std::max(0.0, squares / samples - spread.mean * spread.mean));
    spread.darkShare = static_cast<double>(dark) / samples;
    return spread;
}

} // namespace

Picture::Picture(FramePtr frame)
    : m_frame(std::move(frame))
{
}

Picture::Picture(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v)
    : m_frame(allocate(width, height))
{
    if (!m_frame)
        return;
    const std::uint8_t values[3] = { y, u, v };
    for (int plane = 0; plane < 3; ++plane)
        for (int row = 0; row < height; ++row)
            std::fill_n(
                m_frame->data[plane] + row * m_frame->linesize[plane], width, values[plane]);
}

Picture Picture::fromFrame(
    const AVFrame &frame, AVRational sampleAspect, int rotation, int maxWidth)
{
    // Also keeps the division by shownWidth below from meeting zero.
    if (frame.width <= 0 || frame.height <= 0)
        return Picture();
    // An aspect ratio beyond these bounds is a damaged header, not a picture.
    double aspect = sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 1.0;
    if (aspect < 0.1 || aspect > 10.0)
        aspect = 1.0;
    const bool turned = rotation == 90 || rotation == 270;
    // The aspect stretches the stored width, so it is applied before the sides are swapped.
    double shownWidth = frame.width * aspect;
    double shownHeight = frame.height;
    if (turned)
        std::swap(shownWidth, shownHeight);
    // Capped at 1.0, so a small picture is never enlarged.
    const double scale = std::min(1.0, maxWidth / shownWidth);
    int width = pixels(shownWidth * scale);
    int height = pixels(shownHeight * scale);
    // Back to the stored orientation, since convert runs before the turn. A 1920 x 1080 frame with
    // rotation 90 and maxWidth 640 is shown as 640 x 1138, so it is converted to 1138 x 640 and
    // then rotated.
    if (turned)
        std::swap(width, height);
    Picture upright(convert(frame, width, height));
    if (upright.isNull() || rotation == 0)
        return upright;
    return upright.rotated(rotation);
}

Picture Picture::scaled(int width, int height) const
{
    return m_frame ? Picture(convert(*m_frame, width, height)) : Picture();
}

Picture Picture::rotated(int rotation) const
{
    const int w = width();
    const int h = height();
    const bool turned = rotation == 90 || rotation == 270;
    // A null picture measures 0 x 0, which av_frame_get_buffer refuses, so the result is null
    // before m_frame is read.
    Picture result(allocate(turned ? h : w, turned ? w : h));
    if (result.isNull())
        return result;
    for (int plane = 0; plane < 3; ++plane) {
        const std::uint8_t *source = m_frame->data[plane];
        const int sourceLine = m_frame->linesize[plane];
        std::uint8_t *target = result.m_frame->data[plane];
        const int targetLine = result.m_frame->linesize[plane];
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                // Where the shown pixel x, y lies in the stored picture.
                int sx = x;
                // Other rotations keep these values and give a plain copy.
                int sy = y;
                // With w 4 and h 3, shown pixel 2, 0 reads stored 0, 0: the top left corner moves
                // to the top right, a clockwise turn.
                if (rotation == 90) {
                    sx = y;
                    sy = h - 1 - x;
                } else if (rotation == 180) {
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                } else if (rotation == 270) {
                    sx = w - 1 - y;
                    sy = x;
                }
                target[y * targetLine + x] = source[sy * sourceLine + sx];
            }
    }
    return result;
}

void Picture::paste(const Picture &piece, int x, int y)
{
    if (!m_frame || piece.isNull())
        return;
    // What sticks out on the right or below is cut off: a piece 320 wide at x 1000 in a picture
    // 1200 wide copies 200 columns. A negative x or y is not clipped; the whole piece is then left
    // out.
    const int columns = std::min(piece.width(), width() - x);
    const int rows = std::min(piece.height(), height() - y);
    if (x < 0 || y < 0 || columns <= 0 || rows <= 0)
        return;
    for (int plane = 0; plane < 3; ++plane)
        for (int row = 0; row < rows; ++row)
            std::copy_n(piece.m_frame->data[plane] + row * piece.m_frame->linesize[plane], columns,
                m_frame->data[plane] + (y + row) * m_frame->linesize[plane] + x);
}

double Picture::detail() const
{
    if (!m_frame)
        return 0;
    return spreadOf(*m_frame, 0).deviation + spreadOf(*m_frame, 1).deviation
        + spreadOf(*m_frame, 2).deviation;
}

bool Picture::isPlain() const
{
    if (!m_frame)
        return true;
    const PlaneSpread luma = spreadOf(*m_frame, 0);
    // Tested before the deviation, which a few bright samples raise quickly: 2% white on black
    // deviates by about 36, yet its dark share of 0.98 makes it plain.
    if (luma.darkShare >= 0.97)
        return true;
    // All three planes must be flat, so an evenly bright picture with varied colours still counts
    // as worth showing.
    return luma.deviation < 10 && spreadOf(*m_frame, 1).deviation < 6
        && spreadOf(*m_frame, 2).deviation < 6;
}
