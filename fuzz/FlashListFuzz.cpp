// Lists the save folders of the flash home (FindNextSave, FindNextFile) over folders and files with
// arbitrary names, and with a flash fault injected into the listing's calls. Each listing must give
// only folders whose names the flash can hold, each once, and start over once it is exhausted;
// without a fault and within the listing's capacity it gives every such folder.

#include "core/text/cStr.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/eMemCardPlatform.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "platform/flash/NAND.h"
#include "platform/flash/NANDControl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

fs::path g_root;
// The two homes' folders, made once.
std::string g_homes[2];

void RemoveRoot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

bool SetUp()
{
    g_root = FuzzTempFolder("flashlist");
    std::atexit(RemoveRoot);
    g_homes[0] = (g_root / "nand").string();
    g_homes[1] = (g_root / "nand_many").string();
    platform::flash::SetHomeFolder(g_homes[0]);
    fs::create_directories(g_homes[0]);
    fs::create_directories(g_homes[1]);
    if (!eMemCard::Initialize()) {
        std::abort();
    }
    return true;
}

// Memory for what one input keeps in containers: blocks freed by one input serve the next, so that
// an input costs the sanitizer's allocator nothing once the first few have run, and allocates as much
// as it frees (the fuzzer looks for a leak in every input that does not).
std::pmr::memory_resource* InputMemory()
{
    static std::pmr::unsynchronized_pool_resource s_memory;
    return &s_memory;
}

using Names = std::pmr::multiset<std::pmr::string>;

// What the flash can hold as one name: what its listing shows.
bool FlashName(const std::pmr::string& name)
{
    if (name.empty() || name.size() > static_cast<std::size_t>(NAND_MAX_NAME_LENGTH) || name == "." || name == "..") {
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') {
            return false;
        }
    }
    return true;
}

// Lists until the listing is exhausted; a listing never gives more than its capacity.
Names List()
{
    Names names(InputMemory());
    cStr name;
    eMemCard::eFileTime time{};
    for (int i = 0; i <= eMemCardPlatform::kMaxFindNames; ++i) {
        if (!eMemCard::FindNextSave("unused", &name, &time)) {
            return names;
        }
        names.emplace(name.c_str());
    }
    std::abort(); // more entries than the listing can hold
}

// home/name into path (a name has at most 255 bytes).
const char* EntryPath(char (&path)[1024], const std::string& home, const std::pmr::string& name)
{
    std::snprintf(path, sizeof(path), "%s/%s", home.c_str(), name.c_str());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static const bool ready = SetUp();
    const FuzzInput scope;
    (void)ready;
    FuzzedDataProvider input(data, size);
    platform::flash::ResetControls();

    // The home holds exactly the input's entries (names the host cannot make are left out). Entries the
    // input before left that this one names again as the same kind are kept rather than made anew: the
    // listing sorts what it reads, so what the home held before cannot show, and the host's folder work
    // was most of each input's time. What the home holds is remembered rather than listed again.
    // Inputs that fill the listing get a home of their own, where the next such input changes only the
    // last few folders.
    static std::pmr::map<std::pmr::string, bool> s_homes[2] = {std::pmr::map<std::pmr::string, bool>(InputMemory()),
                                                               std::pmr::map<std::pmr::string, bool>(InputMemory())};
    const bool many = input.ConsumeIntegralInRange<int>(0, 63) == 0;
    std::pmr::map<std::pmr::string, bool>& s_home = s_homes[many ? 1 : 0]; // name, whether a folder
    const std::string& home = g_homes[many ? 1 : 0];
    platform::flash::SetHomeFolder(home);
    std::pmr::map<std::pmr::string, bool> wanted(InputMemory()); // name, whether a folder
    const int count = many ? eMemCardPlatform::kMaxFindNames + input.ConsumeIntegralInRange<int>(-2, 2)
                           : input.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < count; ++i) {
        std::pmr::string name(InputMemory());
        if (many) {
            char digits[16];
            std::snprintf(digits, sizeof(digits), "save%d", i);
            name = digits;
        } else {
            // Names of up to 15 bytes stay inside the string: no allocation.
            name = input.ConsumeRandomLengthString(80);
        }
        if (name.empty() || name.find('/') != std::pmr::string::npos || name.find('\0') != std::pmr::string::npos ||
            name == "." || name == ".." || name.size() > 255) {
            continue;
        }
        const bool folder = many || input.ConsumeBool();
        wanted.emplace(std::move(name), folder); // the first entry of a name is the one made
    }
    char path[1024];
    for (auto it = s_home.begin(); it != s_home.end();) {
        const auto found = wanted.find(it->first);
        if (found == wanted.end() || found->second != it->second) {
            // A file, or a folder this harness made and left empty.
            (it->second ? rmdir : unlink)(EntryPath(path, home, it->first));
            it = s_home.erase(it);
        } else {
            ++it;
        }
    }
    Names folders(InputMemory());
    std::size_t entries = 0;
    for (const auto& [name, folder] : wanted) {
        if (s_home.count(name) == 0) {
            EntryPath(path, home, name);
            if (folder) {
                if (mkdir(path, 0777) != 0) {
                    continue;
                }
            } else {
                const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
                const bool written = fd >= 0 && write(fd, "x", 1) == 1;
                if (fd >= 0) {
                    close(fd);
                }
                if (!written) {
                    continue;
                }
            }
            s_home.emplace(name, folder);
        }
        if (FlashName(name)) {
            ++entries;
            if (folder) {
                folders.insert(name);
            }
        }
    }

    // Maybe a fault in one of the listing's calls.
    bool fault = false;
    if (input.ConsumeBool()) {
        static const std::int32_t kResults[] = {NAND_RESULT_BUSY,    NAND_RESULT_CORRUPT,  NAND_RESULT_ECC_CRIT,
                                                NAND_RESULT_INVALID, NAND_RESULT_NOEXISTS, NAND_RESULT_FATAL_ERROR};
        const platform::flash::Call call =
            input.ConsumeBool() ? platform::flash::Call::ReadDir : platform::flash::Call::GetType;
        platform::flash::InjectResult(call, kResults[input.ConsumeIntegralInRange<int>(0, 5)],
                                      input.ConsumeIntegralInRange<int>(0, 3));
        fault = true;
    }

    const bool fits = entries > 0 && entries <= static_cast<std::size_t>(eMemCardPlatform::kMaxFindNames);
    const Names none(InputMemory());
    const Names& expected = fits ? folders : none;
    const Names first = List();
    for (const std::pmr::string& name : first) {
        Check(first.count(name) == 1 && folders.count(name) == 1);
    }
    Check(fault || first == expected);
    // Exhausted: the next listing starts over and gives every folder again.
    platform::flash::ResetControls();
    Check(List() == expected);
    return 0;
}
