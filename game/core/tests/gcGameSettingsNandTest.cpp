// The game settings' files in the flash home: capture files by slot, deleting a slot, the globals
// file, the save status of flash results, and saves that fail or are cut short.

#include "core/files/cOutStream.h"
#include "core/objects/cGroup.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "platform/flash/NAND.h"
#include "platform/flash/NANDControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace flash = platform::flash;
using Bytes = std::vector<unsigned char>;

// The full-length capture the tests save. It is 60416 bytes, as the length word read back from
// slot 3 shows, and a capture file adds a 4-byte length in front of it.
constexpr int kCapture = gcGameSettings::kMinDiskCaptureSize;

// Byte i is (31i + 7 * seed + 1) mod 256, so seed 2 starts 15, 46, 77. The small seeds used here
// give different bytes at every index, so a stale buffer or a mixed-up file can't pass for the
// expected one.
Bytes Pattern(std::size_t size, unsigned int seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>((i * 31 + seed * 7 + 1) & 0xFF);
    }
    return bytes;
}

// Reads the length word at the head of a flash capture file; 00 00 EC 00 gives 60416. The vector
// must hold at least four bytes, so callers assert the file's size first.
std::uint32_t BigEndian(const Bytes& b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

} // namespace

// A game whose settings have one capture buffer of a minimum-length capture, over a disc and a flash
// home of the test's own.
class gcGameSettingsNandTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the steps below use the flash home and the core
        // systems. The status and the two filename buffers are globals that outlive a test, so
        // they are reset at the end.
        GameCoreTest::SetUp();
        ASSERT_TRUE(eMemCard::Initialize());
        m_game = new (&m_gamePool) gcGame(nullptr);
        ASSERT_NE(m_game, nullptr);
        gcGameSettings& s = Settings();
        s.m_captures.SetSize(1, cArray<unsigned char>());
        s.m_captures[0].SetSize(kCapture, 0);
        s.m_captureValid.SetSize(1, false);
        eMemCard::s_status = eMemCard::kStatusOK;
        gLastNandFilename[0] = '\0';
        gLastBadFilename[0] = '\0';
    }

    void TearDown() override
    {
        // The game goes while its pool and the base fixture still stand. The flash is then
        // restarted and its controls reset so that a fault set up by one test can't reach the
        // next.
        delete m_game;
        flash::Restart();
        flash::ResetControls();
        eMemCard::s_status = eMemCard::kStatusOK;
        GameCoreTest::TearDown();
    }

    gcGameSettings& Settings() { return m_game->m_settings; }
    // Copies kCapture bytes whatever the buffer's real size, so it may be called only while the
    // buffer is at least that long. The test with a 40000-byte buffer reads the array directly
    // instead.
    Bytes Buffer() { return Bytes(Settings().m_captures[0].GetData(), Settings().m_captures[0].GetData() + kCapture); }

    fs::path Home() const { return fs::path(m_flash.Path()); }
    // Reads through the host's file system, past the emulated flash calls, so injected faults and
    // the status don't come into it. A missing file gives an empty vector.
    Bytes HostFile(const std::string& name) const
    {
        std::ifstream in(Home() / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const fs::path& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> HomeNames() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Home())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Saves bytes as the capture of slot.
    void Save(unsigned int slot, Bytes bytes, unsigned int empty = 0)
    {
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        out.SetPosition(static_cast<int>(bytes.size()) * 8);
        EXPECT_TRUE(Settings().SaveCaptureToDisk(out, slot, empty));
    }

    gcExternalVariable* AddGlobal(float value)
    {
        cGroup* group = m_game->FindGroup(gcExternalVariable::Type());
        auto* variable = new gcExternalVariable(group);
        variable->fValue = value;
        // The counter is raised before use, so each variable gets a GUID of its own, starting from
        // 1.
        EXPECT_TRUE(group->AddObject(variable, cGUID(0x454B5600, ++m_nextGuid), false, false));
        // Kept in the order of adding, which the tests rely on as the order the values take in the
        // globals file.
        m_globals.push_back(variable);
        return variable;
    }
    void SetGlobals(float value)
    {
        for (gcExternalVariable* v : m_globals) {
            v->fValue = value;
        }
    }
    std::vector<float> Globals() const
    {
        std::vector<float> values;
        for (const gcExternalVariable* v : m_globals) {
            values.push_back(v->fValue);
        }
        return values;
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    gcGame* m_game = nullptr;
    std::vector<gcExternalVariable*> m_globals;
    unsigned int m_nextGuid = 0;
};

TEST_F(gcGameSettingsNandTest, FlashResultsGiveTheSaveStorageStatusAndOnlyDamageNamesTheBadFile)
{
    struct Case
    {
        long result;
        int status;
        bool bad;
    };
    const Case kCases[] = {
        {0, 0, false},   {-1, 1, false},   {-2, 5, false},    {-3, 5, false},   {-4, 4, false},
        {-5, 11, true},  {-6, 15, false},  {-7, 14, false},   {-8, 4, false},   {-9, 8, false},
        {-10, 8, false}, {-11, 19, false}, {-12, 10, false},  {-13, 15, false}, {-14, 8, false},
        {-15, 11, true}, {-64, 14, false}, {-128, 14, false}, {5, 14, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.result);
        std::strcpy(gLastNandFilename, "/title/snowvale/data/save7.bin");
        gLastBadFilename[0] = '\0';
        // No case expects -1, so a result that left the status untouched would fail the check.
        eMemCard::s_status = -1;
        UpdateNandStatus(c.result);
        EXPECT_EQ(eMemCard::s_status, c.status);
        EXPECT_STREQ(gLastBadFilename, c.bad ? "/title/snowvale/data/save7.bin" : "");
    }
}

TEST_F(gcGameSettingsNandTest, EachSlotRangeSavesRestoresAndAnswersFromItsOwnPlace)
{
    gcGameSettings& s = Settings();
    // Slot 99 keeps no file.
    Save(99, Pattern(kCapture, 1));
    EXPECT_TRUE(HomeNames().empty());

    // A minimum-length capture in the flash.
    const Bytes capture = Pattern(kCapture, 2);
    Save(3, capture);
    const Bytes file = HostFile("save3.bin");
    // 4 bytes of length and 60416 of data make 60420, rounded up to the next multiple of 32: 1889
    // * 32 = 60448.
    ASSERT_EQ(file.size(), 60448u);
    EXPECT_EQ(BigEndian(file), 60416u);
    EXPECT_STREQ(gLastNandFilename, "/title/snowvale/data/save3.bin");
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_TRUE(s.GetGameSaveAvailOnDisk(3));
    EXPECT_TRUE(s.RestoreCaptureFromDisk(3, 0));
    EXPECT_TRUE(s.m_captureValid[0]);
    EXPECT_EQ(Buffer(), capture);
    // Asking about a slot with no file also changes the status, so the OK left by slot 3 becomes
    // "not found".
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(4));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNotFound);

    // Slot 50 writes a flash file of its name but reads the disc's, whose length is little-endian.
    Save(50, Pattern(kCapture, 3));
    EXPECT_EQ(HostFile("save50.bin").size(), 60448u);
    // The flash file just written doesn't count for this slot, and the disc has no such file yet.
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(50));
    EXPECT_FALSE(s.RestoreCaptureFromDisk(50, 0));
    // Length 5, then six bytes: the X lies beyond the stated length, which is allowed.
    Bytes disc = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 'X'};
    WriteFile(fs::path(m_disc.Path()) / "save50.bin", disc);
    EXPECT_TRUE(s.GetGameSaveAvailOnDisk(50));
    // Slot 3's restore left the flag true, so it is cleared to show that this restore sets it.
    s.m_captureValid[0] = false;
    EXPECT_TRUE(s.RestoreCaptureFromDisk(50, 0));
    EXPECT_TRUE(s.m_captureValid[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer().data()), 5), "hello");
    // A disc length word past the file's bytes is refused.
    disc[0] = 7;
    WriteFile(fs::path(m_disc.Path()) / "save50.bin", disc);
    EXPECT_FALSE(s.RestoreCaptureFromDisk(50, 0));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusDataDamaged);

    // Slot 99 is restored from the disc too, but the message board is never asked in vain.
    WriteFile(fs::path(m_disc.Path()) / "save99.bin", {1, 0, 0, 0, 'z'});
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(99));
    EXPECT_TRUE(s.RestoreCaptureFromDisk(99, 0));
    EXPECT_EQ(Buffer()[0], 'z');
    // From slot 100 the message board, which has nothing.
    Save(100, Pattern(kCapture, 4));
    // 4000000000 doesn't fit a signed 32-bit int. Compared as one it would be negative and fall
    // below slot 99, so the slot has to stay unsigned in the range checks.
    for (unsigned int slot : {100u, 101u, 4000000000u}) {
        EXPECT_FALSE(s.GetGameSaveAvailOnDisk(slot));
        EXPECT_FALSE(s.RestoreCaptureFromDisk(slot, 0));
    }
}

TEST_F(gcGameSettingsNandTest, ADeletedSlotHoldsAnEmptyCaptureAndAMissingOneIsLeftAlone)
{
    gcGameSettings& s = Settings();
    Save(4, Pattern(kCapture, 5));
    ASSERT_TRUE(s.GetGameSaveAvailOnDisk(4));
    // Deleting overwrites the file with zeros at its full size and does not remove it. The zero
    // length word is what makes the slot unavailable afterwards, though a restore still succeeds.
    EXPECT_TRUE(s.DeleteGameSave(4));
    const Bytes file = HostFile("save4.bin");
    ASSERT_EQ(file.size(), 60448u);
    EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_FALSE(s.GetGameSaveAvailOnDisk(4));
    // Restoring it copies nothing but marks the buffer filled.
    const Bytes before = Pattern(kCapture, 6);
    std::copy(before.begin(), before.end(), s.m_captures[0].GetData());
    s.m_captureValid[0] = false;
    EXPECT_TRUE(s.RestoreCaptureFromDisk(4, 0));
    EXPECT_TRUE(s.m_captureValid[0]);
    EXPECT_EQ(Buffer(), before);

    // Compared again after the failed delete, to show that deleting a missing slot doesn't create
    // an empty file for it.
    const std::vector<std::string> names = HomeNames();
    EXPECT_FALSE(s.DeleteGameSave(5));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNotFound);
    EXPECT_EQ(HomeNames(), names);
}

TEST_F(gcGameSettingsNandTest, FilesNoCaptureCouldMakeAreRefusedAsDamaged)
{
    gcGameSettings& s = Settings();
    struct Case
    {
        const char* what;
        std::size_t size;
        std::uint32_t length;
        bool accepted;
    };
    // Sizes 60448 and 60480 are multiples of 32; 60447 and 60449 are not. Length 60445 plus its
    // 4-byte word is 60449, one past the file, while 60444 just fits the file but overruns the
    // 60416-byte buffer. In the overrunning cases the first byte past the buffer is 188, so it
    // can't be taken for zero padding.
    const Case kCases[] = {
        {"a byte short", 60447, 100, false},
        {"a byte long", 60449, 100, false},
        {"length past the file", 60448, 60445, false},
        {"length filling the file but not the buffer", 60448, 60444, false},
        {"a minimum-length capture", 60448, 60416, true},
        {"longer file, length past the buffer", 60480, 60417, false},
        {"longer file in whole units", 60480, 60000, true},
        {"short file", 32, 4, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Pattern(c.size, 9);
        // Puts the case's length over the pattern's first four bytes, most significant first, as
        // flash files store it.
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(c.length >> (24 - 8 * i));
        }
        WriteFile(Home() / "save7.bin", bytes);
        // A known filling lets the refused cases prove that not even part of the file was copied.
        // Flag, bad filename and status are reset too, since an earlier case may have left the
        // very values expected here.
        const Bytes before = Pattern(kCapture, 10);
        std::copy(before.begin(), before.end(), s.m_captures[0].GetData());
        s.m_captureValid[0] = false;
        gLastBadFilename[0] = '\0';
        eMemCard::s_status = eMemCard::kStatusOK;
        const bool accepted = c.accepted;
        EXPECT_EQ(s.GetGameSaveAvailOnDisk(7), accepted);
        EXPECT_EQ(s.RestoreCaptureFromDisk(7, 0), accepted);
        if (accepted) {
            // Just the stated length is compared; with length 60000 the pattern bytes that follow
            // in the file are not part of the capture.
            EXPECT_TRUE(std::equal(bytes.begin() + 4, bytes.begin() + 4 + c.length, Buffer().begin()));
            continue;
        }
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusDataDamaged);
        EXPECT_STREQ(gLastBadFilename, "/title/snowvale/data/save7.bin");
        EXPECT_FALSE(s.m_captureValid[0]);
        EXPECT_EQ(Buffer(), before);
    }
}

// With capture buffers shorter than a minimum-length capture, the capture writer pads each capture with
// zeros to that length: such a file restores into the buffer, and only one with data past the buffer is
// refused as damaged.
TEST_F(gcGameSettingsNandTest, APaddedCaptureRestoresIntoAShorterBuffer)
{
    gcGameSettings& s = Settings();
    constexpr int kShort = 40000;
    s.m_captures[0].SetSize(kShort, 0);
    const Bytes capture = Pattern(kShort, 14);
    for (bool dataPastTheBuffer : {false, true}) {
        SCOPED_TRACE(dataPastTheBuffer);
        Bytes padded = capture;
        padded.resize(kCapture, 0);
        if (dataPastTheBuffer) {
            // Offset 40100 lies past the 40000-byte buffer but inside the 60416 saved bytes, so
            // one nonzero byte there turns the padding into data that would be lost.
            padded[kShort + 100] = 1;
        }
        Save(6, padded);
        ASSERT_EQ(HostFile("save6.bin").size(), 60448u);
        // A filler unlike the pattern, so the comparison at the end fails if the restore copies
        // nothing.
        std::fill(s.m_captures[0].GetData(), s.m_captures[0].GetData() + kShort, 0xEE);
        s.m_captureValid[0] = false;
        gLastBadFilename[0] = '\0';
        eMemCard::s_status = eMemCard::kStatusOK;
        EXPECT_EQ(s.GetGameSaveAvailOnDisk(6), !dataPastTheBuffer);
        EXPECT_EQ(s.RestoreCaptureFromDisk(6, 0), !dataPastTheBuffer);
        EXPECT_EQ(s.m_captureValid[0], !dataPastTheBuffer);
        if (dataPastTheBuffer) {
            EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusDataDamaged);
            EXPECT_STREQ(gLastBadFilename, "/title/snowvale/data/save6.bin");
            continue;
        }
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
        EXPECT_STREQ(gLastBadFilename, "");
        EXPECT_TRUE(std::equal(capture.begin(), capture.end(), s.m_captures[0].GetData()));
    }
}

TEST_F(gcGameSettingsNandTest, TheGlobalsFileHoldsTheExternalVariablesAsPackedBits)
{
    gcGameSettings& s = Settings();
    const std::vector<float> values = {1.5f, -0.25f, 123456.75f};
    for (float v : values) {
        AddGlobal(v);
    }
    EXPECT_TRUE(s.SaveGlobalsToFile(0));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // Packed by hand: bit 1, then each float's bits from its least significant one.
    Bytes expected(1024, 0);
    // Bit n goes into byte n / 8, counted from that byte's low end. For 1.5f, 0x3FC00000, the
    // float's bits 22 to 29 become file bits 23 to 30, so the file starts 01 00 80 7F.
    auto setBit = [&expected](int at) { expected[static_cast<std::size_t>(at / 8)] |= 1u << (at % 8); };
    setBit(0);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(values[j]);
        for (int k = 0; k < 32; ++k) {
            if ((bits >> k) & 1u) {
                setBit(1 + 32 * static_cast<int>(j) + k);
            }
        }
    }
    EXPECT_EQ(HostFile("globals2.bin"), expected);

    SetGlobals(9.0f);
    EXPECT_TRUE(s.LoadGlobalsFromFile(0));
    EXPECT_EQ(Globals(), values);

    // A cleared file loads and changes nothing.
    EXPECT_TRUE(s.SaveGlobalsToFile(1));
    EXPECT_EQ(HostFile("globals2.bin"), Bytes(1024, 0));
    EXPECT_TRUE(s.LoadGlobalsFromFile(0));
    EXPECT_EQ(Globals(), values);

    // A file of another size is damaged.
    WriteFile(Home() / "globals2.bin", Bytes(1023, 0xFF));
    SetGlobals(2.0f);
    EXPECT_FALSE(s.LoadGlobalsFromFile(0));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusDataDamaged);
    EXPECT_STREQ(gLastBadFilename, "/title/snowvale/data/globals2.bin");
    EXPECT_EQ(Globals(), std::vector<float>(3, 2.0f));

    fs::remove(Home() / "globals2.bin");
    EXPECT_FALSE(s.LoadGlobalsFromFile(0));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNotFound);
}

// 255 variables need 1 + 255 * 32 = 8161 bits, which fit the file's 8192; a 256th would need 8193.
// The last variable is therefore neither saved nor loaded and keeps the -1 set in between.
TEST_F(gcGameSettingsNandTest, TheGlobalsFileKeepsTheFirst255Variables)
{
    gcGameSettings& s = Settings();
    for (int i = 0; i < 256; ++i) {
        AddGlobal(static_cast<float>(i));
    }
    EXPECT_TRUE(s.SaveGlobalsToFile(0));
    EXPECT_EQ(HostFile("globals2.bin").size(), 1024u);
    SetGlobals(-1.0f);
    EXPECT_TRUE(s.LoadGlobalsFromFile(0));
    EXPECT_EQ(m_globals[254]->fValue, 254.0f);
    EXPECT_EQ(m_globals[255]->fValue, -1.0f);
}

// Every way a save can fail leaves the previous file restoring its old bytes, with the fault in the
// status, and the next save works.
TEST_F(gcGameSettingsNandTest, ASaveThatFailsOrIsCutShortKeepsThePreviousFile)
{
    gcGameSettings& s = Settings();
    gcExternalVariable* global = AddGlobal(4.0f);
    const Bytes old = Pattern(kCapture, 11);
    Save(2, old);
    ASSERT_TRUE(s.SaveGlobalsToFile(0));

    struct Fault
    {
        std::string what;
        std::function<void()> inject;
        // The bytes a power cut comes after; a cut after more than a file's size misses its save.
        std::uint64_t at = 0;
    };
    std::vector<Fault> faults;
    for (flash::Call call : {flash::Call::Init, flash::Call::GetHomeDir, flash::Call::Create, flash::Call::Open,
                             flash::Call::Write, flash::Call::Close, flash::Call::Rename}) {
        faults.push_back({"call " + std::to_string(static_cast<int>(call)),
                          [call] { flash::InjectResult(call, NAND_RESULT_MAXBLOCKS); }});
    }
    faults.push_back({"short write", [] { flash::InjectShortTransfer(flash::Call::Write, 32); }});
    // The points sit at the edges of both file sizes, 1024 and 60448. A cut after the last byte
    // must still leave the old file in place: having all the data written doesn't complete a save.
    for (std::uint64_t at : {0ull, 1ull, 31ull, 32ull, 513ull, 1023ull, 1024ull, 30000ull, 60447ull, 60448ull}) {
        faults.push_back({"power cut at " + std::to_string(at), [at] { flash::StopAfterBytesWritten(at); }, at});
    }
    for (flash::Call call : {flash::Call::Create, flash::Call::Write, flash::Call::Close, flash::Call::Rename}) {
        faults.push_back(
            {"stop at call " + std::to_string(static_cast<int>(call)), [call] { flash::StopAtCall(call); }});
    }

    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        for (bool globals : {false, true}) {
            SCOPED_TRACE(globals ? "globals" : "capture");
            // Such a cut would never strike the 1024-byte globals file; the save would succeed and
            // replace the 4.0 that later rounds expect.
            if (globals && fault.at > 1024) {
                continue;
            }
            eMemCard::s_status = eMemCard::kStatusOK;
            fault.inject();
            if (globals) {
                global->fValue = 8.0f;
                // Returns true despite the fault, as the capture save does; the failure shows in
                // the status alone.
                EXPECT_TRUE(s.SaveGlobalsToFile(0));
            } else {
                Save(2, Pattern(kCapture, 12));
            }
            EXPECT_NE(eMemCard::s_status, eMemCard::kStatusOK);
            // Has to come before reading back, since the flash may still be stopped by the fault,
            // and after the status check above.
            flash::Restart();
            if (globals) {
                // Neither the old 4.0 nor the failed save's 8.0, so reading 4.0 afterwards shows
                // that it came from the previous file.
                global->fValue = 0.0f;
                EXPECT_TRUE(s.LoadGlobalsFromFile(0));
                EXPECT_EQ(global->fValue, 4.0f);
            } else {
                EXPECT_TRUE(s.GetGameSaveAvailOnDisk(2));
                EXPECT_TRUE(s.RestoreCaptureFromDisk(2, 0));
                EXPECT_EQ(Buffer(), old);
            }
        }
    }
    // What a cut-short save left behind never counts, and the next save replaces the file.
    const Bytes next = Pattern(kCapture, 13);
    Save(2, next);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_TRUE(s.RestoreCaptureFromDisk(2, 0));
    EXPECT_EQ(Buffer(), next);
    const std::vector<std::string> names = HomeNames();
    // The last successful save must also leave no temporary file behind, whatever the interrupted
    // ones left.
    EXPECT_EQ(std::count(names.begin(), names.end(), "save2.bin.tmp"), 0);
}
