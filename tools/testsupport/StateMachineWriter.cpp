/*
 * Writes state machine records from plain data structures, from the machine's block down to its
 * states, functions and handlers. The machine writer drives the others, and each list is preceded
 * by its count. Missing entries and objects still write a marker, so the counts stay true.
 * Embedded events and values come from caller-supplied functions that write straight into the same
 * stream, so they must leave their blocks balanced.
 */
#include "tools/testsupport/StateMachineWriter.h"

#include "tools/testsupport/ScriptWriter.h"

namespace snowtools {

namespace {

void WriteObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

void WriteNamePart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
}

// An empty function still fills the slot with the no-object marker, so the fields after it keep
// their place.
void WriteObject(ChunkFileWriter& w, const std::function<void(ChunkFileWriter& w)>& object)
{
    if (object) {
        object(w);
    } else {
        w.NoObject();
    }
}

} // namespace

void WriteSubRef(ChunkFileWriter& w, const SubRefData& ref)
{
    WriteRef(w, ref.owner);
    w.U32(ref.sub);
}

void WriteEmptyEventBlock(ChunkFileWriter& w)
{
    WriteEventBlock(w, {});
}

void WriteNumberValue(ChunkFileWriter& w, float value)
{
    NumberObject(value)(w);
}

void WriteStateHandler(ChunkFileWriter& w, const StateHandlerData& h)
{
    const bool isDefault = h.isDefault;
    w.BeginObject(isDefault ? kStateDefaultHandlerTypeId : kStateHandlerTypeId,
                  h.version != 0 ? h.version : (isDefault ? 2 : 1));
    w.BeginBlock(h.baseVersion);
    WriteSubRef(w, h.message);
    w.U32(h.kind);
    WriteSubRef(w, h.function);
    WriteObject(w, h.actions);
    WriteSubRef(w, h.target);
    // Kept as a function so the same content can be written normally or handed to
    // WriteClaimingMore, which gives the block a false end.
    const auto delayBlock = [&h](ChunkFileWriter& out) {
        out.BeginBlock(h.delayBlockVersion);
        WriteObject(out, h.delay);
        out.EndBlock();
    };
    if (h.delayBlockExtraEnd != 0) {
        WriteClaimingMore(w, delayBlock, h.delayBlockExtraEnd);
    } else {
        delayBlock(w);
    }
    w.EndBlock();
    // The base block is closed by now; these two lists belong to the outer block and exist only
    // for default handlers.
    if (isDefault) {
        w.U32(static_cast<uint32_t>(h.onlyIn.size()));
        for (const SubRefData& r : h.onlyIn) {
            WriteSubRef(w, r);
        }
        w.U32(static_cast<uint32_t>(h.exceptIn.size()));
        for (const SubRefData& r : h.exceptIn) {
            WriteSubRef(w, r);
        }
    }
    w.EndBlock();
}

void WriteState(ChunkFileWriter& w, const StateData& s)
{
    if (!s.present) {
        w.NoObject();
        return;
    }
    w.BeginObject(kStateTypeId, s.version);
    WriteNamePart(w, s.name);
    w.U32(s.id);
    WriteSubRef(w, s.base);
    w.U32(static_cast<uint32_t>(s.handlers.size()));
    for (const StateHandlerData& h : s.handlers) {
        WriteStateHandler(w, h);
    }
    w.EndBlock();
}

void WriteStateFunction(ChunkFileWriter& w, const StateFunctionData& f)
{
    if (!f.present) {
        w.NoObject();
        return;
    }
    w.BeginObject(kStateFunctionTypeId, f.version);
    WriteNamePart(w, f.name);
    w.U32(f.id);
    // The event is embedded as a bare block, so a missing one becomes an empty event block rather
    // than a no-object marker.
    if (f.event) {
        f.event(w);
    } else {
        WriteEmptyEventBlock(w);
    }
    w.EndBlock();
}

void WriteStateMachineBlock(ChunkFileWriter& w, const StateMachineData& m)
{
    w.BeginBlock(m.version);
    WriteObjectPart(w, m.name);
    // Only version 4 has this table. It repeats each present state's id and base ahead of the full
    // records, while an absent state takes just the 0 flag. With customHeaders set, headers must
    // hold a function, since calling an empty one throws.
    if (m.version == 4) {
        if (m.customHeaders) {
            m.headers(w);
        } else {
            w.U32(static_cast<uint32_t>(m.states.size()));
            for (const StateData& s : m.states) {
                w.U8(s.present ? 1 : 0);
                if (s.present) {
                    w.U32(s.id);
                    WriteSubRef(w, s.base);
                }
            }
        }
    }
    WriteRef(w, m.parent);
    WriteSubRef(w, m.initial);
    w.U32(static_cast<uint32_t>(m.states.size()));
    for (const StateData& s : m.states) {
        WriteState(w, s);
    }
    w.U32(static_cast<uint32_t>(m.functions.size()));
    for (const StateFunctionData& f : m.functions) {
        WriteStateFunction(w, f);
    }
    w.U32(static_cast<uint32_t>(m.defaults.size()));
    // Iterates by copy so that isDefault can be forced without altering the caller's data.
    for (StateHandlerData h : m.defaults) {
        h.isDefault = true;
        WriteStateHandler(w, h);
    }
    w.EndBlock();
}

} // namespace snowtools
