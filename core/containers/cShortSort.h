#pragma once
// In-place sort of a fixed array without allocation: an iterative quicksort that keeps its pending
// ranges on a small stack of its own and finishes short ranges by selection. Used where the order
// must not depend on the standard library's choice of algorithm (draw lists, data tables).

#include "core/containers/cBitmask.h"

namespace cShortSortDetail {

// Ranges of at most this many elements are finished by selection.
constexpr long kCutoff = 8;
// Pending ranges: the larger half is pushed and the smaller one sorted next, so the depth stays
// below log2 of the element count.
constexpr int kStackSize = 30;

// Selection sort of [lo, hi]: for each position from the last down to the second, the greatest
// element of [lo, position] (the first of equal greatest ones) is swapped into it.
template <class T, class Compare> void SelectionSort(T* lo, T* hi, Compare& compare)
{
    while (hi > lo) {
        T* max = lo;
        for (T* p = lo + 1; p <= hi; ++p) {
            if (compare(*p, *max) > 0) {
                max = p;
            }
        }
        if (max != hi) {
            cSwap(*max, *hi);
        }
        --hi;
    }
}

} // namespace cShortSortDetail

// Sorts [first, last] (last is the last element, inclusive) in ascending order. compare(a, b)
// returns a negative number, 0 or a positive number as a orders before, with or after b. Not
// stable: elements comparing equal may come out in any order.
template <class T, class Compare> void cShortSort(T* first, T* last, Compare compare)
{
    using namespace cShortSortDetail;
    if (first == nullptr || last == nullptr || last <= first) {
        return;
    }
    T* loStack[kStackSize];
    T* hiStack[kStackSize];
    int depth = 0;
    T* lo = first;
    T* hi = last;
    for (;;) {
        const long size = static_cast<long>(hi - lo) + 1;
        if (size <= kCutoff) {
            SelectionSort(lo, hi, compare);
        } else {
            T* mid = lo + size / 2;
            // Median of three: lo, mid and hi in order, so neither cursor runs off its end.
            if (compare(*lo, *mid) > 0) {
                cSwap(*lo, *mid);
            }
            if (compare(*lo, *hi) > 0) {
                cSwap(*lo, *hi);
            }
            if (compare(*mid, *hi) > 0) {
                cSwap(*mid, *hi);
            }

            T* low = lo;
            T* high = hi;
            for (;;) {
                // Each move steps first and tests after.
                if (mid > low) {
                    do {
                        ++low;
                    } while (low < mid && compare(*low, *mid) <= 0);
                }
                if (mid <= low) {
                    do {
                        ++low;
                    } while (low <= hi && compare(*low, *mid) <= 0);
                }
                do {
                    --high;
                } while (high > mid && compare(*high, *mid) > 0);
                if (high < low) {
                    break;
                }
                cSwap(*low, *high);
                // The middle element moved: follow it.
                if (mid == high) {
                    mid = low;
                }
            }

            // Step high down past the elements equal to the middle one: they are in place already.
            ++high;
            if (mid < high) {
                do {
                    --high;
                } while (high > mid && compare(*high, *mid) == 0);
            }
            if (mid >= high) {
                do {
                    --high;
                } while (high > lo && compare(*high, *mid) == 0);
            }

            // [lo, high] and [low, hi] remain: push the larger, sort the smaller next.
            if (high - lo >= hi - low) {
                if (lo < high && depth < kStackSize) {
                    loStack[depth] = lo;
                    hiStack[depth] = high;
                    ++depth;
                }
                if (low < hi) {
                    lo = low;
                    continue;
                }
            } else {
                if (low < hi && depth < kStackSize) {
                    loStack[depth] = low;
                    hiStack[depth] = hi;
                    ++depth;
                }
                if (lo < high) {
                    hi = high;
                    continue;
                }
            }
        }
        if (depth == 0) {
            return;
        }
        --depth;
        lo = loStack[depth];
        hi = hiStack[depth];
    }
}
