/*
 * Tests the platform and engine configuration records: their defaults, reading them from versioned
 * blocks, copying them, and the static pointer to the live record. The tests describe a record in
 * a plain struct, write it through the matching Write function, and let ReadFile feed the
 * resulting file to the record's Read. A marker behind the record shows whether Read left the file
 * at the record's end, even when it refused the contents. Constructing a record makes it the live
 * one, so each test must destroy what it creates.
 */
#include "core/objects/cConfigWii.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
#include "core/objects/eConfigBase.h"
#include "core/tests/DataFileFixture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

constexpr uint32_t kNext = 0x600DF00Du; // the field after the record under test

struct tPlatformRecord
{
    uint32_t version = 1;
    std::string company = "Birchwood";
    std::string product = "Frostline";
    std::vector<uint8_t> languages = {1, 1};
    std::vector<int32_t> voices = {0, 0};
    int64_t languageCount = -1; // the count as written; -1: the number of languages
    bool cutNames = false;      // the block ends five bytes into the product name
};

// Wraps the platform record in a further block. Lengths and counts are kept apart from the data so
// that a test can write ones that do not match it.
struct tConsoleRecord
{
    uint32_t version = 1;
    tPlatformRecord base;
    std::string maker = "8P";
    int64_t makerLength = -1; // the length as written; -1: the maker's
    int32_t codeCount = 1;
    int32_t codeLength = 4;
    std::string codes = "RSVE"; // codeCount x codeLength bytes
};

void WriteText(ChunkFileWriter& w, const std::string& text)
{
    // The names are stored as fixed 256-byte fields padded with zeros. A longer text is cut to 256
    // bytes and then has no terminator, a case the reader must cope with.
    uint8_t bytes[256] = {};
    std::memcpy(bytes, text.data(), text.size() < sizeof(bytes) ? text.size() : sizeof(bytes));
    w.Bytes(bytes, sizeof(bytes));
}

void WritePlatform(ChunkFileWriter& w, const tPlatformRecord& r)
{
    w.BeginBlock(r.version);
    WriteText(w, r.company);
    // Ends the block in the middle of the second name, so its length no longer covers the fixed
    // fields.
    if (r.cutNames) {
        w.Bytes(r.product.data(), 5);
        w.EndBlock();
        return;
    }
    WriteText(w, r.product);
    // The count may be set independently of the bytes that follow. It is held in 64 bits so that
    // -1 can mean "use the real size" while 0xFFFFFFFF can still be written.
    w.U32(static_cast<uint32_t>(r.languageCount >= 0 ? r.languageCount : r.languages.size()));
    for (uint8_t b : r.languages) {
        w.U8(b);
    }
    // One count serves both lists, so a test that changes the languages must give the voices the
    // same number of entries.
    if (!r.languages.empty()) {
        for (int32_t v : r.voices) {
            w.S32(v);
        }
    }
    w.EndBlock();
}

void WriteConsole(ChunkFileWriter& w, const tConsoleRecord& r)
{
    // The platform block is nested before the maker code. Its own length lets a reader leave it at
    // the right place whatever it contains.
    w.BeginBlock(r.version);
    WritePlatform(w, r.base);
    w.U32(static_cast<uint32_t>(r.makerLength >= 0 ? r.makerLength : r.maker.size()));
    w.Bytes(r.maker.data(), r.maker.size());
    w.S32(r.codeCount);
    w.S32(r.codeLength);
    w.Bytes(r.codes.data(), r.codes.size());
    w.EndBlock();
}

void WriteWii(ChunkFileWriter& w, uint32_t version, const tConsoleRecord& r)
{
    w.BeginBlock(version);
    WriteConsole(w, r);
    w.EndBlock();
}

struct tEngineRecord
{
    uint32_t version = 9;
    uint32_t fieldsOf = 0; // the version whose fields are written; 0: the block's
    int32_t frameRateMode = 1;
    uint32_t displayListCapacity = 0x40000;
    uint32_t dynamicVertexCount = 12345;
    bool flagA = true;
    int32_t resolution = 3;
    int32_t marginX = 10;
    int32_t marginY = 12;
    int32_t valueB = 77;
    bool useVirtualResolution = true;
    bool keepAspect = false;
    bool virtualOrthographic = false;
    int32_t virtualResolution = 7;
    float floats[5] = {8.0f, 60.0f, 0.5f, 900.0f, 4096.0f};
    uint8_t deadZones[2] = {30, 12};
    float valueD = 0.25f;
    int32_t channels[3] = {3, 8, 30};
    int32_t physics[3] = {10, 20, 30};
};

void WriteEngine(ChunkFileWriter& w, const tEngineRecord& r)
{
    // Separates the version stated in the block from the fields written, so a block can claim a
    // newer version than its contents have.
    const uint32_t v = r.fieldsOf != 0 ? r.fieldsOf : r.version;
    w.BeginBlock(r.version);
    w.S32(r.frameRateMode);
    w.U32(r.displayListCapacity);
    w.U32(r.dynamicVertexCount);
    w.Bool(r.flagA);
    w.S32(r.resolution);
    w.S32(r.marginX);
    w.S32(r.marginY);
    // Added in version 9 but placed among the older fields, so the order in the file is not the
    // order of the versions. The reader has to test the version at this same point.
    if (v >= 9) {
        w.S32(r.valueB);
    }
    if (v >= 4) {
        w.Bool(r.useVirtualResolution);
        w.U8(r.keepAspect ? 2 : 0); // any nonzero byte is true
        w.Bool(r.virtualOrthographic);
        w.S32(r.virtualResolution);
    }
    for (float f : r.floats) {
        w.F32(f);
    }
    w.U8(r.deadZones[0]);
    w.U8(r.deadZones[1]);
    if (v >= 4) {
        w.F32(r.valueD);
    }
    // The sound channels need version 2 and the physics counts version 3, although the fields of
    // version 4 stand before them.
    if (v >= 2) {
        for (int32_t c : r.channels) {
            w.S32(c);
        }
    }
    if (v >= 3) {
        for (int32_t p : r.physics) {
            w.S32(p);
        }
    }
    w.EndBlock();
}

// Gives each test its own data files and memory pool, and checks afterwards that the static state
// has been put back.
class cConfigTest : public DataFileTest
{
protected:
    // Runs after the test body, when its local records are already destroyed, so both live
    // pointers must be null again. The frame times are static as well and outlast the record that
    // set them.
    void TearDown() override
    {
        EXPECT_EQ(cConfigBase::s_pInstance, nullptr) << "a test left a live platform record";
        EXPECT_EQ(eConfigBase::s_pInstance, nullptr) << "a test left a live engine record";
        // Later tests see the 30-frames update time again.
        eConfigBase::s_updateTime = cTimeValue::TICKS_PER_SECOND / 30;
        eConfigBase::s_fMaxFrameTime = 1.0 / 29.97;
    }

    // Writes the body, then kNext, as one file; opens it with its outer block for read(file).
    template <class Body, class Reader> void ReadFile(Body body, Reader read)
    {
        ChunkFileWriter w;
        w.BeginFile();
        body(w);
        // Follows the record inside the same outer block, so it is reached only if the record
        // consumed or skipped its whole block.
        w.U32(kNext);
        w.EndFile();
        cFile file;
        // A failed ASSERT leaves just this helper; the calling test would go on with an unread
        // record.
        ASSERT_TRUE(file.Open(Put("Configurations/test.cfg", w).c_str()));
        cReadBlock outer(file, 1);
        // The reader callback makes its own checks on the result of Read, which lets refused
        // records share this path with accepted ones.
        read(file);
        uint32_t next = 0;
        outer.Read(next);
        EXPECT_EQ(next, kNext) << "the record was not read to its end";
    }

    cDynamicMemPool m_pool{"Config", 0x4000, 0};
};

} // namespace

TEST_F(cConfigTest, CoreStartUpRegistersThePlatformConfigurationClasses)
{
    // Each row holds a type id and its parent's id. Together they form one chain: 658, 655, 650,
    // 1.
    const struct
    {
        int id;
        int parent;
    } cases[] = {{650, 1}, {655, 650}, {658, 655}};
    for (const auto& c : cases) {
        const cType* type = cType::FromId(c.id);
        ASSERT_NE(type, nullptr) << c.id;
        EXPECT_EQ(type->GetParentType()->GetTypeId(), static_cast<unsigned int>(c.parent));
        EXPECT_NE(type->GetNewFunc(), nullptr);
        EXPECT_EQ(type->GetDataDirectory(), nullptr);
        EXPECT_EQ(type->GetFlags(), 0u);
    }
    EXPECT_EQ(eConfigBase::Type()->GetTypeId(), 651u);
    EXPECT_EQ(eConfigBase::Type()->GetParentType(), cBase::Type());
}

TEST_F(cConfigTest, NewPlatformRecordIsLiveWithTheDefaults)
{
    cConfigWii* config = static_cast<cConfigWii*>(cConfigWii::New(&m_pool, nullptr));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(cConfigBase::s_pInstance, config);
    EXPECT_STREQ(config->m_companyName, "Quarrystone");
    EXPECT_STREQ(config->m_productName, "Snowvale");
    // By default just the first language has text, and each voice entry refers to its own index.
    for (int i = 0; i < cConfigBase::kLanguageCount; ++i) {
        EXPECT_EQ(config->m_textLanguages[i], i == 0);
        EXPECT_EQ(config->m_voiceLanguages[i], i);
    }
    EXPECT_STREQ(config->m_makerCode, "7Q");
    for (const auto& code : config->m_productCodes) {
        EXPECT_STREQ(code, "ZPWA");
    }
    // Deleting the live record must clear the static pointer, or later users would reach freed
    // memory.
    delete config;
    EXPECT_EQ(cConfigBase::s_pInstance, nullptr);
}

TEST_F(cConfigTest, DeletingAReplacedRecordKeepsTheLiveOne)
{
    cBase* old = cConfigWii::New(&m_pool, nullptr);
    // A copy takes over as the live record while the old one still exists. Deleting the old one
    // afterwards must not clear the pointer, so a destructor may reset it only when it refers to
    // itself.
    cBase* live = old->Copy(&m_pool, nullptr);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(cConfigBase::s_pInstance, live);
    delete old;
    EXPECT_EQ(cConfigBase::s_pInstance, live);
    delete live;

    // The same rule for the engine record, here with a second constructor call in place of a copy.
    eConfigBase* first = new eConfigBase(nullptr);
    eConfigBase* second = new eConfigBase(nullptr);
    EXPECT_EQ(eConfigBase::s_pInstance, second);
    delete first;
    EXPECT_EQ(eConfigBase::s_pInstance, second);
    delete second;
}

TEST_F(cConfigTest, PlatformRecordMarksTheLanguagesItListsAndLeavesTheRest)
{
    cConfigBase config(nullptr);
    // Entry 5 is set before reading and lies beyond the three entries in the file, so it must keep
    // its values.
    config.m_textLanguages[5] = true;
    config.m_voiceLanguages[5] = 42;
    tPlatformRecord r;
    // These are flags by position, not language numbers: any nonzero byte marks its index, so
    // entries 0 and 2 are set and entry 1 is not.
    r.languages = {1, 0, 2};
    r.voices = {4, 5, 6};
    ReadFile([&](ChunkFileWriter& w) { WritePlatform(w, r); }, [&](cFile& f) { EXPECT_TRUE(config.Read(f, &m_pool)); });
    EXPECT_STREQ(config.m_companyName, "Birchwood");
    EXPECT_STREQ(config.m_productName, "Frostline");
    const bool expected[] = {true, false, true, false, false, true, false, false, false, false, false, false};
    for (int i = 0; i < cConfigBase::kLanguageCount; ++i) {
        EXPECT_EQ(config.m_textLanguages[i], expected[i]) << i;
    }
    EXPECT_EQ(config.m_voiceLanguages[0], 4);
    EXPECT_EQ(config.m_voiceLanguages[2], 6);
    // Entry 3 was not in the file and keeps its default, which is its own index.
    EXPECT_EQ(config.m_voiceLanguages[3], 3);
    EXPECT_EQ(config.m_voiceLanguages[5], 42);
}

TEST_F(cConfigTest, OverlongPlatformFieldsAreClippedAndFullyConsumed)
{
    cConfigWii config(nullptr);
    tConsoleRecord r;
    r.base.company = std::string(300, 'C'); // fills the 256-byte field without a terminator
    // Fourteen entries are more than the record has room for. The extra ones must still be read
    // past, or the maker code would start at the wrong byte.
    r.base.languages.assign(14, 1);
    r.base.voices.assign(14, 9);
    r.maker = "XYZW";
    r.codeCount = 4;
    // Each code takes six bytes in the file but four in the record. The reader has to advance by
    // the stored length: moving by four would make the second code start with "AABB".
    r.codeLength = 6;
    r.codes = "AAAAAABBBBBBCCCCCCDDDDDD";
    ReadFile([&](ChunkFileWriter& w) { WriteWii(w, 1, r); }, [&](cFile& f) { EXPECT_TRUE(config.Read(f, &m_pool)); });
    // The field has 256 bytes and no terminator, so one character gives way to it.
    EXPECT_EQ(config.m_companyName.Length(), 255);
    for (int i = 0; i < cConfigBase::kLanguageCount; ++i) {
        EXPECT_TRUE(config.m_textLanguages[i]);
        EXPECT_EQ(config.m_voiceLanguages[i], 9);
    }
    EXPECT_STREQ(config.m_makerCode, "XY");
    EXPECT_STREQ(config.m_productCodes[0], "AAAA");
    EXPECT_STREQ(config.m_productCodes[1], "BBBB");
    EXPECT_STREQ(config.m_productCodes[2], "CCCC");
}

TEST_F(cConfigTest, CountsThatRunPastTheBlockRefuseTheRecordAndKeepItsFields)
{
    // Each row spoils one length or count. Two languages and their voices take 2 + 2 * 4 = 10
    // bytes, whereas a count of 3 asks for 15, more than the platform block still holds.
    const struct
    {
        const char* what;
        void (*change)(tConsoleRecord&);
        bool baseRefused; // the platform record itself is refused, so its names and languages stay too
    } cases[] = {
        {"a language count past the platform block", [](tConsoleRecord& r) { r.base.languageCount = 3; }, true},
        {"the largest language count", [](tConsoleRecord& r) { r.base.languageCount = 0xFFFFFFFF; }, true},
        {"a platform block too short for its names", [](tConsoleRecord& r) { r.base.cutNames = true; }, true},
        {"a maker code past the block", [](tConsoleRecord& r) { r.makerLength = 100; }, false},
        {"product codes past the block", [](tConsoleRecord& r) { r.codeCount = 3; }, false},
        {"the largest product codes",
         [](tConsoleRecord& r) {
             // The product of these two, cut to 32 bits, is 1, which would seem to fit the four
             // bytes present. The size check has to work without such a wrap.
             r.codeCount = 0x7FFFFFFF;
             r.codeLength = 0x7FFFFFFF;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cConfigWii config(nullptr);
        tConsoleRecord r;
        c.change(r);
        // ReadFile also checks the marker, so a refused record must still leave the file at its
        // end.
        ReadFile([&](ChunkFileWriter& w) { WriteWii(w, 1, r); },
                 [&](cFile& f) { EXPECT_FALSE(config.Read(f, &m_pool)); });
        // The platform record is read first. If a later field fails, the names and languages it
        // has already stored stay, although Read as a whole returns false.
        EXPECT_STREQ(config.m_companyName, c.baseRefused ? "Quarrystone" : "Birchwood");
        EXPECT_STREQ(config.m_productName, c.baseRefused ? "Snowvale" : "Frostline");
        EXPECT_EQ(config.m_textLanguages[1], !c.baseRefused);
        EXPECT_EQ(config.m_voiceLanguages[1], c.baseRefused ? 1 : 0);
        // Holds even when just the product codes are bad and the maker code before them was fine,
        // so neither is stored until both have been checked.
        EXPECT_STREQ(config.m_makerCode, "7Q");
        EXPECT_STREQ(config.m_productCodes[0], "ZPWA");
    }
}

TEST_F(cConfigTest, ShortCodesAreTerminatedAndEmptyCountsReadNothing)
{
    const struct
    {
        std::string maker;
        int32_t count;
        int32_t length;
        std::string codes;
        const char* expectMaker;
        const char* expectFirst;
        const char* expectSecond;
    } cases[] = {
        {"8P", 2, 4, "RSVERSVF", "8P", "RSVE", "RSVF"}, {"K", 1, 2, "AB", "K", "AB", "ZPWA"},
        {"", 0, 4, "", "7Q", "ZPWA", "ZPWA"},           {"8P", 3, 0, "", "8P", "ZPWA", "ZPWA"},
        {"8P", -2, 4, "", "8P", "ZPWA", "ZPWA"},
    };
    for (const auto& c : cases) {
        // This record is the console block itself, so it is written without the additional outer
        // block that cConfigWii expects.
        cConfigGC config(nullptr);
        tConsoleRecord r;
        r.maker = c.maker;
        r.codeCount = c.count;
        r.codeLength = c.length;
        r.codes = c.codes;
        ReadFile([&](ChunkFileWriter& w) { WriteConsole(w, r); },
                 [&](cFile& f) { EXPECT_TRUE(config.Read(f, &m_pool)); });
        EXPECT_STREQ(config.m_makerCode, c.expectMaker);
        EXPECT_STREQ(config.m_productCodes[0], c.expectFirst);
        EXPECT_STREQ(config.m_productCodes[1], c.expectSecond);
    }
}

TEST_F(cConfigTest, UnknownVersionsAreSkippedAtEveryLevel)
{
    // Each row has one block with an unknown version, at a different depth; version 0 counts as
    // unknown too.
    const struct
    {
        uint32_t wii;
        uint32_t console;
        uint32_t platform;
    } cases[] = {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}, {1, 1, 0}};
    for (const auto& c : cases) {
        cConfigWii config(nullptr);
        tConsoleRecord r;
        r.version = c.console;
        r.base.version = c.platform;
        ReadFile([&](ChunkFileWriter& w) { WriteWii(w, c.wii, r); },
                 [&](cFile& f) { EXPECT_FALSE(config.Read(f, &m_pool)); });
        EXPECT_STREQ(config.m_makerCode, "7Q");
        // With an unknown console version the test leaves open whether the platform names were
        // read, and checks just the maker code.
        if (c.platform != 1 || c.wii != 1) {
            EXPECT_STREQ(config.m_companyName, "Quarrystone");
        }
    }
}

TEST_F(cConfigTest, EngineDefaultsFollowThisPlatform)
{
    eConfigBase config(nullptr);
    // A record on the stack becomes the live one as well, and its destructor clears the pointer
    // when the test ends.
    EXPECT_EQ(eConfigBase::s_pInstance, &config);
    EXPECT_EQ(config.m_screenMarginX, 48);
    EXPECT_EQ(config.m_screenMarginY, 40);
    EXPECT_EQ(config.m_resolution, 0);
    EXPECT_EQ(config.m_virtualResolution, 0);
    EXPECT_EQ(config.m_frameRateMode, 0);
    EXPECT_EQ(config.m_displayListCapacity, 0x80000u);
    EXPECT_EQ(config.m_dynamicVertexCount, 20000u);
    EXPECT_EQ(config.m_stickDeadZone, 25);
    EXPECT_EQ(config.m_analogDeadZone, 10);
    EXPECT_EQ(config.m_fieldOfView, 75.0f);
    EXPECT_EQ(config.m_nearPlane, 0.05f);
    EXPECT_EQ(config.m_farPlane, 600.0f);
    EXPECT_EQ(config.m_cameraDepthExtent, 1024.0f);
    EXPECT_EQ(config.m_musicChannels, 2);
    EXPECT_EQ(config.m_2DSoundChannels, 6);
    EXPECT_EQ(config.m_worldSoundChannels, 22);
}

TEST_F(cConfigTest, FindResolutionReturnsTheFirstMatchOrZero)
{
    const int cases[][3] = {{1280, 720, 7}, {720, 480, 0}, {640, 480, 0},
                            {800, 450, 5},  {480, 272, 8}, {1280, 1024, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(eConfigBase::FindResolution(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
    }
}

TEST_F(cConfigTest, EngineRecordReadsTheFieldsItsVersionHas)
{
    // Goes through the versions 1 to 9. Fields newer than the block's version must keep their
    // defaults, and those after them must still be read from the right place.
    for (uint32_t version = 1; version <= 9; ++version) {
        eConfigBase config(nullptr);
        tEngineRecord r;
        r.version = version;
        ReadFile([&](ChunkFileWriter& w) { WriteEngine(w, r); },
                 [&](cFile& f) { EXPECT_TRUE(config.Read(f, &m_pool)); });
        EXPECT_EQ(config.m_frameRateMode, 1);
        EXPECT_EQ(config.m_displayListCapacity, 0x40000u);
        EXPECT_EQ(config.m_dynamicVertexCount, 12345u);
        EXPECT_TRUE(config.m_flagA);
        EXPECT_EQ(config.m_resolution, 3);
        EXPECT_EQ(config.m_screenMarginX, 10);
        EXPECT_EQ(config.m_screenMarginY, 12);
        EXPECT_EQ(config.m_fieldOfView, 60.0f);
        EXPECT_EQ(config.m_cameraDepthExtent, 4096.0f);
        EXPECT_EQ(config.m_analogDeadZone, 12);
        EXPECT_EQ(config.m_valueB, version >= 9 ? 77 : 0);
        EXPECT_EQ(config.m_useVirtualResolution, version >= 4);
        // The default is true and the record holds false, so the two outcomes differ; the same
        // goes for the orthographic flag below.
        EXPECT_EQ(config.m_keepAspect, version < 4);
        EXPECT_EQ(config.m_virtualOrthographicScreen, version < 4);
        EXPECT_EQ(config.m_virtualResolution, version >= 4 ? 7 : 0);
        EXPECT_EQ(config.m_valueD, version >= 4 ? 0.25f : 0.12f);
        EXPECT_EQ(config.m_musicChannels, version >= 2 ? 3 : 2);
        EXPECT_EQ(config.m_worldSoundChannels, version >= 2 ? 30 : 22);
        // Version 3 brought the physics counts, so versions 1 and 2 keep 500 and 1000.
        EXPECT_EQ(config.m_physicsTreeNodes, version >= 3 ? 10 : 500);
        EXPECT_EQ(config.m_physicsPairNodes, version >= 3 ? 20 : 1000);
        EXPECT_EQ(config.m_physicsConstraintRecords, version >= 3 ? 30 : 1000);
        // Reading ends with Reset: mode 1 is 60 frames per second.
        EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), 10);
    }
}

TEST_F(cConfigTest, EngineRecordOfAnUnknownVersionIsSkippedWhole)
{
    // The values just below and just above the known range of 1 to 9.
    for (uint32_t version : {0u, 10u}) {
        eConfigBase config(nullptr);
        tEngineRecord r;
        r.version = version;
        ReadFile([&](ChunkFileWriter& w) { WriteEngine(w, r); },
                 [&](cFile& f) { EXPECT_FALSE(config.Read(f, &m_pool)); });
        EXPECT_EQ(config.m_frameRateMode, 0);
        EXPECT_EQ(config.m_physicsTreeNodes, 500);
        // The skipped record asks for mode 1, which would have set 10 ticks.
        EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), 20);
    }
}

TEST_F(cConfigTest, EngineBlockTooShortForItsVersionIsRefused)
{
    // Each block holds the fields of an earlier version with fewer: the last ones would come from what
    // follows.
    const uint32_t cases[][2] = {{2, 1}, {3, 2}, {4, 3}, {9, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        eConfigBase config(nullptr);
        tEngineRecord r;
        // The block claims the newer version but carries the older fields. For 2 over 1, three
        // channel counts of four bytes are missing; for 9 over 8, it is the single m_valueB.
        r.version = c[0];
        r.fieldsOf = c[1];
        ReadFile([&](ChunkFileWriter& w) { WriteEngine(w, r); },
                 [&](cFile& f) { EXPECT_FALSE(config.Read(f, &m_pool)); });
        // Even the fields that were present must not be stored, so the size is checked before the
        // first of them is taken over.
        EXPECT_EQ(config.m_frameRateMode, 0);
        EXPECT_EQ(config.m_screenMarginX, 48);
        EXPECT_EQ(config.m_musicChannels, 2);
    }
}

TEST_F(cConfigTest, FrameRateModeSetsTheFrameTimes)
{
    // Mode 1 alone selects the short frame; 0, 2 and -1 share the long one. The seconds are 1 /
    // 59.94 and 1 / 29.97, compared exactly.
    const struct
    {
        int mode;
        int ticks;
        double seconds;
    } cases[] = {{1, 10, 0.016683350016683352},
                 {0, 20, 0.033366700033366704},
                 {2, 20, 0.033366700033366704},
                 {-1, 20, 0.033366700033366704}};
    eConfigBase config(nullptr);
    for (const auto& c : cases) {
        config.m_frameRateMode = c.mode;
        // Changing the mode has no effect on the static times by itself; Reset turns it into ticks
        // and seconds.
        config.Reset(&m_pool, false);
        EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), c.ticks) << c.mode;
        EXPECT_EQ(eConfigBase::s_fMaxFrameTime, c.seconds) << c.mode;
    }
}

TEST_F(cConfigTest, CopiesCarryEveryField)
{
    eConfigBase engine(nullptr);
    // Values other than the defaults, so a copy that was merely constructed afresh would fail.
    engine.m_physicsPairNodes = 3;
    engine.m_farPlane = 123.0f;
    cBase* engineCopy = engine.Copy(&m_pool, nullptr);
    ASSERT_NE(engineCopy, nullptr);
    EXPECT_EQ(static_cast<eConfigBase*>(engineCopy)->m_physicsPairNodes, 3);
    EXPECT_EQ(static_cast<eConfigBase*>(engineCopy)->m_farPlane, 123.0f);
    // The copy is the live record at this point, so deleting it clears the pointer; the original
    // going out of scope later must cope with that.
    delete engineCopy;

    cConfigWii wii(nullptr);
    // Three bytes, to include the terminator.
    std::memcpy(wii.m_makerCode, "AB", 3);
    wii.m_productName.Set("Copy");
    wii.m_textLanguages[7] = true;
    cConfigWii* copy = static_cast<cConfigWii*>(wii.Copy(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    // The copy must have the full derived type, not that of a base class, or the maker and product
    // codes would be lost.
    EXPECT_TRUE(copy->IsExactlyA(cConfigWii::Type()));
    EXPECT_STREQ(copy->m_makerCode, "AB");
    EXPECT_STREQ(copy->m_productName, "Copy");
    EXPECT_TRUE(copy->m_textLanguages[7]);
    delete copy;
}
