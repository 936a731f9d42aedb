// Reads arbitrary bytes as a parent state machine (GUID 0x182:1) and a machine deriving from it
// (0x182:2) through a factory that also holds the messages' enumeration (0x171:1, whose entries 0 to
// 4 are the system messages the game names), then drives a run-time record of the derived machine
// with messages, state changes, timer updates and replicated fields from the rest of the input,
// copies both machines and deletes everything.
//
// Input: a mode byte (bit 0: the record runs the parent instead; bit 1: each file is read twice),
// the parent's record size (16 bits, big-endian), the parent's record, the derived machine's record
// size and record, then at most 32 operations, each a byte whose low three bits choose it and whose high bits
// are its operand: 0 a system message, 1 a user message, 2 a change to a state of either machine,
// 3 an owner's update, 4 the replicated fields from the next 8 bytes, 5 a send starting at a state,
// 6 copies of both machines (once per input), 7 the machines' Reset again. The harness writes each record into a
// data file after its header.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzReader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "StateMachineFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

class fStateMachineFactory : public cFactory
{
    SNOW_TYPE(fStateMachineFactory)
public:
    static constexpr int kGroups = 2;

    explicit fStateMachineFactory(cBase* owner) : cFactory(owner)
    {
        m_groups[0] = static_cast<cGroup*>(gcEnumerationGroup::New(GetPool(), this));
        m_groups[1] = static_cast<cGroup*>(gcStateMachineGroup::New(GetPool(), this));
    }
    ~fStateMachineFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = kGroups;
        return m_groups;
    }

    cGroup* m_groups[kGroups] = {};
};

SNOW_DEFINE_TYPE(fStateMachineFactory, cFactory, 749, "StateMachineFuzz", "smz", cType::kFlagExternal)

constexpr int kMaxOperations = 32;

gcEnumeration* MakeMessages(cFactory* factory)
{
    auto* e =
        static_cast<gcEnumeration*>(factory->CreateObject(gcEnumeration::Type(), cGUID(0x171, 1), false, 0, false));
    Check(e != nullptr);
    Check(e->pEntries.SetSize(8));
    for (int i = 0; i < 8; ++i) {
        auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(factory->GetPool(), e));
        Check(entry != nullptr);
        entry->nId = 0x10000u | static_cast<unsigned int>(i);
        e->pEntries[i] = entry;
    }
    e->Reset(factory->GetPool(), false);
    return e;
}

bool WriteRecord(FuzzDisc& disc, const char* path, const uint8_t* data, size_t size)
{
    std::FILE* out = disc.Create(path);
    if (out == nullptr) {
        return false;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    return true;
}

void ReadRecord(const char* path, cMemPool* pool, gcStateMachine* machine, bool twice)
{
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        cFile file;
        Check(file.Open(path));
        machine->Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

// A state reference of machine from an operand: a slot's own id, or a raw tag and slot.
gcStateRef PickState(const gcStateMachine* machine, uint8_t operand, uint8_t extra)
{
    const int size = machine->pStates.GetSize();
    if ((operand & 1) != 0 || size == 0) {
        return gcStateRef(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>((extra << 16) | (operand >> 1)));
    }
    gcStateRef r;
    machine->GetState((operand >> 1) % size, &r);
    return r;
}

void Drive(FuzzByteReader& in, gcStateInfo& info, gcStateMachine* parent, gcStateMachine* child,
           const gcEnumeration* messages, cFactory* factory)
{
    int visits = 0;
    bool copied = false;
    for (int n = 0; n < kMaxOperations && in.Has(1); ++n) {
        const uint8_t op = in.Byte();
        const uint8_t operand = static_cast<uint8_t>(op >> 3);
        gcEventParams params;
        gcEventStackData data;
        switch (op & 7) {
        case 0:
            info.Send(gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(operand % 6)), params,
                      data);
            break;
        case 1:
            info.Send(messages->Get(operand % 9), params, data);
            break;
        case 2: {
            const uint8_t extra = in.Byte();
            info.ChangeState(PickState((operand & 16) != 0 ? parent : child, operand & 15, extra), params, data,
                             static_cast<int>(extra) - 2, (operand & 8) != 0);
            break;
        }
        case 3: {
            // As an owner updates: the timer's countdown, then the update message.
            if (info.IsUpdateUnhandled() && info.timer < 0) {
                break;
            }
            if (info.timer >= 1) {
                info.timer = info.timer - (operand * 10 + 1);
                if (info.timer < 1) {
                    info.Send(gcStateMessages::GetEntry(gcStateMessages::kStateTimer), params, data);
                }
            }
            if (!info.IsUpdateUnhandled()) {
                info.Send(gcStateMessages::GetEntry(gcStateMessages::kUpdate), params, data);
            }
            break;
        }
        case 4: {
            uint8_t bytes[8] = {};
            for (uint8_t& b : bytes) {
                b = in.Byte();
            }
            cInStream stream(bytes, sizeof(bytes));
            info.Read(stream);
            break;
        }
        case 5: {
            const gcStateMachine* m = (operand & 1) != 0 ? parent : child;
            const int size = m->pStates.GetSize();
            gcState* state = size > 0 ? m->pStates[(operand >> 1) % size] : nullptr;
            info.Send(state, messages->Get(operand % 9), params, data);
            break;
        }
        case 6: {
            // Once per input: copies are the costly part.
            if (copied) {
                break;
            }
            copied = true;
            for (const gcStateMachine* source : {parent, child}) {
                auto* copy = static_cast<gcStateMachine*>(
                    factory->CreateObject(gcStateMachine::Type(), cGUID(0x182, 0x100 + n), false, 0, false));
                if (copy == nullptr) {
                    continue;
                }
                copy->AssignCopy(source);
                copy->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
                gcStateRef r;
                copy->GetState(0, &r);
                copy->FindDerivedState(r);
            }
            break;
        }
        default:
            parent->Reset(factory->GetPool(), false);
            child->Reset(factory->GetPool(), false);
            break;
        }
        Check(info.nSendDepth == 0 && info.pDeferredChange == nullptr);
        Check(gcStateInfo::s_pCurStateInfo == nullptr);
    }
}

void Run(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("statemachines");
    static cDynamicMemPool pool("StateMachineFuzz", 0x400000, 0);
    // The game names the system messages; each input's factory supplies the enumeration.
    static gcGame* const game = new gcGame(nullptr);
    FuzzByteReader in{data, size};
    const uint8_t mode = in.Byte();
    const size_t parentSize = in.Size16();
    if (!in.Has(parentSize)) {
        return;
    }
    const uint8_t* parentData = data + in.at;
    in.at += parentSize;
    const size_t childSize = in.Size16();
    if (!in.Has(childSize)) {
        return;
    }
    const uint8_t* childData = data + in.at;
    in.at += childSize;
    if (!WriteRecord(disc, "/StateMachines/parent.dat", parentData, parentSize) ||
        !WriteRecord(disc, "/StateMachines/child.dat", childData, childSize)) {
        return;
    }

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    gcGame::s_pGame = game;
    auto* factory = new (&pool) fStateMachineFactory(nullptr);
    pool.SetOwner(factory);
    const gcEnumeration* messages = MakeMessages(factory);
    game->SetReference(gcGame::kRefSystemMessages, messages);
    auto* parent =
        static_cast<gcStateMachine*>(factory->CreateObject(gcStateMachine::Type(), cGUID(0x182, 1), false, 0, false));
    auto* child =
        static_cast<gcStateMachine*>(factory->CreateObject(gcStateMachine::Type(), cGUID(0x182, 2), false, 0, false));
    Check(parent != nullptr && child != nullptr);
    const bool twice = (mode & 2) != 0;
    ReadRecord("/StateMachines/parent.dat", &pool, parent, twice);
    parent->AddFlags(cObject::kFlagLoaded);
    ReadRecord("/StateMachines/child.dat", &pool, child, twice);
    child->AddFlags(cObject::kFlagLoaded);
    parent->Reset(&pool, false);
    child->Reset(&pool, false);

    {
        gcStateInfo info;
        info.pMachine = (mode & 1) != 0 ? parent : child;
        info.hCurrentState = info.pMachine->hInitialState;
        Drive(in, info, parent, child, messages, factory);
    }

    game->SetReference(gcGame::kRefSystemMessages, nullptr);
    pool.SetOwner(nullptr);
    delete factory;
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fStateMachineFactory::Type();
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    Run(data, size);
    return 0;
}
