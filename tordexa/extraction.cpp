/*
 * Turns one request into still files and a contact sheet. run() checks the folders, opens the
 * video, takes stills around evenly spread times and writes them, with the sheet last. A failing
 * step leaves its reason in m_error, and a failed write also deletes the files already finished.
 * The deadline is polled between stills and between tries, so running out of time after the first
 * still gives a smaller set instead of an error.
 */
#include "tordexa/extraction.h"

#include "tordexa/contactsheet.h"
#include "tordexa/deadline.h"
#include "tordexa/jpegwriter.h"
#include "tordexa/stillnames.h"
#include "tordexa/videosource.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

// The share of the length left out at each end: titles, fades and credits.
constexpr double margin = 0.05;
// Frames tried for one still when the earlier ones are plain.
constexpr int triesPerStill = 5;

// With the error_code overload a path that can't be examined counts as no folder instead of
// throwing.
bool isFolder(const std::string &path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

// Only a reference to the deadline is kept, so it must outlive this object.
Extraction::Extraction(ExtractionRequest request, const Deadline &deadline)
    : m_request(std::move(request))
    , m_deadline(deadline)
{
}

std::vector<double> Extraction::stillTimes(double start, double duration, int count)
{
    const double first = start + duration * margin;
    const double span = duration * (1.0 - 2.0 * margin);
    std::vector<double> times;
    // For start 0, duration 100 and count 3, first is 5 and span 90, which gives 20, 50 and 80.
    for (int i = 0; i < count; ++i)
        times.push_back(first + span * (i + 0.5) / count);
    return times;
}

std::optional<std::string> Extraction::run()
{
    if (!foldersExist())
        return std::nullopt;
    VideoSource source(m_deadline);
    if (!source.open(m_request.video, m_error))
        return std::nullopt;
    const std::vector<Picture> stills = takeStills(source);
    if (stills.empty()) {
        m_error = m_deadline.expired() ? "시간 안에 끝내지 못했습니다"
                                       : "영상에서 그림을 얻지 못했습니다: " + m_request.video;
        return std::nullopt;
    }
    const std::optional<std::string> sheet = write(stills);
    if (!sheet)
        removeWritten();
    return sheet;
}

bool Extraction::foldersExist()
{
    for (const std::string *folder : { &m_request.pictureFolder, &m_request.tempFolder })
        if (!isFolder(*folder)) {
            m_error = "폴더가 없습니다: " + *folder;
            return false;
        }
    return true;
}

std::vector<Picture> Extraction::takeStills(VideoSource &source)
{
    const std::vector<double> times
        = stillTimes(source.startTime(), source.duration(), m_request.count);
    const double spanEnd = source.startTime() + source.duration() * (1.0 - margin);
    std::vector<Picture> stills;
    for (std::size_t i = 0; i < times.size() && !m_deadline.expired(); ++i) {
        // A plain frame is replaced by a later one, but not beyond the next still's span.
        const double limit = i + 1 < times.size() ? (times[i] + times[i + 1]) / 2 : spanEnd;
        Picture still = stillNear(source, times[i], limit);
        // A null still is skipped, so the result can hold fewer than count pictures.
        if (!still.isNull())
            stills.push_back(std::move(still));
    }
    return stills;
}

Picture Extraction::stillNear(VideoSource &source, double seconds, double limit)
{
    // From 20 s with limit 35 s the step is 3 s and the tries fall at 20, 23, 26, 29 and 32, so
    // the limit itself isn't tried.
    const double step = (limit - seconds) / triesPerStill;
    Picture best;
    // Below zero, so that even a plain frame with no detail at all is kept as best.
    double bestDetail = -1;
    for (int i = 0; i < triesPerStill && !m_deadline.expired(); ++i) {
        const AVFrame *frame = source.frameAt(seconds + i * step);
        // Breaking here still returns the best plain frame found so far, or a null picture if
        // there was none.
        if (!frame)
            break;
        Picture candidate
            = Picture::fromFrame(*frame, source.sampleAspect(*frame), source.rotation(), maxWidth);
        if (candidate.isNull())
            break;
        if (!candidate.isPlain())
            return candidate;
        const double detail = candidate.detail();
        if (detail > bestDetail) {
            bestDetail = detail;
            best = std::move(candidate);
        }
    }
    // Only plain frames around this point: the least plain one still shows the video.
    return best;
}

std::optional<std::string> Extraction::write(const std::vector<Picture> &stills)
{
    const StillNames names = StillNames::choose(m_request);
    for (std::size_t i = 0; i < stills.size(); ++i) {
        if (!writeJpeg(stills[i], names.stills[i], m_error))
            return std::nullopt;
        // Recorded only once the file is complete; writeJpeg removes its own partial file on
        // failure.
        m_written.push_back(names.stills[i]);
    }
    if (!writeJpeg(contactSheet(stills), names.sheet, m_error))
        return std::nullopt;
    m_written.push_back(names.sheet);
    return names.sheet;
}

void Extraction::removeWritten()
{
    for (const std::string &path : m_written)
        std::remove(path.c_str());
    m_written.clear();
}
