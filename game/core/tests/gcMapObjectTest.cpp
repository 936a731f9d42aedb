#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/physics/eSurfaceGroups.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

class gcMapObjectTest : public ::testing::Test
{
protected:
    gcMap* NewMap(cBase* owner) { return static_cast<gcMap*>(gcMap::New(&m_pool, owner)); }

    cDynamicMemPool m_pool{"Map", 0x80000, 0};
};

TEST_F(gcMapObjectTest, RecordAndGroupsInOrder)
{
    EXPECT_EQ(gcMap::Type()->GetTypeId(), 101u);
    EXPECT_EQ(gcMap::Type()->GetParentType(), gcRegionBase::Type());
    EXPECT_EQ(gcMap::Type()->GetNewFunc(), &gcMap::New);
    EXPECT_STREQ(gcMap::Type()->GetDataDirectory(), "Maps");
    EXPECT_STREQ(gcMap::Type()->GetFileExtension(), "map");

    gcMap* map = NewMap(nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsExactlyA(gcMap::Type()));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(map), &m_pool);
    const cType* const kManaged[] = {
        eTexture::Type(),           eMaterial::Type(),
        eMaterialSet::Type(),       eSoundData::Type(),
        ePath::Type(),              eMesh::Type(),
        eGeomTemplate::Type(),      gcGameTypes::Register(103), // static instances
        eSprite::Type(),            gcGameTypes::Register(121), // variables
        gcGameTypes::Register(123), // constants
        gcGameTypes::Register(171), // enumerations
        gcGameTypes::Register(129), // dialogs
        ePoint::Type(),
        gcGameTypes::Register(155), // triggers
        gcGameTypes::Register(142), // entity templates
        gcGameTypes::Register(140), // entities
        eStaticLight::Type(),
        gcGameTypes::Register(182), // state machines
        eSkin::Type(),              eAnimation::Type(),
        eNavMesh::Type(),           gcGameTypes::Register(221), // timers
        eSurface::Type(),           eSurfaceSet::Type(),
        gcGameTypes::Register(534), // table templates
        gcGameTypes::Register(116), // functions
        gcGameTypes::Register(284), // string tables
        eFont::Type(),
        gcGameTypes::Register(355), // cinematics
        gcGameTypes::Register(406), // custom animations
        eLensFlare::Type(),         eCameraEffect::Type(),
        eSky::Type(),               eRoom::Type(),
        ePortal::Type(),            gcGameTypes::Register(544), // room instances
        eRoomSet::Type(),           eRoomEnvironment::Type(),
        gcGameTypes::Register(521), // external cinematics
        gcGameTypes::Register(461), // custom attacks
        eSurfacePropertyTable::Type(),
    };
    static_assert(sizeof(kManaged) / sizeof(kManaged[0]) == 42);
    int count = 0;
    cGroup** groups = map->GetGroups(&count);
    ASSERT_EQ(count, 42);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetManagedType(), kManaged[i]);
        EXPECT_EQ(groups[i]->GetOwner(), map);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(groups[i]), &m_pool);
    }

    // A copy takes nothing: neither the source's groups nor its identity.
    gcMap* copy = NewMap(nullptr);
    ASSERT_NE(copy, nullptr);
    map->SetName("Source");
    map->SetGUID(cGUID(0x11, 0x22));
    copy->AssignCopy(map);
    EXPECT_TRUE(copy->GetName().IsEmpty());
    EXPECT_EQ(copy->GetGUID(), cGUID());
    int copyCount = 0;
    cGroup** copyGroups = copy->GetGroups(&copyCount);
    ASSERT_EQ(copyCount, 42);
    for (int i = 0; i < copyCount; ++i) {
        EXPECT_EQ(copyGroups[i]->GetOwner(), copy);
    }
    delete copy;
    delete map;
}

TEST_F(gcMapObjectTest, ContainedFactoriesAreTheTwoSlotsAndUserDataIsThePreset)
{
    gcMap* map = NewMap(nullptr);
    ASSERT_NE(map, nullptr);
    // New makes a map of preset 0.
    EXPECT_EQ(map->GetUserData(), nullptr);
    int count = -1;
    cFactory** slots = map->GetContainedFactories(&count);
    ASSERT_EQ(count, 2);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);

    auto* region = static_cast<gcRegion*>(gcRegion::New(&m_pool, map));
    ASSERT_NE(region, nullptr);
    map->SetRegion(1, region);
    slots = map->GetContainedFactories(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], region);
    // The clean-up walks both slots, passing over the empty one.
    EXPECT_TRUE(map->Clean(false));
    map->SetRegion(1, nullptr);
    delete region;
    delete map;

    for (int preset : {1, 3}) {
        SCOPED_TRACE(preset);
        gcMap* withPreset = new (&m_pool) gcMap(nullptr, static_cast<gcConfig::gcMapRegionPreset>(preset));
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(withPreset->GetUserData()), preset);
        EXPECT_EQ(withPreset->GetRegionPreset(), preset);
        delete withPreset;
    }

    // An object-load request starts with a zero GUID whatever its memory held.
    alignas(gcMap::cObjectLoad) unsigned char raw[sizeof(gcMap::cObjectLoad)];
    std::memset(raw, 0xA5, sizeof(raw));
    auto* load = new (raw) gcMap::cObjectLoad();
    EXPECT_EQ(load->guid, cGUID());
}

TEST_F(gcMapObjectTest, WhatARegionDoesNotManageIsFoundInTheMapThenTheGame)
{
    auto* game = static_cast<gcGame*>(gcGame::New(&m_pool, nullptr));
    ASSERT_NE(game, nullptr);
    gcMap* map = NewMap(game);
    ASSERT_NE(map, nullptr);
    auto* region = static_cast<gcRegion*>(gcRegion::New(&m_pool, map));
    ASSERT_NE(region, nullptr);
    const cType* constant = gcConstant::Type();
    const cType* external = gcExternalVariable::Type();

    // Constants: a group of the map (the game has one too); external variables: only the game's.
    int count = 0;
    cGroup** mapGroups = map->GetGroups(&count);
    EXPECT_EQ(region->FindGroup(constant), mapGroups[10]);
    cObject* inMap = map->CreateObject(constant, cGUID(1, 1), false, 0, false);
    cObject* inGame = game->CreateObject(constant, cGUID(2, 2), false, 0, false);
    cObject* gameOnly = game->CreateObject(external, cGUID(3, 3), false, 0, false);
    ASSERT_NE(inMap, nullptr);
    ASSERT_NE(inGame, nullptr);
    ASSERT_NE(gameOnly, nullptr);
    EXPECT_EQ(inMap->GetOwner(), mapGroups[10]);

    EXPECT_EQ(region->FindObject(constant, cGUID(1, 1), true), inMap);
    EXPECT_EQ(region->FindObject(constant, cGUID(2, 2), true), inGame);
    EXPECT_EQ(region->FindObject(external, cGUID(3, 3), true), gameOnly);
    EXPECT_EQ(region->FindObject(constant, cGUID(2, 2), false), nullptr);
    EXPECT_EQ(region->FindObject(constant, cGUID(4, 4), true), nullptr);

    // What a region creates of such a type goes into the map's group.
    cObject* made = region->CreateObject(constant, cGUID(5, 5), false, 0, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwner(), mapGroups[10]);

    delete region;
    delete map;
    delete game;
}
