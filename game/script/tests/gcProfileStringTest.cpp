// The profile text value: which profile or profile-save entry each property reads and writes, the cuts of
// the narrow and wide fields, and the record.

#include "core/text/cStringUtil.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcProfile.h"
#include "game/script/definitions/gcStringSet.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/text/gcProfileString.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/TextWriter.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using snowtools::ProfileStringData;
using snowtools::ScriptObject;

// Builds the record and returns a writer for it. The data is captured by value, so the writer can
// run after this function has returned. The string entry stays at its default, so property 1 made
// this way names no profile string.
ScriptObject Text(int32_t property, ScriptObject index = {}, uint32_t version = 1)
{
    ProfileStringData v;
    v.version = version;
    v.index = std::move(index);
    v.property = property;
    return [v](snowtools::ChunkFileWriter& w) { snowtools::WriteProfileString(w, v); };
}

} // namespace

class gcProfileStringTest : public ExpressionTest
{
protected:
    gcGameSettings& Settings() { return *m_game->m_pSettings; }

    // Three profiles named Player0 to Player2 and a separate list named Saved0 upward. The
    // different names show which of the two sources a property read from.
    void SetUp() override
    {
        ExpressionTest::SetUp();
        gcGameSettings& s = Settings();
        ASSERT_TRUE(s.m_profiles.SetSize(3));
        for (int i = 0; i < 3; ++i) {
            s.m_profiles[i] = static_cast<gcProfile*>(cNewObject<gcProfile>(&m_pool.pool, &s));
            ASSERT_NE(s.m_profiles[i], nullptr);
            const std::string name = "Player" + std::to_string(i);
            s.m_profiles[i]->SetName(name.c_str());
            s.m_profiles[i]->SetLabel(snowtools::Numbered("L", i).c_str());
        }
        s.m_profileHeaders.SetSize(gcGameSettings::kNumProfileHeaders, gcProfileHeader());
        for (int i = 0; i < gcGameSettings::kNumProfileHeaders; ++i) {
            cStrCopy(s.m_profileHeaders[i].name, ("Saved" + std::to_string(i)).c_str(), gcProfileHeader::kNameSize);
            cStrCopy(s.m_profileHeaders[i].label, ("Tag" + std::to_string(i)).c_str(), gcProfileHeader::kLabelSize);
        }
        // Only three entries are counted as found, yet index 11 of the list still reads in the
        // tests: the limit is the size of the list, not this count.
        s.m_nFoundProfiles = 3;
        // Profile 1 is current so that falling back to the current profile can be told from
        // falling back to index 0.
        s.m_nCurrentProfile = 1;
        gcNetGame::s_nFlags = 0;
    }

    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        ExpressionTest::TearDown();
    }

    // The buffer is filled beforehand, which separates a read that empties it from one that leaves
    // it untouched; both happen, depending on the property.
    std::u16string Get(const gcProfileString& v, const char16_t* before = u"")
    {
        char16_t buffer[256];
        cStrCopy(buffer, before, 256);
        v.Get(buffer, 256);
        return buffer;
    }
};

TEST_F(gcProfileStringTest, EachPropertyReadsItsProfileOrListedEntry)
{
    Settings().m_profiles[2]->m_firstTitle[0] = u'F';
    Settings().m_profiles[2]->m_firstTitle[1] = 0;
    cStrCopy(Settings().m_profiles[2]->m_pendingName, "Renamed", gcProfile::kPendingNameSize);
    struct Case
    {
        int property;
        float index; // < -100: no index value
        bool network;
        const char16_t* expected;
    };
    // Without an index, the profile properties use the current profile (Player1) and the listed
    // ones use entry 0 (Saved0). In a network game property 0 ignores index 2 and stays with
    // Player1, while property 2 still gives Saved2. Index -0.5 truncates to 0. Index 3 is past the
    // profiles and 12 past the list, so both read empty, as do the unknown properties 9 and -1.
    const Case kCases[] = {
        {0, -1000.0f, false, u"Player1"},
        {0, 2.0f, false, u"Player2"},
        {0, 2.0f, true, u"Player1"},
        {0, 3.0f, false, u""},
        {0, -0.5f, false, u"Player0"},
        {2, 2.0f, true, u"Saved2"},
        {2, -1000.0f, false, u"Saved0"},
        {2, 11.0f, false, u"Saved11"},
        {2, 12.0f, false, u""},
        {8, 4.0f, false, u"Tag4"},
        {7, 2.0f, false, u"L2"},
        {3, 2.0f, false, u"Renamed"},
        {4, 2.0f, false, u"F"},
        {5, 2.0f, false, u""},
        {9, 0.0f, false, u""},
        {-1, 0.0f, false, u""},
    };
    for (const Case& c : kCases) {
        // The active flag alone is enough to make the profile properties ignore their index.
        gcNetGame::s_nFlags = c.network ? static_cast<unsigned int>(gcNetGame::kFlagActive) : 0u;
        auto* v = Read<gcProfileString>(
            Text(c.property, c.index < -100.0f ? ScriptObject{} : snowtools::NumberObject(c.index)));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(Get(*v, u"old"), c.expected) << c.property << " " << c.index << " " << c.network;
    }
    // No profile chosen: the profile properties read empty; the listed ones still read.
    Settings().m_nCurrentProfile = -1;
    // These have no index value, so they depend on the current profile, which is now -1.
    for (int property : {0, 3, 4, 5, 7}) {
        auto* v = Read<gcProfileString>(Text(property));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(Get(*v, u"old"), u"") << property;
    }
    // A profile string the entry does not name leaves the buffer as it was.
    auto* s = Read<gcProfileString>(Text(1, snowtools::NumberObject(0.0f)));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Get(*s, u"old"), u"old");
}

TEST_F(gcProfileStringTest, SetCutsToTheFieldAndTakesNamesLiterally)
{
    auto* name = Read<gcProfileString>(Text(0));
    ASSERT_NE(name, nullptr);
    // Twelve letters go in and ten remain.
    name->Set(u"ABCDEFGHIJKL");
    EXPECT_STREQ(Settings().m_profiles[1]->GetName().Get(), "ABCDEFGHIJ");
    // Used as a printf format, this text would make the call look for arguments that do not exist.
    // It must come back character for character.
    name->Set(u"%s%n");
    EXPECT_STREQ(Settings().m_profiles[1]->GetName().Get(), "%s%n");

    auto* label = Read<gcProfileString>(Text(7, snowtools::NumberObject(0.0f)));
    ASSERT_NE(label, nullptr);
    label->Set(u"0123456789XY");
    EXPECT_STREQ(Settings().m_profiles[0]->m_label, "0123456789");

    auto* comment = Read<gcProfileString>(Text(5));
    ASSERT_NE(comment, nullptr);
    const std::u16string longText(200, u'c');
    comment->Set(longText.c_str());
    // Of the 200 characters 127 are kept, with the terminator after them.
    EXPECT_EQ(std::u16string(Settings().m_profiles[1]->m_secondTitle), std::u16string(127, u'c'));

    // The listed entries and unknown properties take nothing.
    for (int property : {2, 8, 9}) {
        auto* v = Read<gcProfileString>(Text(property, snowtools::NumberObject(0.0f)));
        ASSERT_NE(v, nullptr);
        v->Set(u"Changed");
    }
    EXPECT_STREQ(Settings().m_profileHeaders[0].name, "Saved0");
    EXPECT_STREQ(Settings().m_profileHeaders[0].label, "Tag0");
    // Property 9 must not fall through to property 0, which would have renamed this profile.
    EXPECT_STREQ(Settings().m_profiles[0]->GetName().Get(), "Player0");

    // Without a running game nothing is read or written.
    gcGame::s_pGame = nullptr;
    // Here the buffer is emptied, unlike a string entry that cannot be found, which leaves the old
    // text.
    EXPECT_EQ(Get(*name, u"old"), u"");
    name->Set(u"Gone");
    // The game pointer goes back before the check, so that the rest of the test and TearDown run
    // with a game again.
    gcGame::s_pGame = m_game;
    EXPECT_STREQ(Settings().m_profiles[1]->GetName().Get(), "%s%n");
}

TEST_F(gcProfileStringTest, RecordsOfAnotherVersionFailAndCopiesKeepTheFields)
{
    // The good record follows the refused one, which shows that a refusal does not spoil the
    // reading of the next.
    const std::vector<Result> results = ReadAll({Text(0, {}, 2), Text(2, snowtools::NumberObject(3.0f))});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].ok);
    ASSERT_TRUE(results[1].ok);
    auto* v = dcast<gcProfileString*>(results[1].object);
    ASSERT_NE(v, nullptr);
    gcProfileString* copy = CopyOf(*v);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nProperty, 2);
    // Saved3 needs both copied fields: without its index value the copy would read Saved0.
    EXPECT_EQ(Get(*copy), u"Saved3");
}

TEST_F(gcProfileStringTest, ProfileAndSharedStringsFollowTheirEntryInARealEnumeration)
{
    // Two indexed entries; the profiles hold one string set over them, the shared profile another.
    gcEnumeration* strings = MakeIndexed(0x6300, 2);
    gcEnumeration* other = MakeIndexed(0x6301, 2);
    gcGameSettings& s = Settings();
    // Each list gets one set over the same enumeration, so property 1 and property 6 can name the
    // same entry and still find different text. The second enumeration gets no set at all.
    for (cBaseArrayT<gcStringSet*>* sets : {&s.m_profileStringSets, &s.m_globalStringSets}) {
        auto* set = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&m_pool.pool, &s));
        ASSERT_NE(set, nullptr);
        set->hEnumeration = cHandleT<gcEnumeration>(strings);
        // One place for each of the enumeration's two entries.
        set->SetSize(2);
        ASSERT_TRUE(sets->SetSize(1));
        (*sets)[0] = set;
    }
    // The resets come before any string is set, so they cannot clear the texts written below.
    s.m_globalProfile.Reset(false);
    for (int i = 0; i < 3; ++i) {
        s.m_profiles[i]->Reset(false);
    }
    const gcProfile::gcEntryRef entry = strings->Get(1);
    s.m_profiles[1]->SetString(entry, u"Mine");
    s.m_profiles[2]->SetString(entry, u"Theirs");
    s.m_globalProfile.SetString(entry, u"Shared");

    // Unlike Text(), this fills in the entry: the enumeration by its type and both halves of its
    // GUID, and the entry by its sub handle. It picks entry 1, the one the strings above were
    // written to.
    auto text = [&](int32_t property, ScriptObject index, const gcEnumeration* enumeration) {
        ProfileStringData v;
        v.index = std::move(index);
        v.property = property;
        v.entry.enumeration.typeId = static_cast<int16_t>(dWrite::kEnumerationId);
        v.entry.enumeration.high = enumeration->GetGUID().m_high;
        v.entry.enumeration.low = enumeration->GetGUID().m_low;
        v.entry.sub = enumeration->Get(1).GetSubHandle().GetWord();
        return Read<gcProfileString>([v](snowtools::ChunkFileWriter& w) { snowtools::WriteProfileString(w, v); });
    };
    struct Case
    {
        int property;
        float index; // < -100: no index value
        bool network;
        const char16_t* expected;
    };
    // Property 1 follows the profile rules: the current profile gives Mine, index 2 gives Theirs,
    // an active network game goes back to Mine, and index 5 is past the profiles and reads empty.
    // Property 6 gives Shared with or without an index.
    const Case kCases[] = {
        {1, -1000.0f, false, u"Mine"}, {1, 2.0f, false, u"Theirs"},     {1, 2.0f, true, u"Mine"},
        {1, 5.0f, false, u""},         {6, -1000.0f, false, u"Shared"}, {6, 2.0f, false, u"Shared"},
    };
    for (const Case& c : kCases) {
        gcNetGame::s_nFlags = c.network ? static_cast<unsigned int>(gcNetGame::kFlagActive) : 0u;
        gcProfileString* v =
            text(c.property, c.index < -100.0f ? ScriptObject{} : snowtools::NumberObject(c.index), strings);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(Get(*v, u"old"), c.expected) << c.property << " " << c.index << " " << c.network;
    }
    gcNetGame::s_nFlags = 0;

    // An entry of an enumeration no set covers leaves the buffer for both.
    for (int property : {1, 6}) {
        gcProfileString* v = text(property, ScriptObject{}, other);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(Get(*v, u"old"), u"old") << property;
        // For property 1 this would go to the current profile; that its string still reads Mine at
        // the end shows the text was dropped.
        v->Set(u"Lost");
    }

    // Setting writes the chosen profile's string, or the shared one whatever the index.
    gcProfileString* mine = text(1, snowtools::NumberObject(2.0f), strings);
    ASSERT_NE(mine, nullptr);
    mine->Set(u"Changed");
    gcProfileString* shared = text(6, snowtools::NumberObject(0.0f), strings);
    ASSERT_NE(shared, nullptr);
    // A null text is taken as an empty one, so Shared is erased.
    shared->Set(static_cast<const char16_t*>(nullptr));
    char16_t buffer[32] = u"x";
    s.m_profiles[2]->GetString(entry, buffer, 32);
    EXPECT_EQ(std::u16string(buffer), u"Changed");
    s.m_profiles[1]->GetString(entry, buffer, 32);
    // Writing through index 2 must not touch the current profile's string.
    EXPECT_EQ(std::u16string(buffer), u"Mine");
    s.m_globalProfile.GetString(entry, buffer, 32);
    EXPECT_EQ(std::u16string(buffer), u"");
}
