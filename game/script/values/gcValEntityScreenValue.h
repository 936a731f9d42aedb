#pragma once
// The screen value: where a point of an entity falls in a game camera's view (screen x or y), the entity's
// size on screen, or its bounding radius; one quantity hands the whole projection to the running event and
// says whether the point is in view. The point is a node raised by a height, or the entity's position led by
// its velocity for a projectile fired from the camera.

#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcEntityValue.h"

// -1.0 without the entity or (but for the radius) the camera, and for a quantity outside 0 to 5.
class gcValEntityScreenValue : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityScreenValue)
public:
    static constexpr unsigned int kVersion = 4;
    // Stored in script data.
    enum gcQuantity : int
    {
        kScreenX = 0,
        kScreenY = 1,
        kWidth = 2, // the model's radius across the view, in viewport pixels
        kHeight = 3,
        kProject = 4, // x, y and scaled depth into the event's slots; whether in view
        kRadius = 5,
    };
    enum gcPosition : int
    {
        kNode = 0, // the node (the model's frame for none) raised by the height offset
        // Any other kind: where a projectile at the projectile speed from the camera meets the node.
    };

    // The initiator, no node, the camera of the initiator's own camera selector; screen x of the node.
    explicit gcValEntityScreenValue(cBase* owner);
    gcValEntityScreenValue(const gcValEntityScreenValue&) = delete;
    // The words, the node name and deep copies of the selectors and values.
    gcValEntityScreenValue& operator=(const gcValEntityScreenValue& source);

    // cBase: block version 4 exactly: the value record, the entity selector, the node name, the camera
    // selector, the quantity, the position kind, then the projectile speed, the reserved value and the height.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another screen value.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity and camera selectors, the projectile speed and the reserved value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the quantity.
    float Evaluate() const override;

    cName node;
    gcDesiredCamera camera;
    int nQuantity = kScreenX;
    int nPosition = kNode;
    gcDesiredValue speed;
    // Kept and copied; nothing reads it.
    gcDesiredValue reserved;
    gcDesiredValue height;
};
