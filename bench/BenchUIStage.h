#pragma once
// What the interface benchmarks' scenes stand on: their pool, the game and interface they run under, a sprite over a
// material that sets no state and a font of that material, registered while the scene lives. The scene deletes
// what it made in the pool before this goes.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "game/core/gcGame.h"
#include "game/ui/managers/gcUI.h"
#include "math/mVec2.h"

#include "bench/BenchUIDraw.h"

struct BenchUIStage
{
    cDynamicMemPool pool;
    gcGame game{nullptr};
    gcUI ui{nullptr, 0};
    BenchMtl material;
    eSprite sprite{nullptr};
    eFont font{nullptr};

    BenchUIStage(const char* poolName, const mVec2& spriteSize) : pool(poolName, 0x400000, 0)
    {
        gcGame::s_pGame = &game;
        cManager::Add(&material);
        sprite.m_material = cHandleT<eMaterial>(cHandle(&material));
        sprite.m_size = spriteSize;
        cManager::Add(&sprite);
        MakeBenchFont(font, material);
        cManager::Add(&font);
    }
    ~BenchUIStage()
    {
        cManager::Remove(&font);
        cManager::Remove(&sprite);
        cManager::Remove(&material);
        gcGame::s_pGame = nullptr;
    }
    BenchUIStage(const BenchUIStage&) = delete;
    BenchUIStage& operator=(const BenchUIStage&) = delete;
};
