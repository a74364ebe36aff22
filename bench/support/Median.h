#pragma once
// The median of a benchmark's rounds (0 for none): the figure the timed programs that alternate
// their rounds with a peer's report, as it ignores the odd round a loaded machine spoils.

#include <algorithm>
#include <vector>

namespace bdbench
{

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bdbench
