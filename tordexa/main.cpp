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

const char usage[] = "사용법: Tordexa 1 장수 사진폴더 임시폴더 동영상\n"
                     "동영상의 장면 사진을 임시폴더에 쓰고, 그 모음 사진을 사진폴더에 씁니다.\n"
                     "\n"
                     "옵션:\n"
                     "  -h, --help  이 도움말을 보여 주고 끝냅니다.\n"
                     "  --version   버전을 보여 주고 끝냅니다.\n";

// --help and --version, and the refusal of any other option; the request
// itself never starts with a dash (its first argument is "1"). The exit code
// when the command line was answered here, or -1.
int answerOptions(int argc, char **argv)
{
    if (argc < 2 || argv[1][0] != '-')
        return -1;
    const std::string option = argv[1];
    if (option == "-h" || option == "--help") {
        std::cout << usage << std::flush;
        return Success;
    }
    if (option == "--version") {
        std::cout << "Tordexa (Paxendo 업로더) 버전 " PAXENDO_VERSION "\n" << std::flush;
        return Success;
    }
    std::cerr << "Tordexa: 알 수 없는 옵션입니다: " << option << "\n도움말: Tordexa --help\n";
    return BadArguments;
}

} // namespace

int main(int argc, char **argv)
{
    if (const int answered = answerOptions(argc, argv); answered >= 0)
        return answered;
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
