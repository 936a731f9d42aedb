/*
 * Gathers the factories whose groups ForEach walks, culls the world for viewport 0, and walks an
 * object's references with marks. A SnowvaleContent notes the regions present when it is built, so
 * one built earlier does not pick up a region loaded since. A SnowvaleView culls once, in its
 * constructor, and its bins stay null when there was no world to draw.
 */
#include "app/SnowvaleContent.h"

#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/ui/managers/gcViewport.h"

#include <vector>

namespace {

// Geometry and camera-effect layers, as the map draws them.
constexpr unsigned short kDrawLayerMask = 0x81;

} // namespace

SnowvaleContent::SnowvaleContent(gcMap& map) : m_map(map), m_pGame(gcGame::s_pGame)
{
    if (m_pGame != nullptr) {
        m_factories[m_nFactories++] = m_pGame;
    }
    m_factories[m_nFactories++] = &map;
    // Empty slots are skipped, so the array has no gaps. With a game and both regions the count
    // reaches 1 + 1 + 2 = 4, which is kMaxFactories; another factory needs a larger array.
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
        if (gcRegion* region = map.GetRegionInSlot(slot)) {
            m_factories[m_nFactories++] = region;
        }
    }
}

eWorld* SnowvaleContent::GetWorld() const
{
    return m_map.GetWorld();
}

const eCamera& SnowvaleContent::GetCamera() const
{
    return gcViewport::s_viewports[0].GetCamera();
}

SnowvaleView::SnowvaleView(const SnowvaleContent& content)
{
    const gcViewport& viewport = gcViewport::s_viewports[0];
    eWorld* world = content.GetWorld();
    if (world == nullptr || !viewport.m_bActive || !viewport.m_bDrawWorld) {
        return;
    }
    // The list is too large for the stack of every host.
    m_bins = std::make_unique<eCameraBins>(kDrawLayerMask, world);
    m_bins->AddBinCamera(viewport.GetCamera());
    const eCamera& camera = viewport.GetCamera();
    world->Cull(camera, camera.m_worldFrustum, camera.m_cameraToWorld.origin, m_bins.get(), 0, nullptr, 1.0f);
}

SnowvaleView::~SnowvaleView() = default;

int SnowvaleView::GetCount() const
{
    return m_bins != nullptr ? m_bins->GetCount() : 0;
}

void SnowvaleVisitOnce(cBase& root, cObject* holder, cBase::VisitFunc visit, void* context)
{
    // The lowest pass bit; the cleaner's passes use their factories' own.
    constexpr unsigned int kMark = 0x0200;
    struct Walk
    {
        cBase::VisitFunc visit;
        void* context;
        std::vector<cObject*> marked;
    } walk{visit, context, {}};
    // Marked before the walk, so that the walk takes holder as already seen; listed too, so that
    // its mark is cleared with the others.
    if (holder != nullptr) {
        holder->AddFlags(kMark);
        walk.marked.push_back(holder);
    }
    root.VisitReferences(
        kMark, nullptr,
        [](cBase* holder, cBase* object, void* data) {
            auto* w = static_cast<Walk*>(data);
            if (auto* marked = dcast<cObject*>(object)) {
                w->marked.push_back(marked);
            }
            w->visit(holder, object, w->context);
        },
        &walk, 0);
    // A mark left behind would make the next walk with this bit pass the object over.
    for (cObject* object : walk.marked) {
        object->ClearFlags(kMark);
    }
}
