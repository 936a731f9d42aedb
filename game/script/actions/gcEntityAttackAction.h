#pragma once
// What the two attack statements share: the attacker, the chain slot, the entry whose attack is used or the
// custom attack used instead, the mode, and what each mode does to a controller's attack state.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class gcEntityAttack;
class gcEntityAnimationRequest;
class gcPartialEntityController;

// Base of the attack statements.
class gcEntityAttackAction : public gcEntityAction
{
public:
    // Values other than these act as kStartWhenIdle.
    enum gcMode : int
    {
        kStartWhenIdle = 0, // start unless an attack runs
        kQueue = 1,         // the next attack when idle, else into the chain slot unless it is blocked
        kBlock = 2,         // empty the chain slot and block it
        kRestart = 3,       // start now, whatever runs
    };
    // An attack state has two chain slots.
    static constexpr int kNumChainSlots = 2;
    // The first record version that may name a custom attack.
    static constexpr unsigned int kVersionCustom = 4;

    // The selectors as made (the custom attack naming the object chosen in data, none), an empty chain slot
    // (slot 0), mode 0, using the entry.
    explicit gcEntityAttackAction(cBase* owner) : gcEntityAction(owner) {}
    gcEntityAttackAction(const gcEntityAttackAction&) = delete;
    // The flag bits, the selectors, a deep copy of the chain slot and the words.
    gcEntityAttackAction& operator=(const gcEntityAttackAction&) = default;

    // cBase: itself, the entity selector, the chain slot, the attack entry, then the custom attack.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The attack to use on request's controller: the custom attack's (the selector's object only when it is a
    // custom attack) with nUseCustom set, else the one the controller's sets hold for the attack entry. Null
    // when there is none.
    const gcEntityAttack* Choose(const gcEntityAnimationRequest& request) const;
    // The mode on request's controller with chain slot slot (0 or 1): kDone for modes 1 and 2, the started
    // attack's time for the others, kMissing without an attack, one tick in seconds when nothing could start.
    // switchOn, when given, is switched on before an attack may start.
    float Run(const gcEntityAnimationRequest& request, int slot, gcPartialEntityController* switchOn) const;
    // Makes attack the next attack of request's controller from a cleared state and posts its configuration:
    // the seconds until its clip will have finished (-1.0 for a synchronised one). kMissing, changing nothing,
    // when the clip does not resolve.
    static float Start(const gcEntityAnimationRequest& request, const gcEntityAttack& attack);

    gcDesiredEntity entity{this};
    // The chain slot of modes 1 and 2, truncated.
    gcDesiredValue chainSlot{this};
    gcDesiredEnumerationEntry attack{this};
    int nMode = kStartWhenIdle;
    // 0 uses the attack entry's attack, any other value the custom attack.
    int nUseCustom = 0;
    gcDesiredCustomAttack customAttack{this};

protected:
    // The fields every attack record opens with: the entity selector, the chain slot's argument block, the
    // attack entry and the mode.
    void ReadHead(cReadBlock& own);
    // The fields every attack record closes with: from kVersionCustom on, the use-custom word and the custom
    // attack's own record.
    void ReadCustom(cReadBlock& own, cMemPool* pool);
};
