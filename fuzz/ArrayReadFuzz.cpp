// Reads arbitrary bytes as the payload of one data-file block into owned arrays of every reading
// form: character arrays (one bulk read), words, nested arrays of elements with their own reader,
// an array of owned objects and nested arrays of handles. The harness writes the file header and
// the block header itself so every input reaches the counts. Each file is read twice into the same
// arrays, so the second pass reads over what the first one made; everything must go back to the
// pool afterwards. Seeds and a dictionary of the class ids and markers (tools/fuzzseeds) lead it
// to the owned objects and the handles.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "core/containers/cBaseArray.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cHandle.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "platform/disc/DVDControl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Ids 744 to 749 are free in the program.
class fItem : public cBase
{
    SNOW_TYPE(fItem)
public:
    explicit fItem(cBase* owner) : cBase(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !cBase::Read(file, pool)) {
            block.Skip();
            return false;
        }
        block.Read(m_word);
        return true;
    }
    void AssignCopy(const cBase*) override {}

    unsigned int m_word = 0;
};

SNOW_DEFINE_TYPE(fItem, cBase, 744)

// An element with its own reader that looks at the block's version.
struct fPair
{
    float v[4] = {0.3f, 0.5f, 0.1f, 0.01f};
    bool Read(cReadBlock& block)
    {
        bool ok = block.Read(v[0]) && block.Read(v[1]) && block.Read(v[2]);
        return ok && (block.GetVersion() < 2 || block.Read(v[3]));
    }
};

// The arrays of one data object, living in the pool like one.
struct fHolder : public cPoolObject
{
    fHolder() : m_objects(nullptr) {}
    cArray<cArray<char>> m_texts;
    cArray<unsigned int> m_words;
    cArray<cArray<fPair>> m_pairs;
    cBaseArray m_objects;
    cArray<cArray<cHandle>> m_handles;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("arrays");
    static cDynamicMemPool pool("Fuzz", 0x40000, 0);
    fItem::Type();
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    // The first byte chooses the block version (the pairs read a fourth value from version 2).
    const uint32_t version = 1 + (data[0] & 1);
    ++data;
    --size;

    std::FILE* out = disc.Create("/Data/arrays.dat");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    FuzzPutU32(out, 0);                                // lead word
    FuzzPutU32(out, static_cast<uint32_t>(20 + size)); // end of the payload
    FuzzPutU32(out, version);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    fHolder* holder = new (&pool, nullptr, 0) fHolder;
    if (holder == nullptr) {
        std::abort();
    }
    for (int pass = 0; pass < 2; ++pass) {
        cFile file;
        if (!file.Open("/Data/arrays.dat")) {
            std::abort();
        }
        {
            cReadBlock block(file, version);
            holder->m_texts.Read(block);
            holder->m_words.Read(block);
            holder->m_pairs.Read(block);
            holder->m_objects.Read(block);
            holder->m_handles.Read(block);
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
            block.Skip();
        }
        file.Close(false);
    }
    delete holder;
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
