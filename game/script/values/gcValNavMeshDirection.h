#pragma once
// The navigation-mesh direction value: the heading in which an entity should move next to reach a goal
// (another entity, a placed point or a goal remembered earlier) across the navigation meshes. Options report
// the distance left into a slot of the running event, remember the goal, and project it onto the mover's
// mesh. Without a route the entity hears system message 18 and keeps the heading it wants.

#include "core/objects/cBasePtr.h"
#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/values/gcEntityValue.h"

class eNavMeshPos;
class gcEntity;

class gcValNavMeshDirection : public gcEntityValue<gcValue>
{
    SNOW_TYPE(gcValNavMeshDirection)
public:
    static constexpr unsigned int kVersion = 10;
    static constexpr int kDefaultIterations = 15;
    // Stored in script data.
    enum gcFlags : unsigned int
    {
        kReport = 0x1,         // the distance left (or -1.0) into the report slot
        kProject = 0x2,        // the goal dropped from above onto the mover's mesh
        kRemember = 0x4,       // a reached goal becomes the mover's navigation goal
        kRememberedGoal = 0x8, // the goal is the mover's navigation goal; no selector needed
    };
    // Told to the entity when no route is found.
    static constexpr int kNoRouteMessage = 18;
    // The goal's height before it is dropped onto the mover's mesh.
    static constexpr float kProjectHeight = 10000.0f;
    static constexpr float kMinRadius = 0.01f;
    static constexpr float kMaxRadius = 0.25f;

    // The initiator, no goal, 15 refinement steps, no flags, no node, slot 0.
    explicit gcValNavMeshDirection(cBase* owner) : gcEntityValue(owner), goal(this) {}
    gcValNavMeshDirection(const gcValNavMeshDirection&) = delete;
    // The words, the node name and deep copies of both selectors.
    gcValNavMeshDirection& operator=(const gcValNavMeshDirection& source);

    // cBase: block version 10 exactly: the value record, the entity selector, the goal selector (a type id and
    // its record, -1 for none), the iteration limit, the flags, the goal node and the report slot.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another navigation-mesh direction.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the entity selector, then the goal selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // gcExpression: the heading of the next step toward the goal in degrees; 0.0 without an entity, a map or a
    // goal; the entity's desired heading (0.0 without a controller state) when no route is found.
    float Evaluate() const override;

    cBasePtrT<gcDesiredObject> goal;
    int nIterations = kDefaultIterations;
    unsigned int nFlags = 0;
    cName goalNode;
    int nReportSlot = 0;

private:
    // Writes value into the report slot of the running event, when the slot is one of its eight.
    void Report(float value) const;
    // The goal's place on a mesh; false when it cannot be placed (no route), with *other set when the goal is
    // neither an entity nor a point.
    bool PlaceGoal(cBase* target, const eNavMeshPos& mover, bool remembered, eNavMeshPos* out, bool* other) const;
    // Tells the entity and gives the heading it wants.
    float NoRoute(gcEntity* entity) const;
};
