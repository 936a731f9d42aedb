// Custom animations and custom attacks: their records, their names, and the keys by which peers
// name them.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/model/eAnimation.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "tools/testsupport/AttackWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that custom animations and attacks name themselves after their clip, load from written
// records, and can be sent between peers as keys that resolve to an object of the expected kind or
// to nothing. Loaded registers an object with cManager and leaves its deletion to TearDown, while
// objects made straight from the pool are deleted by the test that made them. Records are built in
// a ChunkFileWriter, and ReadBack passes them through a file with a marker behind the record,
// which shows a reader that stops short or runs on.
constexpr uint32_t kMarker = 0x5EA1ED04u;

class gcEntityCustomTest : public DataFileTest
{
protected:
    void TearDown() override
    {
        // Runs before the members are destroyed, because the objects live in m_pool. Each leaves
        // cManager before its deletion, so the manager is not left with a pointer to a freed
        // object.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
    }

    template <class T> T* Loaded(T* object)
    {
        // The counter is shared with ReadBack's file names, so GUIDs may skip numbers but do not
        // repeat within a test.
        object->SetGUID(cGUID(0xC05, m_nextGuid++));
        EXPECT_TRUE(cManager::Add(object));
        object->AddFlags(cObject::kFlagLoaded);
        m_objects.push_back(object);
        return object;
    }

    eAnimation* Clip(const char* name)
    {
        auto* clip = Loaded(new (&m_pool) eAnimation(nullptr));
        clip->SetName(name);
        return clip;
    }

    // Adds the marker to w itself, so a writer serves for one call. The position is checked
    // whatever Read returns: a refused record must be consumed to its end too.
    template <class T> bool ReadBack(T& object, snowtools::ChunkFileWriter& w)
    {
        w.U32(kMarker);
        cFile file;
        EXPECT_TRUE(file.Open(Put("custom" + std::to_string(m_nextGuid++) + ".bin", w).c_str()));
        const bool ok = object.Read(file, &m_pool);
        uint32_t marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker) << "the reader stays in step with the file";
        file.Close(true);
        return ok;
    }

    cDynamicMemPool m_pool{"CustomTest", 0x400000, 0};
    std::vector<cObject*> m_objects;
    unsigned int m_nextGuid = 1;
    unsigned char m_buffer[128] = {};
};

TEST_F(gcEntityCustomTest, UnnamedObjectsTakeTheirClipsName)
{
    eAnimation* swing = Clip("Swing");
    eAnimation* unnamed = Clip("");
    eAnimation* gone = Clip("Gone");
    // The handle is made while the clip is registered and finds nothing once it is removed. No
    // clip leaves the name empty, whereas a clip without a name gives "( Unnamed )".
    const cHandleT<eAnimation> stale(gone);
    cManager::Remove(gone);
    struct Case
    {
        const char* name;
        cHandleT<eAnimation> clip;
        const char* after;
    } cases[] = {
        {"", cHandleT<eAnimation>(swing), "Swing"},
        {"", cHandleT<eAnimation>(unnamed), "( Unnamed )"},
        {"", stale, ""},
        {"Own", cHandleT<eAnimation>(swing), "Own"},
    };
    for (const Case& c : cases) {
        auto* animation = new (&m_pool) gcEntityCustomAnimation(nullptr);
        ASSERT_NE(animation->m_pAnimation, nullptr) << "made holding an empty configuration";
        animation->SetName(c.name);
        animation->m_pAnimation->m_animation = c.clip;
        // Reset takes over the clip's name, so name and clip have to be set before it; a name
        // already present, like "Own", stays.
        animation->Reset(&m_pool, true);
        EXPECT_STREQ(animation->GetName().Get(), c.after);
        delete animation;

        auto* attack = new (&m_pool) gcEntityCustomAttack(nullptr);
        ASSERT_NE(attack->m_pAttack, nullptr);
        attack->SetName(c.name);
        // An attack keeps its clip one level deeper, in the animation configuration inside it.
        attack->m_pAttack->m_animation.m_animation = c.clip;
        attack->Reset(&m_pool, true);
        EXPECT_STREQ(attack->GetName().Get(), c.after);
        delete attack;
    }
    // Registered again so that TearDown can remove and delete it like the other objects.
    cManager::Add(gone);
}

TEST_F(gcEntityCustomTest, RecordsHoldTheirObjectOrNone)
{
    // ok and holds vary separately: version 2 makes Read return false although the object is
    // there, and a record of another class reads well but leaves none.
    struct Case
    {
        uint32_t version;
        int32_t held; // type id, -1 for none
        bool ok;
        bool holds;
    } cases[] = {
        {1, snowtools::kAnimationConfigTypeId, true, true},
        {1, -1, true, false},
        {1, snowtools::kAttackTypeId, true, false}, // another class: skipped unmade
        {2, snowtools::kAnimationConfigTypeId, false, true},
    };
    for (const Case& c : cases) {
        snowtools::ChunkFileWriter w;
        w.Header();
        // The casts to std::function give the branches a common type; two different lambdas have
        // none.
        snowtools::WriteCustomObject(
            w, "Wave", c.held,
            c.held == -1 ? std::function<void(snowtools::ChunkFileWriter&)>()
            : c.held == snowtools::kAttackTypeId
                ? std::function<void(snowtools::ChunkFileWriter&)>(
                      [](snowtools::ChunkFileWriter& x) { snowtools::WriteAttack(x, {}); })
                : [](snowtools::ChunkFileWriter& x) { snowtools::WriteAnimationConfig(x, {}); },
            c.version);
        auto* animation = new (&m_pool) gcEntityCustomAnimation(nullptr);
        EXPECT_EQ(ReadBack(*animation, w), c.ok) << c.version << " " << c.held;
        EXPECT_EQ(animation->GetAnimation() != nullptr, c.holds) << c.version << " " << c.held;
        delete animation;
    }

    // A custom attack without an attack.
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::WriteCustomObject(w, "Jab", -1, {});
    auto* attack = new (&m_pool) gcEntityCustomAttack(nullptr);
    EXPECT_TRUE(ReadBack(*attack, w));
    EXPECT_EQ(attack->GetAttack(), nullptr);
    EXPECT_STREQ(attack->GetName().Get(), "Jab");
    delete attack;
}

TEST_F(gcEntityCustomTest, PeersNameCustomObjectsByTypeCheckedKeys)
{
    auto* animation = Loaded(new (&m_pool) gcEntityCustomAnimation(nullptr));
    auto* attack = Loaded(new (&m_pool) gcEntityCustomAttack(nullptr));
    auto* empty = Loaded(new (&m_pool) gcEntityCustomAttack(nullptr));
    // The constructor made an attack, so it is deleted to get an empty holder. The null keeps
    // later code from using the freed pointer.
    delete empty->m_pAttack;
    empty->m_pAttack = nullptr;
    const cBaseArray none(nullptr);

    // The custom forms round-trip.
    {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcEntityController::WriteAnimation(out, animation->GetAnimation(), none, nullptr);
        gcEntityAttackState::WriteAttack(out, attack->GetAttack(), none);
        cInStream in(m_buffer, out.GetByteSize());
        EXPECT_EQ(gcEntityController::ReadAnimation(in, none, nullptr), animation->GetAnimation());
        EXPECT_EQ(gcEntityAttackState::ReadAttack(in, none), attack->GetAttack());
    }

    // Keys of the other kind, and a custom attack holding nothing, name nothing.
    {
        // Written by hand in the order of the reads below: an attack's key where an animation is
        // read, an animation's key where an attack is read, then the empty attack's key.
        cOutStream out(m_buffer, sizeof(m_buffer));
        out.Write(1u, 1, false);
        cHandle(attack).Write(out);
        out.Write(1u, 1, false);
        out.Write(1u, 1, false);
        cHandle(animation).Write(out);
        out.Write(1u, 1, false);
        out.Write(1u, 1, false);
        cHandle(empty).Write(out);
        cInStream in(m_buffer, out.GetByteSize());
        EXPECT_EQ(gcEntityController::ReadAnimation(in, none, nullptr), nullptr);
        EXPECT_EQ(gcEntityAttackState::ReadAttack(in, none), nullptr);
        EXPECT_EQ(gcEntityAttackState::ReadAttack(in, none), nullptr);
        // A key that names nothing must still be read in full, or whatever follows it in a stream
        // would be misread.
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
    }
}

} // namespace
