/*
 * Checks how a collision handler replays the pieces stored in the cull bins. Put fills a bin with
 * pieces, and ProcessAllCollisions then drives tLogHandler, whose two callbacks append to one text
 * log: a frame entry first, then the pieces that lie in that frame. Comparing that log with a
 * literal list pins down the order of the bins, when a frame is sent again, and which pieces the
 * ignore list and the skip flags hold back. The handler needs m_pBins set before it has anything
 * to feed.
 */
#include "engine/collision/handlers/eCollisionHandler.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/tests/CullTestSupport.h"

#include <string>
#include <vector>

namespace {

// A handler that logs what it is fed: "F x" for a frame (by its x position) and "P g c" for a piece (geometry
// number and collider).
class tLogHandler : public eCollisionHandler
{
public:
    bool Run() override { return false; }
    void ProcessCollision(const eCollisionInfo& info) override
    {
        int g = 0;
        // A geometry that is not in geoms ends the search at geoms.size(), so it shows up in the
        // log as a number one past the last known one.
        while (g < static_cast<int>(geoms.size()) && geoms[static_cast<std::size_t>(g)] != info.m_pGeom) {
            ++g;
        }
        log.push_back("P " + std::to_string(g) + " " + std::to_string(info.m_nColliderIndex));
    }
    void SetLocalToWorld(const mOCS& frame) override
    {
        log.push_back("F " + std::to_string(static_cast<int>(frame.origin.x)));
    }

    // The position in this list is the number printed after "P", so it must be filled before the
    // handler runs.
    std::vector<const eGeom*> geoms;
    std::vector<std::string> log;
};

void Put(eCollisionCullBins* bins, const eGeom* geom, int collider, bool isStatic)
{
    eCollisionInfo info;
    info.m_pGeom = geom;
    info.m_nColliderIndex = static_cast<unsigned short>(collider);
    bins->Add(info, isStatic);
}

} // namespace

TEST(eCollisionHandler, FeedsEveryPieceInItsFrame)
{
    tCullModel::Install();
    tCullScene scene;
    eMeshShape* shape = nullptr;
    eStaticModel* first = scene.StaticModel(Frame(1, 0, 0), 1.0f, {}, &shape, {});
    eStaticModel* second = scene.StaticModel(Frame(2, 0, 0), 1.0f, {}, &shape, {});
    // A static geometry whose frame waits for an update: brought up to date before it is passed on.
    tCullModel* pending = scene.Model(Frame(0, 0, 0), 1.0f, {});
    pending->m_local = Frame(3, 0, 0);
    pending->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    tCullModel* parent = scene.Model(Frame(0, 0, 0), 1.0f, {});
    tCullModel* child = scene.Model(Frame(0, 0, 0), 1.0f, {});
    ASSERT_TRUE(parent->AddChild(child, -1));
    // The x positions name their source: 10 plus the collider for the parent, 20 plus the collider
    // for the child. "F 21" can therefore come from nothing but collider 1 of the child.
    parent->m_colliderFrames = {Frame(10, 0, 0), Frame(11, 0, 0), Frame(12, 0, 0)};
    child->m_colliderFrames = {Frame(20, 0, 0), Frame(21, 0, 0), Frame(22, 0, 0)};

    eCollisionCullBins bins;
    Put(&bins, first, 0, true);
    Put(&bins, first, 0, true);
    Put(&bins, second, 0, true);
    Put(&bins, first, 0, true);
    Put(&bins, pending, 0, true);
    Put(&bins, parent, 0, false);
    Put(&bins, parent, 0, false);
    Put(&bins, parent, 1, false);
    Put(&bins, parent, 2, false);
    Put(&bins, child, 2, false);
    Put(&bins, child, 1, false);

    tLogHandler handler;
    handler.geoms = {first, second, pending, parent, child};
    // No bins: nothing.
    handler.ProcessAllCollisions();
    EXPECT_TRUE(handler.log.empty());

    handler.m_pBins = &bins;
    handler.ProcessAllCollisions();
    // Static pieces come before dynamic ones, each bin in the order it was filled. A frame is sent
    // when the geometry or collider differs from the piece before: two pieces of first share one
    // "F 1", but after second the same frame is sent again.
    EXPECT_EQ(handler.log, (std::vector<std::string>{"F 1",  "P 0 0", "P 0 0", "F 2",   "P 1 0", "F 1",  "P 0 0",
                                                     "F 3",  "P 2 0", "F 10",  "P 3 0", "P 3 0", "F 11", "P 3 1",
                                                     "F 12", "P 3 2", "F 22",  "P 4 2", "F 21",  "P 4 1"}));
    EXPECT_EQ(pending->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);

    // Collider 1 of the parent and of what hangs below it, then the child whole; the flags skip a bin each.
    const struct
    {
        const eDynamicGeom* geom;
        int subObject;
        unsigned int flags;
        std::vector<std::string> log;
    } cases[] = {
        {parent, 1, eCollisionHandler::kSkipStatic, {"F 10", "P 3 0", "P 3 0", "F 12", "P 3 2", "F 22", "P 4 2"}},
        {child, -1, eCollisionHandler::kSkipStatic, {"F 10", "P 3 0", "P 3 0", "F 11", "P 3 1", "F 12", "P 3 2"}},
        {parent,
         -1,
         eCollisionHandler::kSkipDynamic,
         {"F 1", "P 0 0", "P 0 0", "F 2", "P 1 0", "F 1", "P 0 0", "F 3", "P 2 0"}},
    };
    // A fresh handler per case keeps the logs apart, while the bins are shared, so a run must
    // leave them as they were.
    for (const auto& c : cases) {
        tLogHandler ignoring;
        ignoring.geoms = handler.geoms;
        ignoring.m_pBins = &bins;
        ignoring.m_nFlags = c.flags;
        ignoring.m_ignore.Add(c.geom, c.subObject, true);
        ignoring.ProcessAllCollisions();
        EXPECT_EQ(ignoring.log, c.log) << c.subObject << " " << c.flags;
    }
    tCullModel::Uninstall();
}
