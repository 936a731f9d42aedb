// The partial-body controller: its template's block, the clips it plays in its slot, deactivation,
// and its replication record.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/core/gcGame.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/AttackWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Written right after the block in the template test. Reading it back intact shows that Read left
// the file just past the block, whether it took the version or refused it.
constexpr uint32_t kMarker = 0x5EA1ED03u;

// Holds the note texts in the order they were evaluated. It outlives each test object, so SetUp
// empties it, and tests empty it again before the step they measure.
std::vector<std::string> s_bodyLog;
// Called by each note after logging, with its text.
std::function<void(const std::string&)> s_bodyHook;

// An action that leaves a trace: evaluating it appends its text to s_bodyLog and then calls
// s_bodyHook. Logging comes first, so the note's own entry stands before anything the hook sets
// off.
class tBodyNote : public gcAction
{
public:
    tBodyNote(cBase* owner, std::string text) : gcAction(owner), m_text(std::move(text)) {}
    // Copies nothing: m_text is set by the constructor alone.
    void AssignCopy(const cBase*) override {}
    // Evaluate is const, so its effects go to the file-wide log and hook and leave the note itself
    // unchanged.
    float Evaluate() const override
    {
        s_bodyLog.push_back(m_text);
        // Calling an empty std::function throws, and most tests set no hook.
        if (s_bodyHook) {
            s_bodyHook(m_text);
        }
        return 1.0f;
    }
    std::string m_text;
};

// Builds entities by hand from two clips and a template made on the spot, and offers shortcuts to
// the controller, its choices and the model slot it drives. Pass sends one controller's record to
// another through m_buffer.
class gcPartialBodyControllerTest : public EntityGameTest
{
protected:
    gcPartialBodyControllerTest() : EntityGameTest("PartialBodyTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        s_bodyLog.clear();
        SetUpSystem();
        m_clipA = Clip(100);
        m_clipB = Clip(200);
    }
    void TearDown() override
    {
        // The hook captures raw pointers to a test's controller and entity, and a failed ASSERT
        // can leave it set. It goes before the game is taken down, so that a note evaluated during
        // teardown can't call into it.
        s_bodyHook = nullptr;
        TearDownGame();
    }

    // Makes a clip that doesn't loop and is marked for partial use. With lengths of 100 and 200,
    // the updates of 10 and the times set by the tests (up to 90, on the longer clip) stay short
    // of the end.
    eAnimation* Clip(int length)
    {
        auto* clip = Loaded(new (&m_pool) eAnimation(nullptr), cGUID(0xB0D, m_nextGuid++));
        clip->m_nLength = length;
        clip->m_bLooping = false;
        clip->m_bPartialOnly = true;
        return clip;
    }

    // A configuration of clip whose "OnStopped" notes "Stopped:<name>" (no events without a name).
    gcEntityAnimationConfig* Config(gcEntityAnimationConfigSet* set, const eAnimation* clip, const std::string& name,
                                    unsigned int flags = 0)
    {
        auto* config = new (&m_pool) gcEntityAnimationConfig(set);
        config->m_animation = cHandleT<eAnimation>(clip);
        config->m_nFlags = flags;
        // A choice without a name gets no events here, so stopping it logs nothing. The
        // deactivation test counts on this for clip B.
        if (!name.empty()) {
            config->m_pEvents = new (&m_pool) gcAnimationEvents(config);
            config->m_pEvents->m_onStopped.GetStatements().Append(
                new (&m_pool) tBodyNote(&config->m_pEvents->m_onStopped, "Stopped:" + name));
        }
        return config;
    }

    // An entity whose model has two partial slots and whose one partial controller drives slot; its
    // template's one animation set holds A (full blend) and B; with attacks, one set of one attack.
    gcEntity* Entity(int slot = 1, bool attacks = false)
    {
        eDynamicModelTemplate* model = OneNodeModel(0xB0E, 1.0f);
        // Two slots make 0 and 1 the valid indices; the tests use 2 and -1 as the nearest ones
        // outside.
        model->m_nPartialSlotCount = 2;
        model->Reset(&m_pool, false);

        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xB0F, m_nextGuid++));
        t->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        auto* body = new (&m_pool) gcPartialBodyControllerTemplate(t);
        // The narrowing keeps the sign, so a test can ask for slot -1 and the template holds -1.
        body->m_nSlot = static_cast<short>(slot);
        auto* set = new (&m_pool) gcEntityAnimationConfigSet(body);
        set->SetSize(2);
        // The two choices differ in how they start: A's flag puts its clip at weight 1 at once,
        // while B, with no flags, starts at weight 0 and blends in.
        set->m_configs[0] = Config(set, m_clipA, "A", gcEntityAnimationConfig::kFlagResetAnimationState);
        set->m_configs[1] = Config(set, m_clipB, "");
        body->m_animationSets.SetSize(1);
        body->m_animationSets[0] = set;
        // Without this branch m_attackSets stays empty and the controller has no attack state.
        if (attacks) {
            auto* attackSet = new (&m_pool) gcEntityAttackSet(body);
            attackSet->SetSize(1);
            attackSet->m_attacks[0] = new (&m_pool) gcEntityAttack(attackSet);
            body->m_attackSets.SetSize(1);
            body->m_attackSets[0] = attackSet;
        }
        t->m_partialControllerTemplates.SetSize(1);
        t->m_partialControllerTemplates[0] = body;

        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0xB10, m_nextGuid++));
        cManager::Add(e);
        e->AddFlags(cObject::kFlagLoaded);
        // The template is finished before the entity gets it, and Reset comes after SetTemplate,
        // so the entity resets against the complete list of partial controllers.
        e->SetTemplate(t);
        e->Reset(&m_pool, false);
        m_entities.push_back(e);
        return e;
    }

    static gcPartialBodyController* Body(gcEntity* e)
    {
        // Index 0 is the controller's place in the entity's list, not the model slot it drives.
        // The template has one controller, so this holds for any slot passed to Entity.
        return dcast<gcPartialBodyController*>(e->GetPartialController(0));
    }
    static const gcPartialBodyControllerTemplate* BodyTemplate(gcEntity* e) { return Body(e)->GetBodyTemplate(); }
    // Points into this entity's own template. Each call of Entity builds a new template, so the
    // same index gives different pointers for two entities; the replication tests use that to
    // check that a choice read by the target is the target's own.
    static const gcEntityAnimationConfig* Choice(gcEntity* e, int i)
    {
        return BodyTemplate(e)->m_animationSets[0]->Get(i);
    }
    // The result is null while nothing plays in the slot, which the tests use to show that a clip
    // never started.
    static eModelAnimationState* Slot(gcEntity* e, int slot = 1)
    {
        return e->GetModel().GetPartialAnimationState(slot);
    }

    // Writes from's record with full as the update kind and reads it into to; the bits written.
    int Pass(gcPartialBodyController* from, gcPartialBodyController* to, bool full)
    {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
        writer.SetNetStream(&out, 0, full, false);
        from->Replicate(&writer);
        EXPECT_FALSE(out.HasOverflowed());
        // With no receiver the call only measures the record's length.
        if (to != nullptr) {
            // The reader gets the written bytes only. The position check below counts bits, so it
            // also notices a reader that stops early within the last byte.
            cInStream in(m_buffer, out.GetByteSize());
            gcReplicationVisitor reader(gcReplicationVisitor::kModeUpdateRead);
            reader.SetNetStream(&in, 0, full, false);
            to->Replicate(&reader);
            EXPECT_EQ(in.GetPosition(), out.GetPosition()) << "the reader stays in step";
        }
        return out.GetPosition();
    }

    eAnimation* m_clipA = nullptr;
    eAnimation* m_clipB = nullptr;
    // Each write starts at the front and overwrites the one before, so bytes needed later must be
    // copied out first.
    unsigned char m_buffer[512] = {};
};

TEST_F(gcPartialBodyControllerTest, TemplateBlockReadsVersionThree)
{
    // Versions 2 and 4 sit on either side of the accepted 3, so neither an older nor a newer block
    // gets through.
    for (uint32_t version : {2u, 3u, 4u}) {
        snowtools::PartialBodyTemplateData d;
        d.version = version;
        d.animationSets = {snowtools::AnimationConfigData{}, snowtools::AnimationConfigData{}};
        // A negative slot tells a signed read from an unsigned one: taken as unsigned 16 bits, -2
        // would come back as 65534.
        d.slot = -2;
        d.attacks = {snowtools::AttackData{}};
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WritePartialBodyTemplate(w, d);
        w.U32(kMarker);
        cFile file;
        ASSERT_TRUE(file.Open(Put("body" + std::to_string(version) + ".bin", w).c_str()));
        gcPartialBodyControllerTemplate t(nullptr);
        EXPECT_EQ(t.Read(file, &m_pool), version == 3) << version;
        // Starts at zero in each pass, so a read that delivers nothing can't pass with the value
        // of the pass before.
        uint32_t marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker) << version;
        file.Close(true);
        if (version == 3) {
            EXPECT_EQ(t.m_nSlot, -2) << "a signed word";
            ASSERT_EQ(t.m_animationSets.GetSize(), 1);
            EXPECT_EQ(t.m_animationSets[0]->GetSize(), 2);
            ASSERT_EQ(t.m_attackSets.GetSize(), 1);
            EXPECT_EQ(t.m_attackSets[0]->GetSize(), 1);
            EXPECT_EQ(t.GetInstanceType(), gcPartialBodyController::Type());
        }
    }
}

TEST_F(gcPartialBodyControllerTest, ChoicesPlayInTheSlotWithTheirBlend)
{
    gcEntity* e = Entity();
    gcPartialBodyController* c = Body(e);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_fWeight, 1.0f);
    EXPECT_EQ(c->m_pAttackState, nullptr) << "no attack sets, no attack state";
    c->Activate(true);

    // A full-blend choice shows at once; the slot takes the controller's weight.
    c->m_fWeight = 0.25f;
    // Setting m_pNextChoice only queues the choice. Update makes it the current one and starts its
    // clip in the slot.
    c->m_pNextChoice = Choice(e, 0);
    c->Update(10);
    EXPECT_EQ(c->m_pCurrentChoice, Choice(e, 0));
    ASSERT_NE(Slot(e), nullptr);
    EXPECT_EQ(Slot(e)->m_animation.Get(), m_clipA);
    EXPECT_EQ(Slot(e)->m_fWeight, 1.0f);
    // Two weights are kept apart here: m_fWeight is the clip's own blend, already 1, while
    // m_fWeightScale takes the controller's 0.25.
    EXPECT_EQ(Slot(e)->m_fWeightScale, 0.25f);

    // Another blends in from nothing.
    c->m_pNextChoice = Choice(e, 1);
    c->Update(10);
    ASSERT_NE(Slot(e), nullptr);
    EXPECT_EQ(Slot(e)->m_animation.Get(), m_clipB);
    // The update that starts the clip doesn't advance its blend, so the weight is still exactly 0
    // after a step of 10.
    EXPECT_EQ(Slot(e)->m_fWeight, 0.0f);

    // A slot the model does not have never plays: past its slots, or negative.
    for (int slot : {2, -1}) {
        gcEntity* other = Entity(slot);
        gcPartialBodyController* o = Body(other);
        o->Activate(true);
        o->m_pNextChoice = Choice(other, 0);
        o->Update(10);
        EXPECT_EQ(o->m_pCurrentChoice, nullptr) << slot;
        // The choice isn't used up: it stays pending, since it never became the current one.
        EXPECT_EQ(o->m_pNextChoice, Choice(other, 0)) << slot;
        // Both real slots are checked, so a bad index that was clamped or wrapped into the valid
        // range would show up.
        EXPECT_EQ(Slot(other, 0), nullptr) << slot;
        EXPECT_EQ(Slot(other, 1), nullptr) << slot;
    }
}

TEST_F(gcPartialBodyControllerTest, DeactivationSwitchesTheSlotOffAndRunsOnStopped)
{
    gcEntity* e = Entity();
    gcPartialBodyController* c = Body(e);
    for (int choice : {0, 1}) {
        s_bodyLog.clear();
        c->Activate(true);
        c->m_pNextChoice = Choice(e, choice);
        c->Update(10);
        // Queues the other choice while the first one plays. In the second pass that is A, whose
        // OnStopped would log; the empty log expected there shows that a choice which was only
        // pending isn't reported as stopped.
        c->m_pNextChoice = Choice(e, 1 - choice);
        c->Activate(false);
        EXPECT_EQ(e->GetModel().m_partialAnimationControllers[1].m_nActive, 0);
        EXPECT_EQ(c->m_pCurrentChoice, nullptr);
        EXPECT_EQ(c->m_pNextChoice, nullptr);
        EXPECT_EQ(s_bodyLog, choice == 0 ? std::vector<std::string>{"Stopped:A"} : std::vector<std::string>{});
    }
}

// A choice's OnStopped runs with the controller stopped: a handler there that switches the controller on
// again and picks the next choice keeps both.
TEST_F(gcPartialBodyControllerTest, OnStoppedCanStartTheControllerAgain)
{
    gcEntity* e = Entity();
    gcPartialBodyController* c = Body(e);
    c->Activate(true);
    c->m_pNextChoice = Choice(e, 0);
    c->Update(10);
    ASSERT_EQ(c->m_pCurrentChoice, Choice(e, 0));
    s_bodyLog.clear();
    s_bodyHook = [c, e](const std::string& text) {
        if (text == "Stopped:A") {
            // The current choice is already cleared when the handler runs. The pending one must be
            // cleared by then too, or the rest of the switch-off would wipe the choice picked
            // below.
            EXPECT_EQ(c->m_pCurrentChoice, nullptr);
            c->Activate(true);
            c->m_pNextChoice = Choice(e, 1);
        }
    };
    c->Activate(false);
    s_bodyHook = nullptr;
    EXPECT_EQ(s_bodyLog, std::vector<std::string>{"Stopped:A"});
    // The outer call asked for inactive, yet the handler's later switch-on is what lasts.
    EXPECT_TRUE(c->IsActive());
    EXPECT_EQ(c->m_pNextChoice, Choice(e, 1));
    c->Activate(false);
}

TEST_F(gcPartialBodyControllerTest, TheWeightTakesTwoBitsAtZeroAndOne)
{
    gcEntity* e = Entity();
    gcPartialBodyController* c = Body(e);
    c->Activate(true);
    c->m_pNextChoice = Choice(e, 1);
    c->Update(10);
    // Leaves no choice pending, so the three records differ in nothing but the weight.
    c->m_pNextChoice = nullptr;
    int bits[3] = {};
    const float weights[3] = {0.0f, 1.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        c->m_fWeight = weights[i];
        bits[i] = Pass(c, nullptr, true);
    }
    EXPECT_EQ(bits[0], bits[1]);
    // The rest of the record cancels out in the subtraction: 0.5 takes 1 + 11 = 12 bits where 0
    // and 1 take 2, and 12 - 2 = 10.
    EXPECT_EQ(bits[2] - bits[0], 10) << "one bit plus eleven against two";
}

TEST_F(gcPartialBodyControllerTest, ReadsRestartOnFullUpdatesAndKeepTheClipOnUnchangedOnes)
{
    gcEntity* from = Entity();
    gcEntity* to = Entity();
    gcPartialBodyController* source = Body(from);
    gcPartialBodyController* target = Body(to);
    source->Activate(true);
    target->Activate(true);
    source->m_pNextChoice = Choice(from, 1);
    source->Update(10);
    Slot(from)->SetTime(40);
    // Set by hand after the update, so the 5 and 6 expected below don't depend on how the
    // controller counts its own plays.
    source->m_nPlaySerial = 5;
    source->m_fWeight = 0.5f;

    // A full update restarts the clip at the sender's time.
    Pass(source, target, true);
    // The full read fills the current choice directly and starts the clip; the target has had no
    // Update.
    EXPECT_EQ(target->m_pCurrentChoice, Choice(to, 1));
    ASSERT_NE(Slot(to), nullptr);
    EXPECT_EQ(Slot(to)->m_animation.Get(), m_clipB);
    EXPECT_EQ(Slot(to)->GetTime(), 40);
    EXPECT_EQ(target->m_nPlaySerial, 5);
    EXPECT_EQ(target->m_fWeight, 0.5f);

    // Same serial and choice: the playing clip is left alone.
    Slot(to)->SetTime(77);
    // The two times differ on purpose: a clip restarted at the sender's time would read 90, and
    // one restarted from the beginning 0, so 77 can only mean it was left alone.
    Slot(from)->SetTime(90);
    Pass(source, target, false);
    EXPECT_EQ(Slot(to)->GetTime(), 77);
    EXPECT_EQ(target->m_pNextChoice, nullptr);

    // A new serial makes the choice the next one.
    source->m_nPlaySerial = 6;
    Pass(source, target, false);
    // Unlike the full read, this one only queues the choice; the target's next Update would start
    // it.
    EXPECT_EQ(target->m_pNextChoice, Choice(to, 1));
    EXPECT_EQ(target->m_nPlaySerial, 6);

    // An inactive sender switches the reader off; its own block is the presence bit alone.
    source->Activate(false);
    // Five bits in all: three for the base record of a controller without a machine (presence and
    // two activation bits), then this class's own presence bit and one that says whether a block
    // follows.
    EXPECT_EQ(Pass(source, target, false), 1 + 2 + 1 + 1);
    EXPECT_TRUE(target->IsSwitchedOff());
    EXPECT_EQ(target->m_pCurrentChoice, nullptr);
}

TEST_F(gcPartialBodyControllerTest, TheSlotTimeTravelsOutsideTheBlocksDigest)
{
    gcEntity* e = Entity();
    gcPartialBodyController* c = Body(e);
    c->Activate(true);
    c->m_pNextChoice = Choice(e, 1);
    c->Update(10);
    ASSERT_NE(Slot(e), nullptr);
    // The digest of the controller's own block (the last one written) and the bits written.
    auto write = [&](int slotTime, float weight, std::vector<unsigned char>* bits) {
        // Both inputs are set on each call, so the three records differ only in what the arguments
        // say.
        Slot(e)->SetTime(slotTime);
        c->m_fWeight = weight;
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
        writer.SetNetStream(&out, 0, false, false);
        c->Replicate(&writer);
        // Copied out because the next call writes over m_buffer.
        bits->assign(m_buffer, m_buffer + out.GetByteSize());
        return out.GetCRC();
    };
    std::vector<unsigned char> early;
    std::vector<unsigned char> late;
    std::vector<unsigned char> lighter;
    const unsigned int a = write(20, 0.5f, &early);
    const unsigned int b = write(90, 0.5f, &late);
    // Same time as the first write, another weight. Without this case a digest that covered
    // nothing at all would pass the comparison of the first two.
    const unsigned int d = write(20, 0.25f, &lighter);
    // A running clip alone changes the bits sent, not the digest that says whether the block changed.
    EXPECT_NE(early, late);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, d);
}

TEST_F(gcPartialBodyControllerTest, AttackSetsMakeTheAttackStateThatTravels)
{
    gcEntity* from = Entity(1, true);
    gcEntity* to = Entity(1, true);
    gcEntity* plain = Entity(1, false);
    ASSERT_NE(Body(from)->m_pAttackState, nullptr);
    const gcEntityAttack* attack = BodyTemplate(from)->m_attackSets[0]->Get(0);
    // Set directly, since no attack is carried out here; the test is only about the record.
    Body(from)->m_pAttackState->m_pCurrentAttack = attack;
    Body(from)->Activate(true);
    Body(to)->Activate(true);
    Pass(Body(from), Body(to), true);
    // The receiver ends up with the attack at the same place in its own template, not with the
    // sender's pointer.
    EXPECT_EQ(Body(to)->m_pAttackState->m_pCurrentAttack, BodyTemplate(to)->m_attackSets[0]->Get(0));

    // A controller without attack sets reads the part and drops it; its own record has bit A clear.
    Body(plain)->Activate(true);
    // Having nowhere to put the attack part doesn't excuse the reader from consuming it: Pass also
    // compares the positions of both streams.
    Pass(Body(from), Body(plain), true);
    EXPECT_EQ(Body(plain)->m_pAttackState, nullptr);
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    writer.SetNetStream(&out, 0, true, false);
    Body(plain)->Replicate(&writer);
    // Presence, the two activation bits and no machine; then presence, present, bit A.
    cInStream in(m_buffer, out.GetByteSize());
    // Bits 0 to 2 belong to the base record. Bits 3 and 4 say that this class's part and its block
    // are there, and bit 5 is the one set only with attack sets.
    unsigned int bits[6] = {};
    for (unsigned int& b : bits) {
        in.Read(b, 1, false);
    }
    EXPECT_EQ(bits[3], 1u);
    EXPECT_EQ(bits[4], 1u);
    EXPECT_EQ(bits[5], 0u);
}

} // namespace
