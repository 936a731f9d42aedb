#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/CullTestSupport.h"
#include "math/mMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

class ContactCollectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int& count : m_collector.counts) {
            count = 0;
        }
        m_collector.moveDirection = V(1, 0, 0);
        m_collector.moveLength = 2.0f;
        m_collector.shapeToWorld = mOCS::Identity();
    }

    // A contact facing the move (normal -x) at a distance, tagged by its collider index.
    static eContact Swept(float param, int tag, int feature = 0, const mTriangle* triangle = nullptr)
    {
        eContact c{};
        c.normal = V(-1, 0, 0);
        c.point = V(0, 0, 0);
        c.param = param;
        c.subObject = tag;
        c.feature = feature;
        if (triangle != nullptr) {
            c.triangle = *triangle;
        }
        return c;
    }

    std::vector<int> SweptTags() const
    {
        std::vector<int> tags;
        for (int i = 0; i < m_collector.counts[eContactCollector::CONTACT_SWEPT]; ++i) {
            tags.push_back(m_collector.contacts[eContactCollector::CONTACT_SWEPT][i].subObject);
        }
        return tags;
    }

    void Add(const eContact& c, bool keepAll = false)
    {
        m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, c, keepAll);
    }

    eContactCollector m_collector;
};

// Two triangles of a flat quad sharing the edge (1, 0, 0)-(0, 1, 0).
const mTriangle kLower(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0));
const mTriangle kUpper(V(1, 1, 0), V(0, 1, 0), V(1, 0, 0));

} // namespace

TEST_F(ContactCollectorTest, SweptContactMustOpposeTheMove)
{
    const struct
    {
        mVec3 normal;
        float length;
        bool kept;
    } cases[] = {
        {V(0, 1, 0), 2.0f, false},
        {V(-0.00005f, 1, 0), 2.0f, false},
        {V(-0.001f, 1, 0), 2.0f, true},
        {V(1, 0, 0), 2.0f, false},
        {V(-1, 0, 0), 2.0f, true},
        // A move too short to push: (direction x length) . normal must also be below -0.00001.
        {V(-1, 0, 0), 0.000005f, false},
    };
    for (const auto& c : cases) {
        SetUp();
        m_collector.moveLength = c.length;
        eContact contact = Swept(0.5f, 1);
        contact.normal = c.normal;
        Add(contact);
        EXPECT_EQ(m_collector.counts[0], c.kept ? 1 : 0) << c.normal.x << " " << c.length;
    }
}

TEST_F(ContactCollectorTest, SweptListKeepsTheEarliestImpactInOrder)
{
    Add(Swept(0.5f, 1));
    Add(Swept(0.3f, 2));
    EXPECT_EQ(SweptTags(), (std::vector<int>{2}));
    Add(Swept(0.3f, 3));
    Add(Swept(0.4f, 4));
    EXPECT_EQ(SweptTags(), (std::vector<int>{2, 3}));

    // With keepAll every contact stays, ordered by distance, a new one after those of equal distance.
    SetUp();
    for (const auto& [param, tag] :
         std::array<std::pair<float, int>, 5>{{{0.5f, 1}, {0.2f, 2}, {0.9f, 3}, {0.2f, 4}, {0.5f, 5}}}) {
        Add(Swept(param, tag), true);
    }
    EXPECT_EQ(SweptTags(), (std::vector<int>{2, 4, 1, 5, 3}));
    // Without it the next contact cuts the list to the earliest impact again.
    Add(Swept(0.7f, 6));
    EXPECT_EQ(SweptTags(), (std::vector<int>{2, 4}));

    // A full list cut to 32 loses its farthest contact: the 33rd when it is the farthest.
    SetUp();
    for (int i = 0; i < 32; ++i) {
        Add(Swept(0.01f * static_cast<float>(i), i), true);
    }
    Add(Swept(0.9f, 99), true);
    ASSERT_EQ(m_collector.counts[0], 32);
    EXPECT_EQ(SweptTags().back(), 31);
    Add(Swept(0.0f, 100), true);
    ASSERT_EQ(m_collector.counts[0], 32);
    EXPECT_EQ(SweptTags()[1], 100);
    EXPECT_EQ(SweptTags().back(), 30);
}

TEST_F(ContactCollectorTest, TriangleContactsOnInnerEdgesAndCornersAreDropped)
{
    using T = mTriangle;
    const int face = T::kFace;
    // The shared edge as each triangle names it: corners 1-2 of both.
    const eContact lowerFace = Swept(0.5f, 1, face, &kLower);
    const eContact upperFace = Swept(0.5f, 2, face, &kUpper);
    const eContact sharedEdge = Swept(0.5f, 3, T::kEdge12, &kLower);
    const eContact sharedEdgeOther = Swept(0.5f, 4, T::kEdge12, &kUpper);
    const eContact outerEdge = Swept(0.5f, 5, T::kEdge01, &kLower);

    // Faces on neighbouring triangles stay; the shared edge goes whatever the order.
    std::array<eContact, 3> three = {lowerFace, upperFace, sharedEdge};
    std::array<int, 3> order = {0, 1, 2};
    do {
        SetUp();
        for (int i : order) {
            Add(three[static_cast<std::size_t>(i)]);
        }
        std::vector<int> tags = SweptTags();
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, (std::vector<int>{1, 2})) << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));

    const struct
    {
        std::vector<eContact> contacts;
        std::vector<int> kept;
    } cases[] = {
        // A repeated face: the later goes.
        {{lowerFace, Swept(0.5f, 6, face, &kLower)}, {1}},
        // The same edge named from both triangles, in either order: the first stays.
        {{sharedEdge, sharedEdgeOther}, {3}},
        {{sharedEdgeOther, sharedEdge}, {4}},
        // An edge that no face covers stays beside it; corners never drop edges.
        {{upperFace, outerEdge}, {2, 5}},
        {{Swept(0.5f, 7, T::kCorner1, &kLower), outerEdge}, {5}},
        {{outerEdge, Swept(0.5f, 7, T::kCorner1, &kLower)}, {5}},
        // Two equal corners: the first stays, whichever triangle names them.
        {{Swept(0.5f, 8, T::kCorner1, &kLower), Swept(0.5f, 9, T::kCorner2, &kUpper)}, {8}},
        // A corner that a face holds goes; one it does not hold stays.
        {{Swept(0.5f, 10, T::kCorner1, &kUpper), lowerFace}, {1}},
        {{Swept(0.5f, 11, T::kCorner0, &kLower), upperFace}, {11, 2}},
        // Contacts that touch no triangle are never dropped.
        {{Swept(0.5f, 12), Swept(0.5f, 13)}, {12, 13}},
        // A degenerate triangle's code names no corner or edge: it counts as the face.
        {{Swept(0.5f, 14, T::kDegenerate, &kLower), Swept(0.5f, 15, T::kDegenerate, &kLower)}, {14}},
        {{Swept(0.5f, 16, T::kDegenerate, &kLower), sharedEdge}, {16}},
    };
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        SetUp();
        for (const eContact& contact : cases[c].contacts) {
            Add(contact);
        }
        EXPECT_EQ(SweptTags(), cases[c].kept) << "case " << c;
    }

    // The rules compare with the list as merged: a corner stays when only a later corner shares it.
    const eContact corners[2] = {Swept(0.5f, 1, T::kCorner1, &kLower), Swept(0.5f, 2, T::kCorner2, &kUpper)};
    EXPECT_TRUE(eContactCollector::ValidatePoint(corners, 0, 2));
    EXPECT_FALSE(eContactCollector::ValidatePoint(corners, 1, 2));
}

TEST_F(ContactCollectorTest, EmbedSurfaceAndExtraListsKeepTheirOwnRules)
{
    auto embed = [this](const mVec3& normal) {
        eContact c = Swept(0.1f, 0);
        c.normal = normal;
        m_collector.AddContactPoint(eContactCollector::CONTACT_EMBED, c, false);
    };
    embed(V(0, 0, 1));
    embed(V(0, 0.00316f, 0.999995f));
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_EMBED], 1);
    embed(V(0, 0.0447f, 0.999f));
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_EMBED], 2);
    for (int i = 0; i < 40; ++i) {
        mVec3 n;
        n.SetHP(9.0f * static_cast<float>(i), 0.0f);
        embed(n);
    }
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_EMBED], eContactCollector::kMaxContacts);

    // A contact with a non-solid surface goes to the surface list whatever kind it was given; one per surface
    // and owner.
    tSurface nonSolid(nullptr);
    nonSolid.m_nFlags = eSurface::kNonSolid;
    tSurface solid(nullptr);
    const eSphereShape ownerA(nullptr);
    const eSphereShape ownerB(nullptr);
    m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, V(0, 0, 0), V(-1, 0, 0), 0.5f, nullptr, 0, &ownerA,
                                &nonSolid, false);
    m_collector.AddContactPoint(eContactCollector::CONTACT_EMBED, V(0, 0, 0), V(0, 1, 0), 0.5f, nullptr, 0, &ownerA,
                                &nonSolid, false);
    m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, V(0, 0, 0), V(-1, 0, 0), 0.5f, nullptr, 0, &ownerB,
                                &nonSolid, false);
    m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, V(0, 0, 0), V(-1, 0, 0), 0.5f, nullptr, 0, &ownerA,
                                &solid, false);
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_SURFACE], 2);
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_SWEPT], 1);
    EXPECT_EQ(m_collector.contacts[eContactCollector::CONTACT_SURFACE][1].owner, &ownerB);

    for (int i = 0; i < 40; ++i) {
        m_collector.AddContactPoint(eContactCollector::CONTACT_EXTRA, Swept(0.5f, i), false);
    }
    EXPECT_EQ(m_collector.counts[eContactCollector::CONTACT_EXTRA], eContactCollector::kMaxContacts);
    EXPECT_EQ(m_collector.contacts[eContactCollector::CONTACT_EXTRA][31].subObject, 31);
}

TEST_F(ContactCollectorTest, ShapeSpaceContactsAreTakenToWorldSpace)
{
    // The piece's frame: turned 90 degrees (local x is world y) and moved.
    m_collector.shapeToWorld = Frame(10, 0, 0, 90);
    const mVec3 right = m_collector.shapeToWorld.right;
    m_collector.moveDirection = right;
    tSurface surface(nullptr);
    const eSphereShape owner(nullptr);
    const eSphereShape geomOwner(nullptr);
    tSurfaceGeom geom(nullptr);
    m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, V(1, 0, 0), V(-3, 0, 0), 0.25f, &geom, 4, &owner,
                                &surface, false);
    ASSERT_EQ(m_collector.counts[0], 1);
    const eContact& c = m_collector.contacts[0][0];
    EXPECT_NEAR(c.normal.x, -right.x, 1e-6f);
    EXPECT_NEAR(c.normal.y, -right.y, 1e-6f);
    EXPECT_NEAR(std::sqrt(c.normal.Dot(c.normal)), 1.0f, 1e-6f);
    EXPECT_NEAR(c.point.x, 10.0f + right.x, 1e-6f);
    EXPECT_NEAR(c.point.y, right.y, 1e-6f);
    EXPECT_EQ(c.param, 0.25f);
    EXPECT_EQ(c.geom, &geom);
    EXPECT_EQ(c.owner, &owner);
    EXPECT_EQ(c.surface, &surface);
    EXPECT_EQ(c.subObject, 4);
    EXPECT_EQ(c.feature, 0);

    // A face contact of a moving sphere takes the triangle's plane normal; an embedded one keeps its own. Both
    // keep the feature and the triangle as the shape gave them.
    SetUp();
    m_collector.moveDirection = V(0, 0, -1);
    const mTriangle floor(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0));
    m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, V(0.2f, 0.2f, 0), V(0.6f, 0, 0.8f), 0.5f, nullptr, 0,
                                nullptr, nullptr, mTriangle::kFace, floor, false);
    m_collector.AddContactPoint(eContactCollector::CONTACT_EMBED, V(0.2f, 0.2f, 0), V(0.6f, 0, 0.8f), 0.5f, nullptr, 0,
                                nullptr, nullptr, mTriangle::kFace, floor, false);
    m_collector.AddContactPoint(eContactCollector::CONTACT_SWEPT, V(0, 0, 0), V(0.6f, 0, 0.8f), 0.5f, nullptr, 0,
                                nullptr, nullptr, mTriangle::kCorner0, floor, false);
    ASSERT_EQ(m_collector.counts[0], 1);
    EXPECT_EQ(m_collector.contacts[0][0].normal.z, 1.0f);
    EXPECT_EQ(m_collector.contacts[0][0].feature, mTriangle::kFace);
    EXPECT_EQ(m_collector.contacts[0][0].triangle.c1.x, 1.0f);
    ASSERT_EQ(m_collector.counts[1], 1);
    EXPECT_NEAR(m_collector.contacts[1][0].normal.x, 0.6f, 1e-6f);
}

TEST_F(ContactCollectorTest, ClampContactNormalsAddsCopiesAtThePitch)
{
    tSurface slide(nullptr);
    slide.m_nFlags = eSurface::kSlide;
    auto put = [this](float heading, float pitch, int feature, const eSurface* surface) {
        eContact& c = m_collector.contacts[0][m_collector.counts[0]++];
        c = Swept(0.5f, m_collector.counts[0], feature, &kLower);
        c.normal.SetHP(heading, pitch);
        c.surface = surface;
    };
    put(30.0f, 50.0f, 0, nullptr);
    put(30.0f, 70.0f, 0, nullptr);
    EXPECT_TRUE(m_collector.ClampContactNormals(30.0f, 60.0f, 45.0f, false));
    ASSERT_EQ(m_collector.counts[0], 3);
    const eContact& copy = m_collector.contacts[0][2];
    EXPECT_EQ(copy.subObject, 1);
    EXPECT_NEAR(std::asin(copy.normal.z) * mRAD_TO_DEG, 45.0f, 1e-3f);
    EXPECT_NEAR(copy.normal.GetH(), 30.0f, 1e-3f);
    // The copied contact stays as it was.
    EXPECT_NEAR(std::asin(m_collector.contacts[0][0].normal.z) * mRAD_TO_DEG, 50.0f, 1e-3f);

    const struct
    {
        float pitch;
        int feature;
        const eSurface* surface;
        bool skipEdges;
        bool qualifies;
    } cases[] = {
        {70.0f, 0, nullptr, false, false},
        {50.0f, 0, &slide, false, false},
        {50.0f, mTriangle::kEdge12, nullptr, true, false},
        {50.0f, mTriangle::kCorner2, nullptr, true, false},
        {50.0f, mTriangle::kFace, nullptr, true, true},
        {50.0f, mTriangle::kEdge12, nullptr, false, true},
        {59.0f, 0, nullptr, false, true},
    };
    for (const auto& c : cases) {
        SetUp();
        put(-120.0f, c.pitch, c.feature, c.surface);
        EXPECT_EQ(m_collector.ClampContactNormals(30.0f, 60.0f, 45.0f, c.skipEdges), c.qualifies) << c.pitch;
        EXPECT_EQ(m_collector.counts[0], c.qualifies ? 2 : 1) << c.pitch;
    }

    // A full list takes no copy, but the contact still qualifies.
    SetUp();
    for (int i = 0; i < eContactCollector::kMaxContacts; ++i) {
        put(0.0f, 50.0f, 0, nullptr);
    }
    EXPECT_TRUE(m_collector.ClampContactNormals(30.0f, 60.0f, 45.0f, false));
    EXPECT_EQ(m_collector.counts[0], eContactCollector::kMaxContacts);
}

TEST_F(ContactCollectorTest, SlideVelocityFromTheSweptContacts)
{
    mVec3 velocity = V(1, 2, -1);
    m_collector.FindSlideVelocity(&velocity);
    EXPECT_EQ(velocity.x, 1.0f);
    EXPECT_EQ(velocity.z, -1.0f);

    m_collector.moveDirection = V(0, 0, -1);
    eContact floor = Swept(0.5f, 1);
    floor.normal = V(0, 0, 1);
    Add(floor);
    m_collector.FindSlideVelocity(&velocity);
    EXPECT_EQ(velocity.x, 1.0f);
    EXPECT_EQ(velocity.y, 2.0f);
    EXPECT_EQ(velocity.z, 0.0f);
}
