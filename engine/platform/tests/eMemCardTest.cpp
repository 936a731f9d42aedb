/*
 * Tests saving, loading, deleting, listing and space queries against a flash whose contents live
 * in a temporary host folder, so the tests can inspect and damage files directly. Operations leave
 * their result in the static eMemCard::s_status, which has to be read before the next call
 * replaces it. The first save also builds a banner file from disc images, and the static
 * s_bBannerExists, worked out by Initialize, decides whether later saves do so. Faults are
 * injected by kind of flash call, often with a number of calls to let through first, so many
 * expectations depend on the exact order of flash calls inside an operation.
 */
#include "engine/platform/eMemCard.h"

#include "core/files/cCRC.h"
#include "core/files/cFileSystem.h"
#include "core/system/cReset.h"
#include "core/text/cStr.h"
#include "engine/platform/eMemCardPlatform.h"
#include "engine/platform/tests/TPLFixture.h"
#include "platform/disc/DVDControl.h"
#include "platform/flash/NAND.h"
#include "platform/flash/NANDControl.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::flash::Call;
using Bytes = std::vector<unsigned char>;

namespace {

// Byte i is i * 7 + seed modulo 256, so seed 1 starts 1, 8, 15. Payloads with seeds 1 and 2 differ
// in every byte, which makes a mix of old and new data show up wherever it occurs.
Bytes Payload(std::size_t size, unsigned char seed = 3)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + seed);
    }
    return bytes;
}

// Reads a big-endian value whatever the byte order of the host: 00 00 00 64 gives 100. The caller
// must make sure that four bytes exist from at onwards.
std::uint32_t Get32(const Bytes& bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

struct LoadResult
{
    int status;
    Bytes data;
};

// A flash home and a disc, each a temporary host folder inside one sandbox folder. The disc holds
// the icon and banner images the banner is made from.
class eMemCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With an empty path the folders below would become relative names and land in the working
        // directory, so the test stops here.
        ASSERT_FALSE(m_folder.Path().empty());
        m_sandbox = m_folder.Path();
        m_home = m_sandbox / "nand";
        m_disc = m_sandbox / "disc";
        fs::create_directories(m_disc);
        // The last argument seeds the pixels. The banner tests pass the same size and seed to
        // tpltest::Texels to get the bytes they expect.
        WriteDisc("icon.tpl", tpltest::WriteRGB5A3(48, 48, 11));
        WriteDisc("banner.tpl", tpltest::WriteRGB5A3(192, 64, 29));
        platform::disc::SetRoot(m_disc.c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        platform::flash::SetHomeFolder(m_home.string());
        // Has to come before Initialize, so that a fault or quota set by an earlier test cannot
        // reach this start-up.
        platform::flash::ResetControls();
        cResetOSStateForTest();
        ASSERT_TRUE(eMemCard::Initialize());
        EXPECT_FALSE(eMemCardPlatform::s_bBannerExists);
    }

    void TearDown() override
    {
        // The observer is global to the flash and would otherwise go on being called during later
        // tests.
        platform::flash::SetCallObserver(nullptr);
        platform::flash::ResetControls();
        cResetOSStateForTest();
    }

    void WriteDisc(const char* name, const Bytes& bytes)
    {
        std::ofstream out(m_disc / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Reads past the engine, straight from the host folder. A missing file gives an empty result
    // just like an empty file, so tests that need to tell them apart use fs::exists.
    Bytes HostFile(const std::string& rel) const
    {
        std::ifstream in(m_home / rel, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Replaces the whole file without the flash or the engine noticing. The folder must already
    // exist, since opening the stream does not create it and a failure is not reported.
    void WriteHostFile(const std::string& rel, const Bytes& bytes) const
    {
        std::ofstream out(m_home / rel, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static int Save(const char* folder, const char* file, std::uint32_t kind, const Bytes& data, bool overwrite = true)
    {
        eMemCard::eSaveParams params{};
        params.folderName = folder;
        params.fileName = file;
        params.kind = kind;
        params.data = data.data();
        params.size = static_cast<std::uint32_t>(data.size());
        params.overwrite = overwrite;
        // -1 marks the status as not yet set, so a save that forgets to report a result cannot
        // pass with the status of an earlier call.
        eMemCard::s_status = -1;
        eMemCard::Save(params);
        return eMemCard::s_status;
    }

    static LoadResult Load(const char* folder, const char* file, std::uint32_t kind, std::uint32_t size)
    {
        // The buffer starts as zeros, which lets a test see whether the payload was read at all.
        // It has exactly size bytes, with no room for the padding that follows the payload in the
        // file.
        LoadResult result{-1, Bytes(size, 0)};
        eMemCard::eLoadParams params{folder, file, kind, result.data.data(), size};
        eMemCard::Load(params);
        result.status = eMemCard::s_status;
        return result;
    }

    // As after a power cycle: the flash runs again and the engine starts up anew.
    static void Reboot()
    {
        // Comes before Initialize, which needs a running flash; a stop fault leaves it halted.
        platform::flash::Restart();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(eMemCard::Initialize());
    }

    snowtools::TempFolder m_folder{"snow_memcard"};
    fs::path m_sandbox;
    fs::path m_home;
    fs::path m_disc;
};

TEST_F(eMemCardTest, SaveWritesHeaderPayloadPaddingAndTwoPassCRC)
{
    const Bytes payload = Payload(100);
    // 100 bytes are padded to 128, the next multiple of 32, and with the 32-byte header the file
    // has 160. The header holds the CRC at 0, the kind at 4, the size at 8 and zeros from 12 to
    // 31.
    ASSERT_EQ(Save("profile", "player1.sav", 2, payload), eMemCard::kStatusOK);
    const Bytes file = HostFile("profile/player1.sav");
    ASSERT_EQ(file.size(), 160u);
    EXPECT_EQ(Get32(file, 4), 2u);
    EXPECT_EQ(Get32(file, 8), 100u);
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 32), Bytes(20, 0));
    EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 132), payload);

    // Worked out independently: crc32(payload) continued from the register that the header's
    // complemented crc32 leaves, i.e. zlib.crc32(payload, ~zlib.crc32(header0)).
    EXPECT_EQ(Get32(file, 0), 0x35ED2D59u);
    // Header and payload in one piece with the CRC field zeroed, to show that one pass over it
    // gives a different value from the stored one. Replacing the two passes by a single one would
    // make existing saves unreadable.
    Bytes joined(file.begin(), file.begin() + 132);
    std::memset(joined.data(), 0, 4);
    EXPECT_EQ(cCRC::CalcBytes(joined.data(), joined.size()), 0x539A146Cu);
    EXPECT_NE(Get32(file, 0), cCRC::CalcBytes(joined.data(), joined.size()));

    const LoadResult loaded = Load("profile", "player1.sav", 2, 100);
    EXPECT_EQ(loaded.status, eMemCard::kStatusOK);
    EXPECT_EQ(loaded.data, payload);
}

TEST_F(eMemCardTest, LargePayloadGoesInChunksOfAtMost32K)
{
    // This save gets the banner out of the way; otherwise its writes would be counted with those
    // of the large file.
    ASSERT_EQ(Save("a", "first.sav", 1, Payload(10)), eMemCard::kStatusOK);
    // 0x8001 is one byte more than a full chunk of 0x8000, the smallest size that needs a second
    // chunk.
    const Bytes payload = Payload(0x8001, 5);
    const int writes = platform::flash::CallCount(Call::Write);
    ASSERT_EQ(Save("a", "big.sav", 7, payload), eMemCard::kStatusOK);
    // Header, a full chunk, and the last byte rounded up to one 32-byte unit.
    EXPECT_EQ(platform::flash::CallCount(Call::Write) - writes, 3);
    EXPECT_EQ(HostFile("a/big.sav").size(), 32u + 0x8000u + 32u);
    const int reads = platform::flash::CallCount(Call::Read);
    const LoadResult loaded = Load("a", "big.sav", 7, 0x8001);
    EXPECT_EQ(loaded.status, eMemCard::kStatusOK);
    EXPECT_EQ(loaded.data, payload);
    EXPECT_EQ(platform::flash::CallCount(Call::Read) - reads, 3);

    // An empty payload is a header alone.
    ASSERT_EQ(Save("a", "empty.sav", 3, Bytes()), eMemCard::kStatusOK);
    EXPECT_EQ(HostFile("a/empty.sav").size(), 32u);
    EXPECT_EQ(Load("a", "empty.sav", 3, 0).status, eMemCard::kStatusOK);
}

TEST_F(eMemCardTest, SaveWithoutOverwriteOntoAnExistingFileGives15AndChangesNothing)
{
    const Bytes first = Payload(64, 1);
    // Refusing to overwrite does not stop a save when there is no file yet.
    ASSERT_EQ(Save("slot", "game.sav", 4, first, false), eMemCard::kStatusOK);
    const Bytes before = HostFile("slot/game.sav");
    // The refusal must come before the first write, so the count may not move.
    const int writes = platform::flash::CallCount(Call::Write);
    EXPECT_EQ(Save("slot", "game.sav", 4, Payload(64, 2), false), eMemCard::kStatusExists);
    EXPECT_EQ(platform::flash::CallCount(Call::Write), writes);
    EXPECT_EQ(HostFile("slot/game.sav"), before);

    // With overwrite the new data replaces the old, whatever its size.
    const Bytes second = Payload(300, 2);
    ASSERT_EQ(Save("slot", "game.sav", 4, second, true), eMemCard::kStatusOK);
    // 300 bytes are rounded up to 320, ten units of 32.
    EXPECT_EQ(HostFile("slot/game.sav").size(), 32u + 320u);
    EXPECT_EQ(Load("slot", "game.sav", 4, 300).data, second);
}

TEST_F(eMemCardTest, LoadRefusesFilesThatDoNotMatchOrAreDamaged)
{
    const Bytes payload = Payload(100);
    ASSERT_EQ(Save("p", "s.sav", 2, payload), eMemCard::kStatusOK);
    const Bytes good = HostFile("p/s.sav");

    // A header that is short or has the wrong kind or size ends the load after one read. The other
    // damage shows only once the payload is read and the CRC compared, which takes two. The CRC
    // covers the reserved header bytes but not the padding: the payload ends at byte 132, so a
    // change at 159 goes unnoticed.
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        std::uint32_t size;
        void (*damage)(Bytes&);
        int status;
        int reads; // NANDRead calls the load may make
    } cases[] = {
        {"intact", 2, 100, [](Bytes&) {}, eMemCard::kStatusOK, 2},
        {"other size expected", 2, 99, [](Bytes&) {}, eMemCard::kStatusDataDamaged, 1},
        {"other kind expected", 3, 100, [](Bytes&) {}, eMemCard::kStatusDataDamaged, 1},
        {"payload bit flipped", 2, 100, [](Bytes& f) { f[32 + 50] ^= 0x10; }, eMemCard::kStatusDataDamaged, 2},
        {"last payload bit flipped", 2, 100, [](Bytes& f) { f[32 + 99] ^= 0x01; }, eMemCard::kStatusDataDamaged, 2},
        {"CRC bit flipped", 2, 100, [](Bytes& f) { f[3] ^= 0x80; }, eMemCard::kStatusDataDamaged, 2},
        {"reserved header bit set", 2, 100, [](Bytes& f) { f[20] ^= 0x01; }, eMemCard::kStatusDataDamaged, 2},
        {"padding changed", 2, 100, [](Bytes& f) { f[159] ^= 0xFF; }, eMemCard::kStatusOK, 2},
        {"payload cut short", 2, 100, [](Bytes& f) { f.resize(32 + 64); }, eMemCard::kStatusDataDamaged, 2},
        {"header cut short", 2, 100, [](Bytes& f) { f.resize(16); }, eMemCard::kStatusDataDamaged, 1},
        {"empty file", 2, 100, [](Bytes& f) { f.clear(); }, eMemCard::kStatusDataDamaged, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a fresh copy of the good file, so that damage from one case does not carry over
        // into the next.
        Bytes file = good;
        c.damage(file);
        WriteHostFile("p/s.sav", file);
        const int reads = platform::flash::CallCount(Call::Read);
        const LoadResult loaded = Load("p", "s.sav", c.kind, c.size);
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(platform::flash::CallCount(Call::Read) - reads, c.reads);
        // Failed loads have to close their file as well.
        EXPECT_EQ(platform::flash::OpenFileCount(), 0);
        if (c.reads == 1) {
            // The payload was not read at all.
            EXPECT_EQ(loaded.data, Bytes(c.size, 0));
        }
    }
    EXPECT_EQ(Load("p", "missing.sav", 2, 100).status, eMemCard::kStatusNotFound);
    EXPECT_EQ(Load("missing", "s.sav", 2, 100).status, eMemCard::kStatusNotFound);
}

TEST_F(eMemCardTest, FirstSaveMakesTheBannerOnceFromTheDiscImages)
{
    ASSERT_EQ(Save("new", "a.sav", 1, Payload(10)), eMemCard::kStatusOK);
    EXPECT_TRUE(fs::is_directory(m_home / "new"));
    EXPECT_TRUE(eMemCardPlatform::s_bBannerExists);
    const Bytes banner = HostFile("banner.bin");
    // 0xA0 bytes of header, 192 * 64 * 2 = 0x6000 for the banner image and 48 * 48 * 2 = 0x1200
    // for the icon make 0x72A0.
    ASSERT_EQ(banner.size(), 0x72A0u);
    EXPECT_EQ(Get32(banner, NAND_BANNER_FLAGS_OFFSET) & 0x10u, 0x10u);
    // Icon 0 at speed 3, icon 1 at speed 0.
    EXPECT_EQ((banner[NAND_BANNER_SPEED_OFFSET + 1]) & 0x0F, 0x03);
    // Turns 16-bit big-endian text into a plain string, stopping at the first zero character. The
    // high byte of each character must be 0, as the expected texts are plain ASCII.
    auto text = [&](std::size_t at) {
        std::string out;
        for (std::size_t i = at; banner[i] != 0 || banner[i + 1] != 0; i += 2) {
            EXPECT_EQ(banner[i], 0);
            out += static_cast<char>(banner[i + 1]);
        }
        return out;
    };
    EXPECT_EQ(text(NAND_BANNER_TITLE_OFFSET), "Snowvale");
    EXPECT_EQ(text(NAND_BANNER_COMMENT_OFFSET), "Quarrystone");
    EXPECT_EQ(Bytes(banner.begin() + 0xA0, banner.begin() + 0xA0 + 0x6000), tpltest::Texels(192, 64, 29));
    EXPECT_EQ(Bytes(banner.begin() + 0x60A0, banner.end()), tpltest::Texels(48, 48, 11));

    // Later saves leave it alone, even when it has gone behind the engine's back.
    fs::remove(m_home / "banner.bin");
    // The engine goes by s_bBannerExists, which is still true, and does not look for the file
    // again.
    ASSERT_EQ(Save("new", "b.sav", 1, Payload(10)), eMemCard::kStatusOK);
    EXPECT_FALSE(fs::exists(m_home / "banner.bin"));

    // Start-up finds an existing banner, and saves then make none.
    ASSERT_EQ(Save("other", "c.sav", 1, Payload(10)), eMemCard::kStatusOK);
    WriteHostFile("banner.bin", Bytes(32, 1));
    // Start-up asks the flash again. The 32 bytes of value 1 are recognisable, so the check below
    // would notice if the next save had built a new banner over them.
    ASSERT_TRUE(eMemCard::Initialize());
    EXPECT_TRUE(eMemCardPlatform::s_bBannerExists);
    ASSERT_EQ(Save("other", "d.sav", 1, Payload(10)), eMemCard::kStatusOK);
    EXPECT_EQ(HostFile("banner.bin"), Bytes(32, 1));
}

TEST_F(eMemCardTest, MissingDiscImagesLeaveTheBannerImagesCleared)
{
    fs::remove(m_disc / "icon.tpl");
    WriteDisc("banner.tpl", tpltest::WriteRGB5A3(64, 64, 29)); // the wrong size
    // Starts up again now that the images have changed, so the test does not depend on when the
    // engine reads them.
    ASSERT_TRUE(eMemCard::Initialize());
    ASSERT_EQ(Save("x", "y.sav", 1, Payload(10)), eMemCard::kStatusOK);
    const Bytes banner = HostFile("banner.bin");
    // The file keeps its full size and the save succeeds; just the image areas, 0xA0 to the end,
    // are zero.
    ASSERT_EQ(banner.size(), 0x72A0u);
    EXPECT_EQ(Bytes(banner.begin() + 0xA0, banner.end()), Bytes(0x6000 + 0x1200, 0));
}

TEST_F(eMemCardTest, StartUpFailsWithoutFlashAndTakesTheBannerAsAbsentOnlyForSomeResults)
{
    platform::flash::InjectResult(Call::Init, NAND_RESULT_BUSY);
    EXPECT_FALSE(eMemCard::Initialize());
    // The injected failure above was used up by one call, so flash start-up works this time and
    // the next step, asking for the home folder, is the one that fails.
    platform::flash::InjectResult(Call::GetHomeDir, NAND_RESULT_FATAL_ERROR);
    EXPECT_FALSE(eMemCard::Initialize());

    // Three results mean that there is no banner. Others, even failures such as busy, count as
    // present, so later saves will not try to make one.
    struct Case
    {
        std::int32_t result;
        bool present;
    } cases[] = {{NAND_RESULT_NOEXISTS, false}, {NAND_RESULT_INVALID, false}, {NAND_RESULT_CORRUPT, false},
                 {NAND_RESULT_BUSY, true},      {NAND_RESULT_OK, true},       {NAND_RESULT_FATAL_ERROR, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        platform::flash::InjectResult(Call::GetStatus, c.result);
        ASSERT_TRUE(eMemCard::Initialize());
        EXPECT_EQ(eMemCardPlatform::s_bBannerExists, c.present);
        cResetOSStateForTest();
    }
}

TEST_F(eMemCardTest, EveryFlashResultMapsToItsStatusCode)
{
    // Codes without a status of their own, among them positive ones such as 1 or 32, end up as 14.
    // Two results, -4 and -64, also disable reset.
    struct Case
    {
        long result;
        int status;
        bool disablesReset;
    } cases[] = {
        {0, 0, false},    {-1, 1, false},    {-2, 5, false},          {-3, 5, false},    {-4, 4, true},
        {-5, 11, false},  {-6, 15, false},   {-7, 14, false},         {-8, 4, false},    {-9, 8, false},
        {-10, 8, false},  {-11, 19, false},  {-12, 10, false},        {-13, 15, false},  {-14, 8, false},
        {-15, 11, false}, {-16, 14, false},  {-64, 14, true},         {-128, 14, false}, {1, 14, false},
        {32, 14, false},  {-100, 14, false}, {0x7FFFFFFF, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The reset flag stays set once a result has disabled it, so it must be cleared before the
        // next row or that row would see the old value.
        cResetOSStateForTest();
        eMemCard::s_status = -1;
        EXPECT_EQ(eMemCardPlatform::UpdateStatus(c.result), c.status);
        EXPECT_EQ(eMemCard::s_status, c.status);
        EXPECT_EQ(s_bResetDisabled.load(), c.disablesReset);
    }

    // The same mapping reaches the caller from inside each operation.
    ASSERT_EQ(Save("m", "f.sav", 1, Payload(40)), eMemCard::kStatusOK);
    for (const Case& c : cases) {
        if (c.result == 0) {
            // 0 is success, and injecting it would not make the operations below fail.
            continue;
        }
        SCOPED_TRACE(c.result);
        const std::int32_t result = static_cast<std::int32_t>(c.result);
        platform::flash::InjectResult(Call::Open, result);
        EXPECT_EQ(Save("m", "f.sav", 1, Payload(40)), c.status);
        platform::flash::InjectResult(Call::Open, result);
        EXPECT_EQ(Load("m", "f.sav", 1, 40).status, c.status);
        platform::flash::InjectResult(Call::Delete, result);
        eMemCard::Delete("m", "f.sav", false);
        EXPECT_EQ(eMemCard::s_status, c.status);
        platform::flash::InjectResult(Call::GetStatus, result);
        // The answer is false for every one of these failures, so a caller must look at the status
        // to tell a missing file from a flash error.
        EXPECT_FALSE(eMemCard::FileExists("m", "f.sav", nullptr));
        EXPECT_EQ(eMemCard::s_status, c.status);
        // After a failed save, load, delete and query the file must still load. This also gives
        // the next row a file to work on.
        EXPECT_EQ(Load("m", "f.sav", 1, 40).status, eMemCard::kStatusOK);
    }
}

TEST_F(eMemCardTest, ShortTransfersAreFailures)
{
    const Bytes old = Payload(100, 1);
    ASSERT_EQ(Save("s", "f.sav", 1, old), eMemCard::kStatusOK);
    // A short write is fatal, a short read damaged data; zero bytes moved is short too.
    for (std::uint32_t bytes : {0u, 16u, 32u}) {
        SCOPED_TRACE(bytes);
        // Skipping one call lets the 32-byte header through and cuts the payload write, which
        // would be 128 bytes with padding. Even 32 bytes moved is therefore too few.
        platform::flash::InjectShortTransfer(Call::Write, bytes, 1);
        EXPECT_EQ(Save("s", "f.sav", 1, Payload(100, 2)), eMemCard::kStatusFatal);
        platform::flash::InjectShortTransfer(Call::Read, bytes, 1);
        EXPECT_EQ(Load("s", "f.sav", 1, 100).status, eMemCard::kStatusDataDamaged);
        // The second load runs without a fault and must find the old data, which shows that the
        // broken save did not touch the existing file.
        EXPECT_EQ(Load("s", "f.sav", 1, 100).data, old);
    }
    // With nothing skipped it is the header read that stops, after 8 of its 32 bytes.
    platform::flash::InjectShortTransfer(Call::Read, 8);
    EXPECT_EQ(Load("s", "f.sav", 1, 100).status, eMemCard::kStatusDataDamaged);
    EXPECT_EQ(platform::flash::OpenFileCount(), 0);
}

// A fault to inject into one save.
struct Fault
{
    std::string name;
    void (*inject)(int skip, std::int32_t value);
};

TEST_F(eMemCardTest, NoInjectedFaultLosesAnExistingSave)
{
    // 0x9000 bytes make one full chunk and a second of 0x1000. With the header that is three
    // writes, which is why the faults on Write are tried at three positions and those on other
    // calls at two.
    const Bytes old = Payload(0x9000, 1);
    const Bytes next = Payload(0x9000, 2);
    ASSERT_EQ(Save("keep", "save.sav", 6, old), eMemCard::kStatusOK);
    // Kept as raw bytes so that the old save can be put back without going through the engine
    // under test.
    const Bytes oldFile = HostFile("keep/save.sav");

    const Call calls[] = {Call::GetStatus, Call::Create, Call::Open,  Call::Write,
                          Call::Close,     Call::Rename, Call::Delete};
    // Includes a positive value, 5, since a call that should return 0 may fail that way too.
    const std::int32_t results[] = {-1, -3, -4, -5, -9, -11, -12, -15, -64, -128, 5};
    struct Case
    {
        std::string name;
        Call call;
        // Number of calls of this kind that go through before the fault strikes.
        int skip;
        int kind; // 0 result, 1 short transfer, 2 stop at the call
        // The result code for kind 0 and the number of bytes moved for kind 1; kind 2 does not use
        // it.
        std::int32_t value;
    };
    std::vector<Case> cases;
    for (Call call : calls) {
        // Each of the first calls of the kind that a save makes.
        for (int skip = 0; skip < (call == Call::Write ? 3 : 2); ++skip) {
            for (std::int32_t result : results) {
                cases.push_back({"result", call, skip, 0, result});
            }
            cases.push_back({"stop", call, skip, 2, 0});
        }
    }
    for (int skip = 0; skip < 3; ++skip) {
        cases.push_back({"short write", Call::Write, skip, 1, 16});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at call " + std::to_string(static_cast<int>(c.call)) + " skip " +
                     std::to_string(c.skip) + " value " + std::to_string(c.value));
        if (c.kind == 0) {
            platform::flash::InjectResult(c.call, c.value, c.skip);
        } else if (c.kind == 1) {
            platform::flash::InjectShortTransfer(c.call, static_cast<std::uint32_t>(c.value), c.skip);
        } else {
            platform::flash::StopAtCall(c.call, c.skip);
        }
        const int status = Save("keep", "save.sav", 6, next);
        // Checks what survives on the flash after a restart, not what the running engine still
        // holds in memory. It also gets the flash going again after a stop fault.
        Reboot();
        cResetOSStateForTest();
        const LoadResult loaded = Load("keep", "save.sav", 6, 0x9000);
        ASSERT_EQ(loaded.status, eMemCard::kStatusOK);
        // Status and contents must agree: success means the new data, anything else the complete
        // old data. A fault placed on a call that the save does not reach falls under success.
        if (status == eMemCard::kStatusOK) {
            EXPECT_EQ(loaded.data, next);
        } else {
            EXPECT_EQ(loaded.data, old);
        }
        // Back to the old save for the next case.
        WriteHostFile("keep/save.sav", oldFile);
    }

    // A power cut after any number of bytes: the old save or, once the save completed, the new.
    const std::uint64_t total = 32 + 0x9000;
    // The cuts lie at and around the borders between writes: 32 ends the header and 0x8020 the
    // first chunk. The limit of total + 1 is more than the save file itself takes.
    for (std::uint64_t cut :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{31}, std::uint64_t{32}, std::uint64_t{33},
          std::uint64_t{0x8000}, std::uint64_t{0x8020}, total - 1, total, total + 1}) {
        SCOPED_TRACE(cut);
        platform::flash::StopAfterBytesWritten(cut);
        const int status = Save("keep", "save.sav", 6, next);
        // The save may report success exactly when the flash did not stop during it.
        EXPECT_EQ(status == eMemCard::kStatusOK, !platform::flash::IsStopped());
        Reboot();
        const LoadResult loaded = Load("keep", "save.sav", 6, 0x9000);
        ASSERT_EQ(loaded.status, eMemCard::kStatusOK);
        EXPECT_EQ(loaded.data, status == eMemCard::kStatusOK ? next : old);
        WriteHostFile("keep/save.sav", oldFile);
    }
}

TEST_F(eMemCardTest, FailedCloseIsReportedEvenOnTheFirstSave)
{
    // First save: the banner step must not turn the failed close into success.
    platform::flash::InjectResult(Call::Close, NAND_RESULT_BUSY);
    // The first close belongs to the save file. Its failure must leave neither the save nor a
    // banner, so the next attempt starts from nothing.
    EXPECT_EQ(Save("first", "a.sav", 1, Payload(50)), eMemCard::kStatusBusy);
    EXPECT_FALSE(fs::exists(m_home / "first/a.sav"));
    EXPECT_FALSE(fs::exists(m_home / "banner.bin"));
    EXPECT_FALSE(eMemCardPlatform::s_bBannerExists);
    EXPECT_EQ(Load("first", "a.sav", 1, 50).status, eMemCard::kStatusNotFound);
    // A close that fails on the banner file is the save's status too.
    platform::flash::InjectResult(Call::Close, NAND_RESULT_ECC_CRIT, 1);
    // Skipping one close lets the save file through and hits the banner file. The save reports the
    // failure although its own data is in place, as the load below shows.
    EXPECT_EQ(Save("first", "a.sav", 1, Payload(50)), eMemCard::kStatusDataDamaged);
    EXPECT_FALSE(fs::exists(m_home / "banner.bin"));
    EXPECT_EQ(Load("first", "a.sav", 1, 50).status, eMemCard::kStatusOK);
    // Nothing is left under a temporary name.
    EXPECT_EQ(Save("first", "a.sav", 1, Payload(50)), eMemCard::kStatusOK);
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(m_home)) {
        names.push_back(fs::relative(entry.path(), m_home).string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"banner.bin", "first", "first/a.sav"}));
}

TEST_F(eMemCardTest, NamesThatCouldLeaveTheirFolderAreRefused)
{
    ASSERT_EQ(Save("ok", "ok.sav", 1, Payload(8)), eMemCard::kStatusOK);
    // Must stay alive as long as names, which holds just the pointer to its characters.
    const std::string longName(NAND_MAX_NAME_LENGTH, 'n');
    // Covers the parent and current folder, an empty name, both kinds of slash, an absolute path,
    // a control character and a name that is too long.
    const char* names[] = {"..", ".", "", "../ok", "ok/../../x", "a/b", "a\\b", "/etc", "x\n", longName.c_str()};
    for (const char* bad : names) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Save(bad, "ok.sav", 1, Payload(8)), eMemCard::kStatusAccessDenied);
        EXPECT_EQ(Save("ok", bad, 1, Payload(8)), eMemCard::kStatusAccessDenied);
        EXPECT_EQ(Load(bad, "ok.sav", 1, 8).status, eMemCard::kStatusAccessDenied);
        EXPECT_EQ(Load("ok", bad, 1, 8).status, eMemCard::kStatusAccessDenied);
        EXPECT_FALSE(eMemCard::FileExists(bad, "ok.sav", nullptr));
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusAccessDenied);
        // Equal names ask for the whole folder to be deleted, so here a name like \"..\" would
        // reach beyond a single file. The check has to come before that choice is acted on.
        eMemCard::Delete(bad, bad, false);
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusAccessDenied);
        eMemCard::Delete("ok", bad, false);
        EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusAccessDenied);
    }
    EXPECT_EQ(Save(nullptr, "ok.sav", 1, Payload(8)), eMemCard::kStatusAccessDenied);
    // Dots inside a name are fine; the longest name that leaves room for the temporary one too.
    EXPECT_EQ(Save("ok", "Bob..sav", 1, Payload(8)), eMemCard::kStatusOK);
    // Four characters below the limit are kept free, because a save is first written under a
    // longer temporary name.
    const std::string longest(NAND_MAX_NAME_LENGTH - 4, 'n');
    EXPECT_EQ(Save("ok", longest.c_str(), 1, Payload(8)), eMemCard::kStatusOK);
    // Everything is where it was: nothing was made or removed outside the save folder.
    EXPECT_EQ(Load("ok", "ok.sav", 1, 8).status, eMemCard::kStatusOK);
    std::vector<std::string> sandbox;
    // Lists the folder above the flash home, where a save to \"..\" would have left its traces.
    for (const auto& entry : fs::directory_iterator(m_sandbox)) {
        sandbox.push_back(entry.path().filename().string());
    }
    std::sort(sandbox.begin(), sandbox.end());
    EXPECT_EQ(sandbox, (std::vector<std::string>{"disc", "nand"}));
}

TEST_F(eMemCardTest, DeleteRemovesAFileOrAFolderAndTheBannerWithTheLastSave)
{
    ASSERT_EQ(Save("one", "a.sav", 1, Payload(8)), eMemCard::kStatusOK);
    ASSERT_EQ(Save("one", "b.sav", 1, Payload(8)), eMemCard::kStatusOK);
    ASSERT_EQ(Save("two", "c.sav", 1, Payload(8)), eMemCard::kStatusOK);

    eMemCard::Delete("one", "a.sav", true);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_FALSE(fs::exists(m_home / "one/a.sav"));
    EXPECT_TRUE(fs::exists(m_home / "one/b.sav"));
    // Deleting the same file again gives not found, so a repeated delete does not pass as success.
    eMemCard::Delete("one", "a.sav", true);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNotFound);

    // Same names: the whole folder.
    eMemCard::Delete("one", "one", true);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_FALSE(fs::exists(m_home / "one"));
    // The banner stays because folder \"two\" still holds a save.
    EXPECT_TRUE(fs::exists(m_home / "banner.bin"));

    eMemCard::Delete("two", "two", true);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_FALSE(fs::exists(m_home / "banner.bin"));
    EXPECT_FALSE(eMemCardPlatform::s_bBannerExists);
    // With the banner gone its two blocks count again: 1 for the empty save, 2 for the item of
    // 16384 bytes and 2 for the banner.
    EXPECT_EQ(eMemCard::GetSaveSize(0, 1, 16384), 5);

    // The next save makes it again.
    ASSERT_EQ(Save("three", "d.sav", 1, Payload(8)), eMemCard::kStatusOK);
    EXPECT_TRUE(fs::exists(m_home / "banner.bin"));
}

TEST_F(eMemCardTest, ListingReturnsOnlyFoldersAndStartsOverAfterTheEnd)
{
    cStr name;
    EXPECT_FALSE(eMemCard::FindNextSave("unused", &name, nullptr));
    // Saved in reverse order on purpose: the listing is expected to give alpha before beta.
    ASSERT_EQ(Save("beta", "x.sav", 1, Payload(8)), eMemCard::kStatusOK);
    ASSERT_EQ(Save("alpha", "x.sav", 1, Payload(8)), eMemCard::kStatusOK);
    // A plain file beside the folders. Like banner.bin, which the first save made, it must not be
    // reported as a save.
    WriteHostFile("zeta.bin", Bytes(32, 0));
    std::vector<std::string> found;
    // The call that answers false also ends the listing and clears s_bFindingFiles, so the second
    // pass begins again at the first folder.
    for (int pass = 0; pass < 2; ++pass) {
        found.clear();
        while (eMemCard::FindNextSave("unused", &name, nullptr)) {
            found.push_back(name.c_str());
        }
        EXPECT_EQ(found, (std::vector<std::string>{"alpha", "beta"}));
        EXPECT_FALSE(eMemCardPlatform::s_bFindingFiles);
    }
    // A listing that fails to start answers false.
    platform::flash::InjectResult(Call::ReadDir, NAND_RESULT_BUSY);
    EXPECT_FALSE(eMemCard::FindNextSave("unused", &name, nullptr));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusBusy);
}

TEST_F(eMemCardTest, SpaceQueriesCountBlocksEntriesAndTheBanner)
{
    // 0 bytes take one block with the header, 16384 bytes two; a missing banner adds two.
    EXPECT_EQ(eMemCard::GetSaveSize(0, 1, 16384), 5);
    // A block has 16384 bytes and the header takes 32 of them. 16352 + 32 fits exactly, giving 1
    // block plus 2 for the banner; one byte more needs a second block.
    EXPECT_EQ(eMemCard::GetSaveSize(16352, 0, 0), 3);
    EXPECT_EQ(eMemCard::GetSaveSize(16353, 0, 0), 4);
    ASSERT_EQ(Save("f", "s.sav", 1, Payload(8)), eMemCard::kStatusOK);
    // The banner exists now, so its two blocks are no longer added: 1 + 2 = 3.
    EXPECT_EQ(eMemCard::GetSaveSize(0, 1, 16384), 3);
    EXPECT_EQ(eMemCard::GetSaveSize(100, 3, 100), 4);

    EXPECT_EQ(eMemCard::GetRequiredFreeSpace("g", "s.sav", 0, 1, 16384), 0);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_EQ(eMemCard::GetRequiredFreeSpaceForAll(100, 4), 0);

    // Home uses 3 blocks (banner 2, save 1) and 3 entries.
    platform::flash::SetQuota(12, 100);
    // A limit of 12 blocks with 3 used leaves 9, and the save needs 1 + 4 * 2 = 9, so it just
    // fits. A result of 0 means that nothing has to be freed.
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace("g", "s.sav", 0, 4, 16384), 0);
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace("g", "s.sav", 0, 5, 16384), 2); // 11 blocks, in 128 KB units
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNoSpace);
    EXPECT_EQ(eMemCard::GetRequiredFreeSpaceForAll(16384, 5), 2);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNoSpace);

    // Entries: the save, its items, and the folder when it does not exist yet.
    platform::flash::SetQuota(1000, 6);
    // Six entries with three used leave three. The save and its two items fit when folder \"f\" is
    // already there; \"g\" would need a fourth entry for the folder itself.
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace("f", "s.sav", 0, 2, 10), 0);
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace("g", "s.sav", 0, 2, 10), 1);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNoEntries);
    EXPECT_EQ(eMemCard::GetRequiredFreeSpaceForAll(10, 2), 1);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNoEntries);

    // A check that fails answers the block count.
    platform::flash::InjectResult(Call::Check, NAND_RESULT_BUSY);
    // This is 1 + 2 = 3 plain blocks, not the 128 KB units returned when space is short, so the
    // status decides how the number is to be read.
    EXPECT_EQ(eMemCard::GetRequiredFreeSpace("f", "s.sav", 0, 1, 16384), 3);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusBusy);

    platform::flash::SetQuota(10, 100);
    // 10 blocks allowed less the 3 in use.
    EXPECT_EQ(eMemCard::GetCardFreeSpace(), 7);
    platform::flash::InjectResult(Call::FreeBlocks, NAND_RESULT_CORRUPT);
    // A failed query also answers 0, which just the status distinguishes from a full flash.
    EXPECT_EQ(eMemCard::GetCardFreeSpace(), 0);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusStorageDamaged);
    // 0x20000 is 131072 bytes, the 128 KB unit in which the missing space is given above.
    EXPECT_EQ(eMemCard::GetCardClusterSize(), 0x20000);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
}

int g_notifyCalls = 0;
void CountNotify(int)
{
    ++g_notifyCalls;
}
// Counts flash calls made while a reset callback was attached. It is global because the observer
// lambda captures nothing.
int g_attachedDuringCalls = 0;

TEST_F(eMemCardTest, ResetNotifyIsDetachedWhileTheFlashIsBusy)
{
    cSetResetNotify(CountNotify);
    // cSetResetNotify hands back the previous callback, so the observer reads the current one by
    // swapping in null and puts it back at once. Without the second call the observer itself would
    // detach it and the test would prove nothing.
    platform::flash::SetCallObserver([](Call) {
        const cResetNotifyFunc current = cSetResetNotify(nullptr);
        cSetResetNotify(current);
        g_attachedDuringCalls += current != nullptr ? 1 : 0;
    });
    // Zeroed just before the save, so that the count covers the save, load and delete alone.
    g_attachedDuringCalls = 0;
    ASSERT_EQ(Save("r", "s.sav", 1, Payload(8)), eMemCard::kStatusOK);
    EXPECT_EQ(Load("r", "s.sav", 1, 8).status, eMemCard::kStatusOK);
    eMemCard::Delete("r", "s.sav", false);
    EXPECT_EQ(g_attachedDuringCalls, 0);
    // Removed before the final check, which itself detaches the callback and must see what the
    // engine left attached.
    platform::flash::SetCallObserver(nullptr);
    // Restored afterwards.
    EXPECT_EQ(cSetResetNotify(nullptr), &CountNotify);
}

TEST_F(eMemCardTest, RemovableCardCallsOnlyClearTheStatus)
{
    // SetSlot takes an argument, so a lambda wraps it to fit the plain function pointer type of
    // the others.
    void (*clears[])() = {eMemCard::BeginSave, eMemCard::BeginLoad, eMemCard::Format, eMemCard::DeleteList,
                          [] { eMemCard::SetSlot(1); }};
    for (auto call : clears) {
        // A non-zero value, so that a call which leaves the status alone is noticed.
        eMemCard::s_status = 14;
        call();
        EXPECT_EQ(eMemCard::s_status, 0);
    }
    // Set once for the three queries together, so the check after them shows that the status was
    // cleared along the way, not by which of them.
    eMemCard::s_status = 14;
    EXPECT_TRUE(eMemCard::CardPresent());
    EXPECT_FALSE(eMemCard::CardChanged());
    EXPECT_FALSE(eMemCard::CardDifferent());
    EXPECT_EQ(eMemCard::s_status, 0);
    EXPECT_TRUE(eMemCard::Reset());
    EXPECT_EQ(eMemCard::GetMinSaveTime(), 0.0f);
    EXPECT_EQ(eMemCard::GetMinLoadTime(), 0.0f);
    EXPECT_TRUE(eMemCard::s_bAutoSaveEnabled);
    // Unlike the calls above this one does ask the flash, and reports the missing file through the
    // status.
    EXPECT_FALSE(eMemCard::FileExists("nothing", "here", nullptr));
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusNotFound);
}

} // namespace
