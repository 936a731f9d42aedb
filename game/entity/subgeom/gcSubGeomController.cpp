/*
 * Drives one sub-geometry of an entity: CreateAndResetInstance makes or replaces the controller in
 * its slot, then Update advances the geometry and scales its opacity by a fade. Replicate sends
 * that fade to peers, whose own Update carries it on. The target half stores an entity's node or a
 * point, and its m_nMode tells which of the two handles counts. Both Replicate methods read their
 * fields in the order they write them, so the two branches must change together.
 */
#include "game/entity/subgeom/gcSubGeomController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcSubGeomController, 469)

namespace {

// The fade's two floats: 2 integer and 10 fraction bits, short forms for 0.0 and 1.0.
constexpr int kFadeIntBits = 2;
// Ten fraction bits make 1/1024 the smallest step on the wire. The 1024.0f in the controller's
// Replicate stands for this count and has to follow it.
constexpr int kFadeFracBits = 10;
constexpr int kFadeInterval = 30;
constexpr int kModeBits = 2;
constexpr int kNodeBits = 8;

} // namespace

bool gcSubGeomController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}

bool gcSubGeomController::ReadInVersion1Block(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // The qualified name keeps this on the base's block. A virtual call would enter the override
    // of the derived kind, which may be the very caller of this helper.
    const bool read = gcSubGeomController::Read(file, pool);
    // Finish runs before the results are joined, so the outer block is closed even when the inner
    // read failed.
    const bool inside = block.Finish();
    return read && inside;
}

void gcSubGeomController::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcSubGeomController*>(source);
    if (other == nullptr) {
        return;
    }
    m_pConfiguration = other->m_pConfiguration;
    // Only the pointer is copied, so both controllers refer to the same geometry until
    // CreateAndResetInstance sets another.
    m_pGeometry = other->m_pGeometry;
    m_fFade = other->m_fFade;
    m_fFadeTarget = other->m_fFadeTarget;
    m_fFadeStep = other->m_fFadeStep;
    m_fadeGroup = other->m_fadeGroup;
}

gcEntity* gcSubGeomController::GetEntity() const
{
    return dcast<gcEntity*>(GetOwner());
}

void gcSubGeomController::Update(cTimeValue dt)
{
    if (m_pGeometry == nullptr) {
        return;
    }
    m_pGeometry->Update(dt);
    if (m_fFadeStep != 0.0f) {
        // The step counts per call and ignores dt. From 1.0 towards 0.0 with a step of -0.3 the
        // fade goes 0.7, 0.4, 0.1, then -0.2 passes the target and becomes 0.0. A step that leads
        // away from the target ends the fade on the target at once.
        m_fFade += m_fFadeStep;
        // Ends on the target exactly: a step that does not divide the distance never overshoots.
        if ((m_fFadeStep > 0.0f && m_fFade >= m_fFadeTarget) || (m_fFadeStep < 0.0f && m_fFade <= m_fFadeTarget)) {
            m_fFade = m_fFadeTarget;
            // A zero step marks the fade as finished: later updates leave m_fFade alone, and
            // Replicate sends m_fFade instead of the target.
            m_fFadeStep = 0.0f;
        }
    }
    // Applied after the geometry's own update, so it scales the opacity that update leaves: 0.8
    // under a fade of 0.5 gives 0.4. It also runs with no fade in progress, which keeps a finished
    // fade in effect.
    m_pGeometry->m_fOpacity *= m_fFade;
}

void gcSubGeomController::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_fadeGroup, kFadeInterval);
        if (out == nullptr) {
            return;
        }
        out->Write(m_fFadeStep, kFadeIntBits, kFadeFracBits, true);
        // A running fade sends where it goes; the receiver runs it by itself.
        const bool running = cSaturateCast<int>(static_cast<double>(m_fFadeStep * 1024.0f)) != 0;
        out->Write(running ? m_fFadeTarget : m_fFade, kFadeIntBits, kFadeFracBits, true);
        visitor->EndWrite();
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    if (cInStream* in = visitor->BeginRead(&m_fadeGroup)) {
        float step = 0.0f;
        float value = 0.0f;
        in->Read(step, kFadeIntBits, kFadeFracBits, true);
        in->Read(value, kFadeIntBits, kFadeFracBits, true);
        // A dry run still reads both values, which moves the stream past them, but changes no
        // state.
        if (!visitor->m_bDryRun) {
            m_fFadeStep = step;
            // A running fade continues from the receiver's own m_fFade; only a resting one
            // overwrites it.
            if (step != 0.0f) {
                m_fFadeTarget = value;
            } else {
                m_fFade = value;
            }
        }
    }
    // Called even when BeginRead gave no stream, unlike EndWrite, which needs a successful
    // BeginWrite.
    visitor->EndRead();
}

// The slot pointer itself must be valid, and what it holds must be null or a controller that may
// be deleted here.
void gcSubGeomController::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                 const gcEntityGeomConfig* configuration, eDynamicGeom* geometry,
                                                 gcSubGeomController** slot)
{
    if (configuration == nullptr) {
        delete *slot;
        *slot = nullptr;
        return;
    }
    // Configurations are compared by address. A controller that already matches is kept, whatever
    // m_bHasController says.
    if (*slot != nullptr && (*slot)->m_pConfiguration != configuration) {
        delete *slot;
        *slot = nullptr;
    }
    if (*slot == nullptr && configuration->m_bHasController) {
        const cType* type = configuration->GetControllerType();
        cNewFunc create = type != nullptr ? type->GetNewFunc() : nullptr;
        // A configuration without a controller type, or a type without a create function, leaves
        // the slot empty.
        if (create != nullptr) {
            cBase* made = create(pool, entity);
            *slot = dcast<gcSubGeomController*>(made);
            // The class named by the configuration may be no sub-geometry controller; the object
            // is then deleted through its base pointer, as the slot never took it.
            if (*slot == nullptr) {
                delete made;
            } else {
                (*slot)->m_pConfiguration = configuration;
            }
        }
    }
    // Configuration and geometry are both set before Reset, so an override of it can use them.
    if (*slot != nullptr) {
        // A kept controller follows the geometry its slot holds now: the reset may have replaced the
        // old one, and a controller must never drive a deleted geometry.
        (*slot)->m_pGeometry = geometry;
        (*slot)->Reset(pool, true);
    }
}

// ---- The target ----

short gcSubGeomTarget::CheckedNode(const gcEntity* entity, int node)
{
    if (node < -1) {
        return -1;
    }
    // In a model with 12 nodes, 11 is kept and 12 becomes -1. Without an entity there is no node
    // count to compare with, and the index stays as given.
    if (entity != nullptr && node >= entity->GetModel().m_nodeMatrices.GetSize()) {
        return -1;
    }
    return static_cast<short>(node);
}

void gcSubGeomTarget::SetEntityNode(const gcEntity* entity, const cName& node)
{
    m_nMode = kModeEntityNode;
    m_entity = entity != nullptr ? cHandleT<gcEntity>(entity) : cHandleT<gcEntity>();
    m_nNodeIndex = static_cast<short>(entity != nullptr ? entity->GetModel().GetSubObjectIndex(node, 0) : -1);
    m_point = cHandleT<ePoint>();
}

void gcSubGeomTarget::SetPoint(const ePoint* point)
{
    // The node index keeps its old value, which has no meaning in this mode and is not sent.
    m_nMode = kModePoint;
    m_point = point != nullptr ? cHandleT<ePoint>(point) : cHandleT<ePoint>();
    m_entity = cHandleT<gcEntity>();
}

void gcSubGeomTarget::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_group, 1);
        if (out == nullptr) {
            return;
        }
        // Two bits carry the mode; a wider value would make the receiver read fields never sent.
        const unsigned int mode = m_nMode > 3 ? 3u : m_nMode;
        out->Write(mode, kModeBits, true);
        // Modes 2 and 3 have no fields, so the block ends after the mode.
        if (mode == kModeEntityNode) {
            out->WriteSignedOrNone(m_nNodeIndex, kNodeBits, true);
            m_entity.Write(*out);
        } else if (mode == kModePoint) {
            m_point.Write(*out);
        }
        visitor->EndWrite();
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    if (cInStream* in = visitor->BeginRead(&m_group)) {
        unsigned int mode = 0;
        in->Read(mode, kModeBits, true);
        int node = -1;
        cHandleT<gcEntity> entity;
        cHandleT<ePoint> point;
        if (mode == kModeEntityNode) {
            in->Read(node, kNodeBits, true);
            entity.Read(*in);
        } else if (mode == kModePoint) {
            point.Read(*in);
        }
        if (!visitor->m_bDryRun) {
            m_nMode = static_cast<unsigned short>(mode);
            if (mode == kModeEntityNode) {
                // The node precedes its entity in the stream, so it can be checked only now that
                // both are read. The handle of the other mode is left as it was.
                m_nNodeIndex = CheckedNode(entity.Get(), node);
                m_entity = entity;
            } else if (mode == kModePoint) {
                m_point = point;
            }
        }
    }
    visitor->EndRead();
}
