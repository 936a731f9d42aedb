// Takes arbitrary bytes as the found profile headers of a game (any found count, names unterminated or
// unsafe) over a flash home of the target's own holding profile folders, then runs the save-game
// statement's deletions (operations 7 and 12) and load (3) and the save-game value's name and space
// queries with a script text from the input.
//
// A deletion may remove only the folder of the header it names, and only when that header is below the
// found count and its name is terminated within its bytes and safe; every other folder and file of the
// home must stay. Removed folders are written again before the next input.
//
// Input (through FuzzedDataProvider: numbers from the end, headers from the front): the found count (4 bytes), the
// operations' C values (three bytes, signed), the text's length (a byte, at most 24 characters) and characters (two
// bytes each), then up to twelve 36-byte headers taken as they are, bytes the name field never terminates included.

#include "core/memory/cMemPool.h"
#include "engine/platform/eMemCard.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/script/saves/gcValSaveGame.h"
#include "game/script/core/gcValNumber.h"
#include "platform/flash/NANDControl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The profile folders (each with its profile file) and the home's own files.
const char* const kFolders[] = {"Ann", "Bob", "ann", "Vexal0", "Lock", "P01", "a b"};
const char* const kFiles[] = {"globals2.bin", "save0.bin"};

// The script text the name searches read.
class fText : public gcStringValue
{
    SNOW_TYPE(fText)
public:
    using gcStringValue::Get;
    explicit fText(cBase* owner) : gcStringValue(owner) {}
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override
    {
        int n = 0;
        for (; n + 1 < capacity && n < m_nLength; ++n) {
            buffer[n] = m_text[n];
        }
        buffer[n] = u'\0';
    }
    // Fixed storage: the object lives in a pool that is never emptied.
    static constexpr int kMaxLength = 24;
    char16_t m_text[kMaxLength] = {};
    int m_nLength = 0;
};

} // namespace

SNOW_DEFINE_TYPE(fText, gcStringValue, 745)

namespace {

struct Fixture
{
    std::string root = FuzzTempFolder("savegame_script");
    cDynamicMemPool pool{"SaveGameScript", 0x600000, 0};
    gcGame* game = nullptr;
    gcDoSaveGameOp* ops[3] = {};
    gcValNumber* c[3] = {};
    gcValSaveGame* queries[6] = {};
    fText* texts[6] = {};

    Fixture()
    {
        // The fixture is never destroyed: the home goes at exit.
        static std::string s_root;
        s_root = root;
        std::atexit([] {
            std::error_code error;
            fs::remove_all(s_root, error);
        });
        platform::flash::SetHomeFolder(root);
        Check(eMemCard::Initialize());
        game = new (&pool) gcGame(nullptr);
        Check(game != nullptr);
        gcGameSettings& s = game->m_settings;
        s.m_profiles.SetSize(1);
        s.m_saveGameHeaders.SetSize(1, gcSaveGameHeader());
        s.Reset(&pool, false);
        const int codes[] = {gcDoSaveGameOp::kDeleteProfile, gcDoSaveGameOp::kDeleteProfileFlagged,
                             gcDoSaveGameOp::kProfileLoad};
        for (int i = 0; i < 3; ++i) {
            ops[i] = new (&pool) gcDoSaveGameOp(nullptr);
            ops[i]->m_nOp = codes[i];
            c[i] = new (&pool) gcValNumber(ops[i]);
            ops[i]->m_C.Set(c[i]);
        }
        const int kinds[] = {gcValSaveGame::kNameFound, gcValSaveGame::kNameDamaged,  gcValSaveGame::kNameValue,
                             gcValSaveGame::kNameIndex, gcValSaveGame::kNamePlayTime, gcValSaveGame::kSpaceNeeded};
        for (int i = 0; i < 6; ++i) {
            queries[i] = new (&pool) gcValSaveGame(nullptr);
            queries[i]->m_nQuery = kinds[i];
            texts[i] = new (&pool) fText(queries[i]);
            queries[i]->m_pText.Store(texts[i]);
        }
        Restock({});
    }

    // Writes every folder and file that is missing from top.
    void Restock(const std::set<std::string>& top) const
    {
        for (const char* folder : kFolders) {
            const fs::path dir = fs::path(root) / folder;
            if (top.count(folder) == 0) {
                fs::create_directories(dir);
                std::ofstream(dir / (std::string(folder) + ".sav"), std::ios::binary) << "profile";
            }
        }
        for (const char* file : kFiles) {
            if (top.count(file) == 0) {
                std::ofstream(fs::path(root) / file, std::ios::binary) << "file";
            }
        }
    }

    // The names at the top of the home.
    std::set<std::string> Top() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

Fixture& TheFixture()
{
    static Fixture* const s_fixture = new Fixture();
    return *s_fixture;
}

// The folder a deletion of header index may remove: its name when the header is listed, terminated and
// safe; empty otherwise.
std::string Deletable(const gcGameSettings& s, int index)
{
    if (index < 0 || index >= s.m_nFoundProfiles || index >= s.m_profileHeaders.GetSize()) {
        return {};
    }
    const char* name = s.m_profileHeaders[index].name;
    if (std::memchr(name, '\0', gcProfileHeader::kNameSize) == nullptr || !gcGameSettings::IsSafeName(name)) {
        return {};
    }
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fText::Type();
    Fixture& f = TheFixture();
    const FuzzInput scope;
    FuzzedDataProvider in(data, size);
    gcGameSettings& s = f.game->m_settings;

    s.m_nFoundProfiles = in.ConsumeIntegral<int32_t>();
    int cs[3];
    for (int i = 0; i < 3; ++i) {
        cs[i] = in.ConsumeIntegral<int8_t>();
        f.c[i]->SetValue(static_cast<float>(cs[i]));
    }
    char16_t text[fText::kMaxLength];
    const int length = in.ConsumeIntegralInRange<int>(0, fText::kMaxLength);
    for (int i = 0; i < length; ++i) {
        text[i] = static_cast<char16_t>(in.ConsumeIntegral<uint16_t>());
    }
    for (fText* t : f.texts) {
        std::memcpy(t->m_text, text, sizeof(char16_t) * static_cast<std::size_t>(length));
        t->m_nLength = length;
    }
    for (int i = 0; i < s.m_profileHeaders.GetSize(); ++i) {
        gcProfileHeader& header = s.m_profileHeaders[i];
        header = gcProfileHeader();
        unsigned char bytes[gcProfileHeader::kSize] = {};
        const std::size_t got = in.ConsumeData(bytes, sizeof(bytes));
        if (got == 0) {
            continue;
        }
        header.bDamaged = bytes[0];
        std::memcpy(header.name, bytes + 1, sizeof(header.name));
        std::memcpy(header.label, bytes + 12, sizeof(header.label));
        std::memcpy(&header.nPlayTime, bytes + 32, sizeof(header.nPlayTime));
    }

    std::set<std::string> allowed;
    for (int i = 0; i < 3; ++i) {
        if (i < 2) {
            if (std::string name = Deletable(s, cs[i]); !name.empty()) {
                allowed.insert(name);
            }
        }
        f.ops[i]->Evaluate();
    }
    for (gcValSaveGame* query : f.queries) {
        query->Evaluate();
    }
    // A folder goes with everything in it, so the home's top level shows every deletion.
    const std::set<std::string> top = f.Top();
    for (const char* folder : kFolders) {
        Check(top.count(folder) != 0 || allowed.count(folder) != 0);
    }
    for (const char* file : kFiles) {
        // A header may name a file of the home as its folder: that name is the one that may go.
        Check(top.count(file) != 0 || allowed.count(file) != 0);
    }
    f.Restock(top);
    return 0;
}
