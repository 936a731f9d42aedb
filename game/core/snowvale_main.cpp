// The engine program: runs headless on the host.

#include "core/cMemPool.h"

#include <cstdio>

int main(int /*argc*/, char** /*argv*/)
{
    // Static initialisation has already built the core: report what exists.
    std::printf("snowvale: start-up\n");
    cMemPool* pool = cMemPool::s_pPoolList;
    if (pool != nullptr) {
        do {
            std::printf("  pool \"%s\": %u bytes\n", pool->GetName(), pool->GetAllocator()->GetActualSize());
            pool = pool->GetNext();
        } while (pool != cMemPool::s_pPoolList);
    }
    std::printf("snowvale: done\n");
    return 0;
}
