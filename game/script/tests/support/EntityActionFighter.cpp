/*
 * Builds an entity template whose state machines act as listeners, so that tests can see which
 * controller received a message, in what order and with what parameters. The constructor makes
 * enumerations and clips first, then the machines, and last the template whose controllers refer
 * to them. A message that reaches a machine runs its fHear statement, which appends to the
 * fighter's heard list and answers with that receiver's entry in results. The statements keep a
 * plain pointer to the fighter, so it must outlive any message delivered to its entities. The
 * message queue is static state of gcEntity, shared by all entities, and is therefore emptied when
 * a fighter is made and when it is destroyed.
 */
#include "game/script/tests/support/EntityActionFighter.h"

#include "core/objects/cGroup.h"
#include "engine/model/eAnimation.h"
#include "game/core/gcMap.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcStationaryController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/tests/support/EntityActionScene.h"

namespace {

// The same id serves in each machine, because a state reference pairs it with the machine's own
// handle.
constexpr unsigned int kStateId = 0x10000;

// The statement every handler runs: notes what its receiver heard and returns the receiver's result.
class fHear : public gcAction
{
public:
    fHear(cBase* owner, EntityActionFighter* fighter, int who) : gcAction(owner), m_pFighter(fighter), m_who(who) {}
    void AssignCopy(const cBase*) override {}
    // Recording affects the log alone: the answer is given either way, so a benchmark can switch
    // recording off and still get the same results. The returned 1 is the statement's own value;
    // the receiver's answer travels in the stack data.
    float Evaluate() const override
    {
        gcEventStackData* data = gcEvent::GetCurStackData();
        if (m_pFighter->recording) {
            const gcEventParams* params = gcEvent::GetCurParams();
            EntityActionFighter::Heard heard;
            heard.who = m_who;
            heard.message = gcStateInfo::s_hCurMessage;
            heard.params = *params;
            // Copied before the result and flag are written below, so the entry shows the stack
            // data as it arrived.
            heard.data = *data;
            // The copied parameters hold just a pointer to the text, so the characters are copied
            // into a string of their own. The flag tells a null pointer from an empty text, which
            // would both leave the string empty.
            heard.hasText = params->pText != nullptr;
            if (heard.hasText) {
                heard.text = params->pText;
            }
            m_pFighter->heard.push_back(heard);
        }
        // Read at the time of the call, so a test may change results between messages.
        data->fResult = m_pFighter->results[m_who];
        data->nFlags |= gcEventStackData::kReturn;
        return 1.0f;
    }

private:
    EntityActionFighter* m_pFighter;
    int m_who;
};

} // namespace

EntityActionFighter::EntityActionFighter(EntityActionScene& scene) : m_scene(scene)
{
    ClearMessageQueue();
    // The order of these calls fixes the GUID low words: messages 1, animations 2, attacks 3,
    // categories 4. Machine needs the messages, and the sets built further down need the
    // animations, attacks and clips.
    m_pMessages = Enumeration(kNumMessages);
    m_pAnimations = Enumeration(kNumAnimations);
    m_pAttacks = Enumeration(kNumAttacks);
    m_pCategories = Enumeration(kNumCategories);
    m_pClip600 = Clip(kClipLength, false);
    m_pClip1200 = Clip(2 * kClipLength, false);
    m_pSyncedClip = Clip(kClipLength, true);
    for (int i = 0; i < kNumReceivers; ++i) {
        // The index is also the receiver number, which ties each machine to its place in results
        // and to the who of its log entries.
        m_pMachines[i] = Machine(i);
    }

    cMemPool& pool = scene.GetPool();
    m_pCustomAnimation = scene.Keep(new (&pool) gcEntityCustomAnimation(nullptr));
    m_pCustomAnimation->m_pAnimation->m_animation = cHandleT<eAnimation>(m_pClip1200);
    m_pCustomAttack = scene.Keep(new (&pool) gcEntityCustomAttack(nullptr));
    m_pCustomAttack->m_pAttack->m_animation.m_animation = cHandleT<eAnimation>(m_pClip1200);

    m_pTemplate = scene.Keep(new (&pool) gcEntityTemplate(nullptr));
    m_pTemplate->SetName("Fighter");
    // The fighter borrows the geometry of the scene's prop, as its looks play no part here.
    m_pTemplate->m_geomTemplate = scene.GetPropTemplate()->m_geomTemplate;
    m_pTemplate->m_controllerTemplates.SetSize(kNumControllers);
    for (int i = 0; i < kNumControllers; ++i) {
        auto* controller = new (&pool) gcStationaryControllerTemplate(m_pTemplate);
        if (i == 0) {
            for (int m = 0; m < 2; ++m) {
                // Slots 0 and 1 take machines kFirst and kSecond; the other two movement
                // controllers get no machine and so add nothing to the log.
                controller->m_stateMachines[m] = cHandleT<gcStateMachine>(m_pMachines[kFirst + m]);
            }
        }
        if (i <= 1) {
            controller->m_animationSets.SetSize(1);
            // A fresh set is built for each owner, so controllers have equal but separate records.
            controller->m_animationSets.GetData()[0] = ConfigSet(controller);
        }
        if (i == 0) {
            controller->m_attackSets.SetSize(1);
            controller->m_attackSets.GetData()[0] = AttackSet(controller);
            // GetConfig and GetAttackRecord look in these two sets, so the records they return are
            // those of movement controller 0, not the copies held by other controllers.
            m_pConfigSet = static_cast<gcEntityAnimationConfigSet*>(controller->m_animationSets.GetData()[0]);
            m_pAttackSet = static_cast<gcEntityAttackSet*>(controller->m_attackSets.GetData()[0]);
        }
        m_pTemplate->m_controllerTemplates[i] = controller;
    }
    m_pTemplate->m_nDefaultPrimaryController = 0;

    m_pTemplate->m_partialControllerTemplates.SetSize(kNumPartials);
    for (int i = 0; i < kNumPartials; ++i) {
        auto* body = new (&pool) gcPartialBodyControllerTemplate(m_pTemplate);
        // Partials 0, 1 and 2 get categories 0, 0 and 1 and machines 2, 3 and 4. Category 2 exists
        // but belongs to none of them.
        body->m_category = Category(i < 2 ? 0 : 1);
        body->m_stateMachine = cHandleT<gcStateMachine>(m_pMachines[kBody0 + i]);
        body->m_animationSets.SetSize(1);
        body->m_animationSets[0] = ConfigSet(body);
        // The third partial has animations but no attack set, which gives the statements a
        // controller without attacks to deal with.
        if (i < 2) {
            body->m_attackSets.SetSize(1);
            body->m_attackSets[0] = AttackSet(body);
        }
        m_pTemplate->m_partialControllerTemplates[i] = body;
    }
}

EntityActionFighter::~EntityActionFighter()
{
    ClearMessageQueue();
}

gcEnumeration* EntityActionFighter::Enumeration(int count)
{
    // In the map, where records read into the map's pools find them.
    auto* enumeration = new (&m_scene.GetPool()) gcEnumeration(nullptr);
    cGroup* group = m_scene.GetMap()->FindGroup(gcEnumeration::Type());
    // The tests run from left to right, so a GUID is used up only once both the object and its
    // group exist. On failure the object is deleted and null is returned.
    if (enumeration == nullptr || group == nullptr ||
        !group->AddObject(enumeration, cGUID(kEnumerationGuid, m_nextEnumeration++), false, false)) {
        delete enumeration;
        return nullptr;
    }
    enumeration->AddFlags(cObject::kFlagLoaded);
    enumeration->nFlags = gcEnumeration::kFlagIndexed;
    enumeration->nCount = count;
    return enumeration;
}

eAnimation* EntityActionFighter::Clip(int length, bool synced)
{
    auto* clip = m_scene.Keep(new (&m_scene.GetPool()) eAnimation(nullptr));
    clip->m_nLength = length;
    // A synchronised clip is made simply as a looping one; the plain clips do not loop.
    clip->m_bLooping = synced;
    return clip;
}

// Makes a machine with a single state and one default handler per message. The handlers sit on the
// machine and not on the state, and each runs an event holding one fHear that carries the
// receiver's number.
gcStateMachine* EntityActionFighter::Machine(int receiver)
{
    cMemPool& pool = m_scene.GetPool();
    auto* machine = m_scene.Keep(new (&pool) gcStateMachine(nullptr));
    machine->pStates.SetSize(1);
    auto* state = static_cast<gcState*>(gcState::New(&pool, machine));
    state->nId = kStateId;
    machine->pStates[0] = state;
    // The reference finds the state by id, so this must match the nId given to the state above.
    machine->hInitialState = gcStateRef(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(kStateId));
    machine->pDefaultHandlers.SetSize(kNumMessages);
    for (int n = 0; n < kNumMessages; ++n) {
        auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&pool, machine));
        handler->hMessage = Message(n);
        handler->nKind = gcStateHandlerBase::kRunActions;
        auto* event = new (&pool) gcEvent(handler);
        event->GetStatements().Append(new (&pool) fHear(event, this, receiver));
        handler->pActions.Store(event);
        machine->pDefaultHandlers[n] = handler;
    }
    return machine;
}

// Fills a set in the order of gcAnimation, so row i of the table belongs to entry i of the
// enumeration.
gcEntityAnimationConfigSet* EntityActionFighter::ConfigSet(cBase* owner)
{
    cMemPool& pool = m_scene.GetPool();
    auto* set = new (&pool) gcEntityAnimationConfigSet(owner);
    set->hEnumeration = cHandleT<gcEnumeration>(m_pAnimations);
    set->SetSize(kNumAnimations);
    const struct
    {
        const eAnimation* clip;
        unsigned int flags;
    } places[] = {{m_pClip600, 0},
                  {m_pClip1200, 0},
                  {m_pSyncedClip, 0},
                  {m_pClip600, gcEntityAnimationConfig::kFlagCompleteAtEnd},
                  {nullptr, 0}};
    // The set has six places but the loop fills 0 to 4. Place 4 holds a configuration with a null
    // clip, while place 5 is given no configuration: two different ways to have nothing to play.
    for (int i = 0; i < kAnimationNothing; ++i) {
        auto* config = new (&pool) gcEntityAnimationConfig(set);
        config->m_animation = cHandleT<eAnimation>(places[i].clip);
        config->m_nFlags = places[i].flags;
        set->m_configs[i] = config;
    }
    return set;
}

gcEntityAttackSet* EntityActionFighter::AttackSet(cBase* owner)
{
    cMemPool& pool = m_scene.GetPool();
    auto* set = new (&pool) gcEntityAttackSet(owner);
    set->hEnumeration = cHandleT<gcEnumeration>(m_pAttacks);
    set->SetSize(kNumAttacks);
    const eAnimation* clips[] = {m_pClip600, m_pSyncedClip, nullptr};
    // As with the animations, place 2 has a record without a clip and place 3 gets no record.
    for (int i = 0; i < kAttackNothing; ++i) {
        auto* attack = new (&pool) gcEntityAttack(set);
        attack->m_animation.m_animation = cHandleT<eAnimation>(clips[i]);
        set->m_attacks[i] = attack;
    }
    return set;
}

gcEntity* EntityActionFighter::Place(cFactory* factory, const mOCS& frame, bool active)
{
    gcEntity* entity = m_scene.Place(factory, m_pTemplate, frame, 0, active);
    if (entity == nullptr) {
        return nullptr;
    }
    // Puts a machine directly into its initial state with nothing pending, by writing the fields
    // instead of requesting a change. Without a machine, both references are empty.
    const auto inState = [](gcStateInfo& info, const gcStateMachine* machine) {
        info.pMachine = const_cast<gcStateMachine*>(machine);
        info.hCurrentState = machine != nullptr ? machine->hInitialState : gcStateRef();
        info.hPendingState = gcStateRef();
    };
    for (int c = 0; c < entity->GetControllerCount(); ++c) {
        gcEntityController* controller = entity->GetController(c);
        // Controllers whose template names no machine pass through here too and end with empty
        // references.
        for (int m = 0; m < 2; ++m) {
            inState(controller->m_stateInfos[m], controller->m_stateInfos[m].pMachine);
        }
    }
    for (int p = 0; p < entity->GetPartialControllerCount(); ++p) {
        gcPartialEntityController* partial = entity->GetPartialController(p);
        // Switched off before the state is written, so the state set here is the one that remains.
        partial->Activate(false);
        inState(partial->m_state, partial->m_state.pMachine);
    }
    return entity;
}

EntityActionFighter::EntryRef EntityActionFighter::Message(int i) const
{
    return m_pMessages->Get(i);
}

EntityActionFighter::EntryRef EntityActionFighter::Animation(int i) const
{
    return m_pAnimations->Get(i);
}

EntityActionFighter::EntryRef EntityActionFighter::Attack(int i) const
{
    return m_pAttacks->Get(i);
}

EntityActionFighter::EntryRef EntityActionFighter::Category(int i) const
{
    return m_pCategories->Get(i);
}

const gcEntityAnimationConfig* EntityActionFighter::GetConfig(int i) const
{
    return m_pConfigSet->Get(i);
}

const gcEntityAttack* EntityActionFighter::GetAttackRecord(int i) const
{
    return m_pAttackSet->Get(i);
}

void EntityActionFighter::ClearMessageQueue()
{
    // The two streams split one buffer in halves, the second beginning where the first ends. Fresh
    // streams discard what was written, and the current stream and the count must be reset with
    // them so that the queue agrees with its empty buffers.
    gcEntity::s_msgQueueStream1 = cOutStream(gcEntity::s_msgQueueBuffer, gcEntity::kMsgQueueBufferSize / 2);
    gcEntity::s_msgQueueStream2 =
        cOutStream(gcEntity::s_msgQueueBuffer + gcEntity::kMsgQueueBufferSize / 2, gcEntity::kMsgQueueBufferSize / 2);
    gcEntity::s_pMsgQueue = &gcEntity::s_msgQueueStream1;
    gcEntity::s_nMsgQueue = 0;
}
