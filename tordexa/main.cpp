// Tordexa: writes stills of a video for the snapshot dialog.
//
//   Tordexa 1 COUNT PICTURE_FOLDER TEMP_FOLDER VIDEO
//
// COUNT stills go into TEMP_FOLDER as JPEG files; a contact sheet of them goes
// into PICTURE_FOLDER and its path is printed as {"image": "<path>"}. On any
// failure nothing is printed on standard output, the reason goes to standard
// error and the exit code is not zero.

#include "tordexa/deadline.h"
#include "tordexa/extraction.h"
#include "tordexa/extractionrequest.h"
#include "tordexa/ffmpeg.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The caller waits 30 s; the work stops taking new steps after the first
// limit, and the process ends at the second whatever it is doing.
constexpr std::chrono::milliseconds workLimit(15000);
constexpr std::chrono::milliseconds processLimit(20000);

enum ExitCode { Success = 0, Failed = 1, BadArguments = 2, TimedOut = 3 };

std::string jsonString(const std::string &text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_QUIET);
    std::string error;
    const auto request = ExtractionRequest::parse(argc, argv, error);
    if (!request) {
        std::cerr << "Tordexa: " << error << '\n';
        return BadArguments;
    }
    Deadline::startWatchdog(processLimit, TimedOut);
    const Deadline deadline(workLimit);
    Extraction extraction(*request, deadline);
    const auto sheet = extraction.run();
    if (!sheet) {
        std::cerr << "Tordexa: " << extraction.error() << '\n';
        return Failed;
    }
    std::cout << "{\"image\": " << jsonString(*sheet) << "}\n" << std::flush;
    return std::cout ? Success : Failed;
}
