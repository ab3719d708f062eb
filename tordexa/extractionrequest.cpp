/*
 * Checks the command line step by step and stops at the first fault, so error describes just that
 * one and no half-filled request gets out. Whether the folders exist isn't tested here.
 */
#include "tordexa/extractionrequest.h"

#include <algorithm>

namespace {

std::string fromCallerPath(std::string path)
{
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// A plain decimal number from 1 to the maximum, or 0.
int parseCount(const std::string &text)
{
    // Two characters at most keep std::stoi within range. "07" gives 7, while "010", "+5" and,
    // above the maximum, "11" give 0.
    if (text.empty() || text.size() > 2
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int count = std::stoi(text);
    return count <= ExtractionRequest::maxCount ? count : 0;
}

} // namespace

std::optional<ExtractionRequest> ExtractionRequest::parse(int argc, char **argv, std::string &error)
{
    // argc includes the program name, hence 6 for five arguments.
    if (argc != 6) {
        error = "인수는 다섯 개여야 합니다: 1 장수 사진폴더 임시폴더 동영상";
        return std::nullopt;
    }
    if (std::string(argv[1]) != "1") {
        error = "알 수 없는 방식입니다: " + std::string(argv[1]);
        return std::nullopt;
    }
    ExtractionRequest request;
    request.count = parseCount(argv[2]);
    if (request.count == 0) {
        error = "장수는 1에서 " + std::to_string(maxCount) + " 사이여야 합니다: " + argv[2];
        return std::nullopt;
    }
    request.pictureFolder = fromCallerPath(argv[3]);
    request.tempFolder = fromCallerPath(argv[4]);
    request.video = fromCallerPath(argv[5]);
    if (request.pictureFolder.empty() || request.tempFolder.empty() || request.video.empty()) {
        error = "빈 경로가 있습니다";
        return std::nullopt;
    }
    return request;
}
