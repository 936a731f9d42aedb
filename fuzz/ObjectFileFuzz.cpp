// Loads whole object files made from arbitrary bytes through a factory: the factory's own file
// (header, factory block, group records with references and embedded data), its localisation file
// and the own file of one referenced text, then cleans the factory up and deletes it.
//
// Input: a mode byte, a big-endian 16-bit split, then the bytes. The bytes before the split are the
// factory's file after its magic and format version (which the harness writes, packed when mode bit
// 0 is set, left out when bit 2 is set); the rest goes, after an ordinary or packed header, into
// the English localisation file (bit 1, packed) and into the text's own file (bit 3). Bit 4 cleans
// the factory up after loading, bit 5 only checks. Bit 6 makes the bytes before the split the game's
// data file instead (read into a game object with its pools, groups, events and settings), bit 7
// a loading screen's (read with a game as its parent factory).

#include "core/files/cFileSystem.h"
#include "core/text/cLanguage.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "platform/disc/DVDControl.h"
#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/sampledisc/SampleObjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The sample disc's types are registered once with the disc.
struct Disc : FuzzDisc
{
    Disc() : FuzzDisc("objects") { sRegisterSampleTypes(); }

    // Writes bytes to the disc path, after the format's magic and version unless header is false.
    void Put(const std::string& path, bool header, bool packed, const uint8_t* data, size_t size) const
    {
        std::FILE* out = Create(path);
        if (out == nullptr) {
            return;
        }
        if (header) {
            FuzzPutFileHeader(out, packed);
        }
        if (size > 0) {
            std::fwrite(data, 1, size, out);
        }
        std::fclose(out);
    }
};

std::string GuidText(const snowsample::Guid& guid)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%08X%08X", guid.high, guid.low);
    return text;
}

// Reads a game or a loading screen file; whatever it holds, deleting them takes every object they
// made with them and leaves no current game, map or loading screen.
void LoadGameObject(const Disc& disc, uint8_t mode, const uint8_t* data, size_t size)
{
    static const std::string gamePath = "/Games/0000000100000001.gam";
    static const std::string screenPath = "/LoadingScreens/4C53000000000001.ls";
    const bool screen = (mode & 128) != 0;
    disc.Put(screen ? screenPath : gamePath, (mode & 4) == 0, (mode & 1) != 0, data, size);
    const int liveBefore = FuzzLiveObjects();
    {
        cDynamicMemPool pool("GameFuzz", 0x80000, 0);
        gcGame* game = new (&pool) gcGame(nullptr);
        if (game == nullptr) {
            std::abort();
        }
        if (screen) {
            cDynamicMemPool loading("ScreenFuzz", 0x40000, 0);
            gcLoadingScreen* loaded = new (&loading) gcLoadingScreen(game);
            if (loaded == nullptr) {
                std::abort();
            }
            loaded->SetGUID(cGUID(0x4C530000, 1));
            loaded->Load();
            delete loaded;
        } else {
            game->Load();
            if (game->GetMapIndex(cGUIDT<gcMap>()) != -1) {
                std::abort();
            }
        }
        delete game;
        // Everything the game made went back to the pool it was made in.
        if (pool.GetAllocator()->GetUsedSize() != 0) {
            std::abort();
        }
    }
    if (FuzzLiveObjects() != liveBefore || gcGame::s_pGame != nullptr || gcLoadingScreen::s_pLoadingScreen != nullptr ||
        gcMap::Get() != nullptr) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Disc disc;
    static const std::string factoryPath = "/Samples/" + GuidText(snowsample::kSampleFactory) + ".smp";
    static const std::string localisedPath = "/Samples/eng/" + GuidText(snowsample::kSampleFactory) + ".loc";
    static const std::string textPath = "/SampleTexts/" + GuidText(snowsample::kFarewell) + ".stx";
    const FuzzInput scope;
    if (size < 3) {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t split = (size_t(data[1]) << 8) | data[2];
    data += 3;
    size -= 3;
    if (split > size) {
        split = size;
    }

    if ((mode & 0xC0) != 0) {
        LoadGameObject(disc, mode, data, split);
        return 0;
    }
    disc.Put(factoryPath, (mode & 4) == 0, (mode & 1) != 0, data, split);
    if ((mode & 2) != 0) {
        disc.Put(localisedPath, true, true, data + split, size - split);
    } else {
        disc.Remove(localisedPath);
    }
    if ((mode & 8) != 0) {
        disc.Put(textPath, true, false, data + split, size - split);
    } else {
        disc.Remove(textPath);
    }
    cLanguage::s_languages[0] = cLanguage::kEnglish;

    const int liveBefore = FuzzLiveObjects();
    {
        cDynamicMemPool pool("ObjectFuzz", 0x40000, 0);
        sSampleFactory* factory = new (&pool) sSampleFactory(nullptr);
        if (factory == nullptr) {
            std::abort();
        }
        factory->SetGUID(cGUID(snowsample::kSampleFactory.high, snowsample::kSampleFactory.low));
        pool.SetOwner(factory);
        factory->Load();
        if ((mode & 16) != 0) {
            factory->Clean((mode & 32) != 0);
        }
        // Copies go through the pool's factory into the same groups.
        int count = 0;
        cGroup** groups = factory->GetGroups(&count);
        for (int i = 0; i < count; ++i) {
            if (groups[i] != nullptr && groups[i]->GetFirstObject() != nullptr) {
                cBase* copy = groups[i]->GetFirstObject()->Copy(&pool, nullptr);
                if (copy != nullptr && copy->GetOwner() != groups[i]) {
                    std::abort();
                }
            }
        }
        delete factory;
    }
    // Deleting the factory took every object it made out of the instance table.
    if (FuzzLiveObjects() != liveBefore) {
        std::abort();
    }
    return 0;
}
