#include "tordexa/stillnames.h"

#include "tordexa/extractionrequest.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr std::size_t maxStemLength = 40;

// The video's name in letters, digits, "-" and "_" only: safe in any file
// system and in the upload form. Every run of other characters (a Korean
// word, spaces) becomes one "_".
std::string stemOf(const std::string &video)
{
    std::string stem;
    for (const char c : std::filesystem::path(video).stem().string()) {
        if (stem.size() == maxStemLength)
            break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain)
            stem += c;
        else if (!stem.empty() && stem.back() != '_')
            stem += '_';
    }
    while (!stem.empty() && stem.back() == '_')
        stem.pop_back();
    return stem.empty() ? std::string("video") : stem;
}

bool exists(const std::string &path)
{
    std::error_code error;
    return std::filesystem::exists(path, error) || error;
}

StillNames namesFor(const ExtractionRequest &request, const std::string &stem)
{
    StillNames names;
    for (int i = 1; i <= request.count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "_%02d", i);
        names.stills.push_back(request.tempFolder + '/' + stem + number + ".jpg");
    }
    names.sheet = request.pictureFolder + '/' + stem + "_sheet.jpg";
    return names;
}

// Whether any of the names, or a still of that name already moved to the
// picture folder, is taken.
bool taken(const StillNames &names, const ExtractionRequest &request)
{
    if (exists(names.sheet))
        return true;
    for (const std::string &still : names.stills) {
        const std::string moved
            = request.pictureFolder + '/' + std::filesystem::path(still).filename().string();
        if (exists(still) || exists(moved))
            return true;
    }
    return false;
}

} // namespace

StillNames StillNames::choose(const ExtractionRequest &request)
{
    const std::string stem = stemOf(request.video);
    StillNames names = namesFor(request, stem);
    for (int series = 2; taken(names, request); ++series)
        names = namesFor(request, stem + '-' + std::to_string(series));
    return names;
}
