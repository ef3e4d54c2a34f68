// Valid address ranges of an instrument memory image: both families' protocols keep a partial image of
// the instrument's memory and use this list to decide which bytes still have to go over the line.
#pragma once

#include <cstddef>
#include <vector>

namespace Varvik
{
namespace Communication
{

// One inclusive address range; first > last is the empty range.
template <typename T> struct TRange {
    T first;
    T last;

    bool empty() const { return first > last; }
    bool operator==(const TRange &other) const = default;
};

// The valid part of an image as sorted, disjoint, non-adjacent ranges: the unique minimal description.
template <typename T> class TRangeMgr
{
public:
    // Marks the range valid, merging it with every range it overlaps or touches. Empty ranges add nothing.
    void add(TRange<T> range);

    // One range that must be fetched so that the given range is wholly valid afterwards; the empty range
    // [1, 0] when it already is. The answer may include valid bytes but always every invalid one.
    TRange<T> missing(TRange<T> range) const;

    void clear() { m_ranges.clear(); }

    const std::vector<TRange<T>> &ranges() const { return m_ranges; }

private:
    std::vector<TRange<T>> m_ranges;
};

extern template struct TRange<unsigned int>;
extern template class TRangeMgr<unsigned int>;

} // namespace Communication
} // namespace Varvik
