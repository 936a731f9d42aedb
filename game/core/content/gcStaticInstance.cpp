/*
 * Reads a placed piece of static geometry, builds it from its template and moves it in and out of
 * the current map's world. The instance owns the geometry and deletes it. Read and AssignCopy both
 * end up in Reset, which is where the geometry is made or refreshed and given its scale and flags.
 * Activate works on whatever geometry Reset left and does nothing when there is none.
 */
#include "game/core/content/gcStaticInstance.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcStaticInstance, 103)

gcStaticInstance::gcStaticInstance(cBase* owner) : cObject(owner) {}

gcStaticInstance::~gcStaticInstance()
{
    delete pGeom;
    pGeom = nullptr;
}

bool gcStaticInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 10);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so the object part of an unsupported block is not read at all.
    if (version < 9 || version > 10 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    hTemplate.Read(block, pool);

    // Only a geometry is made here: data naming another class (a region, a map) would have it take
    // over the pool's shared state on construction. A refused record is skipped unmade.
    cBase* geom = pGeom;
    // CreateBase works on a cBase pointer, so the geometry goes through a local one. The cast back
    // holds because the type passed in limits the result to eGeom.
    block.CreateBase(pool, this, geom, eGeom::Type());
    pGeom = static_cast<eGeom*>(geom);
    if (pGeom != nullptr) {
        if (hTemplate.Get() != nullptr) {
            // The template goes in before the geometry reads its block, because that reading
            // depends on it.
            pGeom->SetTemplate(hTemplate, false);
            pGeom->Read(file, pool);
        } else {
            // Without its template the geometry cannot read its data; the fields after it start at
            // the nested block's end.
            cReadBlock data(file, 0);
            data.Skip();
        }
    }

    bool ok = file.Read(fScale);
    if (version == 9) {
        unsigned int ignored = 0;
        // The read stands to the left of && so that it happens even after an earlier failure. The
        // other way round, the file position would stop advancing.
        ok = file.Read(ignored) && ok;
        ok = file.Read(ignored) && ok;
    }
    bool display = false;
    ok = file.Read(display) && ok;
    // Running past the block's end counts as failure even if every read succeeded. The display
    // switch and Reset are then not applied, though the template, geometry and scale may already
    // have changed.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    nFlags = display ? 1 : 0;
    Reset(pool, false);
    return block.Finish();
}

void gcStaticInstance::Reset(cMemPool* pool, bool)
{
    mOCS kept = mOCS::Identity();
    if (pGeom != nullptr) {
        // A pending update means m_localToWorld is stale, so it is brought up to date before being
        // kept. Without a geometry the kept frame is the identity.
        if ((pGeom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
            pGeom->UpdateLocalToWorld();
        }
        kept = pGeom->m_localToWorld;
    }
    eGeomTemplate* geomTemplate = hTemplate.Get();
    // A geometry made from another template is replaced, while one that already has this template
    // is only reset.
    if (pGeom == nullptr || pGeom->GetTemplate() != geomTemplate) {
        eGeomTemplate::CreateAndResetInstance(pool, this, geomTemplate, &pGeom);
    } else {
        pGeom->SetTemplate(hTemplate, true);
    }
    if (pGeom != nullptr) {
        // Either branch above may have disturbed the frame. It is applied again only when it
        // differs or an update is pending.
        if ((pGeom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 || pGeom->m_localToWorld != kept) {
            pGeom->ApplyLocalToWorld(kept);
        }
        // Not "<=": a NaN scale becomes the least one too.
        pGeom->m_fScale = fScale > kMinScale ? fScale : kMinScale;
        pGeom->m_nGeomFlags =
            static_cast<unsigned char>(pGeom->m_nGeomFlags | eGeom::kGeomScaleX | eGeom::kGeomScaleY | eGeom::kGeomScaleZ);
        if (nFlags != 0) {
            pGeom->SetGeomFlagsOnOff(eGeom::kGeomWorldBin, 0);
        } else {
            pGeom->SetGeomFlagsOnOff(0, eGeom::kGeomWorldBin);
        }
    }
    if (geomTemplate != nullptr) {
        const char* name = geomTemplate->GetName().Get();
        SetName(name != nullptr && name[0] != '\0' ? name : "( Unnamed )");
        OnNameChanged();
    }
}

void gcStaticInstance::Activate(bool on)
{
    eGeom* geom = pGeom;
    if (geom == nullptr) {
        return;
    }
    if (!on) {
        geom->SetGeomFlagsOnOff(0, eGeom::kGeomActive | eGeom::kGeomCollidable);
        // Called while m_pWorld still names the world being left; clearing the pointer first would
        // hide it from the geometry.
        geom->OnRemovedFromWorld();
        geom->m_pWorld = nullptr;
        return;
    }
    const gcMap* map = gcMap::Get();
    eWorld* world = map != nullptr ? map->GetWorld() : nullptr;
    // Joining happens only when the world changes. A second Activate(true) in the same world just
    // sets the two flags again.
    if (geom->m_pWorld != world) {
        geom->m_pWorld = world;
        geom->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
        if (world != nullptr && !geom->IsQueued()) {
            // The flag was already on, so turning it on queued nothing: switching it off and on
            // again links the geometry into the needs-update ring.
            geom->SetGeomFlagsOnOff(0, eGeom::kGeomNeedsUpdate);
            geom->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
        }
        geom->OnAddedToWorld();
    }
    geom->SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomCollidable, 0);
}

void gcStaticInstance::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(hTemplate.Get(), flags, this, visit, context, mode);
}

void gcStaticInstance::AssignCopy(const cBase* source)
{
    if (source == nullptr || !source->IsA(gcStaticInstance::Type())) {
        return;
    }
    const gcStaticInstance& other = *static_cast<const gcStaticInstance*>(source);
    cObject::operator=(other);
    hTemplate = other.hTemplate;
    fScale = other.fScale;
    // Reset may replace the geometry and keeps this instance's old frame, so the source's
    // placement can only be applied afterwards.
    Reset(cMemPool::GetPoolFromPtr(this), false);

    // A source without geometry has no placement to give.
    if (pGeom != nullptr && other.pGeom != nullptr) {
        if ((other.pGeom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
            other.pGeom->UpdateLocalToWorld();
        }
        if ((pGeom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 ||
            pGeom->m_localToWorld != other.pGeom->m_localToWorld) {
            pGeom->ApplyLocalToWorld(other.pGeom->m_localToWorld);
        }
    }
    if (const eGeomTemplate* geomTemplate = hTemplate.Get()) {
        // Replaces the plain template name that Reset has just given the copy.
        GenerateName(geomTemplate->GetName().Get());
    }
}
