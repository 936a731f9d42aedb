/*
 * Supplies the steps that entity actions share: turning optional arguments into numbers, ticks and
 * node names, finding targets and their world frames, storing results for the running event and
 * running owned events. An argument without an expression gives a fallback or zero instead of an
 * error. Apart from VisitChildren the helpers are static; they work on what they are passed and on
 * two pieces of gcEvent state, the current stack data and the enable value.
 */
#include "game/script/actions/gcEntityAction.h"

#include "core/system/cSaturate.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/content/gcTrigger.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "math/mMath.h"
#include "math/mOCS.h"

// StoreTempObject checks its slot against kNumTempObjects before indexing pObjects, so the two
// sizes must agree.
static_assert(gcEntityAction::kNumTempObjects == gcEventStackData::kNumObjects, "scripts name ten temp objects");

gcEntityAction::~gcEntityAction() = default;

// The expression runs again on each call, so an action that needs the number twice should keep it
// in a local.
float gcEntityAction::GetFloat(const gcDesiredValue& argument, float fallback)
{
    const gcValue* value = argument.Get();
    return value != nullptr ? value->Evaluate() : fallback;
}

int gcEntityAction::GetInt(const gcDesiredValue& argument, int fallback)
{
    const gcValue* value = argument.Get();
    return value != nullptr ? cSaturateCast<int>(static_cast<double>(value->Evaluate())) : fallback;
}

// An empty argument and one that evaluates to 0 give the same ticks; a caller that must tell them
// apart has to ask IsGiven.
cTimeValue gcEntityAction::GetTicks(const gcDesiredValue& argument)
{
    const gcValue* value = argument.Get();
    return value != nullptr ? cTimeValue::FromSeconds(value->Evaluate()) : cTimeValue(0);
}

void gcEntityAction::GetNode(cName* out, const cName& name, const gcDesiredValue& index)
{
    // Only the presence of an index counts, not its value: "Hand" with index 2.7 becomes "Hand2",
    // and with index 0 it becomes "Hand0".
    if (IsGiven(index)) {
        out->Set("%s%i", name.Get(), GetInt(index));
    } else {
        *out = name;
    }
}

mVec3 gcEntityAction::GetDirection(float heading, float pitch)
{
    // With pitch 0, heading 0 points along +y and heading 90 along -x; pitch 90 points along +z
    // whatever the heading.
    const float h = heading * mDEG_TO_RAD;
    const float p = pitch * mDEG_TO_RAD;
    const float cosP = mCos(p);
    return mVec3(-cosP * mSin(h), cosP * mCos(h), mSin(p));
}

ePhysicsController* gcEntityAction::GetPhysicsController(gcEntity* entity)
{
    if (entity == nullptr || entity->GetPrimaryController() == nullptr) {
        return nullptr;
    }
    return entity->GetModel().GetCurrentPhysicsController();
}

gcEntity* gcEntityAction::GetLocalEntity(const gcDesiredEntity& selector)
{
    gcEntity* entity = selector.Get(true);
    return entity != nullptr && entity->IsLocallyControlled() ? entity : nullptr;
}

mOCS gcEntityAction::GetNodeFrame(gcEntity& entity, const cName& node)
{
    // Node frames follow the model's frame.
    entity.GetLocalToWorld();
    const eDynamicModel& model = entity.GetModel();
    mOCS frame;
    model.GetSubObjectToWorld(model.GetSubObjectIndex(node, 0), &frame);
    return frame;
}

bool gcEntityAction::GetObjectFrame(cBase* object, const cName& node, mOCS* frame)
{
    // The node name matters only for entities; points and triggers ignore it.
    if (auto* entity = dcast<gcEntity*>(object)) {
        *frame = GetNodeFrame(*entity, node);
        return true;
    }
    if (const auto* point = dcast<const ePoint*>(object)) {
        *frame = point->GetFrame();
        return true;
    }
    if (const auto* trigger = dcast<const gcTrigger*>(object)) {
        *frame = trigger->GetVolume().GetLocalToWorld();
        return true;
    }
    return false;
}

void gcEntityAction::Describe(const gcDesiredEventParams* description, gcEventParams* params, gcEventStackData* data,
                              char16_t* text)
{
    // Without a description params, data and text keep what the caller put there, so they need
    // usable contents beforehand.
    if (description != nullptr) {
        description->Get(params, data, text, kDescribedTextSize);
    }
}

void gcEntityAction::StoreTempObject(int slot, cBase* object)
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    // Records hold 0-9; any other index from damaged data must not reach past the ten slots.
    if (data == nullptr || slot < 0 || slot >= kNumTempObjects) {
        return;
    }
    data->pObjects[slot] = object;
}

bool gcEntityAction::RunEvent(const gcEvent& event, const gcEventParams& params, gcEventStackData& data)
{
    // Only the exact value 1 counts as enabled; 0 and 2 both skip the event.
    if (gcEvent::s_nEnableEvents != 1) {
        return false;
    }
    event.Run(params, data);
    return true;
}

void gcEntityAction::VisitChildren(unsigned int flags, VisitFunc visit, void* context, unsigned int mode,
                                   std::initializer_list<cBase*> children,
                                   std::initializer_list<const gcDesiredValue*> values)
{
    for (cBase* child : children) {
        gcVisitChild(child, flags, this, visit, context, mode);
    }
    // Unlike the children, the value pointers are used without a null test, so callers must pass
    // real addresses.
    for (const gcDesiredValue* value : values) {
        value->VisitReferences(flags, this, visit, context, mode);
    }
}
