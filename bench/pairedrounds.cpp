/*
 * Medians sort a copy and take the upper middle value; ratios pair entries by index, ignoring what
 * the longer list has beyond the shorter.
 */
#include "bench/pairedrounds.h"

#include <algorithm>

double PairedRounds::median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double PairedRounds::medianRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.push_back(a[i] / b[i]);
    return median(ratios);
}
