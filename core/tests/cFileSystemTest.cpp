/*
 * Exercises the disc file layer against a scripted drive: tests put files of known content in a
 * temporary disc folder, open them through cFileSystem, and check the bytes read, the buffer state
 * and the requests the drive logged. A byte's expected value follows from its position alone, so
 * reads can be checked after whatever seeks came before. Drive state, open-file records and
 * notification globals are static and outlive a test, so the fixture resets them around each one.
 * Drive trouble is scripted ahead of the call that should meet it, and the threaded tests clear it
 * again before joining their worker.
 */
#include "core/system/cCommandLine.h"
#include "core/system/cCoreStaticInit.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/system/cReset.h"
#include "core/system/cThread.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bytes per read buffer. Windows start at multiples of it, so position 0x18010 belongs to the
// window at 0x18000, at offset 0x10.
constexpr unsigned int kWindow = 0x8000;

// Builds the content of a test file. A byte depends only on its index, so a shorter pattern is a
// prefix of a longer one, and 0x9000 bytes read from big.bin can be compared with Pattern(0x9000).
std::vector<unsigned char> Pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    // The low byte of i * 31 repeats every 256 bytes and would make all windows equal by itself.
    // The xor with the window number separates them: index 0 gives 0, index 0x8000 gives 1 and
    // index 0x10000 gives 2.
    for (std::size_t i = 0; i < size; ++i) {
        // Differs from window to window, so a byte from the wrong window shows.
        bytes[i] = static_cast<unsigned char>((i * 31) ^ (i >> 15));
    }
    return bytes;
}

std::vector<int> g_notified;
// Atomic because the calls it counts come from threads other than the primary one.
std::atomic<int> g_notifiedOffPrimary{0};
// Installed as s_errorNotify by tests that expect reports. It records and returns at once, so the
// waiting read goes on polling the drive.
void RecordNotify(cFileSystem::cFileStatus status)
{
    if (!cThread::InPrimary()) {
        g_notifiedOffPrimary.fetch_add(1);
    }
    g_notified.push_back(status);
}

// Sizes are picked around the window: big.bin is four full windows plus 0x100 bytes, edge.bin runs
// 10 bytes into a second window, and the other two fit in one.
class cFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops before anything is written: with an empty base, m_disc would become the relative
        // path disc in the working directory.
        ASSERT_FALSE(m_folder.Path().empty());
        m_base = m_folder.Path();
        m_disc = m_base / "disc";
        Write("big.bin", 0x20000 + 0x100);
        Write("small.bin", 100);
        Write("Sounds/abc.mus", 3000);
        Write("edge.bin", kWindow + 10);
        // Lies one level above the disc root, as the target of the path checks.
        std::ofstream(m_base / "secret.txt") << "outside";
        platform::disc::SetRoot(m_disc.c_str());
        // Tests count logged requests from zero, so the drive is reset before the first open.
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
        cFileSystem::s_errorNotify = nullptr;
        g_notified.clear();
        g_notifiedOffPrimary = 0;
    }
    void TearDown() override
    {
        // The table has two static records, so one left open would be missing in the next test.
        // Closing here lets a test end, or stop at a failed ASSERT, with files still open.
        for (cFileHandle& record : cFileSystemPlatform::s_openFiles) {
            if (record.IsOpen()) {
                cFileSystem::Close(&record);
            }
        }
        cFileSystem::s_errorNotify = nullptr;
        platform::disc::Reset();
        // The status is remembered between polls, so it takes a poll after the drive reset to
        // replace what the test left.
        cFileSystem::GetFileStatus(); // back to ready
        cResetOSStateForTest();
        platform::disc::SetRoot(nullptr);
    }

    // Parent folders are made first so that a name like Sounds/abc.mus works. The stream closes on
    // return, so the content is on disk before the file is opened through the disc layer.
    void Write(const char* name, std::size_t size)
    {
        const fs::path path = m_disc / name;
        fs::create_directories(path.parent_path());
        const std::vector<unsigned char> bytes = Pattern(size);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Reads count bytes and checks them against the file's pattern at the position it was at.
    static void ExpectRead(cFileHandle* handle, unsigned int count, std::size_t fileSize)
    {
        // Taken before the read, which moves the position.
        const unsigned int start = cFileSystem::GetCurrentPos(handle);
        std::vector<unsigned char> got(count);
        // The full count is expected even when the range runs past the end of the file, so callers
        // cannot use the return value to find the end.
        EXPECT_EQ(cFileSystem::Read(handle, got.data(), count), count);
        const std::vector<unsigned char> expected = Pattern(fileSize);
        for (unsigned int i = 0; i < count; ++i) {
            const std::size_t at = std::size_t{start} + i;
            const unsigned char want = at < fileSize ? expected[at] : 0;
            if (got[i] != want) {
                ADD_FAILURE() << "byte at " << at << " is " << int(got[i]) << ", expected " << int(want);
                // One message is enough: a wrong window would otherwise report thousands of bytes.
                return;
            }
        }
        EXPECT_EQ(cFileSystem::GetCurrentPos(handle), start + count);
    }

    snowtools::TempFolder m_folder{"snow_fs"};
    fs::path m_base;
    fs::path m_disc;
};

} // namespace

// Open requests windows 0 and 1 together, one per buffer. Reading exactly 0x8000 bytes uses up
// buffer 0, which is then sent for the window at 0x10000 while buffer 1 becomes current.
TEST_F(cFileSystemTest, ReadingOneWindowLeavesTheSecondCurrentWithTheThirdRequested)
{
    cFileHandle* file = cFileSystem::Open("/big.bin");
    ASSERT_NE(file, nullptr);
    auto log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].offset, 0u);
    EXPECT_EQ(log[0].address, file->GetBuffer(0));
    EXPECT_EQ(log[1].offset, kWindow);
    EXPECT_EQ(log[1].address, file->GetBuffer(1));
    for (const auto& request : log) {
        EXPECT_EQ(request.length, kWindow);
        EXPECT_EQ(request.priority, 2);
    }

    ExpectRead(file, kWindow, 0x20100);
    // The switch happens on reaching the boundary, not at the next read: position 0x8000 is offset
    // 0 of buffer 1, never offset 0x8000 of buffer 0.
    EXPECT_EQ(file->GetCurrentBuffer(), 1);
    EXPECT_EQ(file->GetOffset(), 0u);
    EXPECT_EQ(file->GetBufferPos(1), kWindow);
    EXPECT_EQ(file->GetBufferPos(0), 2 * kWindow);
    log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].offset, 2 * kWindow);
    EXPECT_EQ(log[2].address, file->GetBuffer(0));
}

// The request log tells the three kinds of seek apart: none for the current window, one for the
// window after it, two for a restart anywhere else.
TEST_F(cFileSystemTest, SeeksInsideTheWindowsReadNothingElsewhereRestart)
{
    cFileHandle* file = cFileSystem::Open("big.bin");
    ASSERT_NE(file, nullptr);
    cFileSystem::SetCurrentPos(file, 0x10);

    // The last byte of the current window: only the offset moves.
    cFileSystem::SetCurrentPos(file, 0x7FFF);
    EXPECT_EQ(file->GetCurrentBuffer(), 0);
    EXPECT_EQ(file->GetOffset(), 0x7FFFu);
    EXPECT_EQ(platform::disc::GetRequestLog().size(), 2u);

    // One byte further: the other window becomes current and the one left is refilled ahead.
    cFileSystem::SetCurrentPos(file, 0x8000);
    EXPECT_EQ(file->GetCurrentBuffer(), 1);
    EXPECT_EQ(file->GetOffset(), 0u);
    auto log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].offset, 0x10000u);
    ExpectRead(file, 0x20, 0x20100);

    // Before the current window: both windows restart at the boundary below.
    platform::disc::ClearRequestLog();
    // The position is 0x8020, with buffer 1 holding the window at 0x8000 and buffer 0 the one at
    // 0x10000. Window 0 was given up, so 0x123 needs a fresh read.
    cFileSystem::SetCurrentPos(file, 0x123);
    EXPECT_EQ(file->GetCurrentBuffer(), 0);
    EXPECT_EQ(file->GetBufferPos(0), 0u);
    EXPECT_EQ(file->GetBufferPos(1), kWindow);
    log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].offset, 0u);
    EXPECT_EQ(log[1].offset, kWindow);
    ExpectRead(file, 0x10, 0x20100);

    // Far ahead: restart at the boundary below the target.
    platform::disc::ClearRequestLog();
    // The buffers cover 0 to 0xFFFF at this point, so the target is in neither.
    cFileSystem::SetCurrentPos(file, 0x18010);
    EXPECT_EQ(file->GetBufferPos(0), 0x18000u);
    EXPECT_EQ(file->GetOffset(), 0x10u);
    log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].offset, 0x18000u);
    EXPECT_EQ(log[1].offset, 0x20000u);
    EXPECT_EQ(log[1].length, 0x100u) << "the last window reads only what is left";
    // Runs from 0x18010 to 0x20010, so the last 0x10 bytes come from the short final window.
    ExpectRead(file, 0x8000, 0x20100);
}

TEST_F(cFileSystemTest, ReadsAcrossWindowsMatchTheFile)
{
    // With delayed completion, a read that copied from a buffer before its request had finished
    // would return the wrong bytes.
    platform::disc::SetReadLatency(3);
    cFileHandle* file = cFileSystem::Open("big.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(cFileSystem::GetSize(file), 0x20100u);
    // The steps share one handle, so each seek starts from the buffers the last step left. 0x7FF0
    // + 0x20 straddles a boundary with 16 bytes on each side, 0x1FFF0 + 0x110 ends exactly at the
    // file's end, and 3 * 0x8000 bytes from 4 cross three boundaries in one call.
    const struct
    {
        unsigned int seek;
        unsigned int count;
    } steps[] = {
        {0, 1000}, {1000, 0x8000 + 5}, {0x7FF0, 0x20}, {0x1FFF0, 0x110}, {0x4, 3 * 0x8000}, {0x20000, 0x100},
    };
    for (const auto& step : steps) {
        cFileSystem::SetCurrentPos(file, step.seek);
        EXPECT_EQ(cFileSystem::GetCurrentPos(file), step.seek);
        ExpectRead(file, step.count, 0x20100);
    }
}

// Disc reads take lengths in multiples of 32 bytes, so 100 bytes are requested as 128, while
// GetSize still gives the true size.
TEST_F(cFileSystemTest, SmallFileIsOneRoundedRequest)
{
    cFileHandle* file = cFileSystem::Open("small.bin");
    ASSERT_NE(file, nullptr);
    const auto log = platform::disc::GetRequestLog();
    ASSERT_EQ(log.size(), 1u) << "nothing is read for a window past the end";
    EXPECT_EQ(log[0].length, 128u);
    EXPECT_EQ(log[0].offset, 0u);
    EXPECT_EQ(cFileSystem::GetSize(file), 100u);
    ExpectRead(file, 100, 100);
}

TEST_F(cFileSystemTest, BytesPastTheEndReadAsZero)
{
    // Whatever an earlier window held must not show past the end of the file.
    cFileHandle* file = cFileSystem::Open("edge.bin");
    ASSERT_NE(file, nullptr);
    // The file ends at 0x800A and the read starts at 0x7FF0, so 26 of the 64 bytes come from the
    // file and the other 38 must be zero.
    cFileSystem::SetCurrentPos(file, kWindow - 16);
    ExpectRead(file, 0x40, kWindow + 10);
    // This target is beyond the last window, so all 0x40 bytes must be zero.
    cFileSystem::SetCurrentPos(file, 5 * kWindow);
    ExpectRead(file, 0x40, kWindow + 10);
}

// When both records are in use, Open returns null instead of taking one over.
TEST_F(cFileSystemTest, OnlyTwoFilesOpenAtOnce)
{
    cFileHandle* a = cFileSystem::Open("big.bin");
    cFileHandle* b = cFileSystem::Open("small.bin");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Puts the first file in its second window, so a refused open that disturbed its buffers or
    // position would show in the read from 0x9000.
    cFileSystem::SetCurrentPos(a, 0x9000);
    EXPECT_EQ(cFileSystem::Open("Sounds/abc.mus"), nullptr);
    // Both open files are untouched.
    EXPECT_STREQ(a->GetPath(), "big.bin");
    EXPECT_STREQ(b->GetPath(), "small.bin");
    ExpectRead(a, 0x100, 0x20100);
    ExpectRead(b, 100, 100);
    cFileSystem::Close(a);
    // The pointer leads into the static table, so the record can still be inspected after Close.
    EXPECT_TRUE(a->GetPath().IsEmpty());
    cFileHandle* c = cFileSystem::Open("Sounds/abc.mus");
    EXPECT_EQ(c, a) << "the first free record in table order";
    ExpectRead(c, 3000, 3000);
}

TEST_F(cFileSystemTest, BackslashesAreSlashesAndPathsStayOnTheDisc)
{
    cFileHandle* file = cFileSystem::Open("\\Sounds\\abc.mus");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetPath(), "/Sounds/abc.mus");
    ExpectRead(file, 3000, 3000);
    cFileSystem::Close(file);

    EXPECT_TRUE(cFileSystem::Exists("/Sounds/abc.mus"));
    EXPECT_FALSE(cFileSystem::Exists("/Sounds/abd.mus"));

    // Names built from data or scripts cannot reach outside the disc folder.
    const std::string outside = (m_base / "secret.txt").string();
    // Tries a parent step at the start, after a valid folder and after a leading slash, then an
    // absolute host path. The string outside is a named variable because its characters must stay
    // valid through the loop.
    for (const char* path : {"../secret.txt", "/Sounds/../../secret.txt", "/../secret.txt", outside.c_str()}) {
        EXPECT_FALSE(cFileSystem::Exists(path)) << path;
        EXPECT_EQ(cFileSystem::Open(path), nullptr) << path;
    }
    // Folders exist on the disc but do not open as files.
    for (const char* path : {"..\\secret.txt", "Sounds/", ""}) {
        EXPECT_EQ(cFileSystem::Open(path), nullptr) << path;
    }
    EXPECT_EQ(cFileSystem::Open(nullptr), nullptr);
    // A name longer than any path the engine can build is not cut down to another file's name.
    std::string longPath(300, 'a');
    // Nine characters replace nine, so the name stays 300 long but begins with the name of an
    // existing file.
    longPath.replace(0, 9, "small.bin");
    EXPECT_EQ(cFileSystem::Open(longPath.c_str()), nullptr);
    // Failed opens leave both records free.
    for (cFileHandle& record : cFileSystemPlatform::s_openFiles) {
        EXPECT_FALSE(record.IsOpen());
        EXPECT_TRUE(record.GetPath().IsEmpty());
    }
}

TEST_F(cFileSystemTest, FileStatusFollowsTheDrive)
{
    const struct
    {
        std::int32_t drive;
        cFileSystem::cFileStatus status;
    } cases[] = {
        {DVD_STATE_RETRY, cFileSystem::kStatusRetry},
        {DVD_STATE_NO_DISK, cFileSystem::kStatusNoDisc},
        {DVD_STATE_COVER_OPEN, cFileSystem::kStatusCoverOpen},
        {DVD_STATE_WRONG_DISK, cFileSystem::kStatusWrongDisc},
        {DVD_STATE_END, cFileSystem::kStatusReady},
        {7, cFileSystem::kStatusReady},
    };
    for (const auto& c : cases) {
        // The second argument is the number of polls that see the state. A count of -1, used
        // further down, holds it until the script is cleared.
        platform::disc::ScriptDriveStatus(c.drive, 1);
        EXPECT_EQ(cFileSystem::GetFileStatus(), c.status) << c.drive;
        // Busy keeps the status as it was.
        platform::disc::ScriptDriveStatus(DVD_STATE_BUSY, 1);
        // Repeated after each case, so keeping the old status cannot be mistaken for falling back
        // to ready.
        EXPECT_EQ(cFileSystem::GetFileStatus(), c.status) << c.drive;
    }
    // Shows that none of the states above set the flag, so the fatal error must be what does.
    EXPECT_FALSE(s_bResetDisabled.load());
    platform::disc::ScriptDriveStatus(DVD_STATE_FATAL_ERROR, 1);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusFatalError);
    // The one scripted poll is used up, so the status recovers, but the flag checked next does
    // not.
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
    EXPECT_TRUE(s_bResetDisabled.load()) << "a fatal error disables reset handling for good";
}

TEST_F(cFileSystemTest, DriveErrorsOnThePrimaryThreadAreReportedWhileTheReadWaits)
{
    cFileSystem::s_errorNotify = RecordNotify;
    // Scripts queue up: three polls see the open cover, then two see no disc, which gives the five
    // reports below in that order.
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 3);
    platform::disc::ScriptDriveStatus(DVD_STATE_NO_DISK, 2);
    // Open waits for the drive itself, so the whole script has run by the time it returns.
    cFileHandle* file = cFileSystem::Open("big.bin");
    ASSERT_NE(file, nullptr) << "a disc error never fails a read";
    EXPECT_EQ(g_notified, (std::vector<int>{cFileSystem::kStatusCoverOpen, cFileSystem::kStatusCoverOpen,
                                            cFileSystem::kStatusCoverOpen, cFileSystem::kStatusNoDisc,
                                            cFileSystem::kStatusNoDisc}));
    ExpectRead(file, 2 * kWindow, 0x20100);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
}

TEST_F(cFileSystemTest, AWorkerWaitsSilentlyForTheDrive)
{
    cFileSystem::s_errorNotify = RecordNotify;
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, -1);
    std::atomic<bool> done{false};
    // More than one window, so the worker needs both buffers filled.
    std::vector<unsigned char> got(0x9000);
    std::thread worker([&] {
        cFileHandle* file = cFileSystem::Open("big.bin");
        if (file != nullptr) {
            cFileSystem::Read(file, got.data(), static_cast<unsigned int>(got.size()));
            cFileSystem::Close(file);
        }
        done = true;
    });
    // Wait until the worker's first read is with the drive: it cannot complete while the cover is open.
    while (platform::disc::GetRequestLog().empty()) {
        std::this_thread::yield();
    }
    // Gives the worker a chance to finish if it wrongly can.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::yield();
    }
    // EXPECT rather than ASSERT: returning here would destroy a joinable std::thread, which ends
    // the process.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(g_notified.size(), 0u) << "only the primary thread reports";
    // The primary thread sees the state through its own check.
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusCoverOpen);
    // Must come before the join, since the open cover has no end of its own and the worker would
    // wait forever.
    platform::disc::ClearDriveScript();
    // The join also makes the worker's writes to got visible here, so the buffer needs no lock.
    worker.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(g_notifiedOffPrimary.load(), 0);
    const std::vector<unsigned char> expected = Pattern(0x9000);
    EXPECT_EQ(got, expected);
}

TEST_F(cFileSystemTest, InitializeKeepsTheCommandLineAndSilencesThePlatformsFatalScreen)
{
    // This and the data folder start out opposite to what Initialize should leave, so the checks
    // cannot pass by default.
    DVDSetAutoFatalMessaging(1);
    cFile::s_dataDir.Set("%s", "/old");
    static const char kLine[] = "/map 3";
    EXPECT_TRUE(cFileSystem::Initialize(kLine));
    EXPECT_EQ(s_sCommandLine, kLine);
    EXPECT_TRUE(cFile::s_dataDir.IsEmpty());
    EXPECT_FALSE(platform::disc::AutoFatalMessaging());
    EXPECT_TRUE(cFileSystem::IsReadOnly("small.bin"));
    cFileHandle* file = cFileSystem::Open("small.bin");
    ASSERT_NE(file, nullptr);
    // A refused write and an empty read into a null buffer both return 0 and leave the position at
    // 0.
    EXPECT_EQ(cFileSystem::Write(file, "x", 1), 0u);
    EXPECT_EQ(cFileSystem::Read(file, nullptr, 0), 0u);
    EXPECT_EQ(cFileSystem::GetCurrentPos(file), 0u);
    cFileSystem::Initialize(nullptr);
}

TEST_F(cFileSystemTest, AnExhaustedBufferPoolFailsTheOpen)
{
    // Take what one open file would need; the second open finds no room for its buffers.
    cFileHandle* first = cFileSystem::Open("small.bin");
    ASSERT_NE(first, nullptr);
    cMemAllocator* allocator = cBufferedFilePool()->GetAllocator();
    std::vector<void*> taken;
    // Taking 4 KB pieces until the pool returns null also uses up small gaps, so no 32 KB buffer
    // can fit.
    while (void* p = allocator->Malloc(0x1000, 32, "test", __LINE__)) {
        taken.push_back(p);
    }
    EXPECT_EQ(cFileSystem::Open("big.bin"), nullptr);
    for (cFileHandle& record : cFileSystemPlatform::s_openFiles) {
        // The failed open had claimed no lasting record. If it had, the table would be full and
        // the second open below would fail even with memory available.
        EXPECT_TRUE(&record == first || !record.IsOpen());
    }
    for (void* p : taken) {
        allocator->Free(p);
    }
    cFileHandle* second = cFileSystem::Open("big.bin");
    ASSERT_NE(second, nullptr);
    ExpectRead(second, 0x100, 0x20100);
}

TEST_F(cFileSystemTest, AReadTheHostFailsIsNotServedAndTheDriveReportsTheDiscUnreadable)
{
    // On the primary thread: the notice is shown at each failed attempt, then the read goes through.
    cFileSystem::s_errorNotify = RecordNotify;
    platform::disc::InjectReadErrors("big.bin", 2);
    cFileHandle* file = cFileSystem::Open("big.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(g_notified, (std::vector<int>{cFileSystem::kStatusRetry, cFileSystem::kStatusRetry}));
    ExpectRead(file, 0x100, 0x20100);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);

    // On a worker, a read whose next window fails for good waits, and the drive says why, until the disc reads.
    g_notified.clear();
    // The file stands at 0x100, so reading 0x10000 bytes reaches into the window at 0x10000, which
    // has not been read yet. The first two windows cannot satisfy it.
    platform::disc::InjectReadErrors("big.bin", -1);
    std::atomic<bool> done{false};
    std::vector<unsigned char> got(2 * kWindow);
    std::thread worker([&] {
        cFileSystem::Read(file, got.data(), static_cast<unsigned int>(got.size()));
        done = true;
    });
    // The limit keeps the loop from spinning forever if the retry status never appears.
    const auto start = std::chrono::steady_clock::now();
    while (cFileSystem::GetFileStatus() != cFileSystem::kStatusRetry &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 100; ++i) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(done.load()) << "a failed read is not served";
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusRetry);
    // Errors injected with -1 do not run out, so they are cleared before the join.
    platform::disc::ClearReadErrors();
    worker.join();
    const std::vector<unsigned char> expected = Pattern(0x20100);
    // The comparison skips the 0x100 bytes that ExpectRead consumed earlier.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + 0x100));
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
    // RecordNotify is still installed and this thread polled the status many times, so polling
    // alone does not report.
    EXPECT_TRUE(g_notified.empty()) << "only the primary thread reports";
}

// The last window of a 2 GiB file starts at 0x7FFF8000, which fits a signed 32-bit offset. Another
// 4 KB would need a window at 0x80000000, which does not.
TEST_F(cFileSystemTest, AFileLongerThanAReadOffsetReachesIsNotOpenedAndOneThatFitsReadsToItsEnd)
{
    // Sparse files: 2 GiB and 4 KB, and exactly 2 GiB whose last window holds the pattern of a small file.
    constexpr std::uintmax_t kTwoGiB = 0x80000000u;
    const std::vector<unsigned char> tail = Pattern(0x1000);
    {
        // resize_file needs an existing file, so one byte is written first. The enclosing braces
        // close the streams before the files are opened for reading.
        std::ofstream(m_disc / "huge.bin", std::ios::binary).put('x');
        fs::resize_file(m_disc / "huge.bin", kTwoGiB + 0x1000);
        std::ofstream(m_disc / "whole.bin", std::ios::binary).put('x');
        fs::resize_file(m_disc / "whole.bin", kTwoGiB);
        // Opened for reading as well as writing, because out alone would truncate the file to
        // nothing.
        std::fstream whole(m_disc / "whole.bin", std::ios::binary | std::ios::in | std::ios::out);
        whole.seekp(static_cast<std::streamoff>(kTwoGiB - tail.size()));
        whole.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    }
    EXPECT_EQ(cFileSystem::Open("huge.bin"), nullptr);
    cFileHandle* file = cFileSystem::Open("whole.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(cFileSystem::GetSize(file), kTwoGiB);
    // This is 0x7FFFF000, offset 0x7000 in the last window, so the read ends exactly at the end of
    // the file.
    cFileSystem::SetCurrentPos(file, static_cast<unsigned int>(kTwoGiB - tail.size()));
    std::vector<unsigned char> got(tail.size());
    cFileSystem::Read(file, got.data(), static_cast<unsigned int>(got.size()));
    EXPECT_EQ(got, tail);
}
