/*
 * Checks which objects a game and its settings name when their references are visited, how
 * settings and profiles are copied between pools, and what the game's clean-up deletes. Visits run
 * through the Note callback, which appends object and referrer to a vector, so the tests can
 * compare order as well as content. The 0x400 mask marks visited objects, and a marked object is
 * reported again but not entered. The settings tests share a fixture that owns a game in one pool
 * and offers a second pool for copy sources. The last test joins the parts: what a visit names is
 * what the clean-up has to keep.
 */
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameSettings.h"

#include "game/core/gcProfile.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/VisitCountingObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

// Stand-ins for table templates and string tables, managed by their groups; they count the
// times they are entered.
class tTableTemplate : public tVisitCountingObject
{
    SNOW_TYPE(tTableTemplate)
public:
    explicit tTableTemplate(cBase* owner) : tVisitCountingObject(owner) {}
};
SNOW_DEFINE_TYPE(tTableTemplate, gcGameTypeRecord<534>, 744)

using tStringTable = gcStringTable;

namespace {

using gctest::Visit;
using gctest::Note;

} // namespace

TEST(gcGameObject, GroupsInOrderAndAVisitOfEmptyReferencesReachesEventsAndSettings)
{
    cDynamicMemPool pool("Game", 0x80000, 0);
    auto* game = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(gcGame::Type()->GetTypeId(), 100u);
    // The order is part of the check: the loop below compares this table with the game's groups
    // index by index.
    const cType* const kGroups[] = {
        eTextureGroup::Type(),      eMaterialGroup::Type(),          eSoundDataGroup::Type(),
        eMaterialSetGroup::Type(),  eMeshGroup::Type(),              gcFunctionGroup::Type(),
        gcVariableGroup::Type(),    gcConstantGroup::Type(),         gcUIDialogGroup::Type(),
        eSpriteGroup::Type(),       gcEnumerationGroup::Type(),      gcStateMachineGroup::Type(),
        gcStringTableGroup::Type(), eFontGroup::Type(),              gcExternalVariableGroup::Type(),
        eCameraEffectGroup::Type(), gcTableTemplateGroup::Type(),    gcExternalCinematicGroup::Type(),
        eAnimationGroup::Type(),    gcEntityCustomAnimationGroup::Type(), eSurfaceGroup::Type(),
        eSurfaceSetGroup::Type(),   eSkinGroup::Type(),              eGeomTemplateGroup::Type(),
        gcEntityTemplateGroup::Type(), eLensFlareGroup::Type(),      gcEntityCustomAttackGroup::Type(),
        eSurfacePropertyTableGroup::Type(),
    };
    int count = 0;
    cGroup** groups = game->GetGroups(&count);
    ASSERT_EQ(count, 28);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetType(), kGroups[i]);
        EXPECT_EQ(groups[i]->GetOwner(), game);
    }

    std::vector<Visit> visits;
    // The game gets no referrer here, and the last argument is the visit's mode. The clean-up test
    // below passes 1 instead of 0.
    game->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // The game, its groups, the 35 events in order, then the settings.
    ASSERT_EQ(visits.size(), 1u + 28u + 35u + 1u);
    EXPECT_EQ(visits[0].object, game);
    for (int i = 0; i < gcGame::kNumEvents; ++i) {
        SCOPED_TRACE(i);
        // The game is entry 0 and its 28 groups are entries 1 to 28, so event i is at 29 + i. The
        // last of the 35 events is at 63 and the settings are at 64.
        const Visit& v = visits[29 + static_cast<std::size_t>(i)];
        EXPECT_EQ(v.referrer, game);
        EXPECT_STREQ(static_cast<gcEvent*>(v.object)->GetName(), gcGame::s_eventNames[i]);
    }
    EXPECT_EQ(visits.back().object, &game->m_settings);

    // References 3 to 8 come before the settings, 1, 2 and 9 and the list after; a marked
    // object gets the callback only.
    auto* a = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    auto* b = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    // A handle finds its object through the manager, so both objects are added before handles to
    // them are stored.
    ASSERT_TRUE(cManager::Add(a));
    ASSERT_TRUE(cManager::Add(b));
    // The array counts from zero, so reference 3 is index 2 and reference 1 is index 0. The first
    // is visited before the settings, the second after them.
    game->m_references[2] = cHandle(a);
    game->m_references[0] = cHandle(b);
    // The mark is set by hand to stand for an object already visited under this mask. It should
    // add one entry, where the unmarked game adds its full 65.
    b->AddFlags(0x400);
    visits.clear();
    game->VisitReferences(0x400, nullptr, Note, &visits, 0);
    // The total is 131. Entries 0 to 63 are the game, its groups and events, 64 to 128 are the
    // unmarked second game with its own contents, 129 is the settings and 130 the marked game.
    ASSERT_EQ(visits.size(), 1u + 28u + 35u + 1u + 1u + 28u + 35u + 1u + 1u);
    EXPECT_EQ(visits[64].object, a);
    EXPECT_EQ(visits[64 + 65].object, &game->m_settings);
    EXPECT_EQ(visits.back().object, b);
    EXPECT_EQ(visits.back().referrer, game);
    delete a;
    delete b;
    delete game;
}

namespace {

// Makes a set in the given pool and puts it in a new last slot of the array. The set gets the
// array's holder as its owner, and the tests do not delete it themselves.
template <class TSet> TSet* AddSet(cBaseArrayT<TSet*>& sets, cMemPool* pool, cBase* owner)
{
    auto* set = new (pool) TSet(owner);
    const int n = sets.GetSize();
    sets.SetSize(n + 1);
    sets[n] = set;
    return set;
}

// Appends a handle to the object. A null object gives an empty handle that still takes up a slot,
// which is how the tests build an empty reference.
template <class T> void AddHandle(cArray<cHandleT<T>>& handles, const cObject* object)
{
    const int n = handles.GetSize();
    handles.SetSize(n + 1, cHandleT<T>());
    handles[n] = cHandleT<T>(cHandle(object));
}

// Makes a reference to a string inside a table. The tests look only at the table, so the
// sub-handle 7 is an arbitrary choice and no such string is created.
gcGameSettings::gcStringRef StringRef(const cObject* table)
{
    return gcGameSettings::gcStringRef(cHandleT<gcStringTable>(cHandle(table)), cSubHandleT<gcString>(7));
}

gcGameSettings::gcEntryRef EntryRef(const cObject* enumeration)
{
    return gcGameSettings::gcEntryRef(cHandleT<gcEnumeration>(cHandle(enumeration)),
                                      cSubHandleT<gcEnumerationEntry>(1));
}

} // namespace

// Gives each test a fresh game in m_pool. The second pool lets a test tell storage the target
// allocated for itself from storage it shares with the source.
class gcGameSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_game = static_cast<gcGame*>(gcGame::New(&m_pool, nullptr));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_game
        // without checking it.
        ASSERT_NE(m_game, nullptr);
    }
    // TearDown runs before the fixture's members are destroyed, so the game is deleted while the
    // pool it lives in still exists.
    void TearDown() override { delete m_game; }

    // Creates the object through the game rather than with new, so that it belongs to the game's
    // group for that type. The clean-up test depends on this, because the clean-up works on the
    // groups' objects.
    template <class T> T* Make(const cGUID& guid)
    {
        return static_cast<T*>(m_game->CreateObject(T::Type(), guid, false, 0, false));
    }

    cDynamicMemPool m_pool{"Game", 0x100000, 0};
    cDynamicMemPool m_otherPool{"Other", 0x40000, 0};
    gcGame* m_game = nullptr;
};

TEST_F(gcGameSettingsTest, VisitNamesSetsTableTemplatesAndStringTablesInOrder)
{
    // These settings are separate from the game's own m_settings member, so the test can fill and
    // delete them without touching the game.
    auto* settings = static_cast<gcGameSettings*>(gcGameSettings::New(&m_pool, m_game));
    ASSERT_NE(settings, nullptr);
    auto* tt1 = Make<tTableTemplate>(cGUID(1, 1));
    auto* tt2 = Make<tTableTemplate>(cGUID(1, 2));
    auto* st1 = Make<tStringTable>(cGUID(2, 1));
    auto* st2 = Make<tStringTable>(cGUID(2, 2));
    auto* unvisited = Make<gcEnumeration>(cGUID(3, 1));
    ASSERT_TRUE(tt1 && tt2 && st1 && st2 && unvisited);

    gcFloatSet* fs1 = AddSet(settings->m_profileVariableSets, &m_pool, settings);
    settings->m_profileVariableSets.SetSize(2); // a null slot, skipped
    gcStringSet* ss1 = AddSet(settings->m_profileStringSets, &m_pool, settings);
    AddHandle(settings->m_profileTables, tt1);
    AddHandle(settings->m_profileTables, nullptr); // an empty reference, skipped
    gcFloatSet* fs2 = AddSet(settings->m_saveGameVariableSets, &m_pool, settings);
    gcStringSet* ss2 = AddSet(settings->m_saveGameStringSets, &m_pool, settings);
    AddHandle(settings->m_saveGameTables, tt2);
    settings->m_title = StringRef(st1);
    settings->m_secondString = StringRef(st2);
    gcFloatSet* fs3 = AddSet(settings->m_globalVariableSets, &m_pool, settings);
    gcStringSet* ss3 = AddSet(settings->m_globalStringSets, &m_pool, settings);
    // Not visited: entry references, profiles, headers.
    settings->m_headerVariables[0] = EntryRef(unvisited);
    settings->m_headerVariables[1] = EntryRef(unvisited);
    AddSet(settings->m_profiles, &m_pool, settings);
    settings->m_profileHeaders.SetSize(2, gcProfileHeader());
    settings->m_saveGameHeaders.SetSize(2, gcSaveGameHeader());

    std::vector<Visit> visits;
    settings->VisitReferences(0x400, m_game, Note, &visits, 0);
    // The settings come first, then the profile's variable sets, string sets and tables, the same
    // three for the save game, the two strings' tables, and last the global sets. That makes 11
    // entries; the null slot and the empty reference add none.
    const std::vector<cBase*> kOrder = {settings, fs1, ss1, tt1, fs2, ss2, tt2, st1, st2, fs3, ss3};
    ASSERT_EQ(visits.size(), kOrder.size());
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(visits[i].object, kOrder[i]);
        // The settings are reported with the referrer passed to the call, which is the game.
        // Everything below them is reported with the settings as referrer.
        EXPECT_EQ(visits[i].referrer, i == 0 ? static_cast<cBase*>(m_game) : settings);
    }
    EXPECT_EQ(tt1->m_entered, 1);
    // The mark stays on the object after the visit. The second visit below relies on it.
    EXPECT_TRUE(tt1->WasReferenceVisited(0x400));
    EXPECT_FALSE(unvisited->WasReferenceVisited(0x400));

    // Under the same mask the marked templates get the callback only; the sets, not objects, are
    // entered again. A deleted template is skipped.
    delete tt2;
    visits.clear();
    settings->VisitReferences(0x400, m_game, Note, &visits, 0);
    // One entry fewer than before: 10 instead of 11. The handle to the deleted template is still
    // in the array but no longer resolves.
    ASSERT_EQ(visits.size(), kOrder.size() - 1);
    EXPECT_EQ(visits[3].object, tt1);
    // Still 1 after two visits: the second one reported the template without entering it.
    EXPECT_EQ(tt1->m_entered, 1);
    EXPECT_EQ(visits[5].object, ss2);
    // Index 6 held the deleted template in the first visit. The first string table has moved up
    // into its place.
    EXPECT_EQ(visits[6].object, st1);
    delete settings;
}

TEST_F(gcGameSettingsTest, ACopyOwnsNewSetsAndProfilesThatOutliveTheSource)
{
    // The source lives in the other pool and has no owner, so a pool or owner wrongly taken over
    // from it would show in the target.
    auto* source = static_cast<gcGameSettings*>(gcGameSettings::New(&m_otherPool, nullptr));
    auto* target = static_cast<gcGameSettings*>(gcGameSettings::New(&m_pool, m_game));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const char* const kNames[] = {"Ann", "Bo"};
    for (const char* name : kNames) {
        AddSet(source->m_profiles, &m_otherPool, source)->SetName(name);
    }
    AddSet(source->m_saveGameVariableSets, &m_otherPool, source)->values.SetSize(3, 1.5f);
    // This profile is a member held by value, not a pointer in an array, so the copy has to fill
    // it in place instead of making a new one.
    source->m_globalProfile.SetName("Held");
    source->m_globalProfile.m_nSavedCRC = 9;
    source->m_captureValid.SetSize(2, true);
    source->m_captures.SetSize(1, cArray<unsigned char>());
    source->m_captures[0].SetSize(4, 0xAB);
    source->m_nMostRecentProfile = 5;
    source->m_nCaptureSlot = 3;
    // The target already holds a profile of its own; the copy deletes it.
    AddSet(target->m_profiles, &m_pool, target)->SetName("Old");

    target->AssignCopy(source);
    ASSERT_EQ(target->m_profiles.GetSize(), 2);
    // The pointers are kept so that the same copies can be read again once the source is gone.
    std::vector<gcProfile*> copies;
    for (int i = 0; i < 2; ++i) {
        gcProfile* profile = target->m_profiles[i];
        ASSERT_NE(profile, nullptr);
        EXPECT_NE(profile, source->m_profiles[i]);
        EXPECT_EQ(profile->GetOwner(), target);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(profile), &m_pool);
        copies.push_back(profile);
    }
    ASSERT_EQ(target->m_saveGameVariableSets.GetSize(), 1);
    EXPECT_NE(target->m_saveGameVariableSets[0], source->m_saveGameVariableSets[0]);
    EXPECT_EQ(target->m_saveGameVariableSets[0]->GetOwner(), target);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(target->m_captureValid.GetData()), &m_pool);
    ASSERT_EQ(target->m_captures.GetSize(), 1);
    // The inner array is checked as well as the outer one, since each has storage of its own that
    // could come from the wrong pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(target->m_captures[0].GetData()), &m_pool);
    // The held profiles are copied in place and stay the target's.
    EXPECT_STREQ(target->m_globalProfile.GetName().Get(), "Held");
    EXPECT_EQ(target->m_globalProfile.m_nSavedCRC, 9u);
    EXPECT_EQ(target->m_globalProfile.GetOwner(), target);

    // The source goes first. A copy that still pointed into the source's storage would not survive
    // this, and the names and values below are read only afterwards.
    delete source;
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(copies[static_cast<std::size_t>(i)]->GetName().Get(), kNames[i]);
    }
    ASSERT_EQ(target->m_saveGameVariableSets[0]->values.GetSize(), 3);
    EXPECT_EQ(target->m_saveGameVariableSets[0]->values[2], 1.5f);
    EXPECT_EQ(target->m_captures[0][3], 0xAB);
    EXPECT_EQ(target->m_nMostRecentProfile, 5);
    EXPECT_EQ(target->m_nCaptureSlot, 3);
    delete target;
}

TEST_F(gcGameSettingsTest, AProfileCopyKeepsStorageOfTheSameShapeAndWholeTexts)
{
    auto* source = static_cast<gcProfile*>(gcProfile::New(&m_otherPool, nullptr));
    auto* target = static_cast<gcProfile*>(gcProfile::New(&m_pool, m_game));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    // Builds an array of arrays with the given inner counts and fills inner array i with base + i.
    // Counts {2, 3} with base 10 give {10, 10} and {11, 11, 11}, so a value tells which inner
    // array it came from.
    auto shape = [](cArray<cArray<float>>& values, std::initializer_list<int> counts, float base) {
        values.SetSize(static_cast<int>(counts.size()), cArray<float>());
        int i = 0;
        for (int n : counts) {
            values[i].SetSize(n, base + static_cast<float>(i));
            ++i;
        }
    };
    shape(source->m_variables, {2, 3}, 10.0f);
    shape(target->m_variables, {2, 3}, 0.0f);
    // Same outer count, the second inner array of another count.
    shape(source->m_saveGameVariables, {1, 4}, 20.0f);
    shape(target->m_saveGameVariables, {1, 2}, 0.0f);
    // The target's string array is still empty, so here the outer counts differ: 1 against 0.
    source->m_strings.SetSize(1, cArray<cStrW>());
    source->m_strings[0].SetSize(2, cStrW(u"Frost"));
    source->SetName("Player");
    source->m_firstTitle[0] = u'H';
    source->m_firstTitle[1] = u'i';
    source->m_firstTitle[2] = 0;
    source->m_firstTitle[3] = u'X'; // past the terminator
    source->m_secondTitle[127] = u'Z';
    source->SetPendingName("Next");
    source->SetLabel("Lbl");
    source->m_nSavedCRC = 0xCAFE;

    // The storage addresses are taken before the copy. Finding them unchanged afterwards shows
    // that the memory was reused and not replaced by an equal block.
    const void* outer1 = target->m_variables.GetData();
    const float* inner1 = target->m_variables[1].GetData();
    const void* outer2 = target->m_saveGameVariables.GetData();
    // Only inner array 0 is remembered here, because its count of 1 matches the source. Inner
    // array 1 has to grow from 2 to 4 values.
    const float* inner2 = target->m_saveGameVariables[0].GetData();
    target->AssignCopy(source);

    EXPECT_EQ(target->m_variables.GetData(), outer1);
    EXPECT_EQ(target->m_variables[1].GetData(), inner1);
    // 11 is the source's base of 10 plus the inner index 1. The target held 1 there before, so the
    // values were copied although the storage stayed.
    EXPECT_EQ(target->m_variables[1][2], 11.0f);
    EXPECT_EQ(target->m_saveGameVariables.GetData(), outer2);
    EXPECT_EQ(target->m_saveGameVariables[0].GetData(), inner2);
    ASSERT_EQ(target->m_saveGameVariables[1].GetSize(), 4);
    EXPECT_EQ(target->m_saveGameVariables[1][3], 21.0f);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(target->m_saveGameVariables[1].GetData()), &m_pool);
    // Another outer count replaces the storage with the target pool's.
    ASSERT_EQ(target->m_strings.GetSize(), 1);
    ASSERT_EQ(target->m_strings[0].GetSize(), 2);
    EXPECT_TRUE(target->m_strings[0][1] == u"Frost");
    EXPECT_EQ(cMemPool::GetPoolFromPtr(target->m_strings.GetData()), &m_pool);

    EXPECT_STREQ(target->GetName().Get(), "Player");
    // The hash is compared too, so a copy of the characters alone would not be enough.
    EXPECT_EQ(target->GetName().GetHash(), source->GetName().GetHash());
    // The whole buffer is compared, including what lies after the terminator. A copy that stopped
    // at the end of the text would lose the X at index 3.
    EXPECT_EQ(std::memcmp(target->m_firstTitle, source->m_firstTitle, sizeof(target->m_firstTitle)), 0);
    EXPECT_EQ(target->m_firstTitle[3], u'X');
    EXPECT_EQ(target->m_secondTitle[127], u'Z');
    EXPECT_STREQ(target->m_pendingName, "Next");
    EXPECT_STREQ(target->m_label, "Lbl");
    EXPECT_EQ(target->m_nSavedCRC, 0xCAFEu);
    EXPECT_EQ(target->GetOwner(), m_game);

    delete source;
    EXPECT_TRUE(target->m_strings[0][0] == u"Frost");
    delete target;
}

// The clean-up keeps exactly the objects that the game's visit names (through its references,
// settings and the sets they hold) and deletes every other object of its external groups.
TEST_F(gcGameSettingsTest, TheGamesCleanUpKeepsExactlyWhatItsVisitNames)
{
    gcGameSettings& settings = m_game->m_settings;
    // Handles are kept instead of pointers because they can still be asked after the clean-up: the
    // handle of a deleted object gives null, while a raw pointer would dangle.
    std::vector<cHandle> all;
    // Records each object as it is made, so that all of them can be checked at the end. It uses
    // EXPECT because a gtest ASSERT returns without a value and cannot be used in a function that
    // returns one.
    auto make = [&](auto* object) {
        EXPECT_NE(object, nullptr);
        all.emplace_back(object);
        return object;
    };
    unsigned int next = 1;
    auto constant = [&] { return make(Make<gcConstant>(cGUID(0xC, next++))); };
    cObject* ref3 = constant();
    cObject* ref1 = constant();
    cObject* ref9 = constant();
    // The game's handle list is its camera-effect list.
    auto* listed = make(Make<eCameraEffect>(cGUID(0xCE, 1)));
    constant(); // nothing names it
    cObject* stale = constant();
    // The indices are again one below the reference numbers: 2, 0 and 8 are references 3, 1 and 9.
    // Index 4 names the object that is deleted later.
    m_game->m_references[2] = cHandle(ref3);
    m_game->m_references[0] = cHandle(ref1);
    m_game->m_references[8] = cHandle(ref9);
    m_game->m_references[4] = cHandle(stale);
    // Slot 0 stays an empty handle, so the visit has to pass over it to reach the camera effect in
    // slot 1.
    m_game->GetCameraEffects().SetSize(2, cHandleT<eCameraEffect>());
    m_game->GetCameraEffects()[1] = cHandleT<eCameraEffect>(cHandle(listed));

    auto* template1 = make(Make<tTableTemplate>(cGUID(0x77, 1)));
    auto* template2 = make(Make<tTableTemplate>(cGUID(0x77, 2)));
    make(Make<tTableTemplate>(cGUID(0x77, 3)));
    AddHandle(settings.m_profileTables, template1);
    AddHandle(settings.m_saveGameTables, template2);
    auto* strings = make(Make<tStringTable>(cGUID(0x57, 1)));
    make(Make<tStringTable>(cGUID(0x57, 2)));
    settings.m_secondString = StringRef(strings);
    // An enumeration named by a float set is kept; one named by an entry reference only is not.
    auto* bySet = make(Make<gcEnumeration>(cGUID(0xE, 1)));
    auto* byEntry = make(Make<gcEnumeration>(cGUID(0xE, 2)));
    AddSet(settings.m_globalVariableSets, &m_pool, &settings)->hEnumeration = cHandleT<gcEnumeration>(bySet);
    settings.m_headerVariables[0] = EntryRef(byEntry);

    // The stale reference: its object deleted, the slot taken by an object nothing names.
    delete stale;
    constant();
    // The old handle must give null and not the newcomer. Otherwise the visit would name an object
    // that nothing refers to, and the clean-up would keep it.
    ASSERT_EQ(m_game->m_references[4].Get(), nullptr);

    // What the clean-up's visit names, recorded under its mode.
    std::vector<Visit> visits;
    m_game->VisitReferences(0x400, nullptr, Note, &visits, 1);
    std::set<cBase*> named;
    for (const Visit& v : visits) {
        named.insert(v.object);
    }
    const std::set<cBase*> kExpected = {ref3, ref1, ref9, listed, template1, template2, strings, bySet};
    std::set<cBase*> namedObjects;
    // The visit also names the game, its groups, events, settings and sets. Only objects made by
    // this test are compared, so those others are filtered out.
    for (const cHandle& h : all) {
        if (named.count(h.Get()) != 0) {
            namedObjects.insert(h.Get());
        }
    }
    EXPECT_EQ(namedObjects, kExpected);

    ASSERT_TRUE(m_game->Clean(false));
    for (const cHandle& h : all) {
        SCOPED_TRACE(h.GetWord());
        cObject* object = h.Get();
        const bool kept = object != nullptr;
        // A deleted object's handle no longer resolves; a kept one is one the visit named.
        EXPECT_EQ(kept, object != nullptr && kExpected.count(object) != 0);
    }
    std::size_t survivors = 0;
    for (const cHandle& h : all) {
        survivors += h.Get() != nullptr ? 1u : 0u;
    }
    // 14 objects were recorded and one was deleted by the test, which leaves 13. The clean-up
    // removes the two unnamed constants, the third template, the second string table and the
    // enumeration named only by an entry reference, so 8 remain.
    EXPECT_EQ(survivors, kExpected.size());
}
