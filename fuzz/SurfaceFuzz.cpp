// Reads arbitrary bytes as collision-surface blocks: the engine surface's block, a surface set, a
// surface-property table or a single surface property, up to three in a row, the first byte choosing the
// readers; the harness writes the file header. A table that reads is fitted to its properties again, copied,
// visited and asked for the record of every pair of its properties (and some beyond them), also through
// surfaces that name it; a surface that reads is paired with the last table read; a set is copied and visited.
// Everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "game/core/content/gcSurface.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Visit(cBase* object)
{
    int count = 0;
    object->VisitReferences(
        0x200, nullptr, [](cBase*, cBase*, void* context) { ++*static_cast<int*>(context); }, &count, 0);
}

// Every pair of the table's properties and a few beyond, directly and through two surfaces naming it.
void AskPairs(const eSurfacePropertyTable& table)
{
    gcSurface a(nullptr);
    gcSurface b(nullptr);
    a.m_hPropertyTable = table.GetHandle();
    b.m_hPropertyTable = table.GetHandle();
    const int n = table.GetPropertyCount() < 40 ? table.GetPropertyCount() : 40;
    for (int i = -1; i <= n + 1; ++i) {
        for (int j = -1; j <= n + 1; ++j) {
            const eSurfacePropertyPair* pair = table.GetPair(i, j);
            if (pair != nullptr && pair != table.GetPair(j, i)) {
                std::abort();
            }
            a.m_nPropertyIndex = static_cast<unsigned int>(i);
            b.m_nPropertyIndex = static_cast<unsigned int>(j);
            (void)eSurfacePropertyTable::GetPair(&a, &b);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("surface");
    static cDynamicMemPool pool("SurfaceFuzz", 0x40000, 0);
    // Typed objects in tables need their classes registered.
    static const bool registered = (eSurfaceProperty::Type(), eSurfaceSet::Type(), true);
    (void)registered;
    if (size < 1) {
        return 0;
    }
    const FuzzInput scope;
    const uint8_t mode = data[0];
    if (!FuzzWriteDataFile(disc, "/Surfaces/fuzz.dat", data + 1, size - 1)) {
        return 0;
    }
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    // The last table read stays for the surfaces read after it.
    eSurfacePropertyTable* table = nullptr;
    auto read = [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            gcSurface* surface = new (&pool) gcSurface(nullptr);
            if (surface == nullptr) {
                return;
            }
            // The engine surface's own block, as the game's surface reads it inside its own.
            if (surface->eSurface::Read(file, &pool)) {
                Visit(surface);
                if (table != nullptr) {
                    surface->m_hPropertyTable = table->GetHandle();
                    (void)eSurfacePropertyTable::GetPair(surface, surface);
                }
            }
            delete surface;
            return;
        }
        case 1: {
            eSurfaceSet* set = new (&pool) eSurfaceSet(nullptr);
            if (set == nullptr) {
                return;
            }
            if (set->Read(file, &pool)) {
                eSurfaceSet* copy = new (&pool) eSurfaceSet(nullptr);
                if (copy != nullptr) {
                    copy->AssignCopy(set);
                    Visit(copy);
                }
                delete copy;
            }
            delete set;
            return;
        }
        case 2: {
            eSurfacePropertyTable* read = new (&pool) eSurfacePropertyTable(nullptr);
            if (read == nullptr) {
                return;
            }
            if (!read->Read(file, &pool)) {
                delete read;
                return;
            }
            read->Reset(&pool, true);
            eSurfacePropertyTable* copy = new (&pool) eSurfacePropertyTable(nullptr);
            if (copy != nullptr) {
                copy->AssignCopy(read);
                Visit(copy);
            }
            delete copy;
            if (table != nullptr) {
                cManager::Remove(table);
                delete table;
            }
            table = read;
            cManager::Add(table);
            AskPairs(*table);
            return;
        }
        default: {
            eSurfaceProperty* property = new (&pool) eSurfaceProperty(nullptr);
            if (property == nullptr) {
                return;
            }
            if (property->Read(file, &pool)) {
                Visit(property);
            }
            delete property;
            return;
        }
        }
    };
    {
        cFile file;
        if (!file.Open("/Surfaces/fuzz.dat")) {
            return 0;
        }
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            read((mode + i * (1 + (mode >> 4))) % 4, file);
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
        }
        file.Close(false);
    }
    if (table != nullptr) {
        cManager::Remove(table);
        delete table;
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
