#pragma once

#include <string>
#include <vector>

struct ExtractionRequest;

// The files of one video's results: the stills "<stem>_01.jpg" ... in the
// temporary folder and the contact sheet "<stem>_sheet.jpg" in the picture
// folder. The stem comes from the video's name; a number is added to it
// until no such file exists in either folder, because the caller collects
// the stills of several videos into one picture folder.
struct StillNames {
    std::vector<std::string> stills;
    std::string sheet;

    static StillNames choose(const ExtractionRequest &request);
};
