/*
 * Common part of statements that act on a camera: it loads, copies and visits the camera selector,
 * blend time and flag, and offers the resolved camera and time. What is done with them is left to
 * the derived classes.
 */
#include "game/script/statements/gcDoCameraMode.h"

#include "core/files/cReadBlock.h"
#include "game/cinematic/gcCamera.h"
#include "game/script/core/gcExpression.h"
#include "game/script/statements/gcStatementSlots.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcDoCameraMode, gcAction, 591)

gcDoCameraMode::gcDoCameraMode(cBase* owner) : gcAction(owner), camera(this), blendTime(this) {}

gcDoCameraMode& gcDoCameraMode::operator=(const gcDoCameraMode& source)
{
    if (this != &source) {
        gcAction::operator=(source);
        camera = source.camera;
        blendTime = source.blendTime;
        bCameraFlag = source.bCameraFlag;
    }
    return *this;
}

gcDoCameraMode::~gcDoCameraMode() = default;

bool gcDoCameraMode::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcAction>(this, pool, 1)) {
        return false;
    }
    // The calls follow the stored order: camera, blend time, flag.
    camera.Read(block);
    blendTime.Read(block);
    block.Read(bCameraFlag);
    return block.Finish();
}

void gcDoCameraMode::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    // This statement is reported before its fields, and a null visit skips only that report; the
    // fields are still walked.
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    VisitModeFields(flags, visit, context, mode);
}

void gcDoCameraMode::VisitModeFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&camera, flags, this, visit, context, mode);
    blendTime.VisitReferences(flags, this, visit, context, mode);
}

gcCamera* gcDoCameraMode::GetTargetCamera() const
{
    gcCamera* target = camera.Get(true);
    // A camera whose m_bFlag differs from bCameraFlag counts as no target, so callers must expect
    // null even when the selector finds one.
    return target != nullptr && target->m_bFlag == bCameraFlag ? target : nullptr;
}

cTimeValue gcDoCameraMode::GetBlendTime() const
{
    return cTimeValue::FromSeconds(gcStatementSlots::Evaluate(blendTime.Get()));
}
