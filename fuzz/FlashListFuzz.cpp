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
#include <filesystem>
#include <fstream>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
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

void RemoveRoot()
{
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

bool SetUp()
{
    g_root = FuzzTempFolder("flashlist");
    std::atexit(RemoveRoot);
    platform::flash::SetHomeFolder((g_root / "nand").string());
    fs::create_directories(g_root / "nand");
    fs::create_directories(g_root / "nand_many");
    if (!eMemCard::Initialize()) {
        std::abort();
    }
    return true;
}

// What the flash can hold as one name: what its listing shows.
bool FlashName(const std::string& name)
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
std::multiset<std::string> List()
{
    std::multiset<std::string> names;
    cStr name;
    eMemCard::eFileTime time{};
    for (int i = 0; i <= eMemCardPlatform::kMaxFindNames; ++i) {
        if (!eMemCard::FindNextSave("unused", &name, &time)) {
            return names;
        }
        names.insert(name.c_str());
    }
    std::abort(); // more entries than the listing can hold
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
    // last few folders. What each home holds comes from a pool of its own, so that an input allocates as
    // much as it frees (the fuzzer looks for a leak in every input that does not).
    static std::pmr::unsynchronized_pool_resource s_homeMemory;
    static std::pmr::map<std::pmr::string, bool> s_homes[2] = {
        std::pmr::map<std::pmr::string, bool>(&s_homeMemory),
        std::pmr::map<std::pmr::string, bool>(&s_homeMemory)}; // name, whether a folder
    const bool many = input.ConsumeIntegralInRange<int>(0, 63) == 0;
    std::pmr::map<std::pmr::string, bool>& s_home = s_homes[many ? 1 : 0];
    const fs::path home = g_root / (many ? "nand_many" : "nand");
    platform::flash::SetHomeFolder(home.string());
    std::error_code ec;
    std::map<std::string, bool> wanted; // name, whether a folder
    const int count = many ? eMemCardPlatform::kMaxFindNames + input.ConsumeIntegralInRange<int>(-2, 2)
                           : input.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < count; ++i) {
        std::string name = many ? "save" + std::to_string(i) : input.ConsumeRandomLengthString(80);
        if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
            name == "." || name == ".." || name.size() > 255) {
            continue;
        }
        const bool folder = many || input.ConsumeBool();
        wanted.emplace(std::move(name), folder); // the first entry of a name is the one made
    }
    for (auto it = s_home.begin(); it != s_home.end();) {
        const auto found = wanted.find(std::string(it->first));
        if (found == wanted.end() || found->second != it->second) {
            // A file, or a folder this harness made and left empty.
            (it->second ? rmdir : unlink)((home / it->first).c_str());
            it = s_home.erase(it);
        } else {
            ++it;
        }
    }
    std::set<std::string> folders;
    std::size_t entries = 0;
    for (const auto& [name, folder] : wanted) {
        if (s_home.count(std::pmr::string(name, &s_homeMemory)) == 0) {
            if (folder) {
                fs::create_directory(home / name, ec);
                if (ec) {
                    continue;
                }
            } else {
                std::ofstream file(home / name);
                if (!(file << "x")) {
                    continue;
                }
            }
            s_home.emplace(std::pmr::string(name, &s_homeMemory), folder);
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
    const std::multiset<std::string> expected =
        fits ? std::multiset<std::string>(folders.begin(), folders.end()) : std::multiset<std::string>();
    const std::multiset<std::string> first = List();
    for (const std::string& name : first) {
        Check(first.count(name) == 1 && folders.count(name) == 1);
    }
    Check(fault || first == expected);
    // Exhausted: the next listing starts over and gives every folder again.
    platform::flash::ResetControls();
    Check(List() == expected);
    return 0;
}
