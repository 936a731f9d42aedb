#pragma once
// The base of the statements that switch a gameplay camera into a camera mode.

#include "core/system/cTimeValue.h"
#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcCamera;

// Which camera to switch, how long the blend into the new mode lasts, and the value the camera's
// flag byte must have for the switch to happen.
class gcDoCameraMode : public gcAction
{
    SNOW_TYPE(gcDoCameraMode)
public:
    // The camera of the selected entity (entity selector in its initial state), no blend time,
    // flag 0.
    explicit gcDoCameraMode(cBase* owner);
    // The flag bits, the camera selector (its kind and entity selector), a deep copy of the blend
    // time and the flag.
    gcDoCameraMode& operator=(const gcDoCameraMode& source);
    ~gcDoCameraMode() override;

    // cBase: block version 1 exactly: the statement record, the camera selector's record, the
    // blend time's nested block and the flag byte (any non-zero byte reads 1). Another version, or
    // a statement record that fails, is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the camera selector, then the blend time's value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The camera selector, then the blend time's value, with this statement as their holder.
    void VisitModeFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // The camera to switch: the selected one when its flag byte equals bCameraFlag, else null.
    gcCamera* GetTargetCamera() const;
    // The blend time in ticks: the value's seconds (0 when empty) times 600, truncated toward zero
    // and held within the tick range.
    cTimeValue GetBlendTime() const;

    gcDesiredCamera camera;
    gcDesiredValue blendTime;
    bool bCameraFlag = false;
};
