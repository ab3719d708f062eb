#pragma once

#include <optional>
#include <string>

// What the caller asks for, from exactly five arguments: the mode "1" (stills
// and a contact sheet), the number of stills, the picture folder, the
// temporary folder and the video. The caller writes every path with
// backslashes; elsewhere than on Windows they are turned back into slashes.
struct ExtractionRequest {
    static constexpr int maxCount = 10;

    int count = 0;
    std::string pictureFolder;
    std::string tempFolder;
    std::string video;

    // The request, or nothing with the reason in error.
    static std::optional<ExtractionRequest> parse(int argc, char **argv, std::string &error);
};
