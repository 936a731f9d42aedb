/*
 * Replicates a model's scale and scale-axis bits on top of what the base controller replicates.
 * One Replicate serves both directions, chosen by the visitor's mode, so its write and read
 * branches must keep the same fields, widths and order. Both hand m_scaleGroup to the visitor as
 * the block's record.
 */
#include "game/entity/subgeom/gcDynamicModelController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcDynamicModelConfig, 225)
GC_DEFINE_GAME_TYPE(gcDynamicModelController, 226)

bool gcDynamicModelConfig::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

const cType* gcDynamicModelConfig::GetControllerType() const
{
    return gcDynamicModelController::Type();
}

bool gcDynamicModelController::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

void gcDynamicModelController::AssignCopy(const cBase* source)
{
    gcSubGeomController::AssignCopy(source);
    if (const auto* other = dcast<const gcDynamicModelController*>(source)) {
        m_scaleGroup = other->m_scaleGroup;
    }
}

void gcDynamicModelController::Replicate(gcReplicationVisitor* visitor)
{
    gcSubGeomController::Replicate(visitor);
    if (visitor == nullptr || m_pGeometry == nullptr) {
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_scaleGroup, 1);
        if (out == nullptr) {
            return;
        }
        const unsigned int bits = m_pGeometry->GetGeomFlags() & kScaleBits;
        // One bit tells the reader whether flags and scale follow, so a model with no scale bits
        // sends nothing more.
        out->Write(bits != 0 ? 1u : 0u, 1, false);
        if (bits != 0) {
            out->Write(bits, 8, true);
            out->Write(m_pGeometry->m_fScale, 11, 10, true);
        }
        visitor->EndWrite();
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    if (cInStream* in = visitor->BeginRead(&m_scaleGroup)) {
        unsigned int scaled = 0;
        in->Read(scaled, 1, false);
        if (scaled != 0) {
            unsigned int bits = 0;
            float scale = 0.0f;
            // Only the kScaleBits part is applied below: 0x60 turns 0x60 on and 0x80 off, and the
            // low five bits are ignored.
            in->Read(bits, 8, true);
            in->Read(scale, 11, 10, true);
            // The fields are read before this test, so a dry run consumes them without changing
            // the geometry.
            if (!visitor->m_bDryRun) {
                // The comparison is also false for a NaN, which therefore becomes kMinScale.
                m_pGeometry->m_fScale = scale > kMinScale ? scale : kMinScale;
                // The geometry's own bits only: the scale axes are not passed down to its children.
                m_pGeometry->eGeom::SetGeomFlagsOnOff(bits & kScaleBits, ~bits & kScaleBits);
            }
        }
    }
    visitor->EndRead();
}
