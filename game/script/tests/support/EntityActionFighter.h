#pragma once
// An entity equipped for the message, controller, animation and attack statements, made in an EntityActionScene
// and shared by their tests, fuzz target and benchmark: enumerations of messages, animations, attacks and
// controller categories; clips; a configuration set and an attack set keyed by them; a custom animation and a
// custom attack; a template of three movement controllers and three partial-body controllers, each state machine
// of which hears every message, notes what it heard and answers a result of its own.

#include "core/objects/cHandle.h"
#include "game/script/core/gcEventParams.h"

#include <string>
#include <vector>

class cFactory;
class eAnimation;
class gcEntity;
class gcEntityAnimationConfig;
class gcEntityAnimationConfigSet;
class gcEntityAttack;
class gcEntityAttackSet;
class gcEntityCustomAnimation;
class gcEntityCustomAttack;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class gcStateMachine;
class mOCS;
class EntityActionScene;

class EntityActionFighter
{
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // Entries of the animation enumeration: the configurations of the set at their places, the last place empty.
    enum gcAnimation
    {
        kAnimation600 = 0,     // a clip of 600 ticks
        kAnimation1200 = 1,    // a clip of 1200 ticks
        kAnimationSynced = 2,  // a synchronised clip of 600 ticks
        kAnimationToEnd = 3,   // the 600-tick clip, played to its end (no ease-out)
        kAnimationNoClip = 4,  // a configuration whose clip does not resolve
        kAnimationNothing = 5, // no configuration
        kNumAnimations = 6,
    };
    // Entries of the attack enumeration, likewise.
    enum gcAttack
    {
        kAttack600 = 0,
        kAttackSynced = 1,
        kAttackNoClip = 2,
        kAttackNothing = 3,
        kNumAttacks = 4,
    };
    // Who hears a message: the primary movement controller's two machines, the two partial-body controllers of
    // category 0 and the one of category 1.
    enum gcReceiver
    {
        kFirst = 0,
        kSecond = 1,
        kBody0 = 2,
        kBody1 = 3,
        kOther = 4,
        kNumReceivers = 5,
    };
    static constexpr int kNumMessages = 4;
    static constexpr int kNumCategories = 3;
    // The movement controllers: 0 (the default primary) with both sets and an attack state, 1 with the
    // configuration set only (no attack state), 2 with neither.
    static constexpr int kNumControllers = 3;
    static constexpr int kNumPartials = 3;
    static constexpr int kClipLength = 600;
    // The enumerations' GUIDs (high word; the low word counts from 1): messages, animations, attacks, categories.
    // Their keys stay clear of the scene's objects'.
    static constexpr unsigned int kEnumerationGuid = 0xAC7200;

    // Made in scene's pool, released with it.
    explicit EntityActionFighter(EntityActionScene& scene);
    EntityActionFighter(const EntityActionFighter&) = delete;
    EntityActionFighter& operator=(const EntityActionFighter&) = delete;
    // Empties the message queue it may have filled.
    ~EntityActionFighter();

    // A fighter placed in factory at frame (switched on when active), every machine in its one state and its
    // partial controllers switched off.
    gcEntity* Place(cFactory* factory, const mOCS& frame, bool active = true);

    EntryRef Message(int i) const;
    EntryRef Animation(int i) const;
    EntryRef Attack(int i) const;
    EntryRef Category(int i) const;
    gcEnumeration* GetAnimations() const { return m_pAnimations; }
    gcEnumeration* GetAttacks() const { return m_pAttacks; }
    gcEntityTemplate* GetTemplate() const { return m_pTemplate; }
    const gcEntityAnimationConfig* GetConfig(int i) const;
    const gcEntityAttack* GetAttackRecord(int i) const;
    eAnimation* GetClip(int length) const { return length == 1200 ? m_pClip1200 : m_pClip600; }
    eAnimation* GetSyncedClip() const { return m_pSyncedClip; }
    gcEntityCustomAnimation* GetCustomAnimation() const { return m_pCustomAnimation; }
    gcEntityCustomAttack* GetCustomAttack() const { return m_pCustomAttack; }
    // Drops every message posted and not yet delivered.
    static void ClearMessageQueue();

    struct Heard
    {
        int who;
        EntryRef message;
        gcEventParams params;
        gcEventStackData data;
        // The text the parameters pointed at, whole.
        std::u16string text;
        bool hasText = false;
    };
    // What the machines heard, in order, while recording.
    std::vector<Heard> heard;
    bool recording = true;
    // What each receiver answers.
    float results[kNumReceivers] = {0.25f, 0.5f, 2.0f, 3.0f, 4.0f};

private:
    gcEnumeration* Enumeration(int count);
    eAnimation* Clip(int length, bool synced);
    gcStateMachine* Machine(int receiver);
    gcEntityAnimationConfigSet* ConfigSet(cBase* owner);
    gcEntityAttackSet* AttackSet(cBase* owner);

    EntityActionScene& m_scene;
    gcEnumeration* m_pMessages = nullptr;
    gcEnumeration* m_pAnimations = nullptr;
    gcEnumeration* m_pAttacks = nullptr;
    gcEnumeration* m_pCategories = nullptr;
    eAnimation* m_pClip600 = nullptr;
    eAnimation* m_pClip1200 = nullptr;
    eAnimation* m_pSyncedClip = nullptr;
    gcStateMachine* m_pMachines[kNumReceivers] = {};
    gcEntityAnimationConfigSet* m_pConfigSet = nullptr;
    gcEntityAttackSet* m_pAttackSet = nullptr;
    gcEntityCustomAnimation* m_pCustomAnimation = nullptr;
    gcEntityCustomAttack* m_pCustomAttack = nullptr;
    gcEntityTemplate* m_pTemplate = nullptr;
    unsigned int m_nextEnumeration = 1;
};
