// Reads arbitrary bytes as a data file of a few registered classes, through the disc stand-in and
// the file system, with every polymorphic path of the reader: creation, reading over an existing
// object, skipping, classes that cannot be created and nested objects. Half of the inputs get a
// valid file header so the fuzzer reaches the blocks quickly.

#include "core/objects/cBase.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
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
class fLeaf : public cBase
{
    SNOW_TYPE(fLeaf)
public:
    explicit fLeaf(cBase* owner) : cBase(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !cBase::Read(file, pool)) {
            block.Skip();
            return false;
        }
        block.Read(m_word);
        block.Read(m_flag);
        block.Read(m_float);
        block.Read(m_half);
        return true;
    }
    void AssignCopy(const cBase*) override {}

    unsigned int m_word = 0;
    bool m_flag = false;
    float m_float = 0;
    unsigned short m_half = 0;
};

class fDerived : public fLeaf
{
    SNOW_TYPE(fDerived)
public:
    explicit fDerived(cBase* owner) : fLeaf(owner) {}
    ~fDerived() override { delete m_pChild; }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 2);
        if ((block.GetVersion() != 1 && block.GetVersion() != 2) || !fLeaf::Read(file, pool)) {
            block.Skip();
            return false;
        }
        block.Read(m_extra);
        if (block.GetVersion() >= 2) {
            return block.ReadBase(pool, this, m_pChild);
        }
        return true;
    }

    unsigned int m_extra = 0;
    fLeaf* m_pChild = nullptr;
};

class fAbstract : public cBase
{
    SNOW_TYPE(fAbstract)
public:
    explicit fAbstract(cBase* owner) : cBase(owner) {}
};

class fList : public cBase
{
    SNOW_TYPE(fList)
public:
    static constexpr unsigned int kMax = 8;
    explicit fList(cBase* owner) : cBase(owner) {}
    ~fList() override
    {
        for (cBase* item : m_items) {
            delete item;
        }
    }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1) {
            block.Skip();
            return false;
        }
        unsigned int count = 0;
        block.Read(count);
        // The count is outside input: stop at the end of the file instead of spinning on it.
        for (unsigned int i = 0; i < count && file.GetCurrentPos() < file.GetSize(); ++i) {
            if (i < kMax) {
                block.ReadBase(pool, this, m_items[i]);
            } else {
                block.SkipBase();
            }
        }
        return true;
    }
    void AssignCopy(const cBase*) override {}

    cBase* m_items[kMax] = {};
};

class fNullNew : public cBase
{
    SNOW_TYPE(fNullNew)
public:
    explicit fNullNew(cBase* owner) : cBase(owner) {}
    void AssignCopy(const cBase*) override {}
};

SNOW_DEFINE_TYPE(fLeaf, cBase, 744)
SNOW_DEFINE_TYPE(fDerived, fLeaf, 745)
SNOW_DEFINE_ABSTRACT_TYPE(fAbstract, cBase, 746)
SNOW_DEFINE_TYPE(fList, cBase, 747)

const cType* fNullNew::s_pType = nullptr;
const cType* fNullNew::Type()
{
    return cRegisterType<fNullNew, cBase>(s_pType, 748, &fNullNew::New, {});
}
const cType* fNullNew::GetType() const
{
    return Type();
}
cBase* fNullNew::New(cMemPool*, cBase*)
{
    return nullptr;
}
cNewFunc fNullNew::GetNewFunc()
{
    return &fNullNew::New;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("data");
    static cDynamicMemPool pool("Fuzz", 0x20000, 0);
    fLeaf::Type();
    fDerived::Type();
    fAbstract::Type();
    fList::Type();
    fNullNew::Type();
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;

    std::FILE* out = disc.Create("/Data/fuzz.dat");
    if (out == nullptr) {
        return 0;
    }
    if ((mode & 1) != 0) {
        FuzzPutFileHeader(out, (mode & 2) != 0);
    }
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const int liveBefore = static_cast<int>(pool.GetAllocator()->GetUsedSize());
    {
        cFile file;
        if (!file.Open("/Data/fuzz.dat")) {
            return 0;
        }
        cBase* kept[2] = {};
        {
            cReadBlock outer(file, 1);
            for (int i = 0; i < 6; ++i) {
                if (((mode >> (2 + i % 6)) & 1) != 0 && i % 3 == 2) {
                    outer.SkipBase();
                } else {
                    // Reading into the same slots twice exercises reading over existing objects.
                    outer.ReadBase(&pool, nullptr, kept[i & 1]);
                }
                if (file.GetCurrentPos() > file.GetSize()) {
                    std::abort();
                }
            }
        }
        delete kept[0];
        delete kept[1];
        file.Close(true);
    }
    // Everything read was freed again.
    if (static_cast<int>(pool.GetAllocator()->GetUsedSize()) != liveBefore) {
        std::abort();
    }
    return 0;
}
