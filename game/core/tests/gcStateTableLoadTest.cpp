// State machines loaded with a factory: base links re-linked and tables built whole when the load
// ends, on the loading thread, so that a later load only reads the tables that running owners use.

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateMachine.h"
#include "tools/testsupport/EnumerationWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A statement whose read waits, on the loader thread, until the main thread is changing states:
// what the region reads after it is read while the main thread runs its owners.
class tMeetingStatement : public gcAction
{
    SNOW_TYPE(tMeetingStatement)
public:
    explicit tMeetingStatement(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        block.Skip();
        gctest::HoldOnce();
        return true;
    }
    float Evaluate() const override { return 0.0f; }
};
SNOW_DEFINE_TYPE(tMeetingStatement, gcAction, 730)

namespace {

using namespace snowtools;
using gctest::GuidText;

constexpr cGUID kMap{0x4D415000, 0x51};
constexpr cGUID kRegion{0x52470000, 0x51};
constexpr cGUID kMessages{0x454E5500, 1};
constexpr uint32_t kMachineHigh = 0x534D0000;
constexpr uint32_t kPoke = 0x10000;
// The map's group slots of enumerations and of state machines.
constexpr int kEnumerationSlot = 11;
constexpr int kStateMachineSlot = 18;

using Table = std::vector<std::pair<const gcStateMachine*, int>>;

Table TableOf(const gcStateMachine* m)
{
    Table out;
    for (int i = 0; i < m->vtable.GetSize(); ++i) {
        out.emplace_back(m->vtable[i].pMachine, m->vtable[i].nIndex);
    }
    return out;
}

// A machine named by its number: a reference that only names it (it is found where it was read).
RefData MachineRef(uint32_t n)
{
    RefData ref;
    ref.typeId = kStateMachineTypeId;
    ref.high = kMachineHigh;
    ref.low = n;
    ref.name = "Machine";
    ref.memorySize = 0x2000;
    return ref;
}

// The same reference carrying the machine's data, which it loads.
RefData MachineWithData(uint32_t n, const StateMachineData& data)
{
    RefData ref = MachineRef(n);
    ref.load = true;
    ref.data = [data](ChunkFileWriter& w) { WriteStateMachineBlock(w, data); };
    return ref;
}

SubRefData StateOf(uint32_t machine, uint32_t id)
{
    return SubRefData{MachineRef(machine), id};
}

StateData State(const std::string& name, uint32_t id, const SubRefData& base = {})
{
    StateData s;
    s.name = name;
    s.id = id;
    s.base = base;
    return s;
}

// A handler for message Poke that changes to target.
StateHandlerData OnPokeChangeTo(const SubRefData& target)
{
    StateHandlerData h;
    RefData messages;
    messages.typeId = kEnumerationTypeId;
    messages.high = kMessages.m_high;
    messages.low = kMessages.m_low;
    messages.memorySize = 0x1000;
    h.message = SubRefData{messages, kPoke};
    h.kind = 2;
    h.target = target;
    return h;
}

StateMachineData Machine(const std::string& name, uint32_t parent, std::vector<StateData> states)
{
    StateMachineData m;
    m.name = name;
    if (parent != 0) {
        m.parent = MachineRef(parent);
    }
    m.states = std::move(states);
    return m;
}

FieldWriter Entry(const RefData& ref)
{
    return [ref](ChunkFileWriter& w) { WriteRef(w, ref); };
}

// The message enumeration's group record: one enumeration whose entry 0 is Poke.
GroupRecord Messages()
{
    RefData ref;
    ref.typeId = kEnumerationTypeId;
    ref.high = kMessages.m_high;
    ref.low = kMessages.m_low;
    ref.memorySize = 0x1000;
    ref.load = true;
    ref.data = [](ChunkFileWriter& w) { WriteEnumerationBlock(w, "Messages", {"Poke", "Other"}); };
    return GroupRecord{172, {Entry(ref)}};
}

// A packed map holding the messages and the given machine records.
ChunkFileWriter PackedMap(std::vector<FieldWriter> machines)
{
    MapRecord map;
    map.packed = true;
    map.groupRecords.resize(kStateMachineSlot + 1);
    map.groupRecords[kEnumerationSlot] = Messages();
    map.groupRecords[kStateMachineSlot] = GroupRecord{183, std::move(machines)};
    return MapFile(map);
}

} // namespace

class gcStateTableLoadTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        tMeetingStatement::Type();
        m_game = StartLoaderGame(m_gamePool);
        ASSERT_NE(m_game, nullptr);
        gcEvent::s_nEnableEvents = 1;
    }
    void TearDown() override
    {
        RestartLoader(true);
        delete m_map;
        delete m_game;
        GameCoreTest::TearDown();
    }

    // The current map, read from its file by its own load, with memory in region slot 0's pool.
    gcMap* LoadMap(const ChunkFileWriter& file)
    {
        if (!Put("Maps/" + GuidText(kMap) + ".map", file)) {
            return nullptr;
        }
        m_map = new (&m_mapPool) gcMap(m_game);
        m_mapPool.SetOwner(m_map);
        m_map->SetGUID(kMap);
        cStaticMemPool& slot = m_map->GetRegionPool(0);
        slot.Allocator().AllocPoolMemory(0x40000, nullptr);
        slot.SetOwner(m_map);
        return m_map->Load(false) ? m_map : nullptr;
    }

    gcStateMachine* Find(uint32_t n) const
    {
        return static_cast<gcStateMachine*>(m_map->FindObject(gcStateMachine::Type(), cGUID(kMachineHigh, n), false));
    }

    static gcStateRef Ref(const gcStateMachine* machine, int slot)
    {
        gcStateRef r;
        machine->GetState(slot, &r);
        return r;
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
};

TEST_F(gcStateTableLoadTest, AnOverrideWrittenAgainstTheRootIsRelinkedToTheMiddleWhenTheLoadEnds)
{
    // R: r (Poke changes to R.z), z. M derives from R: m overrides R.r (Poke changes to M.q), q.
    // L derives from M: l names R.r, the root's state, as its base. K derives from L and overrides
    // nothing: k names L with no state, a link the reset keeps.
    StateMachineData root = Machine("Root", 0, {State("r", 0x10000), State("z", 0x10001)});
    root.states[0].handlers.push_back(OnPokeChangeTo(StateOf(1, 0x10001)));
    StateMachineData middle = Machine("Middle", 1, {State("m", 0x20000, StateOf(1, 0x10000)), State("q", 0x20001)});
    middle.states[0].handlers.push_back(OnPokeChangeTo(StateOf(2, 0x20001)));
    const StateMachineData leaf = Machine("Leaf", 2, {State("l", 0x30000, StateOf(1, 0x10000))});
    const StateMachineData below = Machine("Below", 3, {State("k", 0x40000, StateOf(3, 0))});
    ASSERT_NE(LoadMap(PackedMap({Entry(MachineWithData(1, root)), Entry(MachineWithData(2, middle)),
                                 Entry(MachineWithData(3, leaf)), Entry(MachineWithData(4, below))})),
              nullptr);
    gcStateMachine* r = Find(1);
    gcStateMachine* m = Find(2);
    gcStateMachine* l = Find(3);
    gcStateMachine* k = Find(4);
    ASSERT_TRUE(r != nullptr && m != nullptr && l != nullptr && k != nullptr);
    ASSERT_EQ(l->pStates.GetSize(), 1);

    EXPECT_EQ(l->pStates[0]->hBaseState, Ref(m, 0)) << "the leaf's base names the middle's override";
    EXPECT_EQ(TableOf(r), (Table{{r, 0}, {r, 1}}));
    EXPECT_EQ(TableOf(m), (Table{{m, 0}, {r, 1}, {m, 0}, {m, 1}}));
    EXPECT_EQ(TableOf(l), (Table{{l, 0}, {r, 1}, {l, 0}, {m, 1}, {l, 0}}));
    // K's link did not change, but the table it was read with came from L's old one.
    EXPECT_EQ(TableOf(k), (Table{{l, 0}, {r, 1}, {l, 0}, {m, 1}, {l, 0}, {k, 0}}));
    for (const gcStateMachine* machine : {r, m, l, k}) {
        EXPECT_TRUE(machine->IsVTableBuilt()) << machine->GetName().Get();
    }

    // A change to the root's state on owners running L or K lands in the leaf's override.
    for (gcStateMachine* running : {l, k}) {
        gcStateInfo info;
        info.pMachine = running;
        info.hCurrentState = Ref(m, 1);
        gcEventParams params;
        gcEventStackData data;
        info.ChangeState(Ref(r, 0), params, data, -1, false);
        EXPECT_EQ(info.hPendingState, Ref(l, 0)) << running->GetName().Get();
    }

    // Poke in each machine's state standing for R.r: L's goes up to the middle's handler, as M's
    // own does, before the root's.
    const auto* messages = static_cast<gcEnumeration*>(m_map->FindObject(gcEnumeration::Type(), kMessages, false));
    ASSERT_NE(messages, nullptr);
    const gcStateInfo::EntryRef poke = messages->Get(0);
    struct Case
    {
        gcStateMachine* machine;
        gcStateRef start;
        gcStateRef end;
    };
    for (const Case& c :
         {Case{r, Ref(r, 0), Ref(r, 1)}, Case{m, Ref(m, 0), Ref(m, 1)}, Case{l, Ref(l, 0), Ref(m, 1)}}) {
        gcStateInfo info;
        info.pMachine = c.machine;
        info.hCurrentState = c.start;
        gcEventParams params;
        gcEventStackData data;
        info.Send(poke, params, data);
        EXPECT_EQ(info.hCurrentState, c.end) << c.machine->GetName().Get();
    }

    // A machine of the same kind loaded on its own into the map by an object job is relinked too.
    ChunkFileWriter own;
    own.BeginFile();
    gctest::ObjectHeader(own, "Later");
    WriteStateMachineBlock(own, Machine("Later", 2, {State("x", 0x50000, StateOf(1, 0x10000))}));
    own.EndFile();
    const cGUID later{kMachineHigh, 5};
    ASSERT_TRUE(Put("StateMachines/" + GuidText(later) + ".sm", own));
    gcMap::cObjectLoad record;
    record.pManagedType = gcStateMachine::Type();
    record.guid = later;
    record.nVisitMask = 0x200;
    ASSERT_TRUE(gcBackgroundLoader::Get().LoadObjects(1, &record));
    const gcStateMachine* x = Find(5);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->pStates.GetSize(), 1);
    EXPECT_EQ(x->pStates[0]->hBaseState, Ref(m, 0));
    EXPECT_EQ(TableOf(x), (Table{{x, 0}, {r, 1}, {x, 0}, {m, 1}, {x, 0}}));
}

TEST_F(gcStateTableLoadTest, ARegionJobOnlyReadsTheTableOfAMapMachineThatOwnersChangeStatesThrough)
{
    // G: g, whose default handler changes to P.p: P's data comes with that reference, so P is read
    // while G, its parent, is still being read. P: p overrides G.g. The region's C derives from P.
    StateMachineData grand = Machine("Grand", 0, {State("g", 0x60000)});
    const StateMachineData parent = Machine("Parent", 6, {State("p", 0x70000, StateOf(6, 0x60000))});
    StateHandlerData toParent = OnPokeChangeTo(SubRefData{MachineWithData(7, parent), 0x70000});
    grand.defaults.push_back(toParent);
    ASSERT_NE(LoadMap(PackedMap({Entry(MachineWithData(6, grand))})), nullptr);
    gcStateMachine* g = Find(6);
    gcStateMachine* p = Find(7);
    ASSERT_TRUE(g != nullptr && p != nullptr);
    ASSERT_EQ(TableOf(p), (Table{{p, 0}, {p, 0}})) << "built when the map's load ended";
    const gcStateVTableEntry* storage = &p->vtable[0];

    RegionRecord region;
    region.packed = true;
    region.onRegionLoaded.push_back([](ChunkFileWriter& w) {
        w.BeginObject(static_cast<int32_t>(tMeetingStatement::Type()->GetTypeId()), 1);
        w.EndBlock();
    });
    const StateMachineData child = Machine("Child", 7, {State("c", 0x80000, StateOf(7, 0x70000))});
    region.onRegionLoaded.push_back(ChangeStateObject(SubRefData{MachineWithData(8, child), 0x80000}, {}));
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", RegionFile(region)));

    // An owner running P changes to G.g every frame while the loader reads the region.
    gctest::tHoldPoint hold;
    hold.Arm();
    gcBackgroundLoader& loader = StartRegionJobOnThread(kRegion);
    gcStateInfo info;
    info.pMachine = p;
    bool landed = true;
    const bool met = hold.RunBeside(loader, [&] {
        gcEventParams params;
        gcEventStackData data;
        info.hPendingState = gcStateRef();
        info.ChangeState(Ref(g, 0), params, data, -1, false);
        landed = landed && info.hPendingState == Ref(p, 0);
    });
    EXPECT_TRUE(met);
    EXPECT_TRUE(landed) << "every change landed in P's override";
    ASSERT_FALSE(loader.IsFailed());
    ASSERT_NE(loader.GetLoadedRegion(0), nullptr);

    EXPECT_EQ(&p->vtable[0], storage) << "P's table was not reallocated";
    EXPECT_EQ(TableOf(p), (Table{{p, 0}, {p, 0}}));
    gcStateMachine* c = Find(8);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(TableOf(c), (Table{{c, 0}, {c, 0}, {c, 0}}));
    EXPECT_TRUE(c->IsVTableBuilt());
    // The child lives in the region's pool; it goes before the region does.
    cGroup::DeleteObject(c);
}

TEST_F(gcStateTableLoadTest, AChangeToAParentsStateThatTheChildsTableCannotHoldChangesNothing)
{
    // Three chains of the same shape: P with p and q, C deriving from P with c0 (whose Poke changes
    // to P.q) and c1, which overrides nothing. In the first P names machine 10, which the package
    // does not hold; in the second P's own record fails; in the third P's parent G is there.
    // Slot 1 of a table of C's own states holds c1, where a change to P.q must never land.
    struct Chain
    {
        const char* what;
        uint32_t parent;
        uint32_t grand;
        bool parentFails;
        bool changes;
    };
    const Chain kChains[] = {
        {"a parent whose own parent is absent", 11, 10, false, false},
        {"a parent whose record failed", 21, 0, true, false},
        {"a whole chain", 31, 30, false, true},
    };
    std::vector<FieldWriter> machines;
    for (const Chain& chain : kChains) {
        const uint32_t tag = chain.parent << 16;
        if (chain.grand == 30) {
            machines.push_back(Entry(MachineWithData(30, Machine("Grand", 0, {State("g", 0x1E0000)}))));
        }
        StateMachineData parent = Machine("Parent", chain.grand, {State("p", tag), State("q", tag | 1)});
        if (chain.parentFails) {
            parent.version = 5;
        }
        const uint32_t own = (chain.parent + 1) << 16;
        StateMachineData child = Machine("Child", chain.parent, {State("c0", own), State("c1", own | 1)});
        child.states[0].handlers.push_back(OnPokeChangeTo(StateOf(chain.parent, tag | 1)));
        // A grandchild of the parent, whose table stands on the child's.
        const StateMachineData below = Machine("Below", chain.parent + 1, {State("k", (chain.parent + 2) << 16)});
        machines.push_back(Entry(MachineWithData(chain.parent, parent)));
        machines.push_back(Entry(MachineWithData(chain.parent + 1, child)));
        machines.push_back(Entry(MachineWithData(chain.parent + 2, below)));
    }
    ASSERT_NE(LoadMap(PackedMap(std::move(machines))), nullptr);
    const auto* messages = static_cast<gcEnumeration*>(m_map->FindObject(gcEnumeration::Type(), kMessages, false));
    ASSERT_NE(messages, nullptr);

    for (const Chain& chain : kChains) {
        SCOPED_TRACE(chain.what);
        gcStateMachine* p = Find(chain.parent);
        gcStateMachine* c = Find(chain.parent + 1);
        gcStateMachine* k = Find(chain.parent + 2);
        ASSERT_TRUE(p != nullptr && c != nullptr && k != nullptr);
        ASSERT_EQ(c->pStates.GetSize(), 2);
        const gcStateRef parentsQ(cHandleT<gcStateMachine>(p), cSubHandleT<gcState>((chain.parent << 16) | 1));
        if (chain.grand == 10) {
            // P's parent is an empty placeholder: P never gets a table, and neither do the machines below it.
            EXPECT_EQ(p->pStates.GetSize(), 2);
            EXPECT_FALSE(p->IsVTableBuilt());
            for (const gcStateMachine* m : {p, c, k}) {
                EXPECT_EQ(m->vtable.GetSize(), 0) << m->GetName().Get();
            }
            EXPECT_FALSE(c->IsVTableBuilt());
            EXPECT_FALSE(k->IsVTableBuilt());
        } else if (chain.parentFails) {
            // A failed parent holds no states: its (empty) table is whole, the child's holds its own states.
            EXPECT_EQ(p->pStates.GetSize(), 0);
            EXPECT_EQ(TableOf(c), (Table{{c, 0}, {c, 1}}));
            EXPECT_EQ(gcStateMachine::Resolve(parentsQ), nullptr);
        } else {
            const gcStateMachine* g = Find(30);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(TableOf(c), (Table{{g, 0}, {p, 0}, {p, 1}, {c, 0}, {c, 1}}));
            EXPECT_TRUE(k->IsVTableBuilt());
        }

        // Poke on an owner of C in c0, and a change to P.q asked directly, on owners of C and of the grandchild.
        gcStateInfo info;
        info.pMachine = c;
        info.hCurrentState = Ref(c, 0);
        gcEventParams params;
        gcEventStackData data;
        info.Send(messages->Get(0), params, data);
        EXPECT_EQ(info.hCurrentState, chain.changes ? parentsQ : Ref(c, 0));
        EXPECT_EQ(info.hPendingState, gcStateRef());
        for (gcStateMachine* running : {c, k}) {
            gcStateInfo direct;
            direct.pMachine = running;
            direct.hCurrentState = Ref(running, 0);
            direct.ChangeState(parentsQ, params, data, -1, false);
            EXPECT_EQ(direct.hPendingState, chain.changes ? parentsQ : gcStateRef()) << running->GetName().Get();
        }
    }
}
