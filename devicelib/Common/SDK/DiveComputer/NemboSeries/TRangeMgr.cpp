// Range list of the memory-image caches: insertion with merging, and the one range still to fetch.
#include "TRangeMgr.h"

#include <algorithm>
#include <utility>

namespace Varvik
{
namespace Communication
{

template <typename T> void TRangeMgr<T>::add(TRange<T> range)
{
    if (range.empty())
        return;
    m_ranges.push_back(range);
    std::size_t current = m_ranges.size() - 1;

    // Move it forward past every range that starts after it ends (and does not touch it).
    while (current > 0 && range.last + 1 < m_ranges[current - 1].first) {
        std::swap(m_ranges[current], m_ranges[current - 1]);
        --current;
    }

    // Fold it into the ranges before it that overlap or touch it.
    std::size_t merged = 0;
    while (current > 0 && m_ranges[current - 1].last + 1 >= m_ranges[current].first) {
        TRange<T> &previous = m_ranges[current - 1];
        const TRange<T> &here = m_ranges[current];
        previous = {std::min(previous.first, here.first), std::max(previous.last, here.last)};
        ++merged;
        --current;
    }
    m_ranges.erase(m_ranges.begin() + static_cast<std::ptrdiff_t>(current) + 1,
                   m_ranges.begin() + static_cast<std::ptrdiff_t>(current + merged) + 1);
}

template <typename T> TRange<T> TRangeMgr<T>::missing(TRange<T> query) const
{
    std::ptrdiff_t lo = 0;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(m_ranges.size()) - 1;
    while (lo <= hi) {
        const std::ptrdiff_t mid = (lo + hi) / 2;
        const TRange<T> &r = m_ranges[static_cast<std::size_t>(mid)];
        if (r.first > query.last) {
            hi = mid - 1;
        } else if (r.last < query.first) {
            lo = mid + 1;
        } else {
            if (r.first > query.first && r.last < query.last)
                return query;
            if (r.first <= query.first && r.last >= query.last)
                return {1, 0};
            if (r.last < query.last)
                return {r.last + 1, query.last};
            return {query.first, r.first - 1};
        }
    }
    return query;
}

template struct TRange<unsigned int>;
template class TRangeMgr<unsigned int>;

} // namespace Communication
} // namespace Varvik
