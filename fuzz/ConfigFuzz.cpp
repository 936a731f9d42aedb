// Reads arbitrary bytes as the payload of a data file holding names, GUIDs, references and
// configuration records (platform, engine, game and map lighting), and as bit streams holding names, GUIDs, handles and
// time values. A stand-in factory behind the pool finds, loads and creates the referenced objects, so every path of
// reference resolution runs; afterwards everything made is freed again.

#include "core/objects/cConfigWii.h"
#include "core/objects/cFactory.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/objects/cHandle.h"
#include "core/files/cInStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/files/cReadBlock.h"
#include "core/system/cTimeValue.h"
#include "core/objects/eConfigBase.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcConfig.h"
#include "game/core/gcLightingConfig.h"
#include "platform/disc/DVDControl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Ids 740 and 741 are free in the program.
class fObject : public cObject
{
    SNOW_TYPE(fObject)
public:
    explicit fObject(cBase* owner) : cObject(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !cNamed::Read(file, pool)) {
            block.Skip();
            return false;
        }
        block.Read(m_word);
        return true;
    }
    void AssignCopy(const cBase*) override {}

    unsigned int m_word = 0;
};

class fExternal : public fObject
{
    SNOW_TYPE(fExternal)
public:
    explicit fExternal(cBase* owner) : fObject(owner) {}
};

SNOW_DEFINE_TYPE(fObject, cObject, 740)
SNOW_DEFINE_TYPE(fExternal, fObject, 741, nullptr, nullptr, cType::kFlagExternal)

// A flat list of objects in one pool.
struct Factory
{
    static constexpr int kMax = 64;
    cMemPool* pool = nullptr;
    cObject* objects[kMax] = {};
    int count = 0;

    cObject* Make(const cType* type, const cGUID& guid)
    {
        // Like a factory's groups, only resource classes are made. Factories (maps, regions, games)
        // are not: one made in the pool becomes the pool's owner, and the resolver would then take
        // it for this list.
        if (count == kMax || type->GetNewFunc() == nullptr || !type->IsDerivedFrom(cObject::Type()) ||
            type->IsDerivedFrom(cFactory::Type())) {
            return nullptr;
        }
        cObject* object = dcast<cObject*>(type->GetNewFunc()(pool, nullptr));
        if (object == nullptr) {
            return nullptr;
        }
        object->SetGUID(guid);
        if (!cManager::Add(object)) {
            delete object;
            return nullptr;
        }
        objects[count++] = object;
        return object;
    }
    void Clear()
    {
        for (int i = 0; i < count; ++i) {
            delete objects[i];
        }
        count = 0;
    }
};

cObject* Find(void* factory, const cType* type, const cGUID& guid, bool)
{
    Factory* f = static_cast<Factory*>(factory);
    for (int i = 0; i < f->count; ++i) {
        if (f->objects[i]->IsA(type) && f->objects[i]->GetGUID() == guid) {
            return f->objects[i];
        }
    }
    return nullptr;
}

cObject* Load(void* factory, const cType* type, const cGUID& guid, unsigned int, cFile* file, bool)
{
    Factory* f = static_cast<Factory*>(factory);
    cObject* object = f->Make(type, guid);
    if (object != nullptr) {
        if (file->IsPacked() || !type->IsExternal()) {
            object->Read(*file, f->pool);
        } else {
            object->SetFlags(object->GetFlags() | cObject::kFlagNotLoaded);
        }
        object->SetFlags(object->GetFlags() | cObject::kFlagLoaded);
    }
    return object;
}

cObject* Create(void* factory, const cType* type, const cGUID& guid, bool, unsigned int, bool)
{
    return static_cast<Factory*>(factory)->Make(type, guid);
}

const cReferenceResolver s_resolver = {&Find, &Load, &Create};

void ReadFileForm(uint8_t mode, cMemPool& pool)
{
    cFile file;
    if (!file.Open("/Data/fuzz.cfg")) {
        return;
    }
    {
        cReadBlock outer(file, 1);
        cHandle handle;
        for (int i = 0; i < 8 && file.GetCurrentPos() < file.GetSize(); ++i) {
            switch (((mode >> 2) + i) % 10) {
            case 0:
            case 1:
                handle.Read(outer, &pool);
                break;
            case 2: {
                cName name;
                name.Read(outer);
                cGUID guid;
                guid.Read(outer);
                break;
            }
            case 3: {
                cConfigWii* config = static_cast<cConfigWii*>(cConfigWii::New(&pool, nullptr));
                if (config != nullptr) {
                    config->Read(file, &pool);
                    delete config;
                }
                break;
            }
            case 4: {
                eConfigBase* config = static_cast<eConfigBase*>(eConfigBase::New(&pool, nullptr));
                if (config != nullptr) {
                    config->Read(file, &pool);
                    delete config;
                }
                break;
            }
            case 5: {
                fObject named(nullptr);
                named.Read(file, &pool);
                break;
            }
            case 8: {
                // A refused record leaves every value as it was; an accepted one makes a budget.
                gcConfig config(nullptr);
                const int before = config.m_gamePoolSize;
                if (config.Read(file, &pool)) {
                    if (config.m_presets[1].mapSize < 0 || config.m_presets[0].mapAudioSize < 0) {
                        std::abort();
                    }
                } else if (config.m_gamePoolSize != before) {
                    std::abort();
                }
                break;
            }
            case 9: {
                gcLightingConfig lighting(nullptr);
                if (lighting.Read(file, &pool) && lighting.m_fSetting6 != 1.0f) {
                    std::abort();
                }
                break;
            }
            default:
                handle.Read(outer, nullptr); // no factory behind the pool
                break;
            }
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
        }
    }
    file.Close(true);
}

void ReadStreamForm(const uint8_t* data, size_t size)
{
    cInStream in(data, static_cast<int>(size));
    for (int i = 0; i < 16 && in.GetRemainingBits() > 0; ++i) {
        cName name;
        name.Read(in);
        if (name.GetLength() > cName::kMaxLength || name.Get()[cName::kMaxLength] != 0) {
            std::abort();
        }
        cGUID guid;
        guid.Read(in);
        cHandle handle;
        handle.Read(in);
        cTimeValue time;
        time.Read(in);
    }
    if (in.GetPosition() > static_cast<int>(size) * 8) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("config");
    static cDynamicMemPool pool("ConfigFuzz", 0x40000, 0);
    static Factory factory;
    fObject::Type();
    fExternal::Type();
    factory.pool = &pool;
    const FuzzInput scope;
    pool.SetOwner(&factory);
    cReferenceResolver::s_pResolver = &s_resolver;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;

    std::FILE* out = disc.Create("/Data/fuzz.cfg");
    if (out == nullptr) {
        return 0;
    }
    // A valid header and outer block around the input, so the fuzzer starts inside the records.
    FuzzPutFileHeader(out, (mode & 1) != 0);
    FuzzPutU32(out, 0);
    FuzzPutU32(out, static_cast<uint32_t>(20 + size));
    FuzzPutU32(out, 1);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const auto usedBefore = pool.GetAllocator()->GetUsedSize();
    if ((mode & 2) != 0) {
        ReadStreamForm(data, size);
    } else {
        ReadFileForm(mode, pool);
    }
    factory.Clear();
    // Everything read or made was freed again, and no live record outlived its owner.
    if (pool.GetAllocator()->GetUsedSize() != usedBefore || cConfigBase::s_pInstance != nullptr ||
        eConfigBase::s_pInstance != nullptr) {
        std::abort();
    }
    return 0;
}
