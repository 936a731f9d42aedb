/*
 * Checks the state that the engine's static initialisation leaves behind: type records, memory
 * pools, start values and video hooks. No test runs a start-up routine first; each reads what
 * already exists when its body begins. Some expected values are spelled out here, while the
 * registry loop compares each record with its own table row. Most lookups compare pointers rather
 * than contents, because other code may hold on to a record or pool and a second copy would go
 * unnoticed. The last test also changes the vertex cache's counters before it calls a hook.
 */
#include "engine/init/eEngineStaticInit.h"
#include "engine/init/eEngineTypes.h"

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/queries/eColliderAccess.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSoundDataMap.h"
#include "engine/platform/input/eInput.h"
#include "engine/render/debug/eGeomHelper.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Registered through the class's own Type() during static initialisation, before or after the engine's
// initialiser: either way one record.
const cType* const s_lazySoundDataMap = eSoundDataMap::Type();

// Compares two texts that may be null. Null equals only null, and strcmp is reached with two real
// strings only, since passing it a null pointer is undefined. A plain pointer comparison would
// fail for equal texts stored at different addresses.
bool SameText(const char* a, const char* b)
{
    return (a == nullptr || b == nullptr) ? a == b : std::strcmp(a, b) == 0;
}

} // namespace

// Spells out the values of a few records by hand, so a wrong entry in the table shows up here; the
// loop over the rows in the next test compares records with that same table and could not notice
// it.
TEST(eEngineStaticInit, EngineRecordsExistBeforeMain)
{
    // Id 38 is a parent class: it has a record and data settings but no creation function. Its
    // child, id 42, is the one that can be created, as a later test shows.
    const cType* sound = cType::FromId(38);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetTypeId(), 38u);
    EXPECT_EQ(sound, eSoundData::Type());
    EXPECT_STREQ(sound->GetDataDirectory(), "Sounds");
    EXPECT_STREQ(sound->GetFileExtension(), "snd");
    EXPECT_EQ(sound->GetFlags(), 1u);
    EXPECT_EQ(sound->GetNewFunc(), nullptr);
    EXPECT_EQ(sound->GetName(), nullptr);
    EXPECT_EQ(sound->GetParentType(), cObject::Type());

    // Directory, extension and flags come from the parent, the abstract texture.
    const cType* map = cType::FromId(12);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetParentType(), cType::FromId(10));
    EXPECT_STREQ(map->GetDataDirectory(), "Textures");
    EXPECT_STREQ(map->GetFileExtension(), "txr");
    EXPECT_EQ(map->GetFlags(), 5u);
    // A built class's record creates its objects.
    ASSERT_NE(map->GetNewFunc(), nullptr);
    // The object has to report the very record that created it, which ties the creation function
    // to id 12 and not to another texture class.
    cBase* object = map->GetNewFunc()(nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), map);
    EXPECT_NE(dcast<eTextureMap*>(object), nullptr);
    // The creation function hands ownership to the caller, so the test deletes the object itself.
    delete object;

    // Only the root carries name text.
    EXPECT_STREQ(cType::FromId(1)->GetName(), "cBase");

    // The collision walks reach dynamic models' colliders from the start.
    EXPECT_EQ(eColliderAccess::s_pModelType, eDynamicModel::Type());
    EXPECT_NE(eColliderAccess::s_pGetColliderCount, nullptr);
    EXPECT_NE(eColliderAccess::s_pGetCollider, nullptr);
    EXPECT_NE(eColliderAccess::s_pGetColliderToWorld, nullptr);
}

// Walks the whole table and checks each record against its row. The parent checks at the end use
// children whose ids are lower than their parents', such as 9 under 81: a pass in id order meets
// the child first, so the parent has to be registered on demand.
TEST(eEngineStaticInit, EveryRowIsRegisteredUnderItsParentWithItsValues)
{
    const eEngineTypeRow* rows = eEngineTypes::GetRows();
    int creatable = 0;
    for (int i = 0; i < eEngineTypes::kNumTypes; ++i) {
        const eEngineTypeRow& row = rows[i];
        // Names the class in a failure message, which would otherwise not tell which of the 176
        // rows failed.
        SCOPED_TRACE(row.className);
        // Strictly ascending ids also rule out duplicates. The first row has no predecessor to
        // compare with.
        if (i > 0) {
            EXPECT_LT(rows[i - 1].id, row.id);
        }
        EXPECT_EQ(eEngineTypes::GetRow(row.id), &row);
        const cType* record = cType::FromId(row.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetTypeId(), row.id);
        EXPECT_EQ(record->GetName(), nullptr);
        ASSERT_NE(record->GetParentType(), nullptr);
        EXPECT_EQ(record->GetParentType()->GetTypeId(), row.parentId);
        EXPECT_EQ(record->GetParentType(), cType::FromId(row.parentId));
        const cType* parent = record->GetParentType();
        // A null in the row stands for the parent's value. Comparing with the parent's record, not
        // the parent's row, also covers chains in which the parent inherited the value itself.
        EXPECT_TRUE(SameText(record->GetDataDirectory(),
                             row.dataDirectory != nullptr ? row.dataDirectory : parent->GetDataDirectory()));
        EXPECT_TRUE(SameText(record->GetFileExtension(),
                             row.fileExtension != nullptr ? row.fileExtension : parent->GetFileExtension()));
        // Zero means inherit, so a row cannot ask for no flags under a parent that has some. Id 12
        // gets its 5 this way.
        EXPECT_EQ(record->GetFlags(), row.flags != 0 ? row.flags : parent->GetFlags());
        if (!row.bCreatable) {
            EXPECT_EQ(record->GetNewFunc(), nullptr);
        } else if (row.getNewFunc != nullptr) {
            EXPECT_EQ(record->GetNewFunc(), row.getNewFunc());
            ++creatable;
        } else {
            // Not built: no creation function until the class gives one.
            EXPECT_EQ(record->GetNewFunc() == nullptr, record->IsNewFuncPending());
        }
    }
    // Without this the loop would also pass if no row had a creation function, because the branch
    // for classes not yet built accepts a missing one.
    EXPECT_GT(creatable, 0);
    // Ancestors with higher ids than their children.
    EXPECT_EQ(cType::FromId(9)->GetParentType(), cType::FromId(81));
    EXPECT_EQ(cType::FromId(30)->GetParentType(), cType::FromId(33));
    EXPECT_EQ(cType::FromId(92)->GetParentType(), cType::FromId(531));
    // Ids outside the table are no engine class.
    for (unsigned int id : {0u, 1u, 21u, 98u, 744u, 9999u}) {
        // Id 1 is the interesting case: the core's root class has a record but no row here, so
        // both calls must return null for it too.
        EXPECT_EQ(eEngineTypes::GetRow(id), nullptr) << id;
        EXPECT_EQ(eEngineTypes::Register(id), nullptr) << id;
    }
}

// Covers a class that can be registered from two sides: by its own Type(), called for the constant
// at the top, and by the engine's table. C++ leaves the order of static initialisation between
// source files open, so whichever side comes second must find the existing record and keep it.
TEST(eEngineStaticInit, ClassRegisteredLazilyKeepsItsRecord)
{
    const cType* record = cType::FromId(42);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(s_lazySoundDataMap, record);
    EXPECT_EQ(eSoundDataMap::Type(), record);
    EXPECT_EQ(record->GetNewFunc(), eSoundDataMap::GetNewFunc());
    EXPECT_EQ(record->GetParentType(), eSoundData::Type());
    // Registering again changes nothing.
    EXPECT_EQ(eEngineTypes::Register(42), record);
    // A repeated pass must neither replace the record nor drop its creation function: pointers
    // obtained earlier, such as the constant above, have to stay valid.
    eEngineTypes::RegisterAll();
    EXPECT_EQ(cType::FromId(42), record);
    EXPECT_EQ(record->GetNewFunc(), eSoundDataMap::GetNewFunc());
    EXPECT_STREQ(record->GetDataDirectory(), "Sounds");
}

TEST(eEngineStaticInit, EnginePoolsComeInOrderWithTheirSizesAndFlags)
{
    struct Expected
    {
        const char* name;
        bool dynamic;
        // The size as requested, before rounding. The check below clears the low eight bits, so
        // 0x181880 is expected back as 0x181800, while 0x59F400 is a multiple of 256 already and
        // stays as it is.
        unsigned int size;
        unsigned int flags;
    };
    const unsigned int factor = static_cast<unsigned int>(platform::os::kMemoryBudgetFactor);
    // The link records hold pointers: their pools grow by the platform's one budget factor.
    const Expected expected[] = {
        {"VolumeLinkManager", false, 0x13C0 * factor, 5},
        {"GeomLinkManager", false, 0xBC80 * factor, 5},
        {"Physics Pool", false, 0, 5},
        {"Physique Cache", false, 0, 5},
        {"HomeButton", false, 0x181880, 4},
        {"Dynamic Display List", false, 0, 5},
        {"Fifo/FrameBuffers", true, 0x59F400, 5},
    };
    std::vector<cMemPool*> pools;
    // The pools form a ring, so the walk ends on coming back to the head, not on a null. The
    // do-while form is needed because the start already equals the end condition.
    cMemPool* pool = cMemPool::s_pPoolList;
    ASSERT_NE(pool, nullptr);
    do {
        pools.push_back(pool);
        pool = pool->GetNext();
    } while (pool != cMemPool::s_pPoolList);

    // Position of the previous expected pool. Only the relative order is checked, so other pools
    // may lie in between.
    size_t last = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        // Starts one past the end. The assertion that exactly one pool has the name stops the test
        // before this value could be used as an index.
        size_t at = pools.size();
        int count = 0;
        for (size_t k = 0; k < pools.size(); ++k) {
            if (std::string(pools[k]->GetName()) == e.name) {
                at = k;
                ++count;
            }
        }
        ASSERT_EQ(count, 1);
        if (i > 0) {
            EXPECT_GT(at, last);
        }
        last = at;
        cMemPool* p = pools[at];
        // Both casts are checked, so a pool that is neither kind, or both, fails as well.
        EXPECT_EQ(dynamic_cast<cDynamicMemPool*>(p) != nullptr, e.dynamic);
        EXPECT_EQ(dynamic_cast<cStaticMemPool*>(p) != nullptr, !e.dynamic);
        // Allocators keep whole 256-byte units of what they are given.
        EXPECT_EQ(p->GetAllocator()->GetRequestedSize(), e.size & ~255u);
        EXPECT_EQ(p->GetAllocator()->GetFlags(), e.flags);
    }
    EXPECT_EQ(ePhysics::s_physicsPool, ePhysics::GetPool());
    EXPECT_EQ(eDynamicVertCache::s_pool, eDynamicVertCache::GetPool());
    // The global pool heads the list, ahead of the engine's.
    EXPECT_EQ(pools.front(), cMemPool::s_pGlobalPool);
}

TEST(eEngineStaticInit, StartValuesHoldBeforeTheServicesStart)
{
    // Audio groups before eAudio::Initialize: channels and three idle faders at 1.0 each.
    const int channels[eAudio::kNumGroups][2] = {{0, 1}, {2, 3}, {4, 7}, {8, 31}};
    // The inclusive ranges split channels 0 to 31 without gap or overlap: 2 + 2 + 4 + 24 = 32.
    for (int g = 0; g < eAudio::kNumGroups; ++g) {
        EXPECT_EQ(eAudio::s_groups[g].m_nFirstChannel, channels[g][0]) << g;
        EXPECT_EQ(eAudio::s_groups[g].m_nLastChannel, channels[g][1]) << g;
        for (const eAudioFader& fader : eAudio::s_groups[g].m_faders) {
            EXPECT_FALSE(fader.m_bActive);
            EXPECT_EQ(fader.m_fCurrent, 1.0f);
            EXPECT_EQ(fader.m_fTarget, 1.0f);
        }
    }
    EXPECT_EQ(static_cast<int>(eAudio::s_extraPlayTime), 0);

    // Timings in ticks of 1/600 s.
    EXPECT_EQ(static_cast<int>(eConfigBase::s_updateTime), 20);
    // At 600 ticks a second, 150 ticks are a quarter of a second, 37 about 0.06 s and 300 half a
    // second.
    EXPECT_EQ(static_cast<int>(eInput::s_doubleTapTime), 150);
    EXPECT_EQ(static_cast<int>(eInput::s_repeatTime), 37);
    EXPECT_EQ(static_cast<int>(eInput::s_repeatDelayTime), 300);
    EXPECT_EQ(static_cast<int>(eInput::s_curTime), 0);
    EXPECT_EQ(static_cast<int>(eInput::s_savedCurTime), 0);
    EXPECT_EQ(s_ticksPerFrame, 20);
    EXPECT_EQ(static_cast<int>(eAnimation::easeInTime), 80);
    EXPECT_EQ(static_cast<int>(eAnimation::easeOutTime), 80);
    EXPECT_FLOAT_EQ(eAnimation::s_fEaseInRate, 0.01f);
    EXPECT_FLOAT_EQ(eAnimation::s_fEaseOutRate, 0.01f);

    EXPECT_EQ(static_cast<int>(eVideo::s_engineTime), 0);
    EXPECT_EQ(eVideo::s_fullscreenViewport, (eViewport{0, 0, 0, 0}));

    // Every pair of feature kinds whose first kind is not above the second has its contact routine; the
    // others are reached through their mirror.
    for (int a = 0; a < eCollisionSupport::kNumKinds; ++a) {
        // The equality tests both directions: entry [0][1] must be set and its mirror [1][0] must
        // be null, so a routine filled in below the diagonal fails too.
        for (int b = 0; b < eCollisionSupport::kNumKinds; ++b) {
            EXPECT_EQ(eCollision::s_contactFunc[a][b] != nullptr, a <= b) << a << ", " << b;
        }
    }

    // The engine's z-up, y-forward space turned into the graphics interface's y-up space.
    const mOCS& toAPI = eCamera::s_cameraToAPI;
    // Read as the images of the engine's x, y and z axes, these rows take the vector (1, 2, 3) to
    // (1, 3, -2). Zeros and ones are exact in floating point, so the comparison needs no
    // tolerance.
    const float rows[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    const mVec3* basis[3] = {&toAPI.right, &toAPI.forward, &toAPI.up};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(basis[r]->x, rows[r][0]) << r;
        EXPECT_EQ(basis[r]->y, rows[r][1]) << r;
        EXPECT_EQ(basis[r]->z, rows[r][2]) << r;
    }
    EXPECT_EQ(toAPI.origin.x, 0.0f);
    EXPECT_EQ(toAPI.origin.y, 0.0f);
    EXPECT_EQ(toAPI.origin.z, 0.0f);

    // The unit vector along (2, 3, 4): the length is the square root of 29, about 5.385, and 2 /
    // 5.385 gives 0.3714.
    EXPECT_FLOAT_EQ(eGeomHelper::s_lightDir.x, 0.37139f);
    EXPECT_FLOAT_EQ(eGeomHelper::s_lightDir.y, 0.557086f);
    EXPECT_FLOAT_EQ(eGeomHelper::s_lightDir.z, 0.742781f);
    // Static tables that nobody filled would read 0 here, so a single 1 from each shows that they
    // were computed.
    EXPECT_EQ(eGeomHelper::s_sphereVerts[0].z, 1.0f);
    EXPECT_EQ(eGeomHelper::s_cylinderVerts[33].z, 1.0f);
    ASSERT_NE(s_geomHelperBuffer, nullptr);
    // The buffer exists but holds nothing until something is drawn.
    EXPECT_EQ(s_geomHelperBuffer->GetCount(), 0);
}

TEST(eEngineStaticInit, VideoHooksRunInConstructionOrder)
{
    std::vector<std::string> names;
    // The hooks form a ring like the pools. An empty ring leaves the list of names empty, which
    // the comparison below reports.
    if (eIVideoRegisterInit* head = eVideo::s_pRegisterInit) {
        eIVideoRegisterInit* hook = head;
        do {
            names.push_back(hook->GetName());
            hook = hook->next;
        } while (hook != head);
    }
    const std::vector<std::string> expected = {"eDynamicVertCacheInit", "eRenderTargetInit", "eDisplayListInit"};
    EXPECT_EQ(names, expected);

    // The cache's hook swaps its buffers and restarts both fills at every flip.
    eDynamicVertCache::s_nNext = 64;
    // Both fill counters start away from zero; otherwise the restart checked after the flip could
    // not be told from no change.
    eDynamicVertCache::s_nNextAlt = 32;
    const int buffer = eDynamicVertCache::s_nCurBuffer;
    // The head of the ring is the vertex cache's hook, the first name expected above, so this
    // calls that hook alone.
    eVideo::s_pRegisterInit->Flip();
    EXPECT_EQ(eDynamicVertCache::s_nCurBuffer, buffer ^ 1);
    EXPECT_EQ(eDynamicVertCache::s_nNext, 0);
    EXPECT_EQ(eDynamicVertCache::s_nNextAlt, 0);
    EXPECT_TRUE(eVideo::s_pRegisterInit->Initialize());
}
