// The record the bipeds' and the flyers' movement streams start with.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "engine/model/eDynamicModel.h"
#include "game/entity/controllers/gcCreatureController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"

#include <cmath>

namespace {

// Field codings: positions, the root-motion scale target.
constexpr int kPosInt = 14;
// Eleven fraction bits make position steps of 1/2048.
constexpr int kPosFrac = 11;
constexpr int kScaleInt = 3;
constexpr int kScaleFrac = 8;

// The value a reader of a fixed-point field of intBits + fracBits gets back for value.
float AsWritten(float value, int intBits, int fracBits)
{
    // FitFixed gives the field's integer and ldexp divides it by 2^fracBits: 128 with 8 fraction
    // bits comes back as 0.5.
    return std::ldexp(static_cast<float>(cOutStream::FitFixed(value, intBits, fracBits)), -fracBits);
}

} // namespace

// The fields carry no tags, so their order and codings must match ReadFrameRecord exactly.
void gcCreatureController::WriteFrameRecord(cOutStream& out, bool force) const
{
    const gcEntity* entity = GetEntity();
    const mOCS& frame = RefreshedFrame(const_cast<gcEntity*>(entity)->GetModel());
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();

    out.Write(frame.origin.x, kPosInt, kPosFrac, false);
    out.Write(frame.origin.y, kPosInt, kPosFrac, false);
    out.Write(frame.origin.z, kPosInt, kPosFrac, false);
    float hpr[3] = {0.0f, 0.0f, 0.0f};
    // Without force the target orientation goes out, which can differ from the way the entity
    // faces while it is still turning.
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
    // Without a common state the scale is 1.0, which is not zero, so two zero travel angles still
    // follow it.
    const float scale = common != nullptr ? common->m_fRootMotionScaleTarget : 1.0f;
    out.Write(scale, kScaleInt, kScaleFrac, true);
    // The reader decides on the value it gets back, so the writer does too.
    if (AsWritten(scale, kScaleInt, kScaleFrac) != 0.0f) {
        out.Write(common != nullptr ? common->m_fTravelHeading : 0.0f, kAngleInt, kAngleFrac, true);
        out.Write(common != nullptr ? common->m_fTravelPitch : 0.0f, kAngleInt, kAngleFrac, true);
    }
}

void gcCreatureController::ReadFrameRecord(cInStream& in, tFrameRecord* record)
{
    // Each field is zeroed before its read, so it has a defined value even if the read stores
    // nothing.
    record->position.Set(0.0f, 0.0f, 0.0f);
    in.Read(record->position.x, kPosInt, kPosFrac, false);
    in.Read(record->position.y, kPosInt, kPosFrac, false);
    in.Read(record->position.z, kPosInt, kPosFrac, false);
    for (float& a : record->hpr) {
        a = 0.0f;
        in.Read(a, kAngleInt, kAngleFrac, true);
    }
    record->scale = 0.0f;
    in.Read(record->scale, kScaleInt, kScaleFrac, true);
    record->travel[0] = 0.0f;
    record->travel[1] = 0.0f;
    // This test must mirror the writer's: reading the angles when they were not written, or the
    // reverse, would put everything after the record out of step.
    if (record->scale != 0.0f) {
        in.Read(record->travel[0], kAngleInt, kAngleFrac, true);
        in.Read(record->travel[1], kAngleInt, kAngleFrac, true);
    }
}
