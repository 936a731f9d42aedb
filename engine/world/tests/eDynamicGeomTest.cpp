// Dynamic geometry: the attachment tree, flags pushed down to children, frames relative to parents,
// detaching, culling attached geometry and the distance fade.

#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/tests/GeomTestClasses.h"
#include "math/mMath.h"
#include "platform/settings/SCControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the attachment tests. It builds frames, compares them and reads back a parent's
// child list so that whole lists can be compared in order.
class DynamicGeomTest : public UpdateRingTest
{
protected:
    void SetUp() override
    {
        UpdateRingTest::SetUp();
        // The record of culled geometry is static, so entries from an earlier test would otherwise
        // appear in this one's.
        tDynGeom::s_culled.clear();
    }

    // Angles are in degrees and forward is the local y axis: a heading of 90 turns forward from +y
    // to -x.
    static mOCS Frame(float x, float y, float z, float heading = 0.0f, float pitch = 0.0f)
    {
        mOCS f = mOCS::Identity();
        f.SetHP(heading, pitch);
        f.origin.Set(x, y, z);
        return f;
    }

    // Compares the three basis rows and the origin element by element. A tolerance of 0 demands
    // equal values.
    static void ExpectFrameNear(const mOCS& a, const mOCS& b, float tolerance = 1e-4f)
    {
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(a[row][i], b[row][i], tolerance) << "row " << row << " column " << i;
            }
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.origin[i], b.origin[i], tolerance) << "origin " << i;
        }
    }

    // Collects the children in list order, whether the sibling chain ends in null or leads back to
    // the first child.
    static std::vector<const eDynamicGeom*> Children(const eDynamicGeom& parent)
    {
        std::vector<const eDynamicGeom*> out;
        for (const eDynamicGeom* c = parent.GetFirstChild(); c != nullptr;) {
            out.push_back(c);
            c = c->GetNextSibling();
            // The size limit ends the walk after 17 entries, so a damaged chain that never returns
            // to its head fails the comparison instead of hanging the test.
            if (c == parent.GetFirstChild() || out.size() > 16) {
                break;
            }
        }
        return out;
    }
};

using Dyns = std::vector<const eDynamicGeom*>;
using Geoms = std::vector<const eGeom*>;

} // namespace

TEST_F(DynamicGeomTest, NewDynamicGeometryIsUnattached)
{
    tDynGeom g(nullptr);
    EXPECT_EQ(g.GetDynamicGeomFlags(), 0x10u);
    EXPECT_EQ(g.m_fOpacity, 1.0f);
    EXPECT_EQ(g.m_lightColor.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(g.GetSubObject(), -1);
    EXPECT_EQ(g.GetParent(), nullptr);
    EXPECT_EQ(g.GetFirstChild(), nullptr);
    EXPECT_EQ(g.GetSubObjectIndex(cName(), 0), -1);
    // The first argument is switched on and the second off: 0x10 gains 0x21 and loses 0x10,
    // leaving 0x21.
    g.SetDynamicGeomFlagsOnOff(0x21, 0x10);
    EXPECT_EQ(g.GetDynamicGeomFlags(), 0x21u);
}

TEST_F(DynamicGeomTest, AddChildPushesTheParentsFlagsDown)
{
    // Child bits: 0x01, 0x02, 0x08 follow the parent; 0x10 is gained, never lost; 0x04 is always set;
    // scale bits are lost where the parent lacks them, never gained.
    const struct
    {
        // Worked through for the second case: parent 0xEB passes on 0x01, 0x02 and 0x08, 0x04 is
        // added, and the parent's scale bits are not gained, giving 0x0F. In the last case the
        // child's only scale bit, 0x40, is missing from 0xA2 and is lost, leaving 0x02 and 0x04.
        unsigned int parent;
        unsigned int child;
        unsigned int expected;
    } cases[] = {
        {0xE0, 0xE3, 0xE4}, {0xEB, 0x00, 0x0F}, {0x30, 0xF8, 0x34},
        {0x10, 0x10, 0x14}, {0x00, 0x10, 0x14}, {0xA2, 0x49, 0x06},
    };
    for (const auto& c : cases) {
        tDynGeom parent(nullptr);
        tDynGeom child(nullptr);
        // Written to the fields directly, so that AddChild is the only step that combines the two
        // sets of flags.
        parent.m_nGeomFlags = static_cast<unsigned char>(c.parent);
        child.m_nGeomFlags = static_cast<unsigned char>(c.child);
        ASSERT_TRUE(parent.AddChild(&child, 3));
        EXPECT_EQ(child.GetGeomFlags(), c.expected) << std::hex << c.parent << " " << c.child;
        EXPECT_EQ(child.GetParent(), &parent);
        EXPECT_EQ(child.GetSubObject(), 3);
        // Called for its side effect of bringing the child's frame up to date; the result is not
        // needed.
        child.GetLocalToWorld();
    }
}

TEST_F(DynamicGeomTest, ChildThatKeepsItsActiveStateIgnoresTheParents)
{
    tDynGeom parent(nullptr);
    tDynGeom keeper(nullptr);
    tDynGeom follower(nullptr);
    // Has to be set before AddChild, because attaching already pushes the parent's inactive state
    // down. The follower loses its active bit that way.
    keeper.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynKeepActive, 0);
    keeper.m_nGeomFlags = eGeom::kGeomActive;
    follower.m_nGeomFlags = eGeom::kGeomActive;
    parent.AddChild(&keeper, -1);
    parent.AddChild(&follower, -1);
    EXPECT_NE(keeper.GetGeomFlags() & eGeom::kGeomActive, 0u);
    EXPECT_EQ(follower.GetGeomFlags() & eGeom::kGeomActive, 0u);
    parent.SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    EXPECT_NE(follower.GetGeomFlags() & eGeom::kGeomActive, 0u);
    // The keeper can still be switched off directly. The parent is active at this point, so the
    // push of the collidable bit below must deliver that bit without switching the keeper back on:
    // the exemption covers the active bit alone.
    keeper.SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    parent.SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    EXPECT_EQ(keeper.GetGeomFlags() & eGeom::kGeomActive, 0u);
    EXPECT_NE(keeper.GetGeomFlags() & eGeom::kGeomCollidable, 0u);
    parent.SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(follower.GetGeomFlags() & eGeom::kGeomActive, 0u);
}

TEST_F(DynamicGeomTest, UnchangedParentStillForwardsToItsChildren)
{
    tDynGeom parent(nullptr);
    tDynGeom child(nullptr);
    tDynGeom grandchild(nullptr);
    parent.AddChild(&child, -1);
    child.AddChild(&grandchild, -1);
    child.SetGeomFlagsOnOff(0, eGeom::kGeomCollidable);
    grandchild.SetGeomFlagsOnOff(0, eGeom::kGeomCollidable);
    // Sets the bit behind the setter's back, so the call below changes nothing on the parent
    // itself. A setter that returned early when its own flags stay the same would leave both
    // descendants without the bit.
    parent.m_nGeomFlags = static_cast<unsigned char>(parent.m_nGeomFlags | eGeom::kGeomCollidable);
    parent.SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    EXPECT_NE(child.GetGeomFlags() & eGeom::kGeomCollidable, 0u);
    EXPECT_NE(grandchild.GetGeomFlags() & eGeom::kGeomCollidable, 0u);
    // Asking for an update marks the move on the whole subtree.
    grandchild.SetDynamicGeomFlagsOnOff(0, eDynamicGeom::kDynMoved);
    parent.SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    EXPECT_NE(grandchild.GetDynamicGeomFlags() & eDynamicGeom::kDynMoved, 0u);
}

TEST_F(DynamicGeomTest, AddingAnAttachedChildAgainKeepsItsSubObject)
{
    tDynGeom parent(nullptr);
    tDynGeom other(nullptr);
    tDynGeom child(nullptr);
    parent.AddChild(&child, 2);
    // Adding to the current parent reports success but changes nothing: the sub-object stays 2 and
    // the child is not listed twice.
    EXPECT_TRUE(parent.AddChild(&child, 5));
    EXPECT_EQ(child.GetSubObject(), 2);
    EXPECT_EQ(Children(parent), Dyns{&child});
    // Another parent takes it over.
    EXPECT_TRUE(other.AddChild(&child, 5));
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    EXPECT_EQ(child.GetParent(), &other);
    EXPECT_EQ(child.GetSubObject(), 5);
}

TEST_F(DynamicGeomTest, AddChildRefusesLoops)
{
    tDynGeom a(nullptr);
    tDynGeom b(nullptr);
    tDynGeom c(nullptr);
    a.AddChild(&b, -1);
    b.AddChild(&c, -1);
    // With a above b above c, this would close a ring through the grandparent. The next three
    // calls try the direct parent, the geometry itself and null. Each must return false and leave
    // the existing links as they are.
    EXPECT_FALSE(c.AddChild(&a, -1));
    EXPECT_FALSE(c.AddChild(&b, -1));
    EXPECT_FALSE(a.AddChild(&a, -1));
    EXPECT_FALSE(a.AddChild(nullptr, -1));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(b.GetParent(), &a);
    EXPECT_EQ(Children(c), Dyns{});
    // The recursion follows child links, so it would not end if one of the refused calls had
    // linked a loop.
    c.UpdateLocalToWorldRecurse();
}

TEST_F(DynamicGeomTest, DetachUnlinksAndKeepsTheWorldFrame)
{
    tDynGeom parent(nullptr);
    tDynGeom a(nullptr);
    tDynGeom b(nullptr);
    tDynGeom c(nullptr);
    // The parent is moved and turned, so a world frame mistaken for a local one gives clearly
    // different numbers.
    parent.ApplyLocalToWorld(Frame(10.0f, 20.0f, 30.0f, 45.0f, 10.0f));
    for (tDynGeom* g : {&a, &b, &c}) {
        parent.AddChild(g, -1);
    }
    // ApplyLocalToWorld takes a world frame even for a child and derives the local frame from it
    // through the parent.
    a.ApplyLocalToWorld(Frame(1.0f, 2.0f, 3.0f, -30.0f));
    EXPECT_EQ(Children(parent), (Dyns{&a, &b, &c}));
    // Held by value, since Detach and later updates may rewrite the frame that the getter refers
    // to.
    const mOCS before = a.GetLocalToWorld();
    ExpectFrameNear(before, Frame(1.0f, 2.0f, 3.0f, -30.0f));

    // The first of several hands the list on.
    a.Detach();
    EXPECT_EQ(Children(parent), (Dyns{&b, &c}));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(a.GetSubObject(), -1);
    ExpectFrameNear(a.GetLocalToWorld(), before);
    // A root has no parent frame to be relative to, so its local frame must now equal its world
    // frame.
    ExpectFrameNear(a.m_local, before);

    // Removes the last child, then the only one left. The final call detaches a geometry that is
    // already a root, which must do no harm.
    c.Detach();
    EXPECT_EQ(Children(parent), Dyns{&b});
    b.Detach();
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    a.Detach();

    // DetachChildren empties the list; children become roots where they were.
    parent.AddChild(&a, -1);
    parent.AddChild(&b, -1);
    parent.DetachChildren();
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    EXPECT_EQ(b.GetParent(), nullptr);
}

TEST_F(DynamicGeomTest, ACopyStartsUnattachedAndUnfiledAndLeavesTheOriginalsTreeAlone)
{
    // The original sits between two siblings under a parent, has a child, and is active in a world: on its
    // unplaced list and, moved, on the needs-update ring.
    eWorld world;
    // Declared after the world and so destroyed before it. The geometries are still on the world's
    // list when the test ends and need it alive to be taken off.
    tDynGeom parent(nullptr);
    tDynGeom before(nullptr);
    tDynGeom original(nullptr);
    tDynGeom after(nullptr);
    tDynGeom child(nullptr);
    for (tDynGeom* g : {&parent, &before, &original, &after, &child}) {
        g->m_pWorld = &world;
        g->m_fRadius = 1.0f;
    }
    parent.AddChild(&before, -1);
    parent.AddChild(&original, 4);
    parent.AddChild(&after, -1);
    original.AddChild(&child, -1);
    // Activating the parent alone reaches the whole tree through the push to children, which is
    // why five geometries are listed below.
    parent.SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    original.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynLightGrid, 0);
    original.m_fOpacity = 0.25f;
    original.m_lightColor = eColor(0x11223344u);
    original.ApplyLocalToWorld(Frame(1.0f, 2.0f, 3.0f, 30.0f));
    const Geoms listed = ListFrom(world.m_pUnplacedGeom);
    ASSERT_EQ(listed.size(), 5u);
    const Geoms ring = UpdateRing();
    // Only the moved geometry and its descendant are queued; the parent and the two siblings did
    // not move.
    ASSERT_EQ(ring, (Geoms{&original, &child}));

    // Copy hands back a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<tDynGeom> copy(static_cast<tDynGeom*>(original.Copy(nullptr, nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetFirstChild(), nullptr);
    EXPECT_EQ(copy->GetNextSibling(), nullptr);
    EXPECT_EQ(copy->GetSubObject(), -1);
    EXPECT_EQ(copy->m_pWorld, nullptr);
    EXPECT_EQ(copy->m_pRoom, nullptr);
    EXPECT_FALSE(copy->IsListed());
    EXPECT_FALSE(copy->IsQueued());
    // A placement radius of -1 means the copy has not been placed anywhere.
    EXPECT_EQ(copy->m_placement.GetRadius(), -1.0f);
    // Its own fields come along.
    ExpectFrameNear(copy->m_local, original.m_local, 0.0f);
    EXPECT_EQ(copy->GetDynamicGeomFlags(), original.GetDynamicGeomFlags());
    EXPECT_EQ(copy->m_fOpacity, 0.25f);
    EXPECT_EQ(copy->m_lightColor.GetColor(), 0x11223344u);
    // The flags are copied whole, active bit included, although the copy is on no list. That bit
    // alone therefore does not prove that a geometry is filed in a world.
    EXPECT_EQ(copy->GetGeomFlags(), original.GetGeomFlags());
    // Its frame is brought up to date from its own local frame, touching no world.
    copy->GetLocalToWorld();
    EXPECT_EQ(ListFrom(world.m_pUnplacedGeom), listed);
    EXPECT_EQ(UpdateRing(), ring);

    // Destroying the copy leaves the original's tree, its neighbours and its filing as they were.
    copy.reset();
    EXPECT_EQ(Children(parent), (Dyns{&before, &original, &after}));
    EXPECT_EQ(Children(original), Dyns{&child});
    EXPECT_EQ(original.GetParent(), &parent);
    EXPECT_EQ(original.GetSubObject(), 4);
    EXPECT_EQ(child.GetParent(), &original);
    EXPECT_EQ(ListFrom(world.m_pUnplacedGeom), listed);
    EXPECT_EQ(UpdateRing(), ring);

    // Assigning over an attached geometry keeps its own place: parent, sub-object and children.
    tDynGeom target(nullptr);
    tDynGeom targetChild(nullptr);
    before.AddChild(&target, 7);
    target.AddChild(&targetChild, -1);
    // Assignment brings over values such as the opacity, while the tree links belong to the object
    // itself. Overwriting them would leave two geometries claiming one place and lose the target's
    // own child.
    target.AssignCopy(&original);
    EXPECT_EQ(target.GetParent(), &before);
    EXPECT_EQ(target.GetSubObject(), 7);
    EXPECT_EQ(Children(before), Dyns{&target});
    EXPECT_EQ(Children(target), Dyns{&targetChild});
    EXPECT_EQ(target.m_fOpacity, 0.25f);
    EXPECT_FALSE(target.IsListed());
    EXPECT_EQ(Children(parent), (Dyns{&before, &original, &after}));
    EXPECT_EQ(Children(original), Dyns{&child});
    EXPECT_EQ(ListFrom(world.m_pUnplacedGeom), listed);
}

TEST_F(DynamicGeomTest, ChildFramesFollowTheParent)
{
    tDynGeom parent(nullptr);
    tDynGeom child(nullptr);
    tDynGeom mover(nullptr);
    const mOCS parentFrame = Frame(100.0f, 0.0f, 0.0f, 90.0f);
    parent.ApplyLocalToWorld(parentFrame);
    parent.AddChild(&child, -1);
    parent.AddChild(&mover, -1);
    child.m_local = Frame(0.0f, 10.0f, 0.0f);
    // Writing m_local directly does not refresh the world frame, so the update is asked for
    // explicitly.
    child.UpdateLocalToWorld();
    // Ten ahead of a parent turned to face -x.
    EXPECT_NEAR(child.GetLocalToWorld().origin.x, 90.0f, 1e-4);
    EXPECT_NEAR(child.GetLocalToWorld().forward.x, -1.0f, 1e-6);

    // Position only: the world basis is the local basis, but ApplyLocalToWorld still converts through the
    // parent's full frame.
    mover.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynPositionOnly, 0);
    // Relative to the parent, this is heading -60 and origin (10, 0, 5). Position only adds the
    // parent's origin without its turn, so the mover ends at (110, 0, 5) with heading -60, not at
    // the frame passed in.
    const mOCS wanted = Frame(100.0f, 10.0f, 5.0f, 30.0f);
    mover.ApplyLocalToWorld(wanted);
    mOCS expectedLocal;
    // The cast selects the basis version of XformInv, which converts the rotation alone; the
    // origin is converted separately on the next line.
    static_cast<mBasis&>(expectedLocal).XformInv(wanted, parentFrame);
    expectedLocal.origin.XformInv(wanted.origin, parentFrame);
    ExpectFrameNear(mover.m_local, expectedLocal);
    const mOCS& world = mover.GetLocalToWorld();
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(world[row][i], mover.m_local[row][i], 1e-6);
        }
    }
    mVec3 origin;
    origin.Xform(mover.m_local.origin, Frame(100.0f, 0.0f, 0.0f));
    EXPECT_NEAR(world.origin.x, origin.x, 1e-4);
    EXPECT_NEAR(world.origin.y, origin.y, 1e-4);

    // A parent that moves takes its children along once they are brought up to date.
    parent.ApplyLocalToWorld(Frame(0.0f, 0.0f, 50.0f));
    // The child's stored world frame still dates from the parent's old place. The flag marks it as
    // out of date, and the pass from the parent then puts it at (0, 10, 50).
    child.SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    parent.UpdateLocalToWorldRecurse();
    EXPECT_NEAR(child.GetLocalToWorld().origin.y, 10.0f, 1e-4);
    EXPECT_NEAR(child.GetLocalToWorld().origin.z, 50.0f, 1e-4);
}

TEST_F(DynamicGeomTest, DynamicGeometryInAWorldQueuesAndIsPlaced)
{
    eWorld world;
    tDynGeom g(nullptr);
    g.m_pWorld = &world;
    g.m_fRadius = 1.0f;
    g.SetGeomFlagsOnOff(eGeom::kGeomActive, 0);
    // Becoming active files the geometry in its world at once. Moving it only queues it, and its
    // placement catches up when the queue is flushed below.
    EXPECT_EQ(world.m_pUnplacedGeom, &g);
    g.ApplyLocalToWorld(Frame(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(g.IsQueued());
    eGeom::CleanNeedsUpdateList();
    EXPECT_EQ(g.m_placement.GetCenter().x, 5.0f);
    // Takes it off the world's list again while both objects still exist.
    g.SetGeomFlagsOnOff(0, eGeom::kGeomActive);
    EXPECT_EQ(world.m_pUnplacedGeom, nullptr);
}

TEST_F(DynamicGeomTest, CullAttachedTakesTheExactClassInPreOrder)
{
    tDynTemplate tmpl(nullptr);
    tDynGeom root(nullptr);
    tDynGeom a(nullptr);
    tOtherDynGeom b(nullptr);
    tDynGeom a1(nullptr);
    tDynGeom a2(nullptr);
    tDynGeom c(nullptr);
    tDynGeom untemplated(nullptr);
    // The cast gives the list a single element type, without which the loop would not compile. The
    // geometry left out of the list has no template and must be skipped by the cull.
    for (tDynGeom* g : {&root, &a, static_cast<tDynGeom*>(&b), &a1, &a2, &c}) {
        g->m_pTemplate = &tmpl;
    }
    root.AddChild(&a, -1);
    root.AddChild(&b, -1);
    root.AddChild(&c, -1);
    a.AddChild(&a1, -1);
    a.AddChild(&a2, -1);
    c.AddChild(&untemplated, -1);
    a1.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynNoCullAttached, 0);

    eCamera camera;
    // Pre-order puts a parent before its children: root, a, a2, c. The walk leaves out a1 for its
    // flag, the geometry without a template, and b, whose class derives from the requested one but
    // is not the same.
    root.CullAttached(tDynGeom::Type(), 77, camera, camera.m_worldFrustum, nullptr, 0x40, 0, nullptr, 0.5f);
    EXPECT_EQ(tDynGeom::s_culled, (Dyns{&root, &a, &a2, &c}));
    EXPECT_EQ(tDynGeom::s_lastCullId, 77u);
    EXPECT_EQ(tDynGeom::s_lastOpacity, 0.5f);

    tDynGeom::s_culled.clear();
    // The root does not match this class, yet the walk still has to pass through it to reach b.
    root.CullAttached(tOtherDynGeom::Type(), 78, camera, camera.m_worldFrustum, nullptr, 0x40, 0, nullptr, 1.0f);
    EXPECT_EQ(tDynGeom::s_culled, Dyns{&b});
}

TEST_F(DynamicGeomTest, DistanceFadeStartsAtTheFadeDistancePlusTheRadius)
{
    platform::settings::Reset();
    tDynTemplate tmpl(nullptr);
    tmpl.m_fFadeDistance = 100.0f;
    tDynGeom g(nullptr);
    g.m_pTemplate = &tmpl;
    g.m_fRadius = 5.0f;
    // The fade uses the scaled radius, 5 * 2 = 10, so it starts at 100 + 10 = 110 and is complete
    // at 130. At 125 a quarter is left.
    g.m_fScale = 2.0f; // world radius 10
    g.m_fOpacity = 0.5f;
    eCamera camera;
    const struct
    {
        float distance;
        float factor;
    } cases[] = {{0.0f, 1.0f}, {110.0f, 1.0f}, {120.0f, 0.5f}, {125.0f, 0.25f}, {130.0f, 0.0f}, {1000.0f, 0.0f}};
    for (const auto& c : cases) {
        g.ApplyLocalToWorld(Frame(0.0f, c.distance, 0.0f));
        // Three factors multiply: the distance factor, the opacity passed in and the geometry's
        // own. At 120 that is 0.5 * 0.8 * 0.5 = 0.2.
        EXPECT_NEAR(g.GetOpacity(camera, 0.8f), c.factor * 0.8f * 0.5f, 1e-6) << c.distance;
    }
    // The field-of-view scale counts a narrower view as nearer.
    camera.m_fFOVScale = 0.5f;
    // 240 scaled by 0.5 counts as 120, the middle of the fade, so half of the geometry's own 0.5
    // remains.
    g.ApplyLocalToWorld(Frame(0.0f, 240.0f, 0.0f));
    EXPECT_NEAR(g.GetOpacity(camera, 1.0f), 0.5f * 0.5f, 1e-6);

    // An orthographic camera never fades.
    eCamera ortho;
    ortho.MakeOrtho(nullptr);
    g.ApplyLocalToWorld(Frame(0.0f, 5000.0f, 0.0f));
    // Far beyond the end of the fade, yet the geometry's own opacity comes back in full.
    EXPECT_EQ(g.GetOpacity(ortho, 1.0f), 0.5f);

    // No template: nothing shows.
    tDynGeom bare(nullptr);
    EXPECT_EQ(bare.GetOpacity(camera, 1.0f), 0.0f);
}

TEST_F(DynamicGeomTest, FadeFactorStaysWithinZeroAndOneWithoutExtent)
{
    tDynTemplate tmpl(nullptr);
    tmpl.m_fFadeDistance = 50.0f;
    eCamera camera;
    // -1 stands for no extent and 0 for a single point; neither offers a usable length to fade
    // over. The distances fall before, at and just past the fade distance, where a division by
    // such a length would go wrong.
    for (const float radius : {-1.0f, 0.0f}) {
        tDynGeom g(nullptr);
        g.m_pTemplate = &tmpl;
        g.m_fRadius = radius;
        for (const float distance : {0.0f, 49.0f, 50.0f, 51.0f, 1000.0f}) {
            g.ApplyLocalToWorld(Frame(0.0f, distance, 0.0f));
            const float opacity = g.GetOpacity(camera, 1.0f);
            // A NaN fails this check too, because comparisons with NaN are false.
            EXPECT_GE(opacity, 0.0f) << radius << " " << distance;
            EXPECT_LE(opacity, 1.0f) << radius << " " << distance;
        }
    }
}

TEST_F(DynamicGeomTest, AttachedGeometryFadesWithItsRoot)
{
    tDynTemplate tmpl(nullptr);
    tmpl.m_fFadeDistance = 0.0f;
    tDynGeom root(nullptr);
    tDynGeom child(nullptr);
    root.m_pTemplate = &tmpl;
    child.m_pTemplate = &tmpl;
    root.m_fRadius = 10.0f;
    // Judged by itself, a child this large would not have begun to fade, so a result below its own
    // opacity must come from the root.
    child.m_fRadius = 1000.0f;
    child.m_fOpacity = 0.5f;
    root.AddChild(&child, -1);
    root.ApplyLocalToWorld(Frame(0.0f, 20.0f, 0.0f));
    child.m_local = Frame(0.0f, -20.0f, 0.0f); // at the camera, yet it fades as its root does
    eCamera camera;
    // The root's fade runs from 10 to 30, so at 20 its factor is 0.5, which multiplies the child's
    // own 0.5. The child's distance and radius play no part.
    EXPECT_NEAR(child.GetOpacity(camera, 1.0f), 0.5f * 0.5f, 1e-6);
    // A root without template leaves the child to fade by itself.
    root.m_pTemplate = nullptr;
    EXPECT_NEAR(child.GetOpacity(camera, 1.0f), 0.5f, 1e-6);
}
