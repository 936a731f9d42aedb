#pragma once
// The partial-body controller: plays animations on one partial-animation slot of the entity's
// model (an upper body, say) beside what the movement controller plays on the whole model, chosen
// by its own state machine through the entity's animation choice, optionally with an attack whose
// hits follow the slot's clip.

#include "core/containers/cBaseArray.h"
#include "game/entity/partial/gcPartialEntityController.h"

struct eModelAnimationState;
class gcEntityAnimationConfig;
class gcEntityAnimationConfigSet;
class gcEntityAttackSet;
class gcEntityAttackState;

class gcPartialBodyControllerTemplate : public gcPartialEntityControllerTemplate
{
    SNOW_TYPE(gcPartialBodyControllerTemplate)
public:
    explicit gcPartialBodyControllerTemplate(cBase* owner);
    ~gcPartialBodyControllerTemplate() override;

    // cBase: one block of version 3: the base block, the animation sets, the slot (signed 16-bit),
    // the attack sets.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the elements of both arrays.
    void Reset(cMemPool* pool, bool full) override;
    // cBase: what the base visits, then every animation set, then every attack set.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the base fields, deep copies of both arrays and the slot.
    void AssignCopy(const cBase* source) override;
    // gcPartialEntityControllerTemplate: gcPartialBodyController.
    const cType* GetInstanceType() const override;

    cBaseArrayT<gcEntityAnimationConfigSet*> m_animationSets;
    // The model's partial-animation slot; out of the model template's range: nothing plays.
    short m_nSlot = 0;
    // Empty: the controller keeps no attack state.
    cBaseArrayT<gcEntityAttackSet*> m_attackSets;
};

class gcPartialBodyController : public gcPartialEntityController
{
    SNOW_TYPE(gcPartialBodyController)
public:
    explicit gcPartialBodyController(cBase* owner) : gcPartialEntityController(owner) {}
    // Frees the attack state.
    ~gcPartialBodyController() override;

    // cBase: one block of version 1 holding the base's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: with full, the base reset; then an attack state exactly while the template names attacks.
    void Reset(cMemPool* pool, bool full) override;
    // cBase: forgets choices (and the running attack) that are deleted with the pool.
    void OnMemPoolReset(const cMemPool* pool, unsigned int flags) override;
    // cBase: every field after the owner; the attack state's values.
    void AssignCopy(const cBase* source) override;

    // gcPartialEntityController: the tick, the animation choice, the hit spheres' positions and the weight.
    void Update(cTimeValue dt) override;
    // gcPartialEntityController: the attack's hits at the slot's time.
    void PostUpdateFinal() override;
    // gcPartialEntityController: the base record, then the choice, time, weight and attack state.
    void Replicate(gcReplicationVisitor* visitor) override;
    // gcPartialEntityController: the slot switches off and the choices are forgotten.
    void OnDeactivated() override;

    // Runs the animation choice and starts the clip it asks for.
    void HandleNextAnimation(cTimeValue dt);

    // The template's slot; -1 without a template.
    int GetSlot() const;
    const gcPartialBodyControllerTemplate* GetBodyTemplate() const;

    const gcEntityAnimationConfig* m_pCurrentChoice = nullptr;
    const gcEntityAnimationConfig* m_pNextChoice = nullptr;
    gcEntityAttackState* m_pAttackState = nullptr;
    // Counts started choices; 3 bits travel.
    unsigned char m_nPlaySerial = 0;
    // Copied into the slot every frame.
    float m_fWeight = 1.0f;
    gcReplicationGroup m_animationGroup;

private:
    // The slot's animation state; null without one.
    eModelAnimationState* GetSlotState() const;
};
