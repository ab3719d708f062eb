#pragma once

#include "tordexa/extractionrequest.h"
#include "tordexa/picture.h"

#include <optional>
#include <string>
#include <vector>

class Deadline;
class VideoSource;

// Takes the stills of one video at evenly spaced points of its playable
// length (leaving out its first and last few percent), moving a little
// further where a frame is almost black or of one colour, and writes them
// with their contact sheet.
class Extraction {
public:
    static constexpr int maxWidth = 1280;

    Extraction(ExtractionRequest request, const Deadline &deadline);

    // The path of the contact sheet, or nothing with the reason in error().
    // On failure no file it wrote is left behind.
    std::optional<std::string> run();
    const std::string &error() const { return m_error; }

    // The seconds at which the stills are taken: the middles of count equal
    // spans of the length without its margins.
    static std::vector<double> stillTimes(double start, double duration, int count);

private:
    bool foldersExist();
    std::vector<Picture> takeStills(VideoSource &source);
    Picture stillNear(VideoSource &source, double seconds, double limit);
    std::optional<std::string> write(const std::vector<Picture> &stills);
    void removeWritten();

    ExtractionRequest m_request;
    const Deadline &m_deadline;
    std::vector<std::string> m_written;
    std::string m_error;
};
