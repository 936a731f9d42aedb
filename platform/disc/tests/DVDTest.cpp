/*
 * Checks the disc layer against a temporary host folder that plays the disc. The fixture builds
 * the folder, points the layer at it, then resets and initialises it before a test body runs. The
 * bodies open files, start asynchronous reads and poll the command block or the drive until the
 * read ends. Latency, scripted drive states and injected host errors are set through free
 * functions in platform::disc, not through a file record, so teardown resets them to keep one test
 * from affecting the next.
 */
#include "platform/disc/DVD.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Parent folders are made first because an ofstream creates the file but not the directories above
// it.
void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Byte i is (7i + 3) mod 256: 3, 10, 17 and so on, wrapping at i = 37, where 262 becomes 6. Since
// 7 is odd, no value repeats within 256 bytes, so data from a slightly wrong offset differs. The
// first 100 bytes hold no zero, which keeps file data apart from zero padding.
std::vector<unsigned char> Pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    }
    return bytes;
}

// A disc folder with a few files, a folder beside it that must stay out of reach, and links.
class DVDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty path would turn the names below into paths relative to the working directory.
        // GoogleTest skips the test body after a fatal failure here.
        ASSERT_FALSE(m_folder.Path().empty());
        m_base = m_folder.Path();
        m_disc = m_base / "disc";
        WriteFile(m_disc / "a.bin", Pattern(100));
        WriteFile(m_disc / "Meshes" / "gc" / "b.msh", Pattern(0x9000));
        WriteFile(m_base / "secret.txt", Pattern(10));
        // The links test where a target lies, not where its name lies: out.txt and outdir sit
        // inside the disc but lead out of it, while in.msh leads back inside.
        fs::create_symlink(m_base / "secret.txt", m_disc / "out.txt");
        fs::create_symlink(m_base, m_disc / "outdir");
        fs::create_symlink(m_disc / "Meshes" / "gc" / "b.msh", m_disc / "in.msh");
        platform::disc::SetRoot(m_disc.c_str());
        platform::disc::Reset();
        DVDInit();
    }
    void TearDown() override
    {
        platform::disc::Reset();
        // The root is dropped before the fixture's members are destroyed, so the layer does not go
        // on naming this test's folder.
        platform::disc::SetRoot(nullptr);
    }

    snowtools::TempFolder m_folder{"snow_dvd"};
    fs::path m_base;
    fs::path m_disc;
};

// The alignment is what a read destination needs; the refusal test breaks it by adding 4. The 256
// bytes hold the largest read made here.
struct alignas(32) Buffer
{
    unsigned char bytes[256];
};

} // namespace

TEST_F(DVDTest, PathsStayInsideTheDiscFolder)
{
    // A leading slash means the disc root in these cases, so an absolute host path is looked up
    // below the disc folder and finds nothing.
    const std::string hostSecret = (m_base / "secret.txt").string();
    // Dot components are judged by where the path ends: "/Meshes/../a.bin" stays on the disc,
    // while one more ".." climbs past the root. The empty path names the root itself, and a
    // backslash does not separate components.
    const struct
    {
        std::string path;
        bool exists;
    } cases[] = {
        {"a.bin", true},
        {"/a.bin", true},
        {"/Meshes/gc/b.msh", true},
        {"Meshes//./gc/b.msh", true},
        {"/Meshes/../a.bin", true},
        {"in.msh", true},
        {"/Meshes", true},
        {"missing.bin", false},
        {"../secret.txt", false},
        {"/../secret.txt", false},
        {"/Meshes/../../secret.txt", false},
        {"out.txt", false},
        {"outdir/secret.txt", false},
        {hostSecret, false},
        {"\\a.bin", false},
        {"", true},
    };
    for (const auto& c : cases) {
        // Folders have entry numbers too, so "/Meshes" is found here although DVDOpen refuses it
        // below.
        EXPECT_EQ(DVDConvertPathToEntrynum(c.path.c_str()) != -1, c.exists) << c.path;
    }
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);
    // Two spellings of one file are one entry.
    EXPECT_EQ(DVDConvertPathToEntrynum("/Meshes/gc/b.msh"), DVDConvertPathToEntrynum("in.msh"));

    DVDFileInfo info;
    EXPECT_FALSE(DVDOpen("../secret.txt", &info));
    EXPECT_FALSE(DVDOpen("out.txt", &info));
    EXPECT_FALSE(DVDOpen("/Meshes", &info)) << "a folder is not a file";
    ASSERT_TRUE(DVDOpen("/Meshes/gc/b.msh", &info));
    EXPECT_EQ(info.length, 0x9000u);
    EXPECT_TRUE(DVDClose(&info));
}

TEST_F(DVDTest, MissingDiscFolderIsAnEmptyDisc)
{
    platform::disc::SetRoot((m_base / "nowhere").c_str());
    EXPECT_FALSE(platform::disc::RootExists());
    DVDFileInfo info;
    EXPECT_EQ(DVDConvertPathToEntrynum("a.bin"), -1);
    EXPECT_FALSE(DVDOpen("a.bin", &info));
}

TEST_F(DVDTest, ReadsWholeUnitsAndZeroesPastTheEnd)
{
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("/a.bin", &info));
    EXPECT_EQ(info.length, 100u);
    Buffer buffer;
    // The fill value makes untouched bytes recognisable, both in the zeroed range and just past
    // the request.
    std::memset(buffer.bytes, 0xCC, sizeof(buffer.bytes));
    // The 100-byte file is read as four 32-byte units. Bytes 0 to 99 come from the file, and 100
    // to 127 must be zeroed, not left as they were.
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 128, 0, nullptr, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    const std::vector<unsigned char> expected = Pattern(100);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(buffer.bytes[i], i < 100 ? expected[static_cast<std::size_t>(i)] : 0) << i;
    }
    EXPECT_EQ(buffer.bytes[128], 0xCC) << "nothing past the request is written";

    const auto log = platform::disc::GetRequestLog();
    // The log holds the path relative to the disc, so the file opened as "/a.bin" appears as
    // "a.bin".
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "a.bin");
    EXPECT_EQ(log[0].offset, 0u);
    EXPECT_EQ(log[0].length, 128u);
    EXPECT_EQ(log[0].address, buffer.bytes);
    EXPECT_EQ(log[0].priority, 2);
    DVDClose(&info);
}

TEST_F(DVDTest, RequestLogKeepsOnlyTheMostRecentRequests)
{
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("/a.bin", &info));
    Buffer buffer;
    const std::size_t reads = platform::disc::kRequestLogLimit + 10;
    for (std::size_t i = 0; i < reads; ++i) {
        // Offsets cycle through 0, 4 and on to 60, so even the last read ends at byte 92, inside
        // the 100-byte file. Offset and priority both come from i, which lets the log entries be
        // matched to their reads.
        ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, static_cast<std::int32_t>(4 * (i % 16)), nullptr,
                                     static_cast<std::int32_t>(i % 4)));
        // The read has to be seen finished before the next turn, because a block takes one command
        // at a time.
        ASSERT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    }
    auto log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), platform::disc::kRequestLogLimit);
    // The oldest ten went; the rest are in order.
    EXPECT_EQ(log.front().offset, 4u * (10 % 16));
    // The first request kept is i = 10, with offset 40; the last is i = reads - 1.
    EXPECT_EQ(log.back().offset, 4u * ((reads - 1) % 16));
    EXPECT_EQ(log.back().priority, static_cast<std::int32_t>((reads - 1) % 4));
    platform::disc::ClearRequestLog();
    EXPECT_TRUE(platform::disc::GetRequestLog().empty());
    DVDClose(&info);
}

TEST_F(DVDTest, MalformedOrOverlappingRequestsAreRefused)
{
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("a.bin", &info));
    Buffer buffer;
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes, 100, 0, nullptr, 2)) << "not whole 32-byte units";
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes + 4, 32, 0, nullptr, 2)) << "unaligned destination";
    // Offset 2 is refused while the log test reads at offset 4: offsets follow a finer unit than
    // lengths do.
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 2, nullptr, 2)) << "unaligned offset";
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes, 0, 0, nullptr, 2));
    // The latency keeps the next read pending, so the well-formed read after it can only be
    // refused for overlapping.
    platform::disc::SetReadLatency(5);
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 0, nullptr, 2));
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 32, nullptr, 2)) << "one command at a time";
    EXPECT_EQ(DVDCancel(&info.cb), 0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END) << "a cancelled block is idle";
    EXPECT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 32, nullptr, 2));
    // The read just started is still within its latency, so this closes a file with a command in
    // flight.
    DVDClose(&info);
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 0, nullptr, 2)) << "closed file";

    // The braces zero the record, so the refusal does not depend on leftover stack contents.
    DVDFileInfo cleared{};
    EXPECT_FALSE(DVDClose(&cleared)) << "a record that was never opened holds no host file";
}

TEST_F(DVDTest, ReadsCompleteAfterTheConfiguredPollsAndWaitOutDriveErrors)
{
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("a.bin", &info));
    Buffer buffer;
    platform::disc::SetReadLatency(2);
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 0, nullptr, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_BUSY);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_BUSY);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    // The finished state stays: polling again neither restarts the read nor changes the answer.
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);

    // A scripted error holds every read until the drive has reported it for its polls.
    platform::disc::SetReadLatency(0);
    // Steps play in the order they were queued, and only drive polls use them up. One BUSY and two
    // COVER_OPEN polls are spent on three DVDGetDriveStatus calls; the block polls between them
    // report the error without consuming it.
    platform::disc::ScriptDriveStatus(DVD_STATE_BUSY, 1);
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 2);
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 32, nullptr, 2));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);

    // Until cleared.
    platform::disc::ScriptDriveStatus(DVD_STATE_FATAL_ERROR, -1);
    // A count of -1 never runs out, so the read stays pending through the ten polls. It is not
    // lost, and it ends on the first block poll after the script is cleared.
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 64, nullptr, 2));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    }
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_FATAL_ERROR);
    platform::disc::ClearDriveScript();
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    DVDClose(&info);
}

TEST_F(DVDTest, AutoFatalMessagingIsRecorded)
{
    DVDSetAutoFatalMessaging(0);
    EXPECT_FALSE(platform::disc::AutoFatalMessaging());
    DVDSetAutoFatalMessaging(1);
    EXPECT_TRUE(platform::disc::AutoFatalMessaging());
}

TEST_F(DVDTest, AReadTheHostFailsStaysWithTheDriveWhichReportsTheDiscUnreadable)
{
    DVDFileInfo info;
    ASSERT_TRUE(DVDOpen("a.bin", &info));
    Buffer buffer;
    const std::vector<unsigned char> expected = Pattern(100);

    // Two failed attempts, then the read goes through.
    platform::disc::InjectReadErrors("a.bin", 2);
    // Two injected errors give RETRY on exactly two block polls, and the third finds the read
    // done. The drive polls in between use up no errors.
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 128, 0, nullptr, 2));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_RETRY) << i;
        EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_RETRY) << i;
    }
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 0, nullptr, 2)) << "the failed read is still pending";
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(std::memcmp(buffer.bytes, expected.data(), expected.size()), 0);

    // Failing for good: the read never completes; cancelling it, or closing the file, makes the drive ready.
    platform::disc::InjectReadErrors("a.bin", -1);
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 0, nullptr, 2));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_RETRY) << i;
    }
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_RETRY);
    DVDCancel(&info.cb);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    // The unlimited injection outlives the cancel, so this read fails as well, and now closing the
    // file has to release the drive.
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 32, 0, nullptr, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_RETRY);
    DVDClose(&info);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);

    // Other files read on.
    DVDFileInfo other;
    // Errors are injected by path, so those still set for a.bin leave this file alone.
    ASSERT_TRUE(DVDOpen("Meshes/gc/b.msh", &other));
    ASSERT_TRUE(DVDReadAsyncPrio(&other, buffer.bytes, 32, 0, nullptr, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&other.cb), DVD_STATE_END);
    DVDClose(&other);
}

TEST_F(DVDTest, ADiscFolderThatGoesAwayReadsAsNoDisc)
{
    DVDFileInfo info;
    EXPECT_FALSE(DVDOpen("missing.bin", &info));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END) << "a missing file on a disc that is there is only missing";

    // The layer gets no call about the rename, so it has to notice the loss from the host folder
    // itself.
    fs::rename(m_disc, m_base / "away");
    EXPECT_FALSE(DVDOpen("a.bin", &info));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);
    EXPECT_EQ(DVDConvertPathToEntrynum("a.bin"), -1);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);

    fs::rename(m_base / "away", m_disc);
    // Bringing the folder back is enough: neither a reset nor another DVDInit is needed.
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    ASSERT_TRUE(DVDOpen("a.bin", &info));
    DVDClose(&info);
}

TEST_F(DVDTest, AFileLongerThanAReadOffsetReachesIsRefusedAtOpen)
{
    // Sparse files: 2 GiB and 4 KB, and exactly 2 GiB with its last bytes written.
    constexpr std::uintmax_t kTwoGiB = 0x80000000u;
    const std::vector<unsigned char> tail = Pattern(256);
    {
        // resize_file needs an existing file, and the temporary stream closes at the end of the
        // statement, so the byte is written before the file is stretched.
        std::ofstream(m_disc / "huge.bin", std::ios::binary).put('x');
        fs::resize_file(m_disc / "huge.bin", kTwoGiB + 0x1000);
        std::ofstream(m_disc / "edge.bin", std::ios::binary).put('x');
        fs::resize_file(m_disc / "edge.bin", kTwoGiB);
        // Opening for both input and output keeps the contents; output alone would truncate the
        // file to nothing.
        std::fstream edge(m_disc / "edge.bin", std::ios::binary | std::ios::in | std::ios::out);
        edge.seekp(static_cast<std::streamoff>(kTwoGiB - tail.size()));
        edge.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    }
    DVDFileInfo info;
    EXPECT_FALSE(DVDOpen("huge.bin", &info));
    ASSERT_TRUE(DVDOpen("edge.bin", &info));
    EXPECT_EQ(info.length, kTwoGiB);
    Buffer buffer;
    // The offset is 0x7FFFFF00, which still fits a signed 32-bit value, and the 256 bytes from
    // there end exactly at 2 GiB. In the longer file the bytes beyond that would need offsets that
    // cannot be expressed.
    ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer.bytes, 256, static_cast<std::int32_t>(kTwoGiB - 256), nullptr, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&info.cb), DVD_STATE_END);
    EXPECT_EQ(std::memcmp(buffer.bytes, tail.data(), tail.size()), 0);
    DVDClose(&info);
}
