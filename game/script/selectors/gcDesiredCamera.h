#pragma once
// The camera selector: names one of the viewports' gameplay cameras, the current camera, or the
// camera of the entity an embedded entity selector chooses. Not an object selector: holders call
// its Get.

#include "core/objects/cBase.h"
#include "game/script/selectors/gcDesiredEntity.h"

class cReadBlock;
class gcCamera;
class gcEntity;

class gcDesiredCamera : public cBase
{
    SNOW_TYPE(gcDesiredCamera)
public:
    // Which camera; stored in data by these numbers, other values select nothing.
    enum gcKind : int
    {
        kEntity = 0,
        kViewport1 = 1,
        kViewport1Too = 2,
        kViewport2 = 3,
        kViewport3 = 4,
        kViewport4 = 5,
        kCurrent = 6,
        kViewport5 = 7,
    };

    // Kind 0 with its entity selector in its initial state, owned by this selector.
    explicit gcDesiredCamera(cBase* owner);
    gcDesiredCamera(const gcDesiredCamera&) = delete;
    // The kind, and the entity selector by its own assignment.
    gcDesiredCamera& operator=(const gcDesiredCamera& source);
    ~gcDesiredCamera() override;

    // cBase: block version 1 exactly: the 32-bit kind, then the entity selector's record (its
    // result does not decide this one's). Another version is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // For holders that embed the selector: Read with the enclosing block's file and the pool that
    // holds the selector.
    bool Read(cReadBlock& enclosing);
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The selected camera, or null. The viewports' cameras count whether or not the viewport is in
    // use; kind 0 needs an entity this machine controls.
    gcCamera* Get(bool bValidate) const;
    // The camera that belongs to entity: the first viewport camera that holds it, else its
    // player's camera, else the camera of the viewport that follows it; null when none. The bool
    // has no effect.
    static gcCamera* GetFromEntity(const gcEntity* entity, bool bValidate);

    int nKind;
    gcDesiredEntity entitySelector;
};
