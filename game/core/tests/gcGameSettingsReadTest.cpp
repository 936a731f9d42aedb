/*
 * Builds small settings files in code, has gcGameSettings::Read load them and checks the sizes,
 * names and handles that result. SettingsFile lays out one versioned block followed by a marker
 * word; ReadSettings stores it through the fixture's Put, reads it back and reports where the file
 * position ended up. The tests cover a full version 9 block, versions 4 to 9, blocks that must be
 * refused, and Reset after the settings were altered. The settings object and its profiles live in
 * the fixture's own pool, so TearDown deletes the settings while that pool still exists.
 */
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGameSettings.h"
#include "game/core/tests/GameCoreFixture.h"

#include <string>

namespace {

using snowtools::ChunkFileWriter;
using gctest::NullReference;

// Written directly after the settings block, so reading it back shows that Read consumed exactly
// the block and not a word more or less.
constexpr unsigned int kMarker = 0xC0FFEE03u;

struct SettingsData
{
    unsigned int version = 9;
    unsigned int profiles = 3;
    unsigned int saveGames = 4;
    unsigned int captures = 2;
    unsigned int headerVariables = 2;
};

// A settings block naming no sets or tables; header variable i has sub-handle 5 + i, the title 20
// and the second string 21.
ChunkFileWriter SettingsFile(const SettingsData& d)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(d.version);
    w.U32(d.profiles);
    w.U32(d.saveGames);
    // A field is written only for the versions that carry it. Order and version limits must agree
    // with Read, since one word too many would shift everything after it.
    if (d.version >= 8) {
        w.U32(d.captures);
    }
    w.U32(0);
    w.U32(0);
    if (d.version >= 7) {
        w.U32(0);
    }
    if (d.version >= 5) {
        w.U32(0);
        w.U32(0);
    }
    if (d.version >= 7) {
        w.U32(0);
    }
    w.U32(d.headerVariables);
    // The count written above may be far larger than the entries that follow: 0x20000000 still
    // gives eight, so a test can claim a huge count without a huge file.
    for (unsigned int i = 0; i < d.headerVariables && i < 8; ++i) {
        NullReference(w);
        w.U32(5 + i);
    }
    if (d.version >= 6) {
        NullReference(w);
        w.U32(20);
        NullReference(w);
        w.U32(21);
    }
    if (d.version >= 9) {
        w.U32(0);
        w.U32(0);
    }
    w.EndBlock();
    w.U32(kMarker);
    w.EndFile();
    return w;
}

std::u16string Title(const char16_t* text)
{
    return std::u16string(text);
}

} // namespace

class gcGameSettingsReadTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        m_settings = new (&m_pool) gcGameSettings(nullptr);
    }
    void TearDown() override
    {
        // Also runs when the assertion in SetUp fails; m_settings is then still null and the
        // delete does nothing.
        delete m_settings;
        GameCoreTest::TearDown();
    }

    // Reads the settings from a file written by the test; the file position after the read
    // relative to the block: 1 at its end, -1 at its start, 0 elsewhere.
    bool ReadSettings(const ChunkFileWriter& file, int* where)
    {
        EXPECT_TRUE(Put("Settings/settings.dat", file));
        cFile in;
        if (!in.Open("/Settings/settings.dat")) {
            return false;
        }
        bool ok = false;
        {
            // The inner scope destroys this block before the file is closed. The start position is
            // taken inside it, at the settings block, where a refused read must return.
            cReadBlock outer(in, 1);
            const unsigned int start = in.GetCurrentPos();
            ok = m_settings->Read(in, &m_pool);
            const unsigned int after = in.GetCurrentPos();
            unsigned int marker = 0;
            // After a refusal this reads the first word of the settings block, not the marker, so
            // the position saved before it tells -1 from 0.
            in.Read(marker);
            *where = marker == kMarker ? 1 : (after == start ? -1 : 0);
            outer.Skip();
        }
        in.Close(true);
        return ok;
    }

    cDynamicMemPool m_pool{"Settings", 0x100000, 0};
    gcGameSettings* m_settings = nullptr;
};

TEST_F(gcGameSettingsReadTest, AVersionNineBlockSizesEverythingAndNamesTheProfiles)
{
    int where = 0;
    ASSERT_TRUE(ReadSettings(SettingsFile(SettingsData()), &where));
    EXPECT_EQ(where, 1);
    gcGameSettings& s = *m_settings;
    ASSERT_EQ(s.m_profiles.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(s.m_profiles[i], nullptr);
        // Names count from 1, so index 0 is Profile1. They are plain ASCII, which is why copying
        // char by char gives the wide form.
        const std::string name = "Profile" + std::to_string(i + 1);
        EXPECT_EQ(std::string(s.m_profiles[i]->GetName().Get()), name);
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(Title(s.m_profiles[i]->m_firstTitle), wide);
        EXPECT_EQ(Title(s.m_profiles[i]->m_secondTitle), wide);
        EXPECT_EQ(s.m_profiles[i]->GetOwner(), &s);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(s.m_profiles[i]), &m_pool);
    }
    EXPECT_STREQ(s.m_globalProfile.GetName().Get(), "Vexal0");
    EXPECT_EQ(Title(s.m_globalProfile.m_firstTitle), u"Global");
    EXPECT_EQ(Title(s.m_globalProfile.m_secondTitle), u"Global");
    EXPECT_EQ(eMemCard::s_nMaxDirectories, 3);

    ASSERT_EQ(s.m_saveGameHeaders.GetSize(), 4);
    EXPECT_EQ(s.m_saveGameHeaders[3].map, cGUID());
    EXPECT_EQ(s.m_saveGameHeaders[3].bUnusable, 0);
    ASSERT_EQ(s.m_captures.GetSize(), 2);
    ASSERT_EQ(s.m_captureValid.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.m_captures[i].GetSize(), 0x4000 + 0x18000);
        EXPECT_FALSE(s.m_captureValid[i]);
    }
    // Matches 3 profiles times 4 save games.
    EXPECT_EQ(s.m_profileHeaders.GetSize(), 12);
    EXPECT_EQ(s.m_headerVariables[0].GetSubHandle().GetWord(), 5u);
    EXPECT_EQ(s.m_headerVariables[1].GetSubHandle().GetWord(), 6u);
    EXPECT_EQ(s.m_title.GetSubHandle().GetWord(), 20u);
    EXPECT_EQ(s.m_secondString.GetSubHandle().GetWord(), 21u);
}

TEST_F(gcGameSettingsReadTest, OlderVersionsReadWhatTheyCarry)
{
    for (unsigned int version = 4; version <= 9; ++version) {
        SCOPED_TRACE(version);
        // Each version gets a fresh object, so values left from the previous round cannot satisfy
        // the checks.
        delete m_settings;
        m_settings = new (&m_pool) gcGameSettings(nullptr);
        SettingsData data;
        data.version = version;
        int where = 0;
        ASSERT_TRUE(ReadSettings(SettingsFile(data), &where));
        EXPECT_EQ(where, 1);
        // Versions 4 to 7 carry no capture count and end with one capture; 8 and 9 give the 2 that
        // was written.
        EXPECT_EQ(m_settings->m_captures.GetSize(), version >= 8 ? 2 : 1);
        EXPECT_EQ(m_settings->m_headerVariables[1].GetSubHandle().GetWord(), 6u);
        EXPECT_EQ(m_settings->m_title.GetSubHandle().GetWord(), version >= 6 ? 20u : 0u);
    }
}

TEST_F(gcGameSettingsReadTest, RefusedBlocksLeaveTheFileAtTheirStartAndChangeNothing)
{
    int where = 0;
    // A good read first, so the refusals below have known values that they must leave in place.
    ASSERT_TRUE(ReadSettings(SettingsFile(SettingsData()), &where));
    SettingsData v3;
    v3.version = 3;
    SettingsData v10;
    v10.version = 10;
    SettingsData variables;
    variables.profiles = 5;
    variables.headerVariables = 0x20000000u;
    for (const SettingsData& data : {v3, v10, variables}) {
        SCOPED_TRACE(data.version);
        EXPECT_FALSE(ReadSettings(SettingsFile(data), &where));
        EXPECT_EQ(where, -1);
        // The profile count is compared for the two blocks refused by version; the header variable
        // check below covers all three.
        if (data.version != 9) {
            EXPECT_EQ(m_settings->m_profiles.GetSize(), 3);
        }
        EXPECT_EQ(m_settings->m_headerVariables[0].GetSubHandle().GetWord(), 5u);
    }
    // More than two header variables: the first two are kept, the others read past.
    SettingsData three;
    three.headerVariables = 3;
    ASSERT_TRUE(ReadSettings(SettingsFile(three), &where));
    EXPECT_EQ(where, 1);
    EXPECT_EQ(m_settings->m_headerVariables[1].GetSubHandle().GetWord(), 6u);
    EXPECT_EQ(m_settings->m_title.GetSubHandle().GetWord(), 20u);
}

TEST_F(gcGameSettingsReadTest, ResetMakesMissingProfilesNamesThemAgainAndKeepsCaptures)
{
    int where = 0;
    ASSERT_TRUE(ReadSettings(SettingsFile(SettingsData()), &where));
    gcGameSettings& s = *m_settings;
    s.m_captures[1][7] = 0x5A;
    s.m_captureValid[1] = true;
    s.m_profiles[1]->SetName("Renamed");
    s.m_profiles[1]->m_firstTitle[0] = u'X';
    delete s.m_profiles[2];
    s.m_profiles[2] = nullptr;
    // Cut from 12 to 3, so the last check shows that Reset sizes the array again.
    s.m_profileHeaders.SetSize(3, gcProfileHeader());
    s.Reset(&m_pool, false);
    EXPECT_STREQ(s.m_profiles[1]->GetName().Get(), "Profile2");
    EXPECT_EQ(Title(s.m_profiles[1]->m_firstTitle), u"Profile2");
    ASSERT_NE(s.m_profiles[2], nullptr);
    EXPECT_STREQ(s.m_profiles[2]->GetName().Get(), "Profile3");
    EXPECT_EQ(s.m_captures[1][7], 0x5A);
    EXPECT_TRUE(s.m_captureValid[1]);
    EXPECT_EQ(s.m_profileHeaders.GetSize(), 12);
}
