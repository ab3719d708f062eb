#pragma once

#include <vector>

// The figures of benches whose sides take turns in rounds: a side's median,
// and the median of the rounds' own ratios, so that the machine's drift over
// the whole run cancels out.
class PairedRounds {
public:
    // 0 for no values.
    static double median(std::vector<double> values);
    // The median over the rounds of a[i] / b[i].
    static double medianRatio(const std::vector<double> &a, const std::vector<double> &b);
};
