#include "game/entity/controllers/gcFlyingController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"

#include <cmath>

GC_DEFINE_ABSTRACT_GAME_TYPE(gcFlyingControllerTemplate, 428)
GC_DEFINE_ABSTRACT_GAME_TYPE(gcFlyingController, 429)

namespace {

// Field codings: positions, angles, the root-motion scale target (the biped's record's first part).
constexpr int kPosInt = 14;
constexpr int kPosFrac = 11;
constexpr int kAngleInt = 9;
constexpr int kAngleFrac = 2;
constexpr int kScaleInt = 3;
constexpr int kScaleFrac = 8;

const mOCS& RefreshedFrame(eDynamicModel& model)
{
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model.UpdateLocalToWorld();
    }
    return model.m_localToWorld;
}

// The value a reader of a fixed-point field of intBits + fracBits gets back for value.
float AsWritten(float value, int intBits, int fracBits)
{
    // In single precision, as the stream rounds.
    const float scaled = std::ldexp(value, fracBits);
    const int n = cSaturateCast<int>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
    const int bits = intBits + fracBits;
    unsigned int raw = static_cast<unsigned int>(n) & ((1u << bits) - 1u);
    if ((raw & (1u << (bits - 1))) != 0) {
        raw |= ~((1u << bits) - 1u);
    }
    return std::ldexp(static_cast<float>(static_cast<int>(raw)), -fracBits);
}

} // namespace

bool gcFlyingControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcCreatureControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

bool gcFlyingController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcCreatureController::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

void gcFlyingController::AssignCopy(const cBase* source)
{
    gcCreatureController::AssignCopy(source);
    const auto* other = static_cast<const gcFlyingController*>(source);
    m_nFlightWord = other->m_nFlightWord;
    m_nFlightState = other->m_nFlightState;
    m_flightGroup = other->m_flightGroup;
}

void gcFlyingController::Update(cTimeValue dt)
{
    gcCreatureController::Update(dt);
}

void gcFlyingController::OnSelected()
{
    gcCreatureController::OnSelected();
}

void gcFlyingController::OnDeselected()
{
    gcCreatureController::OnDeselected();
}

void gcFlyingController::WriteMovement(cOutStream& out, bool force) const
{
    const gcEntity* entity = GetEntity();
    eDynamicModel& model = const_cast<gcEntity*>(entity)->GetModel();
    const mOCS& frame = RefreshedFrame(model);
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();

    out.Write(frame.origin.x, kPosInt, kPosFrac, false);
    out.Write(frame.origin.y, kPosInt, kPosFrac, false);
    out.Write(frame.origin.z, kPosInt, kPosFrac, false);
    float hpr[3] = {0.0f, 0.0f, 0.0f};
    if (force || common == nullptr) {
        frame.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
    } else {
        for (int i = 0; i < 3; ++i) {
            hpr[i] = common->m_targetOrientation[i];
        }
    }
    for (const float a : hpr) {
        out.Write(a, kAngleInt, kAngleFrac, true);
    }
    const float scale = common != nullptr ? common->m_fRootMotionScaleTarget : 1.0f;
    out.Write(scale, kScaleInt, kScaleFrac, true);
    // The reader decides on the value it gets back, so the writer does too.
    if (AsWritten(scale, kScaleInt, kScaleFrac) != 0.0f) {
        out.Write(common != nullptr ? common->m_fTravelHeading : 0.0f, kAngleInt, kAngleFrac, true);
        out.Write(common != nullptr ? common->m_fTravelPitch : 0.0f, kAngleInt, kAngleFrac, true);
    }
}

void gcFlyingController::ReadMovement(cInStream& in, bool force)
{
    // Every field is read before anything changes, so that a truncated record changes nothing.
    mVec3 position(0.0f, 0.0f, 0.0f);
    in.Read(position.x, kPosInt, kPosFrac, false);
    in.Read(position.y, kPosInt, kPosFrac, false);
    in.Read(position.z, kPosInt, kPosFrac, false);
    float hpr[3] = {0.0f, 0.0f, 0.0f};
    for (float& a : hpr) {
        in.Read(a, kAngleInt, kAngleFrac, true);
    }
    float scale = 0.0f;
    in.Read(scale, kScaleInt, kScaleFrac, true);
    float travel[2] = {0.0f, 0.0f};
    if (scale != 0.0f) {
        in.Read(travel[0], kAngleInt, kAngleFrac, true);
        in.Read(travel[1], kAngleInt, kAngleFrac, true);
    }
    // The check pass of a peer's state only reads.
    if (in.IsOverrun() || s_bScratchRead) {
        return;
    }

    gcEntity* entity = GetEntity();
    mOCS frame = RefreshedFrame(entity->GetModel());
    frame.origin.Set(position.x, position.y, position.z);
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common != nullptr) {
        common->m_fRootMotionScaleTarget = scale;
        if (scale != 0.0f) {
            common->m_fTravelHeading = travel[0];
            common->m_fTravelPitch = travel[1];
        }
    }
    if (force) {
        frame.SetHPR(hpr[0], hpr[1], hpr[2]);
    }
    // No smoothing: a flyer is always put where its owner says it is.
    entity->SnapTo(frame, force);
    if (!force && common != nullptr) {
        for (int i = 0; i < 3; ++i) {
            common->m_targetOrientation[i] = hpr[i];
        }
    }
}
