/*
 * Lays the stills out in a grid whose cell size comes from the first still; the others are scaled
 * to that same size. A null first still gives a null sheet.
 */
#include "tordexa/contactsheet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int thumbnailWidth = 320;
constexpr int gap = 8;

int columnsFor(int count)
{
    if (count <= 3)
        return count;
    return count == 4 ? 2 : 3;
}

} // namespace

Picture contactSheet(const std::vector<Picture> &stills)
{
    if (stills.empty() || stills.front().isNull())
        return Picture();
    const Picture &first = stills.front();
    const int width = std::min(thumbnailWidth, first.width());
    const int height = std::max(
        2, static_cast<int>(std::lround(double(width) * first.height() / first.width())));
    const int count = static_cast<int>(stills.size());
    const int columns = columnsFor(count);
    // Rounds up so a short last row counts: 5 stills in 3 columns give (5 + 2) / 3 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    Picture sheet(columns * (width + gap) + gap, rows * (height + gap) + gap, 24, 128, 128);
    if (sheet.isNull())
        return sheet;
    for (int i = 0; i < count; ++i)
        sheet.paste(stills[i].scaled(width, height), gap + (i % columns) * (width + gap),
            gap + (i / columns) * (height + gap));
    return sheet;
}
