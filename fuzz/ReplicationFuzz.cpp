// Reads arbitrary bytes as replicated region state or as region, region-set and static-instance
// records. The first byte chooses: 0 an update stream, 1 an acknowledgement stream, 2 a save
// restore, each read over a fixture region (two triggers, two timers, an entity, three portals)
// and written again in update mode; 3 a region record, 4 a region-set record, 5 a static-instance
// record (bit 3 of the byte: its template resolves), each read from a file whose header the
// harness writes, then deleted, giving its pool back; 6 the game's blocks (time scale, three
// variables, two external variables) in a save restore (bit 3: an update instead), 7 in an
// acknowledgement, each written again in update mode.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/content/gcStaticInstance.h"
#include "game/core/content/gcTimer.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcVariable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Feeds one input to a small hand-built state, or to a freshly made record object, and aborts when
// the result breaks a rule. For the stream kinds a fixture is built, a reading visitor replicates
// over it, and a writing visitor then goes over whatever state the read left, even after damaged
// input. For the record kinds the bytes pass through a file into one object, which is read,
// deleted and measured against its pool. Both pools are static and outlive the input, so memory
// that is not given back shows in their used size.
cDynamicMemPool& FixturePool()
{
    static cDynamicMemPool pool("Replication fixture", 0x80000, 0);
    return pool;
}

// Kept apart from FixturePool, whose used size must fall back to exactly 0; Record compares this
// pool's used size before and after a single read.
cDynamicMemPool& ReadPool()
{
    static cDynamicMemPool pool("Replication reads", 0x200000, 0);
    return pool;
}

// Exists only so that a static instance has a template to point at. AssignCopy copies nothing and
// the instance type is null, so it cannot stand in where a real copy or instance is expected.
class tFuzzTemplate : public eGeomTemplate
{
    SNOW_TYPE(tFuzzTemplate)
public:
    explicit tFuzzTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    // Instances of a template are static models elsewhere; here no instance type.
    const cType* GetInstanceType() const override { return nullptr; }
};

// Made for every input and taken down after it, so that what one input read is not the next one's state.
struct Fixture
{
    // Held by value, so it is destroyed only after the destructor's body has deleted the map and
    // region that were given its address.
    eWorld world;
    gcMap* map = nullptr;
    gcRegion* region = nullptr;
    eRoomSet* roomSet = nullptr;
    ePortal* portals[3] = {};

    Fixture()
    {
        cMemPool* pool = &FixturePool();
        map = new (pool) gcMap(nullptr);
        map->SetWorld(&world);
        region = static_cast<gcRegion*>(gcRegion::New(pool, nullptr));
        if (map == nullptr || region == nullptr) {
            std::abort();
        }
        region->SetWorld(&world);
        int count = 0;
        cGroup** groups = region->GetGroups(&count);
        // The first GUID number repeats the group index: triggers 4:1 and 4:2, timers 5:1 and 5:2,
        // and below them entity 7:1. The indices rely on the region's group order and on at least
        // eight groups.
        for (unsigned int i = 0; i < 2; ++i) {
            groups[4]->CreateObject(gcTrigger::Type(), cGUID(4, i + 1), pool, false, true);
            auto* timer =
                static_cast<gcTimer*>(groups[5]->CreateObject(gcTimer::Type(), cGUID(5, i + 1), pool, false, true));
            if (timer == nullptr) {
                std::abort();
            }
            timer->duration = 600;
        }
        groups[7]->AddObject(new (pool) gcEntity(nullptr), cGUID(7, 1), false, true);
        roomSet = new (pool) eRoomSet(nullptr);
        cManager::Add(roomSet);
        roomSet->m_portals.SetSize(3, cHandleT<ePortal>());
        for (int i = 0; i < 3; ++i) {
            portals[i] = new (pool) ePortal(nullptr);
            cManager::Add(portals[i]);
            roomSet->m_portals[i] = cHandleT<ePortal>(portals[i]);
        }
        region->m_roomSet = cHandleT<eRoomSet>(roomSet);
    }
    // Nothing here deletes the triggers, timers or entity by name, so the zero check at the end
    // holds only if deleting the region frees them too. Anything new made from the pool must also
    // be released before that check.
    ~Fixture()
    {
        delete region;
        delete roomSet;
        for (ePortal* portal : portals) {
            delete portal;
        }
        delete map;
        if (FixturePool().GetAllocator()->GetUsedSize() != 0) {
            std::abort();
        }
    }
    // A copy would delete the same objects a second time.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

// Reader and writer share one fixture and one Replicate method; the visitor's mode decides the
// direction. There is no early exit after a bad read, so the write pass runs regardless.
void Stream(unsigned int mode, const uint8_t* data, size_t size, bool lowHalf)
{
    Fixture fixture;
    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor reader(mode);
    reader.SetMemCardStream(&in);
    reader.m_nConnectionSlot = mode == gcReplicationVisitor::kModeSaveRead ? -1 : 0;
    reader.m_bLowHalf = lowHalf;
    fixture.region->Replicate(&reader);
    // The stream position counts bits: a 3-byte input may advance it to 24 at most, and an empty
    // one must leave it at 0. The reader must also have left its last group.
    if (in.GetPosition() > static_cast<int>(size) * 8 || reader.m_pCurrentGroup != nullptr) {
        std::abort();
    }
    // Room for 2048 bits; a fixture with more objects may need a larger buffer, since overflow
    // aborts below.
    unsigned char buffer[256];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    writer.SetMemCardStream(&out);
    writer.m_nConnectionSlot = 0;
    writer.m_bForce = false;
    fixture.region->Replicate(&writer);
    if (out.HasOverflowed() || out.IsCRCEnabled() || writer.m_nBlockStart != -1) {
        std::abort();
    }
    ++gcReplicationGroup::s_nUpdateCount;
}

// Made for every input like the region's fixture; no map is current while it lives.
struct GameFixture
{
    // Initialised before the constructor's body runs, which therefore can already look up the
    // game's groups.
    gcGame& game = *new gcGame();

    GameFixture()
    {
        cGroup* variables = game.FindGroup(gcVariable::Type());
        cGroup* externals = game.FindGroup(gcExternalVariable::Type());
        if (variables == nullptr || externals == nullptr) {
            std::abort();
        }
        for (unsigned int i = 0; i < 3; ++i) {
            // The object is handed to the group that owns it; the fixture keeps no pointer and
            // later deletes only the game.
            variables->AddObject(new gcVariable(variables), cGUID(0x56, i + 1), false, false);
        }
        for (unsigned int i = 0; i < 2; ++i) {
            externals->AddObject(new gcExternalVariable(externals), cGUID(0x45, i + 1), false, false);
        }
    }
    ~GameFixture() { delete &game; }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;
};

// Follows the same read-then-write course as Stream, with the whole game in place of a region and
// a 64-byte output buffer.
void GameStream(unsigned int mode, const uint8_t* data, size_t size, bool lowHalf)
{
    GameFixture fixture;
    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor reader(mode);
    reader.SetMemCardStream(&in);
    reader.m_nConnectionSlot = mode == gcReplicationVisitor::kModeSaveRead ? -1 : 0;
    reader.m_bLowHalf = lowHalf;
    fixture.game.Replicate(&reader);
    if (in.GetPosition() > static_cast<int>(size) * 8 || reader.m_pCurrentGroup != nullptr) {
        std::abort();
    }
    unsigned char buffer[64];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    writer.SetMemCardStream(&out);
    writer.m_nConnectionSlot = 0;
    writer.m_bForce = false;
    fixture.game.Replicate(&writer);
    if (out.HasOverflowed() || out.IsCRCEnabled() || writer.m_nBlockStart != -1) {
        std::abort();
    }
    // The time scale is set through a static call and so outlives the fixture; without this, a
    // value read from one input would still apply to the next.
    gcConfig::SetUpdateTimeScale(1.0f);
    ++gcReplicationGroup::s_nUpdateCount;
}

// The template a record's instance may name, made once.
tFuzzTemplate& GeomTemplate()
{
    static tFuzzTemplate geomTemplate(nullptr);
    // The static initialiser makes the registration happen once, however often the function is
    // called.
    static bool added = cManager::Add(&geomTemplate);
    (void)added;
    return geomTemplate;
}

// Kinds 3 and 4 make a region or a region set, and any other kind a static instance; resolves
// matters only for the last.
void Record(int kind, bool resolves, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("replication");
    tFuzzTemplate& geomTemplate = GeomTemplate();
    std::FILE* file = disc.Create("/Records/record.bin");
    if (file == nullptr) {
        return;
    }
    FuzzPutFileHeader(file, false);
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes before the file is opened again for reading.
    std::fclose(file);

    cMemPool* pool = &ReadPool();
    // Taken before the object is made, so the object itself is counted along with whatever its
    // read allocates.
    const unsigned int used = pool->GetAllocator()->GetUsedSize();
    cFile in;
    if (!in.Open("/Records/record.bin")) {
        return;
    }
    cBase* object = nullptr;
    if (kind == 3) {
        object = gcRegion::New(pool, nullptr);
    } else if (kind == 4) {
        object = gcRegionSet::New(pool, nullptr);
    } else {
        auto* instance = static_cast<gcStaticInstance*>(gcStaticInstance::New(pool, nullptr));
        // The handle is set before Read, so the template is already in place while the record is
        // parsed.
        if (instance != nullptr && resolves) {
            instance->hTemplate = cHandleT<eGeomTemplate>(&geomTemplate);
        }
        object = instance;
    }
    if (object == nullptr) {
        std::abort();
    }
    // The result is ignored on purpose of the check below: a read that fails halfway must give
    // back its memory just like one that succeeds.
    object->Read(in, pool);
    in.Close(false);
    delete object;
    if (pool->GetAllocator()->GetUsedSize() != used) {
        std::abort();
    }
}

} // namespace

SNOW_DEFINE_TYPE(tFuzzTemplate, eGeomTemplate, 739)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GeomTemplate();
    const FuzzInput scope;
    // Starting each input from 0 lets it replay alone with the same count it had in a long run.
    gcReplicationGroup::s_nUpdateCount = 0;
    if (size < 1) {
        return 0;
    }
    // Bits 4 to 7 are ignored. For example, 0x0D gives kind 5 with the flag set, a static instance
    // whose template resolves.
    const int kind = data[0] & 7;
    const bool flag = (data[0] & 8) != 0;
    switch (kind) {
    case 0:
        Stream(gcReplicationVisitor::kModeUpdateRead, data + 1, size - 1, flag);
        break;
    case 1:
        Stream(gcReplicationVisitor::kModeAckRead, data + 1, size - 1, flag);
        break;
    case 2:
        Stream(gcReplicationVisitor::kModeSaveRead, data + 1, size - 1, flag);
        break;
    case 3:
    case 4:
    case 5:
        Record(kind, flag, data + 1, size - 1);
        break;
    case 6:
        // Here the flag is spent on choosing the mode (0x0E reads an update, 0x06 a save), so the
        // low-half setting stays false.
        GameStream(flag ? gcReplicationVisitor::kModeUpdateRead : gcReplicationVisitor::kModeSaveRead, data + 1,
                   size - 1, false);
        break;
    case 7:
        GameStream(gcReplicationVisitor::kModeAckRead, data + 1, size - 1, flag);
        break;
    default:
        break;
    }
    return 0;
}
