/*
 * Reads the statement's fields and, on evaluation, turns them into one animation request on the
 * target's primary controller. Evaluate resolves the target, the controller, the configuration and
 * its clip in that order, and returns before changing anything when one of them is missing. The
 * start and blend fractions are converted to ticks only after that, because both conversions need
 * the clip.
 */
#include "game/script/actions/gcDoEntityPlayAnimation.h"

#include "engine/model/eAnimation.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/actions/gcEntityAnimationRequest.h"

GC_DEFINE_GAME_TYPE(gcDoEntityPlayAnimation, 193)

bool gcDoEntityPlayAnimation::ReadFields(cReadBlock& block, cMemPool* pool)
{
    entity.Read(block);
    animation.Read(block);
    block.Read(nUseCustom);
    customAnimation.Read(block.GetFile(), pool);
    start.Read(block);
    // An older block holds no blend, so the value stays as it was; when empty it makes
    // GetBlendTime return kNoTime.
    if (block.GetVersion() >= kVersionBlend) {
        blend.Read(block);
    }
    return true;
}

void gcDoEntityPlayAnimation::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {}, {&start, &blend});
}

cTimeValue gcDoEntityPlayAnimation::GetStartTime(const eAnimation& clip) const
{
    if (!IsGiven(start)) {
        return 0;
    }
    const float v = GetFloat(start);
    // Tested ahead of the upper limit: -0.5 gives kNoTime, while 1.5 is cut to 1.0, the end of the
    // clip.
    if (v < 0.0f) {
        return gcEntityAnimationRequest::kNoTime;
    }
    return gcEntityAnimationRequest::FractionOf(v > 1.0f ? 1.0f : v, clip);
}

cTimeValue gcDoEntityPlayAnimation::GetBlendTime(const eAnimation& clip) const
{
    if (!IsGiven(blend)) {
        return gcEntityAnimationRequest::kNoTime;
    }
    const float v = GetFloat(blend);
    // Unlike the start, a blend above 1.0 is not cut back: 1.5 gives kNoTime, just as -0.5 does.
    if (v < 0.0f || v > 1.0f) {
        return gcEntityAnimationRequest::kNoTime;
    }
    return gcEntityAnimationRequest::FractionOf(v, clip);
}

float gcDoEntityPlayAnimation::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    // Any index outside the controllers, negative ones included, names none.
    gcEntityController* primary = target->GetPrimaryController();
    if (primary == nullptr) {
        return gcEntityAnimationRequest::kNothing;
    }
    const gcEntityAnimationRequest request(primary);
    const gcEntityAnimationConfig* configuration = Choose(request);
    const eAnimation* clip = configuration != nullptr ? configuration->m_animation.Get() : nullptr;
    if (clip == nullptr) {
        return gcEntityAnimationRequest::kNothing;
    }
    const cTimeValue startTime = GetStartTime(*clip);
    const cTimeValue blendTime = GetBlendTime(*clip);
    // Playing an animation ends any attack.
    if (gcEntityAttackState* attack = request.GetAttackState()) {
        attack->Clear();
    }
    request.Post(*configuration, *clip, startTime, blendTime);
    // Takes the same startTime as the request, so the reported seconds fit the point the clip was
    // asked to start from.
    return gcEntityAnimationRequest::RemainingSeconds(*configuration, *clip, startTime);
}
