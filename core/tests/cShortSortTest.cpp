#include "core/containers/cShortSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

int CompareInts(const int& a, const int& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

void Sort(std::vector<int>& v)
{
    if (!v.empty()) {
        cShortSort(v.data(), v.data() + v.size() - 1, CompareInts);
    }
}

} // namespace

TEST(cShortSort, AgreesWithTheStandardSortOnEveryShapeOfInput)
{
    std::mt19937 rng(1234);
    // Sizes around the selection cut-off and well past it; key ranges from all-equal to unique.
    for (int size : {0, 1, 2, 3, 7, 8, 9, 10, 16, 17, 31, 100, 1000, 3000}) {
        for (int keys : {1, 2, 5, 1 << 30}) {
            std::uniform_int_distribution<int> key(0, keys - 1);
            std::vector<int> random(size);
            for (int& x : random) {
                x = key(rng);
            }
            std::vector<int> sorted = random;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> reversed(sorted.rbegin(), sorted.rend());
            std::vector<int> organPipe = sorted;
            std::reverse(organPipe.begin() + size / 2, organPipe.end());

            for (const std::vector<int>* input : {&random, &sorted, &reversed, &organPipe}) {
                std::vector<int> v = *input;
                Sort(v);
                EXPECT_EQ(v, sorted) << "size " << size << ", keys " << keys;
            }
        }
    }
}

TEST(cShortSort, EqualGreatestElementsMoveFirstOneLast)
{
    // The selection of short ranges takes the first of equal greatest elements, so equal elements do not
    // keep their order: the order of equal draw records depends on it.
    struct Item
    {
        int key;
        char tag;
    };
    Item items[] = {{1, 'a'}, {1, 'b'}, {0, 'c'}};
    cShortSort(items, items + 2, [](const Item& x, const Item& y) { return CompareInts(x.key, y.key); });
    EXPECT_EQ(items[0].tag, 'c');
    EXPECT_EQ(items[1].tag, 'b');
    EXPECT_EQ(items[2].tag, 'a');
}

TEST(cShortSort, SortsOnlyTheGivenRange)
{
    std::vector<int> v = {9, 5, 4, 3, 2, 1, 0, 8, 7, 6, 5, 4, 3, 2, 1, -1};
    // The inner elements only: the first and the last stay where they are.
    cShortSort(v.data() + 1, v.data() + v.size() - 2, CompareInts);
    EXPECT_EQ(v, (std::vector<int>{9, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 8, -1}));
}
