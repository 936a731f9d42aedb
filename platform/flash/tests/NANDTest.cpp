/*
 * Runs the flash calls against a real host folder and checks the outcome twice: through the calls'
 * own results and by looking at the host's files directly. The home folder, quotas, pending faults
 * and open files are state shared by the whole process, so the fixture points the calls at a
 * sandbox, resets the controls and only then lets NANDInit make the folder. Tests prepare their
 * files first and arm a fault or stop afterwards, because the preparing calls would otherwise use
 * it up. Real host failures are provoked in child processes that hand their verdict back as an
 * exit code. The banner test needs no folder, as it works on memory alone.
 */
#include "platform/flash/NAND.h"
#include "platform/flash/NANDControl.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::flash::Call;

namespace {

// Each test gets its own host folder, inside a sandbox folder so that escapes would be visible.
class NANDTest : public ::testing::Test
{
protected:
    // The order matters: the reset comes before NANDInit so that no fault or stop left pending can
    // hit it, and the folder is set before both so that NANDInit creates this test's home.
    void SetUp() override
    {
        // With an empty path m_home would become the relative path "home", and the tests would
        // work in the current directory.
        ASSERT_FALSE(m_folder.Path().empty());
        m_sandbox = m_folder.Path();
        m_home = m_sandbox / "home";
        platform::flash::SetHomeFolder(m_home.string());
        platform::flash::ResetControls();
        ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
    }

    // Drops files a test left open and any fault it armed but did not use up, so neither reaches
    // the next test.
    void TearDown() override { platform::flash::ResetControls(); }

    // Reads on the host side, past NANDRead, so the check does not depend on the calls under test
    // and uses up no injected fault. A missing file gives an empty vector, which is why callers
    // assert the size before they index.
    std::vector<unsigned char> HostFile(const std::string& rel) const
    {
        std::ifstream in(m_home / rel, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

    // Creates a file holding size bytes of the pattern value + index.
    void MakeFile(const char* path, std::uint32_t size, unsigned char value)
    {
        // size must be a multiple of 32 and at most 4096, the size of m_buffer, whose contents are
        // overwritten. The pattern wraps at 256: with value 200, byte 56 is 0. A failed ASSERT
        // here leaves only this helper; the calling test goes on.
        ASSERT_EQ(NANDCreate(path, 0x34, 0), NAND_RESULT_OK);
        NANDFileInfo info{};
        ASSERT_EQ(NANDOpen(path, &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
        for (std::uint32_t i = 0; i < size; ++i) {
            m_buffer[i] = static_cast<unsigned char>(value + i);
        }
        ASSERT_EQ(NANDWrite(&info, m_buffer, size), static_cast<std::int32_t>(size));
        ASSERT_EQ(NANDClose(&info), NAND_RESULT_OK);
    }

    // Every entry below the home folder with its size, in order.
    std::vector<std::string> Tree() const
    {
        // The host lists entries in no fixed order, so they are sorted to make two snapshots
        // comparable. A snapshot shows entries that were added, removed, renamed or resized, but
        // not bytes overwritten in place.
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(m_home)) {
            entries.push_back(entry.path().string() + ":" +
                              (entry.is_regular_file() ? std::to_string(entry.file_size()) : "dir"));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    snowtools::TempFolder m_folder{"snow_nand"};
    fs::path m_sandbox;
    fs::path m_home;
    // The alignment is part of what is tested: m_buffer is a valid transfer address, m_buffer + 1
    // is not.
    alignas(32) unsigned char m_buffer[4096] = {};
};

TEST_F(NANDTest, HomeDirIsTheHostFolder)
{
    char home[64] = {};
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    EXPECT_STREQ(home, platform::flash::kHomeDir);
    EXPECT_TRUE(fs::is_directory(m_home));

    // Absolute paths below the home directory and relative paths name the same entry.
    ASSERT_EQ(NANDCreateDir((std::string(home) + "/save").c_str(), 0x34, 0), NAND_RESULT_OK);
    std::uint8_t type = 0;
    EXPECT_EQ(NANDGetType("save", &type), NAND_RESULT_OK);
    EXPECT_EQ(type, NAND_TYPE_DIR);
    EXPECT_TRUE(fs::is_directory(m_home / "save"));
}

TEST_F(NANDTest, PathsNeverLeaveTheHomeFolder)
{
    // 65 characters, one more than a path component may have.
    const std::string longName(NAND_MAX_NAME_LENGTH + 1, 'a');
    struct Case
    {
        std::string path;
        std::int32_t result;
    } cases[] = {
        {"../escape", NAND_RESULT_ACCESS},
        {"a/../../escape", NAND_RESULT_ACCESS},
        {"./escape", NAND_RESULT_ACCESS},
        {"/title/snowvale/data/../escape", NAND_RESULT_ACCESS},
        {"/title/snowvale/dataescape", NAND_RESULT_ACCESS},
        {"/tmp/escape", NAND_RESULT_ACCESS},
        {"/escape", NAND_RESULT_ACCESS},
        {"..\\escape", NAND_RESULT_INVALID},
        {"a//escape", NAND_RESULT_INVALID},
        {"escape/", NAND_RESULT_INVALID},
        {"/title/snowvale/data/", NAND_RESULT_INVALID},
        {"", NAND_RESULT_INVALID},
        {longName, NAND_RESULT_INVALID},
        {"bad\nname", NAND_RESULT_INVALID},
    };
    // Two kinds of refusal are told apart. Dot components and absolute paths outside the home
    // directory give ACCESS; malformed text (backslash, empty component, trailing slash, control
    // character, overlong name) gives INVALID. "/title/snowvale/dataescape" shows that the home
    // prefix must end at a component boundary, not merely match as text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NANDCreate(c.path.c_str(), 0x34, 0), c.result);
        EXPECT_EQ(NANDCreateDir(c.path.c_str(), 0x34, 0), c.result);
        EXPECT_EQ(NANDDelete(c.path.c_str()), c.result);
        // "x" does not exist, yet the expected result is the one for the target path, so both
        // paths have to be checked before the source is looked up.
        EXPECT_EQ(NANDRename("x", c.path.c_str()), c.result);
        NANDFileInfo info{};
        EXPECT_EQ(NANDOpen(c.path.c_str(), &info, NAND_ACCESS_READ), c.result);
    }
    EXPECT_EQ(NANDCreate(nullptr, 0x34, 0), NAND_RESULT_INVALID);
    // The home directory itself cannot be deleted or replaced.
    EXPECT_EQ(NANDDelete(platform::flash::kHomeDir), NAND_RESULT_ACCESS);
    // Nothing appeared beside the home folder.
    std::vector<std::string> sandbox;
    // "../escape" would land in the sandbox beside "home", so a leak would show up as a second
    // name here.
    for (const auto& entry : fs::directory_iterator(m_sandbox)) {
        sandbox.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(sandbox, std::vector<std::string>{"home"});
    EXPECT_TRUE(fs::is_empty(m_home));
}

TEST_F(NANDTest, FilesAreReadAndWrittenInAlignedUnits)
{
    ASSERT_EQ(NANDCreateDir("save", 0x34, 0), NAND_RESULT_OK);
    MakeFile("save/a.bin", 96, 1);
    EXPECT_EQ(HostFile("save/a.bin").size(), 96u);

    // Writing does not truncate: 32 new bytes leave the rest of the file in place.
    NANDFileInfo info{};
    ASSERT_EQ(NANDOpen("save/a.bin", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    std::memset(m_buffer, 0xEE, 32);
    EXPECT_EQ(NANDWrite(&info, m_buffer, 32), 32);
    // The file is open for writing only, so a correctly sized and aligned read is still refused
    // because of the mode.
    EXPECT_EQ(NANDRead(&info, m_buffer, 32), NAND_RESULT_ACCESS);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
    const std::vector<unsigned char> bytes = HostFile("save/a.bin");
    ASSERT_EQ(bytes.size(), 96u);
    EXPECT_EQ(bytes[31], 0xEE);
    // MakeFile stored 1 + index, so byte 32, the first one after the overwritten unit, still holds
    // 33.
    EXPECT_EQ(bytes[32], 1 + 32);

    // Reads continue from the position and stop at the end of the file.
    ASSERT_EQ(NANDOpen("save/a.bin", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    EXPECT_EQ(NANDRead(&info, m_buffer, 64), 64);
    EXPECT_EQ(m_buffer[32], 1 + 32);
    // 96 - 64 leaves 32 bytes, so a request for 64 returns 32. The next read returns 0: the end of
    // the file is a count, not an error.
    EXPECT_EQ(NANDRead(&info, m_buffer, 64), 32);
    EXPECT_EQ(m_buffer[0], 1 + 64);
    EXPECT_EQ(NANDRead(&info, m_buffer, 64), 0);
    EXPECT_EQ(NANDWrite(&info, m_buffer, 32), NAND_RESULT_ACCESS);
    // Lengths and buffers outside the 32-byte units are refused.
    EXPECT_EQ(NANDRead(&info, m_buffer, 33), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDRead(&info, m_buffer + 1, 32), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
    // After the close the record no longer names an open file, so reading through it and closing
    // it again both give INVALID.
    EXPECT_EQ(NANDRead(&info, m_buffer, 32), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_INVALID);
    EXPECT_EQ(platform::flash::OpenFileCount(), 0);
}

// Host failures are told, never passed off as success. Each is made in a child process: a file-size limit (a
// full disk for the flush), no file descriptor left (a folder that cannot be opened), a read that the host refuses.
int HostWriteFlushFails(unsigned char* buffer)
{
    // Returns 0 when the failure was reported, 1 when it was not and 2 when the preparation
    // failed, so a broken set-up cannot pass for a good result. The other two helpers use the same
    // codes.
    NANDFileInfo info{};
    if (NANDCreate("a.bin", 0x34, 0) != NAND_RESULT_OK || NANDOpen("a.bin", &info, NAND_ACCESS_WRITE) != NAND_RESULT_OK ||
        NANDWrite(&info, buffer, 4096) != 4096) {
        return 2;
    }
    // By default, exceeding the file-size limit kills the process with this signal. Ignored, it
    // lets the host's write fail with an error that NANDWrite can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    // The limit equals the file's present size, so the next byte cannot be stored. Only the soft
    // limit is lowered; keeping the hard one is what allows raising it again below.
    const rlimit full{4096, size.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    // The 32 bytes fit the host's buffer; only the flush finds the disk full.
    const bool told = NANDWrite(&info, buffer, 32) == NAND_RESULT_FATAL_ERROR;
    setrlimit(RLIMIT_FSIZE, &size);
    return told ? 0 : 1;
}

int HostOpensNothing()
{
    if (NANDCreateDir("save", 0x34, 0) != NAND_RESULT_OK) {
        return 2;
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlimit none{0, files.rlim_max};
    // Files already open stay usable under this limit; only new descriptors are refused.
    setrlimit(RLIMIT_NOFILE, &none);
    // 7 is a marker: a failed listing must leave the caller's count untouched, not store a 0 that
    // looks like an empty folder.
    std::uint32_t count = 7;
    std::uint32_t bytes = 0;
    std::uint32_t entries = 0;
    const bool listTold = NANDReadDir(platform::flash::kHomeDir, nullptr, &count) == NAND_RESULT_FATAL_ERROR && count == 7;
    const bool spaceTold = NANDFreeBlocks(&bytes, &entries) == NAND_RESULT_FATAL_ERROR;
    std::uint32_t answer = 0;
    const bool checkTold = NANDCheck(1, 1, &answer) == NAND_RESULT_FATAL_ERROR;
    // The sanitizers' exit checks open files of their own.
    setrlimit(RLIMIT_NOFILE, &files);
    return listTold && spaceTold && checkTold ? 0 : 1;
}

int HostReadFails(const fs::path& home, unsigned char* buffer)
{
    NANDFileInfo info{};
    if (NANDCreate("a.bin", 0x34, 0) != NAND_RESULT_OK || NANDOpen("a.bin", &info, NAND_ACCESS_WRITE) != NAND_RESULT_OK ||
        NANDWrite(&info, buffer, 64) != 64 || NANDClose(&info) != NAND_RESULT_OK ||
        NANDOpen("a.bin", &info, NAND_ACCESS_READ) != NAND_RESULT_OK) {
        return 2;
    }
    // The open file's descriptor now reads a folder, which the host refuses to read.
    const fs::path file = fs::canonical(home / "a.bin");
    // Reading a directory through a plain descriptor fails on the host, which stands in for a
    // failing disk without damaging anything.
    const int folder = open(home.c_str(), O_RDONLY | O_DIRECTORY);
    // The record does not reveal its host descriptor, so it is found by its link target under
    // /proc/self/fd. Those links hold resolved paths, hence the canonical form of the file's path.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        // A link that cannot be read yields an empty path, which matches nothing, instead of
        // throwing.
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec) == file) {
            // dup2 puts the folder behind the same descriptor number, so the open file keeps its
            // number and meets the error at its next read.
            dup2(folder, std::stoi(fd.path().filename().string()));
        }
    }
    // Had no descriptor matched, the read would succeed with 32 and the helper would return 1.
    return NANDRead(&info, buffer, 32) == NAND_RESULT_FATAL_ERROR ? 0 : 1;
}

TEST_F(NANDTest, HostFailuresAreToldNotPassedOffAsSuccess)
{
    // In this style the child starts the test program afresh instead of continuing from a bare
    // fork, which is sound even when other threads exist. The limits and the swapped descriptor
    // end with their child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(HostWriteFlushFails(m_buffer)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(HostOpensNothing()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(HostReadFails(m_home, m_buffer)), ::testing::ExitedWithCode(0), "");
}

TEST_F(NANDTest, EntriesAreCreatedListedTypedAndDeleted)
{
    EXPECT_EQ(NANDCreate("nofolder/a.bin", 0x34, 0), NAND_RESULT_NOEXISTS);
    ASSERT_EQ(NANDCreateDir("b", 0x34, 0), NAND_RESULT_OK);
    ASSERT_EQ(NANDCreateDir("a", 0x34, 0), NAND_RESULT_OK);
    ASSERT_EQ(NANDCreate("c.bin", 0x34, 0), NAND_RESULT_OK);
    ASSERT_EQ(NANDCreate("a/x.sav", 0x34, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("a/x.sav", 0x34, 0), NAND_RESULT_EXISTS);
    EXPECT_EQ(NANDCreateDir("a", 0x34, 0), NAND_RESULT_EXISTS);

    std::uint32_t count = 0;
    ASSERT_EQ(NANDReadDir(platform::flash::kHomeDir, nullptr, &count), NAND_RESULT_OK);
    // a, b and c.bin. a/x.sav is not counted: a listing covers the folder's direct entries only.
    EXPECT_EQ(count, 3u);
    char names[3 * (NAND_MAX_NAME_LENGTH + 1)] = {};
    // On input, count is the room in the list: two of the three names are wanted, and name order
    // decides that c.bin is left out.
    count = 2;
    ASSERT_EQ(NANDReadDir(platform::flash::kHomeDir, names, &count), NAND_RESULT_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names, "a");
    // Names are packed without padding: "a" and its terminator take bytes 0 and 1, so "b" starts
    // at 2.
    EXPECT_STREQ(names + 2, "b");

    std::uint8_t type = 0;
    EXPECT_EQ(NANDGetType("c.bin", &type), NAND_RESULT_OK);
    EXPECT_EQ(type, NAND_TYPE_FILE);
    EXPECT_EQ(NANDGetType("nothing", &type), NAND_RESULT_NOEXISTS);
    NANDStatus status{};
    EXPECT_EQ(NANDGetStatus("a/x.sav", &status), NAND_RESULT_OK);
    EXPECT_EQ(NANDGetStatus("a/y.sav", &status), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDReadDir("c.bin", nullptr, &count), NAND_RESULT_INVALID);

    // A folder goes with everything in it.
    EXPECT_EQ(NANDDelete("a"), NAND_RESULT_OK);
    EXPECT_EQ(NANDGetStatus("a/x.sav", &status), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDDelete("a"), NAND_RESULT_NOEXISTS);

    // A later, shorter listing gives only what is left.
    std::memset(names, 0, sizeof(names));
    count = 3;
    ASSERT_EQ(NANDReadDir(platform::flash::kHomeDir, names, &count), NAND_RESULT_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names, "b");
    EXPECT_STREQ(names + 2, "c.bin");
    // "b" takes 2 bytes and "c.bin" 6, so byte 8 is the first one past the list and must still be
    // zero, although count offered room for a third name.
    EXPECT_EQ(names[8], '\0');
}

TEST_F(NANDTest, RenameReplacesTheTargetWhole)
{
    ASSERT_EQ(NANDCreateDir("save", 0x34, 0), NAND_RESULT_OK);
    MakeFile("save/old.sav", 64, 10);
    MakeFile("save/new.tmp", 32, 200);
    EXPECT_EQ(NANDRename("save/new.tmp", "save/old.sav"), NAND_RESULT_OK);
    const std::vector<unsigned char> bytes = HostFile("save/old.sav");
    // The old file had 64 bytes. A size of 32 shows that it was replaced, not overwritten from the
    // start with its tail left behind.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes[0], 200);
    std::uint8_t type = 0;
    EXPECT_EQ(NANDGetType("save/new.tmp", &type), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDRename("save/new.tmp", "save/old.sav"), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDRename("save/old.sav", "missing/old.sav"), NAND_RESULT_NOEXISTS);
    // Replacing is for files only; a folder at the target is reported as existing and stays.
    EXPECT_EQ(NANDRename("save/old.sav", "save"), NAND_RESULT_EXISTS);
    EXPECT_EQ(NANDRename("save/old.sav", platform::flash::kHomeDir), NAND_RESULT_ACCESS);
}

TEST_F(NANDTest, AnyCallCanBeMadeToReturnAnyResult)
{
    ASSERT_EQ(NANDCreate("f.bin", 0x34, 0), NAND_RESULT_OK);
    NANDFileInfo info{};
    ASSERT_EQ(NANDOpen("f.bin", &info, NAND_ACCESS_RW), NAND_RESULT_OK);
    std::uint32_t word = 0;
    std::uint8_t type = 0;
    char home[64];
    struct Case
    {
        Call call;
        // The lambdas capture nothing and so convert to plain function pointers; the shared
        // parameter list lets one loop run all the calls, each lambda using just the arguments it
        // needs.
        std::int32_t (*run)(NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*, char*);
    } cases[] = {
        {Call::Init, [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*, char*) { return NANDInit(); }},
        {Call::GetHomeDir,
         [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*, char* h) { return NANDGetHomeDir(h); }},
        {Call::CreateDir, [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*,
                             char*) { return NANDCreateDir("d", 0x34, 0); }},
        {Call::Create,
         [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*, char*) { return NANDCreate("g", 0x34, 0); }},
        {Call::Open,
         [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*, char*) {
             NANDFileInfo other{};
             const std::int32_t r = NANDOpen("f.bin", &other, NAND_ACCESS_READ);
             if (r == NAND_RESULT_OK) {
                 // The lambda runs many times, and without this close the successful opens would
                 // reach the limit of 15 open files.
                 NANDClose(&other);
             }
             return r;
         }},
        {Call::Read,
         [](NANDFileInfo* i, unsigned char* b, std::uint32_t*, std::uint8_t*, char*) { return NANDRead(i, b, 32); }},
        {Call::Write,
         [](NANDFileInfo* i, unsigned char* b, std::uint32_t*, std::uint8_t*, char*) { return NANDWrite(i, b, 32); }},
        {Call::Delete,
         [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*, char*) { return NANDDelete("f.bin"); }},
        {Call::Rename, [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*,
                          char*) { return NANDRename("f.bin", "h.bin"); }},
        {Call::ReadDir, [](NANDFileInfo*, unsigned char*, std::uint32_t* w, std::uint8_t*,
                           char*) { return NANDReadDir(platform::flash::kHomeDir, nullptr, w); }},
        {Call::GetType,
         [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t* t, char*) { return NANDGetType("f.bin", t); }},
        {Call::GetStatus, [](NANDFileInfo*, unsigned char*, std::uint32_t*, std::uint8_t*,
                             char*) { return NANDGetStatus("f.bin", nullptr); }},
        {Call::Check,
         [](NANDFileInfo*, unsigned char*, std::uint32_t* w, std::uint8_t*, char*) { return NANDCheck(1, 1, w); }},
        {Call::FreeBlocks,
         [](NANDFileInfo*, unsigned char*, std::uint32_t* w, std::uint8_t*, char*) {
             std::uint32_t entries = 0;
             return NANDFreeBlocks(w, &entries);
         }},
    };
    // All the named result codes, plus 0 and 7: a call can also be made to claim success, or a
    // count, without having done anything.
    const std::int32_t results[] = {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -64, -128, 7};
    for (const Case& c : cases) {
        for (std::int32_t result : results) {
            SCOPED_TRACE(static_cast<int>(c.call));
            SCOPED_TRACE(result);
            const std::vector<std::string> before = Tree();
            // Taken afresh on each pass, because the clean-up at the end of the loop also calls
            // Delete, Rename and Create.
            const int calls = platform::flash::CallCount(c.call);
            platform::flash::InjectResult(c.call, result);
            EXPECT_EQ(c.run(&info, m_buffer, &word, &type, home), result);
            // The failed call did nothing; the next one works again.
            EXPECT_EQ(Tree(), before);
            // Not compared with 0 exactly, since NANDRead and NANDWrite return a byte count.
            EXPECT_GE(c.run(&info, m_buffer, &word, &type, home), 0);
            // Both runs count, including the one that was answered by the injected result.
            EXPECT_EQ(platform::flash::CallCount(c.call), calls + 2);
            // Undoes whatever the second run did, so the next pass finds f.bin and neither d nor
            // g. The results are ignored because some of these calls are bound to fail: after the
            // Rename case h.bin is moved back and the create finds f.bin existing; after the
            // Delete case the rename finds nothing and the create makes f.bin anew.
            NANDDelete("d");
            NANDDelete("g");
            NANDRename("h.bin", "f.bin");
            NANDCreate("f.bin", 0x34, 0);
        }
    }
    // An injection can wait for a number of calls of its kind.
    platform::flash::InjectResult(Call::GetType, NAND_RESULT_ECC_CRIT, 1);
    // skip is 1, so the first call passes, the second takes the result and the third shows that
    // the injection is spent.
    EXPECT_EQ(NANDGetType("f.bin", &type), NAND_RESULT_OK);
    EXPECT_EQ(NANDGetType("f.bin", &type), NAND_RESULT_ECC_CRIT);
    EXPECT_EQ(NANDGetType("f.bin", &type), NAND_RESULT_OK);
    // A close that reports a failure still releases the record.
    platform::flash::InjectResult(Call::Close, NAND_RESULT_CORRUPT);
    // Close has no row in the table above: the record is gone after a failed close too, so running
    // it a second time could not succeed.
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_CORRUPT);
    EXPECT_EQ(platform::flash::OpenFileCount(), 0);
}

TEST_F(NANDTest, ShortTransfersMoveOnlyPartOfTheData)
{
    MakeFile("f.bin", 128, 0);
    NANDFileInfo info{};
    ASSERT_EQ(NANDOpen("f.bin", &info, NAND_ACCESS_RW), NAND_RESULT_OK);
    platform::flash::InjectShortTransfer(Call::Read, 40);
    EXPECT_EQ(NANDRead(&info, m_buffer, 64), 40);
    EXPECT_EQ(NANDRead(&info, m_buffer, 32), 32);
    // The position moves by the bytes really transferred: after 40 bytes the next read starts at
    // offset 40, where the pattern value is also 40.
    EXPECT_EQ(m_buffer[0], 40);
    platform::flash::InjectShortTransfer(Call::Write, 16);
    EXPECT_EQ(NANDWrite(&info, m_buffer, 64), 16);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
    // The 16 bytes fall inside the existing 128, so the file does not grow.
    EXPECT_EQ(HostFile("f.bin").size(), 128u);
}

TEST_F(NANDTest, QuotaLimitsSpaceAndEntries)
{
    platform::flash::SetQuota(2, 3);
    std::uint32_t bytes = 0;
    std::uint32_t entries = 0;
    ASSERT_EQ(NANDFreeBlocks(&bytes, &entries), NAND_RESULT_OK);
    EXPECT_EQ(bytes, 2 * NAND_BLOCK_SIZE);
    EXPECT_EQ(entries, 3u);

    // 16 KB + 32 bytes take two blocks; one byte more would need a third.
    ASSERT_EQ(NANDCreate("big.bin", 0x34, 0), NAND_RESULT_OK);
    NANDFileInfo info{};
    ASSERT_EQ(NANDOpen("big.bin", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    // Four writes of 4096 fill the first block exactly; the 32 bytes after them open the second.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(NANDWrite(&info, m_buffer, 4096), 4096);
    }
    EXPECT_EQ(NANDWrite(&info, m_buffer, 32), 32);
    // 16416 + 16384 is 32800 bytes, 32 more than the two blocks hold.
    EXPECT_EQ(NANDWrite(&info, m_buffer, 16384), NAND_RESULT_MAXBLOCKS);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
    // The refused write left nothing behind, not even the part that would have fitted.
    EXPECT_EQ(HostFile("big.bin").size(), 16384u + 32u);

    std::uint32_t answer = 0;
    // One entry is in use, so two more reach the quota of three exactly, which still fits.
    ASSERT_EQ(NANDCheck(0, 2, &answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, 0u);
    ASSERT_EQ(NANDCheck(1, 3, &answer), NAND_RESULT_OK);
    // One more block would make 3 of 2 and three more entries 4 of 3, so both home bits are set.
    EXPECT_EQ(answer, NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_HOME_NO_ENTRIES);
    platform::flash::SetSystemFree(0, 0);
    ASSERT_EQ(NANDCheck(1, 1, &answer), NAND_RESULT_OK);
    // One more entry fits the title's quota (2 of 3), so that bit stays clear, while the empty
    // system adds both of its own.
    EXPECT_EQ(answer, NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE | NAND_CHECK_SYS_NO_ENTRIES);
    // Gives the system room again, so that the results below come from the title's quota alone.
    platform::flash::SetSystemFree(100, 100);

    ASSERT_EQ(NANDCreateDir("d", 0x34, 0), NAND_RESULT_OK);
    ASSERT_EQ(NANDCreate("d/e", 0x34, 0), NAND_RESULT_OK);
    // big.bin, d and d/e make three entries: those inside folders count towards the quota like
    // those directly in the home folder.
    EXPECT_EQ(NANDCreate("d/f", 0x34, 0), NAND_RESULT_MAXFILES);
    EXPECT_EQ(NANDCreateDir("g", 0x34, 0), NAND_RESULT_MAXFILES);
    ASSERT_EQ(NANDFreeBlocks(&bytes, &entries), NAND_RESULT_OK);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(entries, 0u);
}

TEST_F(NANDTest, StopCutsAWriteAndKeepsWhatReachedTheFlash)
{
    MakeFile("f.bin", 32, 0);
    NANDFileInfo info{};
    ASSERT_EQ(NANDOpen("f.bin", &info, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    for (int i = 0; i < 128; ++i) {
        m_buffer[i] = 0xAB;
    }
    // Armed after MakeFile, whose 32 bytes would otherwise count towards the 100.
    platform::flash::StopAfterBytesWritten(100);
    EXPECT_EQ(NANDWrite(&info, m_buffer, 64), 64);
    // The first write used 64 of the 100 bytes, so this one stores 36 and is then cut. It reports
    // the failure, not the 36.
    EXPECT_EQ(NANDWrite(&info, m_buffer, 64), NAND_RESULT_FATAL_ERROR);
    EXPECT_TRUE(platform::flash::IsStopped());
    // Nothing works until the restart.
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_FATAL_ERROR);
    EXPECT_EQ(NANDGetStatus("f.bin", nullptr), NAND_RESULT_FATAL_ERROR);
    platform::flash::Restart();
    EXPECT_FALSE(platform::flash::IsStopped());
    // The close above failed, so it is the restart that dropped the open file.
    EXPECT_EQ(platform::flash::OpenFileCount(), 0);
    const std::vector<unsigned char> bytes = HostFile("f.bin");
    // Both writes started from position 0 of the 32-byte file: 64 + 36 bytes, the last one at
    // index 99.
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_EQ(bytes[99], 0xAB);

    // A stop at a given call happens before that call does anything.
    platform::flash::StopAtCall(Call::Rename);
    EXPECT_EQ(NANDRename("f.bin", "g.bin"), NAND_RESULT_FATAL_ERROR);
    platform::flash::Restart();
    // The file still has its old name, so the stopped rename did not touch it. A null status is
    // accepted when only the existence matters.
    EXPECT_EQ(NANDGetStatus("f.bin", nullptr), NAND_RESULT_OK);
}

TEST(NANDBanner, HeaderCarriesFlagsSpeedsAndBigEndianTexts)
{
    static NANDBanner banner;
    // Filled with a non-zero pattern first, so that a byte NANDInitBanner does not clear would
    // show in the zero checks below.
    std::memset(banner.bytes, 0x5A, sizeof(banner.bytes));
    NANDInitBanner(&banner, 0, u"Snow", u"A very long comment that does not fit in the field");
    // 0xA0 header + 0x6000 image (192 * 64 * 2) + 0x1200 icon (48 * 48 * 2).
    EXPECT_EQ(sizeof(banner.bytes), 0x72A0u);
    EXPECT_EQ(banner.bytes[0], 'S');
    EXPECT_EQ(NANDGetBannerFlags(&banner), 0u);
    NANDSetBannerFlags(&banner, 0x10);
    // The flags are stored big-endian, so the low byte is the last of the four.
    EXPECT_EQ(banner.bytes[NAND_BANNER_FLAGS_OFFSET + 3], 0x10);
    NANDSetIconSpeed(&banner, 0, 3);
    NANDSetIconSpeed(&banner, 1, 0);
    NANDSetIconSpeed(&banner, 2, 2);
    EXPECT_EQ(NANDGetIconSpeed(&banner, 0), 3);
    EXPECT_EQ(NANDGetIconSpeed(&banner, 1), 0);
    EXPECT_EQ(NANDGetIconSpeed(&banner, 2), 2);
    // Icon n sits at bit 2 * n: 3 for icon 0, 0 for icon 1 and 2 << 4 for icon 2 give 0x23. Eight
    // icons fill 16 bits, and the low byte comes second.
    EXPECT_EQ(banner.bytes[NAND_BANNER_SPEED_OFFSET + 1], 0x23);

    const unsigned char* title = banner.bytes + NAND_BANNER_TITLE_OFFSET;
    // Two bytes per character, high byte first: S is at 0 and 1, w at 6 and 7, the terminator at 8
    // and 9.
    EXPECT_EQ(title[0], 0);
    EXPECT_EQ(title[1], 'S');
    EXPECT_EQ(title[7], 'w');
    EXPECT_EQ(title[9], 0);
    // The comment is cut to 31 characters and keeps its terminator.
    const unsigned char* comment = banner.bytes + NAND_BANNER_COMMENT_OFFSET;
    // The 31st character, index 30, is the n of "not"; its low byte is at 2 * 30 + 1. The
    // terminator then takes bytes 62 and 63, the end of the field.
    EXPECT_EQ(comment[61], 'n');
    EXPECT_EQ(comment[62], 0);
    EXPECT_EQ(comment[63], 0);
    // Images start cleared, right after the header.
    EXPECT_EQ(NANDGetBannerImage(&banner), banner.bytes + 0xA0);
    EXPECT_EQ(NANDGetBannerIcon(&banner), banner.bytes + 0xA0 + 0x6000);
    EXPECT_EQ(banner.bytes[0x72A0 - 1], 0);
}

} // namespace
