// The partial-controller values: finding the first controller of a category, the animation weight, the
// active-only test, who may set, and the records.

#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eModelLookAtController.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/controllers/gcValPartialControllerValues.h"
#include "game/script/tests/FighterActionTest.h"
#include "tools/testsupport/ControllerValueWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::PartialControllerValueData;

// Writes a record for one of the partial-controller values, reads it back, and evaluates or sets
// it inside a run whose first object is the entity. Value does the writing and reading, Weight and
// Has narrow it to one class, and Get and Put supply the run. The tests lean on the fighter's
// layout: bodies 0 and 1 share category 0, body 2 has category 1, and category 2 stays free until
// the look-at test adds a controller for it. Host changes who controls an entity, so the network
// state is put back after each test.
class gcValPartialControllerValuesTest : public FighterActionTest
{
protected:
    void TearDown() override
    {
        // These are statics and would carry over into the next test. They and the entity's client
        // id are reset before the base class tears its scene down.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = m_serverClientId;
        m_entity->SetNetClientId(0);
        FighterActionTest::TearDown();
    }

    // codeOrFlag goes into both the code and the active-only field, so one helper serves all three
    // record types; the caller passes whichever its type uses.
    template <class T>
    T* Value(int32_t typeId, const snowtools::EntityEntryData& category, int32_t codeOrFlag = 0, bool* ok = nullptr,
             uint32_t version = 0)
    {
        PartialControllerValueData d;
        d.typeId = typeId;
        // Version 0 picks the version the type accepts: 1 for the weight variable, 2 for the other
        // two. Any other number is written as given, which is how RecordsAndCopies produces
        // records that must be refused.
        d.version = version != 0 ? version : typeId == snowtools::kPartialControllerVariableTypeId ? 1 : 2;
        d.category = category;
        d.code = codeOrFlag;
        d.activeOnly = static_cast<uint8_t>(codeOrFlag);
        return Read<T>([&](ChunkFileWriter& w) { snowtools::WritePartialControllerValue(w, d); }, ok);
    }
    gcValEntityPartialControllerVariable* Weight(const snowtools::EntityEntryData& category, int32_t code = 0)
    {
        return Value<gcValEntityPartialControllerVariable>(snowtools::kPartialControllerVariableTypeId, category, code);
    }
    gcValHasPartialController* Has(const snowtools::EntityEntryData& category, bool activeOnly)
    {
        return Value<gcValHasPartialController>(snowtools::kHasPartialControllerTypeId, category, activeOnly ? 1 : 0);
    }
    // Evaluate takes no arguments, so the value finds its entity through the run. The run must
    // therefore stay alive until the call returns.
    static float Get(const gcExpression* v, cBase* initiator)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = initiator;
        return v->Evaluate();
    }
    void Put(gcLValue* v, float x) const
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = m_entity;
        v->Set(x);
    }

    // Initialised when the fixture is constructed, before a test body can change the static, so
    // TearDown has the earlier value to restore.
    int m_serverClientId = gcNetGame::s_nServerClientId;
};

TEST_F(gcValPartialControllerValuesTest, TheWeightOfTheFirstPartialBodyOfTheCategory)
{
    gcValEntityPartialControllerVariable* weight = Weight(Entry(Fighter().Category(1)));
    Put(weight, 2.5f);
    EXPECT_EQ(Body(2)->m_fWeight, 2.5f);
    EXPECT_EQ(Get(weight, m_entity), 2.5f);
    Put(weight, -7.0f);
    EXPECT_EQ(Body(2)->m_fWeight, -7.0f) << "unclamped";

    // Category 0 has two: the first takes it. A key naming only the enumeration finds the first of any category.
    Put(Weight(Entry(Fighter().Category(0))), 0.5f);
    EXPECT_EQ(Body(0)->m_fWeight, 0.5f);
    EXPECT_EQ(Body(1)->m_fWeight, 1.0f);
    snowtools::EntityEntryData any = Entry(Fighter().Category(1));
    // With sub at 0, body 0 matches before body 2 is reached, so the read gives the 0.5 just set
    // and not the -7.0 held by body 2.
    any.sub = 0;
    EXPECT_EQ(Get(Weight(any), m_entity), 0.5f);

    // The default category, a category no controller has, and another code: 0.0 and no set.
    for (const snowtools::EntityEntryData& category :
         {snowtools::EntityEntryData{}, Entry(Fighter().Category(2)), KindNone()}) {
        gcValEntityPartialControllerVariable* none = Weight(category);
        Put(none, 9.0f);
        EXPECT_EQ(Get(none, m_entity), 0.0f);
        // Has with activeOnly false gives 1.0 for even an inactive match, so 0.0 here shows that
        // no controller was found, not one whose weight happens to be 0.
        EXPECT_EQ(Get(Has(category, false), m_entity), 0.0f);
    }
    // Category 0 does have controllers, so the 0.0 comes from the code and not from a failed
    // lookup. The bodies still hold 0.5 and 1.0, so the 9.0 reached neither.
    gcValEntityPartialControllerVariable* code1 = Weight(Entry(Fighter().Category(0)), 1);
    Put(code1, 9.0f);
    EXPECT_EQ(Get(code1, m_entity), 0.0f);
    EXPECT_EQ(Body(0)->m_fWeight, 0.5f);
    EXPECT_EQ(Body(1)->m_fWeight, 1.0f);

    // Read but not set where another machine controls the entity.
    Host(m_entity, 2);
    ASSERT_FALSE(m_entity->IsLocallyControlled());
    // Body 2 still holds the -7.0 from the start of the test; reading that instead of 3.0 shows
    // that the set was dropped while the read went through.
    Put(weight, 3.0f);
    EXPECT_EQ(Get(weight, m_entity), -7.0f);
}

// The lookup takes the first controller of the category and only then asks whether it is active.
// The bodies are switched on in reverse order to show this: with body 1 alone active the answer
// stays 0.0, and it becomes 1.0 once body 0 is active too.
TEST_F(gcValPartialControllerValuesTest, ActiveOnlyLooksAtTheFirstMatchAlone)
{
    // Both of category 0 start switched off.
    ASSERT_FALSE(Body(0)->IsActive());
    const snowtools::EntityEntryData category = Entry(Fighter().Category(0));
    EXPECT_EQ(Get(Has(category, false), m_entity), 1.0f);
    EXPECT_EQ(Get(Has(category, true), m_entity), 0.0f);
    // The bit marks inactivity, so clearing it switches the body on.
    Body(1)->m_nFlags = static_cast<unsigned short>(Body(1)->m_nFlags & ~gcPartialEntityController::kFlagInactive);
    EXPECT_EQ(Get(Has(category, true), m_entity), 0.0f) << "a later active one does not count";
    Body(0)->m_nFlags = static_cast<unsigned short>(Body(0)->m_nFlags & ~gcPartialEntityController::kFlagInactive);
    EXPECT_EQ(Get(Has(category, true), m_entity), 1.0f);

    // No entity.
    EntityActionScene::Run run;
    EXPECT_EQ(Has(category, false)->Evaluate(), 0.0f);
}

// All steps share one look-at entry, so each expected target carries over from the step before:
// (45, 0) after the first set, (45, -20) after the second, and unchanged from then on.
TEST_F(gcValPartialControllerValuesTest, ALookAtSetStopsTheControllerAndTurnsTheEntryToFixedAngles)
{
    // The fighter's model gets a look-at entry on its root, driven by a look-at controller of category 2.
    gcEntityTemplate* t = Fighter().GetTemplate();
    auto* model = dcast<eDynamicModelTemplate*>(t->m_geomTemplate.Get());
    ASSERT_NE(model, nullptr);
    eDynamicMesh* mesh = model->m_mesh.Get();
    ASSERT_NE(mesh, nullptr);
    mesh->m_lookAts.SetSize(1, eDynamicMeshLookAt{});
    mesh->m_lookAts[0].m_nNode = 0;
    model->m_lookAtTemplates.SetSize(1);
    model->m_lookAtTemplates[0] = new (&Scene().GetPool()) eDynamicModelLookAtTemplate(model);
    model->Reset(&Scene().GetPool(), false);
    // The new template is appended, so the old size is its index, and the same index later fetches
    // its controller from the placed entity.
    const int slot = t->m_partialControllerTemplates.GetSize();
    ASSERT_TRUE(t->m_partialControllerTemplates.SetSize(slot + 1));
    auto* lookAtTemplate = new (&Scene().GetPool()) gcLookAtControllerTemplate(t);
    lookAtTemplate->m_nLookAtIndex = 0;
    lookAtTemplate->m_category = Fighter().Category(2);
    t->m_partialControllerTemplates[slot] = lookAtTemplate;
    // Placed only after the template has its extra slot, so that this entity gets the look-at
    // controller. m_entity serves as the thing to track.
    gcEntity* e = Fighter().Place(Scene().GetMap(), EntityActionScene::At(3, 0, 0));
    ASSERT_NE(e, nullptr);
    auto* lookAt = dcast<gcLookAtController*>(e->GetPartialController(slot));
    ASSERT_NE(lookAt, nullptr);
    eModelLookAtController* entry = lookAt->GetLookAt();
    ASSERT_NE(entry, nullptr);

    // Code 0 is the heading and code 1 the pitch; code 2 is neither.
    const auto value = [&](int32_t code) {
        return Value<gcValLookAtControllerVariable>(snowtools::kLookAtControllerVariableTypeId,
                                                    Entry(Fighter().Category(2)), code);
    };
    const auto put = [&](int32_t code, float x) {
        EntityActionScene::Run run;
        run.params.pObject[0] = e;
        value(code)->Set(x);
    };

    // Tracking an entity: code 0 set 45 stops it, with target angles (45, 0).
    lookAt->SetEntityTarget(m_entity, cName());
    ASSERT_EQ(lookAt->m_nMode, gcLookAtController::kModeEntityNode);
    // The target starts as a point, so its y of 4.0 is no pitch. Setting the heading must give
    // (45, 0, 0) and not (45, 4, 5).
    entry->m_target = mVec3(3.0f, 4.0f, 5.0f);
    entry->m_nFlags = static_cast<unsigned short>(entry->m_nFlags | eModelLookAtController::kTargetIsPoint);
    put(0, 45.0f);
    EXPECT_EQ(lookAt->m_nMode, gcLookAtController::kModeAngles);
    EXPECT_TRUE(lookAt->m_entityTarget.IsNull());
    EXPECT_EQ(entry->m_target, mVec3(45.0f, 0.0f, 0.0f));
    EXPECT_EQ(entry->m_nFlags & eModelLookAtController::kTargetIsPoint, 0u);

    // With angle targets, code 1 keeps the heading.
    put(1, -20.0f);
    EXPECT_EQ(entry->m_target, mVec3(45.0f, -20.0f, 0.0f));

    // Code 2 changes nothing, not the mode either; nor does a NaN.
    lookAt->SetEntityTarget(m_entity, cName());
    // Tracking was started again just before, so a set that went through would show as a change of
    // mode as well as of target.
    put(2, 10.0f);
    put(0, std::nanf(""));
    EXPECT_EQ(lookAt->m_nMode, gcLookAtController::kModeEntityNode);
    EXPECT_EQ(entry->m_target, mVec3(45.0f, -20.0f, 0.0f));

    // The reads are the current angles, not the targets.
    entry->m_fHeading = 12.0f;
    entry->m_fPitch = -3.0f;
    // The current angles 12 and -3 differ from the targets 45 and -20, so a read from the wrong
    // pair would fail.
    EXPECT_EQ(Get(value(0), e), 12.0f);
    EXPECT_EQ(Get(value(1), e), -3.0f);
    EXPECT_EQ(Get(value(2), e), 0.0f);

    // Another machine's entity: read, not set.
    Host(e, 2);
    put(0, 90.0f);
    EXPECT_EQ(entry->m_target.x, 45.0f);
    EXPECT_EQ(Get(value(0), e), 12.0f);
    // TearDown resets the client id of m_entity alone, so this entity's is reset here.
    e->SetNetClientId(0);
}

TEST_F(gcValPartialControllerValuesTest, RecordsAndCopies)
{
    struct Case
    {
        int32_t typeId;
        uint32_t version;
        bool ok;
    };
    const Case kCases[] = {
        {snowtools::kPartialControllerVariableTypeId, 1, true}, {snowtools::kPartialControllerVariableTypeId, 2, false},
        {snowtools::kLookAtControllerVariableTypeId, 2, true},  {snowtools::kLookAtControllerVariableTypeId, 1, false},
        {snowtools::kHasPartialControllerTypeId, 2, true},      {snowtools::kHasPartialControllerTypeId, 3, false},
    };
    for (const Case& c : kCases) {
        // Starts as the opposite of the expected result, so a Read that left it untouched would
        // fail the check.
        bool ok = !c.ok;
        Value<gcExpression>(c.typeId, Entry(Fighter().Category(1)), 1, &ok, c.version);
        EXPECT_EQ(ok, c.ok) << c.typeId << " v" << c.version;
    }

    gcValHasPartialController* has = Has(Entry(Fighter().Category(1)), true);
    auto* copy = static_cast<gcValHasPartialController*>(has->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->bActiveOnly);
    EXPECT_EQ(copy->category.GetKey(), Fighter().Category(1));
    // The code differs from the helper's default of 0, so a copy that dropped the field would be
    // noticed.
    gcValEntityPartialControllerVariable* weight = Weight(Entry(Fighter().Category(1)), 4);
    auto* weightCopy = static_cast<gcValEntityPartialControllerVariable*>(weight->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(weightCopy);
    ASSERT_NE(weightCopy, nullptr);
    EXPECT_EQ(weightCopy->code, 4);
}

} // namespace
