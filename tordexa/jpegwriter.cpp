/*
 * Encodes one picture with FFmpeg's MJPEG encoder, whose single packet is the whole JPEG file, and
 * stores it in two steps: a ".part" file, then a rename. Each failure fills error, and those after
 * the write starts also delete the ".part" file.
 */
#include "tordexa/jpegwriter.h"

#include "tordexa/ffmpeg.h"
#include "tordexa/picture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// FFmpeg's quantiser scale: 2 is near lossless, 31 the coarsest.
constexpr int quality = 3;

PacketPtr encode(const Picture &picture, std::string &error)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    // A missing codec leaves context null too, so one test covers both cases.
    CodecContextPtr context(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!context) {
        error = "JPEG 인코더가 없습니다";
        return nullptr;
    }
    context->width = picture.width();
    context->height = picture.height();
    context->pix_fmt = AV_PIX_FMT_YUV444P;
    context->color_range = AVCOL_RANGE_JPEG;
    context->time_base = AVRational { 1, 25 };
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * quality;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        error = "JPEG 인코더를 열 수 없습니다";
        return nullptr;
    }
    // The clone shares the pixel data but has its own fields, so setting quality and pts leaves
    // the picture's frame unchanged.
    FramePtr frame(av_frame_clone(picture.frame()));
    PacketPtr packet(av_packet_alloc());
    if (!frame || !packet) {
        error = "메모리가 부족합니다";
        return nullptr;
    }
    frame->quality = context->global_quality;
    frame->pts = 0;
    // The null frame signals the end of input, so the encoder hands over the packet without
    // waiting for more.
    if (avcodec_send_frame(context.get(), frame.get()) < 0
        || avcodec_send_frame(context.get(), nullptr) < 0
        || avcodec_receive_packet(context.get(), packet.get()) < 0) {
        error = "JPEG으로 만들 수 없습니다";
        return nullptr;
    }
    return packet;
}

} // namespace

bool writeJpeg(const Picture &picture, const std::string &path, std::string &error)
{
    if (picture.isNull()) {
        error = "빈 그림입니다";
        return false;
    }
    const PacketPtr packet = encode(picture, error);
    if (!packet)
        return false;
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(packet->data), packet->size);
        // Closing flushes the buffer, so the check after it also catches an error that shows up
        // only then.
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            error = "파일을 쓸 수 없습니다: " + path;
            return false;
        }
    }
    std::error_code renameError;
    // An existing file at path is replaced.
    std::filesystem::rename(partial, path, renameError);
    if (renameError) {
        std::remove(partial.c_str());
        error = "파일 이름을 바꿀 수 없습니다: " + path;
        return false;
    }
    return true;
}
