/*
 * Loads a sky, builds its geoms and culls them for a camera. Read accepts three block layouts and
 * ends in Reset, which makes one geom per template or entry at the same index, so the template and
 * geom arrays run in parallel. Cull then walks the geoms, background before sky, and steers them
 * through the layer fields of the shared bins. Templates are held by handle, while entries and
 * geoms belong to the sky and are deleted with it.
 */
#include "engine/world/scene/eSky.h"

#include "core/files/cReadBlock.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eSkyGeomTemplate.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eSky, cObject, 473, "Skies", "sky", 0)

namespace {

constexpr unsigned int kScaleAxes = eGeom::kGeomScaleX | eGeom::kGeomScaleY | eGeom::kGeomScaleZ;

void SetScaleAxes(eGeom* geom)
{
    // The mask clears the top three bits of the byte and keeps the low five, so 0xE3 becomes 0x03
    // before the scale flags are added.
    geom->m_nGeomFlags = static_cast<unsigned char>((geom->m_nGeomFlags & 0x1F) | kScaleAxes);
}

// Reports a resource already visited in this pass, and otherwise descends into it with self as the
// referrer. The resource must not be null, as it is used at once; the caller tests the handle
// first.
void VisitResource(cBase* self, cObject* resource, unsigned int flags, cBase::VisitFunc visit, void* context,
                   unsigned int mode)
{
    if (resource->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(self, resource, context);
        }
    } else {
        resource->VisitReferences(flags, self, visit, context, mode);
    }
}

} // namespace

eSky::eSky(cBase* owner) : cObject(owner), m_skyGeomEntries(this), m_backgroundGeoms(this), m_skyGeoms(this) {}

eSky::~eSky()
{
    m_backgroundTemplates.RemoveAll();
    m_skyGeomEntries.RemoveAll();
    m_backgroundGeoms.RemoveAll();
    m_skyGeoms.RemoveAll();
}

bool eSky::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so a block of an unknown version is skipped before the cObject
    // part is touched.
    if (version < 3 || version > 5 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    if (version == 5) {
        // A refused entry costs only itself; counts the block cannot hold fail the sky.
        if (!m_backgroundTemplates.Read(block) || !m_skyGeomEntries.ReadEach(block)) {
            block.Skip();
            return false;
        }
    } else if (version == 4) {
        // This layout has one scale for the whole sky and bare templates, which are turned into
        // entries here so that Reset has a single form to work from.
        float scale = 1.0f;
        cArray<cHandleT<eGeomTemplate>> skyTemplates;
        if (!block.Read(scale) || !m_backgroundTemplates.Read(block) || !skyTemplates.Read(block)) {
            block.Skip();
            return false;
        }
        const int count = skyTemplates.GetSize();
        if (!m_skyGeomEntries.SetSize(count)) {
            block.Skip();
            return false;
        }
        for (int i = 0; i < count; ++i) {
            // The array owns its entries, so whatever SetSize left in the slot is deleted before
            // the pointer is overwritten.
            delete m_skyGeomEntries[i];
            eSkyGeomTemplate* entry = static_cast<eSkyGeomTemplate*>(cNewObject<eSkyGeomTemplate>(pool, this));
            // An entry that could not be made is stored as null, which Reset and VisitReferences
            // both pass over. A new entry keeps m_bPlaced false, so its geom follows the camera.
            if (entry != nullptr) {
                entry->m_template = skyTemplates[i];
                entry->m_fScale = scale;
            }
            m_skyGeomEntries[i] = entry;
        }
    } else {
        unsigned int unused = 0;
        // A refused geometry may leave its platform block unread: the rest would be out of step.
        if (!block.Read(unused) || !m_backgroundTemplates.Read(block) || !m_backgroundGeoms.Read(block)) {
            block.Skip();
            return false;
        }
        const int count = m_backgroundTemplates.GetSize();
        // Stops at the shorter array: three templates and two geoms give two pairs. Reset then
        // brings the geom array to the template count.
        for (int i = 0; i < count && i < m_backgroundGeoms.GetSize(); ++i) {
            if (m_backgroundGeoms[i] != nullptr) {
                m_backgroundGeoms[i]->SetTemplate(m_backgroundTemplates[i], true);
            }
        }
    }
    Reset(pool, false);
    return block.Finish();
}

// Works on existing geoms as well as on a first load, so it can be called again after templates or
// entries change. A failure to size the background array does not stop the sky geoms from being
// done.
void eSky::Reset(cMemPool* pool, bool)
{
    const int backgroundCount = m_backgroundTemplates.GetSize();
    if (m_backgroundGeoms.SetSize(backgroundCount)) {
        for (int i = 0; i < backgroundCount; ++i) {
            // The slot is passed by address and may be filled by the call, so geom is read from it
            // afterwards and tested for null.
            eGeomTemplate::CreateAndResetInstance(pool, this, m_backgroundTemplates[i].Get(), &m_backgroundGeoms[i]);
            eGeom* geom = m_backgroundGeoms[i];
            if (geom != nullptr) {
                geom->SetGeomFlagsOnOff(eGeom::kGeomCameraCentred, 0);
                geom->m_fScale = 1.0f;
                SetScaleAxes(geom);
            }
        }
    }
    const int skyCount = m_skyGeomEntries.GetSize();
    if (!m_skyGeoms.SetSize(skyCount)) {
        return;
    }
    for (int i = 0; i < skyCount; ++i) {
        const eSkyGeomTemplate* entry = m_skyGeomEntries[i];
        if (entry == nullptr) {
            // The slot is emptied but kept, so that the geoms after it still match their entries
            // by index.
            delete m_skyGeoms[i];
            m_skyGeoms[i] = nullptr;
            continue;
        }
        eGeomTemplate::CreateAndResetInstance(pool, this, entry->m_template.Get(), &m_skyGeoms[i]);
        eGeom* geom = m_skyGeoms[i];
        if (geom == nullptr) {
            continue;
        }
        // A scale of 0 becomes 0.00001 and 2.5 stays 2.5. A NaN fails the comparison and so also
        // becomes the minimum.
        geom->m_fScale = entry->m_fScale > eSkyGeomTemplate::kMinScale ? entry->m_fScale : eSkyGeomTemplate::kMinScale;
        SetScaleAxes(geom);
        if (!entry->m_bPlaced) {
            geom->SetGeomFlagsOnOff(eGeom::kGeomCameraCentred, 0);
            continue;
        }
        // A placed geom gets a frame turned by heading and pitch, with its origin at the entry's
        // position.
        mOCS frame;
        frame.SetHP(entry->m_fHeading, entry->m_fPitch);
        frame.origin = entry->m_position;
        // The frame is applied when the geom is marked as needing it or the frame has changed, so
        // repeated resets leave a settled geom alone.
        if ((geom->m_nGeomFlags & eGeom::kGeomNeedsUpdate) != 0 || frame != geom->m_localToWorld) {
            geom->ApplyLocalToWorld(frame);
        }
    }
}

void eSky::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_backgroundTemplates.GetSize(); ++i) {
        if (eGeomTemplate* geomTemplate = m_backgroundTemplates[i].Get()) {
            VisitResource(this, geomTemplate, flags, visit, context, mode);
        }
    }
    // Entries are cBase objects without the visited test used for templates, so they are visited
    // directly and apply that test to their own template.
    for (int i = 0; i < m_skyGeomEntries.GetSize(); ++i) {
        eSkyGeomTemplate* entry = m_skyGeomEntries[i];
        if (entry == nullptr) {
            continue;
        }
        entry->VisitReferences(flags, this, visit, context, mode);
    }
}

void eSky::AssignCopy(const cBase* source)
{
    const eSky* other = dcast<const eSky*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_backgroundTemplates = other->m_backgroundTemplates;
    m_skyGeomEntries = other->m_skyGeomEntries;
    m_backgroundGeoms = other->m_backgroundGeoms;
    m_skyGeoms = other->m_skyGeoms;
}

void eSky::Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins) const
{
    // Layer 0 is forced for the background geoms. These two fields are shared state that the
    // geoms' culling works under, so they must be set before the loop.
    bins->m_bForceLayer = true;
    bins->m_nForcedLayer = 0;
    for (int i = 0; i < m_backgroundGeoms.GetSize(); ++i) {
        if (const eGeom* geom = m_backgroundGeoms[i]) {
            geom->Cull(cullId, camera, frustum, bins, 0x40, 0, nullptr, 1.0f);
        }
    }
    // Forcing must be switched off before the sky geoms, or they would land in the background's
    // layer. On return the bins are left with forcing off and the layer number at 2.
    bins->m_bForceLayer = false;
    bins->m_nForcedLayer = 2;
    for (int i = 0; i < m_skyGeoms.GetSize(); ++i) {
        if (const eGeom* geom = m_skyGeoms[i]) {
            geom->Cull(cullId, camera, frustum, bins, 0x40, 0, nullptr, 1.0f);
        }
    }
}

void eSky::CullFromRoom(const cObject* sky, unsigned int cullId, const eCamera& camera, const mFrustum& frustum,
                        eCameraBins* bins)
{
    // Takes a plain cObject, so the caller need not know the sky type; null or an object of
    // another type culls nothing.
    if (const eSky* self = dcast<const eSky*>(sky)) {
        self->Cull(cullId, camera, frustum, bins);
    }
}
