#pragma once
// The frame every entity action shares: the record frame around its fields, argument values and owned
// objects, the local-control rule for its target, the temp-object slots it stores results in, its owned
// events, and the table of all entity actions with their type ids, flags and record versions.

#include "core/files/cReadBlock.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cName.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/statements/gcStatementSlots.h"
#include "math/mVec3.h"

#include <initializer_list>

class ePhysicsController;
class gcDesiredEntity;
class gcDesiredEventParams;
class gcEntity;
class mOCS;
class gcEvent;
struct gcEventParams;
struct gcEventStackData;

// One entity action as its type registers it and its reader accepts it.
struct gcEntityActionRow
{
    unsigned short id;
    // The registered parent: gcAction (107), or the attached-entity walk (343).
    unsigned short parentId;
    unsigned int flags;
    // The version of the class's own block: the one written, and the highest read.
    unsigned int version;
    // The lowest version read.
    unsigned int lowest;
    const char* className;
};

// Base of the entity actions. Derived classes read, copy and visit through the record frame
// (gcEntityActionFrame), evaluate their arguments with the Get helpers (an empty argument gives the class's default),
// take their target through GetLocalEntity where only the controlling machine may change it, and return kDone or
// kMissing unless their result is a measure of their own.
class gcEntityAction : public gcAction
{
public:
    // Evaluate's results: the work was done; the target (or something else the action needs) is missing.
    static constexpr float kDone = 1.0f;
    static constexpr float kMissing = 0.0f;
    static constexpr int kNumTempObjects = 10;
    static constexpr int kNumActions = 32;
    static constexpr unsigned int kActionParentId = 107;
    static constexpr unsigned int kFindAttachedParentId = 343;
    // The type flag some actions register with, the one values register with; no action reads it.
    static constexpr unsigned int kValueFlag = 0x80;

    // Every entity action, in type-id order.
    static constexpr gcEntityActionRow s_rows[kNumActions] = {
        {125, kActionParentId, 0, 2, 2, "gcDoEntityAssignPath"},
        {165, kActionParentId, 0, 3, 3, "gcDoDecalSpawn"},
        {192, kActionParentId, kValueFlag, 7, 6, "gcDoEntitySendMessage"},
        {193, kActionParentId, kValueFlag, 6, 5, "gcDoEntityPlayAnimation"},
        {195, kActionParentId, 0, 3, 3, "gcDoEntityActivate"},
        {205, kActionParentId, 0, 4, 4, "gcDoEntitySetScale"},
        {220, kActionParentId, 0, 7, 5, "gcDoEntityMoveToPoint"},
        {224, kActionParentId, 0, 18, 15, "gcDoEntitySpawn"},
        {266, kActionParentId, 0, 2, 2, "gcDoEntityActivatePartialController"},
        {267, kActionParentId, kValueFlag, 3, 3, "gcDoEntitySendPartialControllerMessage"},
        {268, kActionParentId, kValueFlag, 4, 4, "gcDoEntityPlayPartialBodyAnimation"},
        {281, kActionParentId, kValueFlag, 19, 16, "gcDoEntityCastRay"},
        {283, kActionParentId, 0, 2, 2, "gcDoEntitySetLookAtTarget"},
        {285, kActionParentId, 0, 4, 4, "gcDoEntitySetPrimaryController"},
        {308, kActionParentId, 0, 8, 6, "gcDoEntitySetSkin"},
        {310, kActionParentId, 0, 4, 4, "gcDoEntityForEach"},
        {328, kActionParentId, kValueFlag, 4, 3, "gcDoEntityAttack"},
        {329, kActionParentId, kValueFlag, 4, 3, "gcDoEntityPartialBodyAttack"},
        {332, kActionParentId, 0, 7, 7, "gcDoEntitySetCollisionMask"},
        {335, kActionParentId, kValueFlag, 5, 3, "gcDoEntityPlaySound"},
        {342, kActionParentId, 0, 5, 5, "gcDoEntityAttach"},
        {345, kFindAttachedParentId, 0, 1, 1, "gcDoEntityFindAttached"},
        {346, kFindAttachedParentId, 0, 1, 1, "gcDoEntityForEachAttached"},
        {393, kActionParentId, 0, 4, 1, "gcDoEntityBipedSetShape"},
        {413, kActionParentId, kValueFlag, 1, 1, "gcDoQueryNavMesh"},
        {448, kActionParentId, 0, 2, 2, "gcDoEntitySubGeomOp"},
        {450, kActionParentId, 0, 5, 4, "gcDoEntityApplyRigidBodyImpulse"},
        {472, kActionParentId, 0, 3, 3, "gcDoEntitySetGeomCurveTarget"},
        {507, kActionParentId, 0, 1, 1, "gcDoEntitySetAttractor"},
        {612, kActionParentId, 0, 1, 1, "gcDoPhysicsOp"},
        {625, kActionParentId, kValueFlag, 1, 1, "gcDoCylinderBallCollision"},
        {666, kActionParentId, 0, 4, 4, "gcDoEntitySetOpacity"},
    };

    // The row of type id; a class names its own as static constexpr gcEntityActionRow kRow = Row(id).
    static constexpr gcEntityActionRow Row(unsigned int id)
    {
        for (const gcEntityActionRow& row : s_rows) {
            if (row.id == id) {
                return row;
            }
        }
        return gcEntityActionRow{0, 0, 0, 0, 0, nullptr};
    }

    // Enabled, unlinked.
    explicit gcEntityAction(cBase* owner) : gcAction(owner) {}
    gcEntityAction(const gcEntityAction&) = delete;
    // The statement's flag bits; derived classes copy their fields.
    gcEntityAction& operator=(const gcEntityAction& source)
    {
        gcAction::operator=(source);
        return *this;
    }
    ~gcEntityAction() override;

    // ---- Arguments ----
    // Whether data gave the argument an expression.
    static bool IsGiven(const gcDesiredValue& argument) { return argument.Get() != nullptr; }
    // The argument's value, evaluated now; fallback when data left it empty.
    static float GetFloat(const gcDesiredValue& argument, float fallback = 0.0f);
    // The argument truncated toward zero to a 32-bit integer (saturating, NaN 0), before any range test:
    // -0.7 gives 0. Fallback when empty.
    static int GetInt(const gcDesiredValue& argument, int fallback = 0);
    // The argument in seconds as whole ticks: times 600 in single precision, truncated (saturating, NaN 0).
    // An empty argument is 0 seconds.
    static cTimeValue GetTicks(const gcDesiredValue& argument);
    // The node name to use: name followed by the index ("%s%i", truncated) when the index is given, else name.
    static void GetNode(cName* out, const cName& name, const gcDesiredValue& index);

    // The unit direction of heading and pitch in degrees: (-cos p sin h, cos p cos h, sin p).
    static mVec3 GetDirection(float heading, float pitch);

    // ---- Targets and results ----
    // The local-control rule: the entity the selector names when this machine controls it; null when it
    // names none or one controlled elsewhere, which the action then treats as missing.
    static gcEntity* GetLocalEntity(const gcDesiredEntity& selector);
    // The physics controller of entity's model when the entity also has a primary movement controller; else null
    // (also for no entity).
    static ePhysicsController* GetPhysicsController(gcEntity* entity);
    // Writes object (null clears) into temp-object slot 0-9 of the running event, where scripts find it as
    // "<TempObject1>" to "<TempObject10>". A slot outside the ten, or no running event, stores nothing.
    static void StoreTempObject(int slot, cBase* object);
    // The world frame of entity's node of that name, the model brought up to date first; an empty name, or one
    // the model lacks, gives the model's own frame.
    static mOCS GetNodeFrame(gcEntity& entity, const cName& node);
    // The frame of a placed object a statement aims at or asks about: an entity's (or its node's, as
    // GetNodeFrame), a point's, a trigger volume's. False, frame untouched, for anything else or null.
    static bool GetObjectFrame(cBase* object, const cName& node, mOCS* frame);
    // The frame an owned event runs in: the description, when present, fills params and data (its text at most
    // kDescribedTextSize characters into text, which must outlive the run).
    static constexpr int kDescribedTextSize = 256;
    static void Describe(const gcDesiredEventParams* description, gcEventParams* params, gcEventStackData* data,
                         char16_t* text);
    // Runs an event the action owns with the parameters and stack data it filled; false, running nothing,
    // while events are not enabled.
    static bool RunEvent(const gcEvent& event, const gcEventParams& params, gcEventStackData& data);

protected:
    // An owned polymorphic object (a selector of any class, an event-parameters builder) stored directly in
    // own: its type id and record; -1 empties the slot. The objects are made in this action's pool, owned by
    // it.
    template <class T> bool ReadOwned(cReadBlock& own, cBasePtrT<T>& slot)
    {
        return gcStatementSlots::Read(own, this, slot);
    }
    // A class's field visit: each selector, event or owned object (null ones passed over), then each argument
    // value, all with this action as their holder.
    void VisitChildren(unsigned int flags, VisitFunc visit, void* context, unsigned int mode,
                       std::initializer_list<cBase*> children,
                       std::initializer_list<const gcDesiredValue*> values = {});
};
