/*
 * Checks range-based walks over intrusive links, where the step to the next element is given as a
 * member pointer or as a callable. A walk ends on coming back to the head or on meeting a null
 * link, and the safe variant also survives the body clearing the link of the current element.
 */
#include "core/containers/cRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct tLink
{
    int value = 0;
    tLink* next = nullptr;
    tLink* GetNext() const { return next; }
};

// Links the first count elements into a ring in order.
void Close(std::vector<tLink>& links, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        links[i].value = static_cast<int>(i);
        // The modulo closes the ring: with 5 links, index 4 points to 0, and with one link the
        // element points to itself.
        links[i].next = &links[(i + 1) % count];
    }
}

} // namespace

TEST(cRing, WalksEveryElementOnceFromTheHeadByMemberOrAccessor)
{
    for (size_t count : {1u, 2u, 5u}) {
        std::vector<tLink> links(count);
        Close(links, count);
        std::vector<int> byMember;
        for (tLink* link : cRing(&links[0], &tLink::next)) {
            byMember.push_back(link->value);
        }
        std::vector<int> byAccessor;
        // Starting at the last element shows that the head is whatever is passed in: for 5 links
        // the values come as 4, 0, 1, 2, 3.
        for (tLink* link : cRing(&links[count - 1], [](const tLink* l) { return l->GetNext(); })) {
            byAccessor.push_back(link->value);
        }
        ASSERT_EQ(byMember.size(), count);
        ASSERT_EQ(byAccessor.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(byMember[i], static_cast<int>(i));
            EXPECT_EQ(byAccessor[i], static_cast<int>((i + count - 1) % count));
        }
    }
}

TEST(cRing, AnEmptyRingOrANullLinkEndsTheWalk)
{
    int visits = 0;
    // The cast gives the null head its element type, which a bare nullptr lacks.
    for (tLink* link : cRing(static_cast<tLink*>(nullptr), &tLink::next)) {
        (void)link;
        ++visits;
    }
    EXPECT_EQ(visits, 0);

    std::vector<tLink> links(3);
    links[0].next = &links[1];
    links[1].next = &links[2]; // the last link is null: an open chain
    // This walk never gets back to its head, so only the null link can stop it, after 3 visits.
    for (tLink* link : cRing(&links[0], &tLink::next)) {
        (void)link;
        ++visits;
    }
    EXPECT_EQ(visits, 3);
}

TEST(cRing, TheSafeWalkLetsTheBodyUnlinkTheElementItIsGiven)
{
    std::vector<tLink> links(4);
    Close(links, 4);
    std::vector<int> seen;
    // The next element must be fetched before the body runs, since the body nulls the link that
    // leads to it.
    for (tLink* link : cRingSafe(&links[0], &tLink::next)) {
        seen.push_back(link->value);
        link->next = nullptr; // what an unlink leaves behind
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}
