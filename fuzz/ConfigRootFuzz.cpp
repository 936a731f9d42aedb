// Loads the configuration root from arbitrary bytes exactly as `snowvale` loads it: the root's data
// file with its object header and part, then its four records created through the type table from
// the class ids the file names and read in the global pool. A load that succeeds leaves live
// platform and engine configurations that the language start-up then reads; destroying the root
// takes every record and the live instances with it.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes
// (packed when mode bit 0 is set, left out when bit 1 is set).

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/text/cLanguage.h"
#include "fuzz/FuzzDisc.h"
#include "tools/sampledisc/SampleConfiguration.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Disc disc;
    disc.NextInput();
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::FILE* out = disc.Create(sConfigurationRoot::GetPath().c_str());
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
    const unsigned int usedBefore = global->GetAllocator()->GetUsedSize();
    Check(cConfigBase::s_pInstance == nullptr && eConfigBase::s_pInstance == nullptr);
    {
        sConfigurationRoot root;
        const sConfigurationRoot::eResult result = root.Load();
        if (result == sConfigurationRoot::kLoaded) {
            Check(cConfigBase::s_pInstance != nullptr && eConfigBase::s_pInstance != nullptr);
            // The program's next step: the languages the configuration supports.
            s_sCommandLine = "/language=french";
            Check(cLanguage::Initialize());
            Check(cLanguage::GetLanguageName(cLanguage::GetTextLanguage()) != nullptr);
            s_sCommandLine = nullptr;
        }
    }
    Check(cConfigBase::s_pInstance == nullptr && eConfigBase::s_pInstance == nullptr);
    // The global pool is linear: what the records took comes back only with a reset, which the
    // program never needs (its records live to the end). Nothing else lives in it here.
    Check(usedBefore == 0);
    global->GetAllocator()->Reset();
    return 0;
}
