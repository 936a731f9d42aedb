// Loads the configuration root from arbitrary bytes exactly as start-up loads it: a gcConfiguration
// built in the global pool with its four children, then Load, which reads the root's data file (its
// object header and part, then the four children as nested objects created through the type table
// from the class ids the file names) and resets the root. Whatever the file holds, the root stays
// the current one, each child is absent or of exactly its expected class, and the live
// configuration records are the root's children; a load that succeeds leaves configurations that
// the language start-up then reads. Destroying the root takes every child and live record with it.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes
// (packed when mode bit 0 is set, left out when bit 1 is set).

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcLoadingScreen.h"
#include "net/network/nwConfigBase.h"
#include "tools/sampledisc/SampleObjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The program's classes, the sample disc's among them, are all registered: the file may name any.
struct Disc : FuzzDisc
{
    Disc() : FuzzDisc("configroot") { sRegisterSampleTypes(); }
};

bool NoLiveRecords()
{
    return gcConfiguration::s_pInstance == nullptr && cConfigBase::s_pInstance == nullptr &&
           eConfigBase::s_pInstance == nullptr && nwConfigBase::s_pInstance == nullptr &&
           gcConfig::s_pInstance == nullptr && gcLoadingScreen::s_pLoadingScreen == nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Disc disc;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    cStr path;
    cObject::BuildFilename(gcConfiguration::Type(), cGUID(1, 1), false, false, &path);
    std::FILE* out = disc.Create(path.c_str());
    if (out == nullptr) {
        return 0;
    }
    if ((mode & 2) == 0) {
        FuzzPutFileHeader(out, (mode & 1) != 0);
    }
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    cMemPool* global = cMemPool::AllocGlobalPool();
    Check(NoLiveRecords());
    Check(global->GetAllocator()->GetUsedSize() == 0);
    gcConfiguration* root = new (global) gcConfiguration(nullptr);
    Check(root != nullptr);
    const bool loaded = root->Load();
    Check(gcConfiguration::s_pInstance == root);
    for (int i = 0; i < gcConfiguration::kNumChildren; ++i) {
        const cBase* child = root->GetChild(i);
        Check(child == nullptr || child->IsExactlyA(gcConfiguration::GetChildType(i)));
    }
    if (const cBase* core = root->GetChild(gcConfiguration::kCore)) {
        Check(cConfigBase::s_pInstance == core);
    }
    if (const cBase* engine = root->GetChild(gcConfiguration::kEngine)) {
        Check(eConfigBase::s_pInstance == engine);
    }
    if (const cBase* game = root->GetChild(gcConfiguration::kGame)) {
        Check(gcConfig::s_pInstance == game);
    }
    if (loaded && cConfigBase::s_pInstance != nullptr) {
        // Start-up's next step that reads the configuration: the languages it supports.
        s_sCommandLine = "/language=french";
        Check(cLanguage::Initialize());
        Check(cLanguage::GetLanguageName(cLanguage::GetTextLanguage()) != nullptr);
        s_sCommandLine = nullptr;
    }
    delete root;
    Check(NoLiveRecords());
    // The global pool is linear: what the root took comes back only with a reset, which the
    // program never needs (its root lives to the end). Nothing else lives in it here.
    global->GetAllocator()->Reset();
    return 0;
}
