#pragma once
// The entity distance value: the distance, the horizontal distance or one signed coordinate of the offset
// from an entity's node to another entity's node, a point or the running event's transform, optionally
// squared and optionally in the entity's own frame; or the height of the navigation mesh under the entity.

#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcEntityValue.h"

// 0.0 without the source entity or the target; the mesh height is -1.0 when no mesh takes the entity.
class gcValEntityDistance : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValEntityDistance)
public:
    static constexpr unsigned int kVersion = 7;
    // Stored in script data.
    enum gcTarget : int
    {
        kEntityNode = 0,
        kPoint = 1,
        kEventTransform = 2,
        kNavMeshHeight = 3, // the mesh under the entity, relative to it
    };
    enum gcMeasure : int
    {
        kX = 0, // signed unless squared
        kY = 1,
        kZ = 2,
        kLength = 3,
        kHorizontalLength = 4,
    };

    // From the initiator's origin to the initiator's, by length.
    explicit gcValEntityDistance(cBase* owner)
        : gcEntityValue(owner), target(this), point(this), sourceIndex(this), targetIndex(this)
    {
    }
    gcValEntityDistance(const gcValEntityDistance&) = delete;
    // The words, the names and deep copies of the selectors and the index values.
    gcValEntityDistance& operator=(const gcValEntityDistance& source);

    // cBase: block version 7 exactly: the value record, the source and target entity selectors, the point
    // selector, the target kind, the source and target node names, the squared flag (a byte), the measure,
    // the model frame flag (a byte), then the source and target node indices.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another distance.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the two entity selectors, the point selector, then the two index values.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the measure of the offset, or the mesh height.
    float Evaluate() const override;

    // The source (or, with target, the target) node's name: the base name followed by the truncated index
    // when an index value is held ("Hand" and 2.7 give "Hand2", -1 gives "Hand-1").
    void GetNodeName(cName* out, bool target) const;

    gcDesiredEntity target;
    gcDesiredPoint point;
    int nTarget = kEntityNode;
    cName sourceNode;
    cName targetNode;
    bool bSquared = false;
    int nMeasure = kLength;
    bool bModelFrame = false;
    gcDesiredValue sourceIndex;
    gcDesiredValue targetIndex;

private:
    float NavMeshHeight(gcEntity* source) const;
};
