// Seeds of the script event fuzz target: event records built from the script core's operator
// values and control-flow statements and the target's own records (ids 730 to 734 and 744 to 748):
// loops, switches, message handlers and event-parameter selectors; and event-parameter bit streams.

#include "tools/fuzzseeds/ScriptEventSeeds.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/TextSourceWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Ids of the records (the script core's, then the target's own).
constexpr int32_t kUnary = 110;
constexpr int32_t kBinary = 111;
constexpr int32_t kTrinary = 112;
constexpr int32_t kNumber = 114;
constexpr int32_t kEvent = 105;
constexpr int32_t kIf = 118;
constexpr int32_t kAssign = 120;
constexpr int32_t kCaseRange = 208;
constexpr int32_t kSwitch = 214;
constexpr int32_t kCase = 215;
constexpr int32_t kHandler = 278;
constexpr int32_t kEntity = 301;
constexpr int32_t kEventParams = 339;
constexpr int32_t kEntrySelector = 421;
constexpr int32_t kWhile = 465;
constexpr int32_t kSlot = 730;
constexpr int32_t kHandle = 731;
constexpr int32_t kParams = 732;
constexpr int32_t kText = 733;
constexpr int32_t kClearHandled = 734;
constexpr int32_t kSetVar = 744;
constexpr int32_t kVar = 745;
constexpr int32_t kLoop = 746;
constexpr int32_t kReturn = 747;
constexpr int32_t kBreak = 748;

void ExpressionBlock(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    w.EndBlock();
}

// The statement record: block 3 { expression block, disabled byte }.
void ActionRecord(ChunkFileWriter& w, bool disabled = false)
{
    w.BeginBlock(3);
    ExpressionBlock(w);
    w.Bool(disabled);
    w.EndBlock();
}

// The value record: block 1 { expression block }.
void ValueRecord(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    ExpressionBlock(w);
    w.EndBlock();
}

void Number(ChunkFileWriter& w, float value)
{
    w.BeginObject(kNumber, 1);
    ValueRecord(w);
    w.F32(value);
    w.EndBlock();
}

void Var(ChunkFileWriter& w, uint32_t index)
{
    w.BeginObject(kVar, 1);
    ValueRecord(w);
    w.U32(index);
    w.EndBlock();
}

// v[a] op v[b] + k, with the code of a binary operator.
void VarExpression(ChunkFileWriter& w, int32_t op, uint32_t a, uint32_t b, float k)
{
    w.BeginObject(kBinary, 1);
    ValueRecord(w);
    w.S32(8); // add
    w.BeginObject(kBinary, 1);
    ValueRecord(w);
    w.S32(op);
    Var(w, a);
    Var(w, b);
    w.EndBlock();
    Number(w, k);
    w.EndBlock();
}

void SetVar(ChunkFileWriter& w, uint32_t index, int32_t op, uint32_t a, uint32_t b, float k)
{
    w.BeginObject(kSetVar, 1);
    ActionRecord(w);
    w.U32(index);
    VarExpression(w, op, a, b, k);
    w.EndBlock();
}

// v[index] = choose(v[a] < v[b], clamp(v[a], -10, 10), wrap(v[b]) ).
void SetConditional(ChunkFileWriter& w, uint32_t index, uint32_t a, uint32_t b)
{
    w.BeginObject(kSetVar, 1);
    ActionRecord(w);
    w.U32(index);
    w.BeginObject(kTrinary, 1);
    ValueRecord(w);
    w.U32(0);
    w.S32(8); // choose
    w.BeginObject(kBinary, 1);
    ValueRecord(w);
    w.S32(2); // less
    Var(w, a);
    Var(w, b);
    w.EndBlock();
    w.BeginObject(kTrinary, 1);
    ValueRecord(w);
    w.U32(3);
    w.S32(0); // clamp
    Var(w, a);
    Number(w, -10.0f);
    Number(w, 10.0f);
    w.EndBlock();
    w.BeginObject(kUnary, 1);
    ValueRecord(w);
    w.S32(11); // wrap
    Var(w, b);
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

void Return(ChunkFileWriter& w, uint32_t index)
{
    w.BeginObject(kReturn, 1);
    ActionRecord(w);
    Var(w, index);
    w.EndBlock();
}

void Break(ChunkFileWriter& w)
{
    w.BeginObject(kBreak, 1);
    ActionRecord(w);
    w.EndBlock();
}

template <class Body> void List(ChunkFileWriter& w, int32_t count, Body body)
{
    w.BeginBlock(1);
    w.S32(count);
    body();
    w.EndBlock();
}

template <class Body> void Loop(ChunkFileWriter& w, uint32_t passes, int32_t count, Body body)
{
    w.BeginObject(kLoop, 1);
    ActionRecord(w);
    w.U32(passes);
    List(w, count, body);
    w.EndBlock();
}

// An event record: block 2 { statement list, two stored words }.
template <class Body> void Event(ChunkFileWriter& w, int32_t count, Body body)
{
    w.BeginBlock(2);
    List(w, count, body);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// fVar[index] as an assignable value: block 1 { block 1 { value record }, index }.
void Slot(ChunkFileWriter& w, uint32_t index)
{
    w.BeginObject(kSlot, 1);
    w.BeginBlock(1);
    ValueRecord(w);
    w.EndBlock();
    w.U32(index);
    w.EndBlock();
}

// v[a] < k, with the binary operator's "less" code.
void VarLess(ChunkFileWriter& w, uint32_t a, float k)
{
    w.BeginObject(kBinary, 1);
    ValueRecord(w);
    w.S32(2);
    Var(w, a);
    Number(w, k);
    w.EndBlock();
}

// slot[index] op= value.
template <class Value> void Assign(ChunkFileWriter& w, int32_t op, uint32_t index, Value value)
{
    w.BeginObject(kAssign, 2);
    ActionRecord(w);
    w.S32(op);
    Slot(w, index);
    value();
    w.EndBlock();
}

template <class Condition, class Then, class Else>
void If(ChunkFileWriter& w, Condition condition, int32_t thenCount, Then then, int32_t elseCount, Else otherwise)
{
    w.BeginObject(kIf, 1);
    ActionRecord(w);
    condition();
    List(w, thenCount, then);
    List(w, elseCount, otherwise);
    w.EndBlock();
}

template <class Condition, class Body> void While(ChunkFileWriter& w, Condition condition, int32_t count, Body body)
{
    w.BeginObject(kWhile, 1);
    ActionRecord(w);
    condition();
    List(w, count, body);
    w.EndBlock();
}

template <class Condition, class Cases, class Defaults>
void Switch(ChunkFileWriter& w, Condition condition, int32_t caseCount, Cases cases, int32_t defaultCount,
            Defaults defaults)
{
    w.BeginObject(kSwitch, 1);
    ActionRecord(w);
    condition();
    List(w, caseCount, cases);
    List(w, defaultCount, defaults);
    w.EndBlock();
}

// A case: its statements, then three value slots written by values (which writes all three).
template <class Body, class Values> void Case(ChunkFileWriter& w, int32_t count, Body body, Values values)
{
    w.BeginObject(kCase, 1);
    ActionRecord(w);
    List(w, count, body);
    values();
    w.EndBlock();
}

void CaseRange(ChunkFileWriter& w, float low, float high)
{
    w.BeginObject(kCaseRange, 1);
    ValueRecord(w);
    Number(w, low);
    Number(w, high);
    w.EndBlock();
}

// An empty reference record.
void NoRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

// A handler of kind holding an event with count statements (count < 0: no event).
template <class Body> void Handle(ChunkFileWriter& w, int32_t kind, int32_t count, Body body)
{
    w.BeginObject(kHandle, 1);
    ActionRecord(w);
    w.BeginObject(kHandler, 2);
    NoRef(w);
    w.U32(0x20001);
    w.S32(kind);
    NoRef(w);
    if (count < 0) {
        w.NoObject();
    } else {
        w.S32(kEvent);
        Event(w, count, body);
    }
    w.EndBlock();
    w.EndBlock();
}

void ClearHandled(ChunkFileWriter& w)
{
    w.BeginObject(kClearHandled, 1);
    ActionRecord(w);
    w.EndBlock();
}

// An entry selector's own record: block 5 { block 1 { kind, modifier, no enumeration, sub },
// block 1 { offset } }.
void EntryRecord(ChunkFileWriter& w, uint8_t kind, uint32_t sub, bool offset, float value)
{
    w.BeginBlock(5);
    w.BeginBlock(1);
    w.U8(kind);
    w.U8(0);
    NoRef(w);
    w.U32(sub);
    w.EndBlock();
    w.BeginBlock(1);
    if (offset) {
        Number(w, value);
    } else {
        w.NoObject();
    }
    w.EndBlock();
    w.EndBlock();
}

// An entity selector of primary with a step and no relationship entry.
void EntitySelector(ChunkFileWriter& w, uint8_t primary, uint8_t step)
{
    w.BeginObject(kEntity, 3);
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(2);
    w.U8(primary);
    w.U8(step);
    w.U8(0);
    NoRef(w);
    w.EndBlock();
    EntryRecord(w, 0, 0, false, 0.0f);
    w.EndBlock();
}

void Text(ChunkFileWriter& w, uint32_t length)
{
    w.BeginObject(kText, 1);
    w.BeginBlock(1);
    w.EndBlock();
    w.U32(length);
    w.EndBlock();
}

// A statement filling records from an event-parameter selector of version, with a text buffer of
// size characters: objects entity selectors of these primaries (0: an empty slot); entries (kind,
// offset) pairs, the offset a number when not 0; a text of textLength characters, none when -1, or a
// lobby account's name (which writes nothing without a lobby) when kLobbyText.
constexpr int32_t kLobbyText = -2;
void Params(ChunkFileWriter& w, uint32_t size, uint32_t version, const std::vector<uint8_t>& objects,
            const std::vector<std::pair<uint8_t, float>>& entries, int32_t textLength)
{
    w.BeginObject(kParams, 1);
    ActionRecord(w);
    w.U32(size);
    w.BeginObject(kEventParams, version);
    w.U32(static_cast<uint32_t>(objects.size()));
    for (uint8_t primary : objects) {
        if (primary == 0) {
            w.NoObject();
        } else {
            EntitySelector(w, primary, primary == 1 ? 1 : 0);
        }
    }
    if (version >= 3) {
        w.U32(static_cast<uint32_t>(entries.size()));
        for (const auto& [kind, offset] : entries) {
            w.S32(kEntrySelector);
            EntryRecord(w, kind, 0x10000, offset != 0.0f, offset);
        }
    } else {
        EntryRecord(w, entries.empty() ? 1 : entries[0].first, 0x10000, false, 0.0f);
    }
    if (version >= 2) {
        if (textLength == kLobbyText) {
            snowtools::LobbyModeStringsObject(snowtools::kLobbyAccountStringsTypeId, 0, {}, 0)(w);
        } else if (textLength < 0) {
            w.NoObject();
        } else {
            Text(w, static_cast<uint32_t>(textLength));
        }
    }
    w.EndBlock();
    w.EndBlock();
}

// Bits least significant first, as the engine's bit streams pack them.
class BitWriter
{
public:
    void Bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (m_bit == 0) {
                m_bytes.push_back(0);
            }
            if ((value >> i) & 1u) {
                m_bytes.back() = static_cast<uint8_t>(m_bytes.back() | (1u << m_bit));
            }
            m_bit = (m_bit + 1) & 7;
        }
    }
    // Compact form: 0 and 1 take a flag bit and the value bit, other values a clear flag bit first.
    void Compact(uint32_t value, int count)
    {
        if (value <= 1) {
            Bits(1u | (value << 1), 2);
            return;
        }
        Bits(0, 1);
        Bits(value, count);
    }
    void Fixed(float value, int intBits, int fracBits, bool compact)
    {
        const float scaled = value * static_cast<float>(1 << fracBits);
        const int32_t n = static_cast<int32_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
        if (compact) {
            if (n == 0 || n == (1 << fracBits)) {
                Bits(n == 0 ? 3u : 1u, 2);
                return;
            }
            Bits(0, 1);
        }
        Bits(static_cast<uint32_t>(n), intBits + fracBits);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int m_bit = 0;
};

std::vector<uint8_t> ParamStream(bool transform, const std::u16string& text)
{
    BitWriter b;
    for (uint32_t key : {0x1234u, 0u, 1u, 0xFFFFFFFFu}) {
        b.Compact(key, 32);
    }
    b.Bits(transform ? 1 : 0, 1);
    if (transform) {
        b.Fixed(12.5f, 14, 11, false);
        b.Fixed(-300.0f, 14, 11, false);
        b.Fixed(0.25f, 14, 11, false);
        b.Fixed(90.0f, 9, 2, true);
        b.Fixed(0.0f, 9, 2, true);
        b.Fixed(-45.5f, 9, 2, true);
    }
    b.Compact(static_cast<uint32_t>(text.size()), 16);
    for (char16_t c : text) {
        b.Bits(c, 16);
    }
    return b.Bytes();
}

// An event record as the harness reads it: written after a header, so that the blocks' end offsets
// are those of the file the harness makes, which writes the header itself.
std::vector<uint8_t> WithoutHeader(const ChunkFileWriter& w)
{
    return std::vector<uint8_t>(w.Data().begin() + 8, w.Data().end());
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, data.begin(), data.end());
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

bool ScriptEventSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        // Arithmetic and conditions over the run's variables, then a return.
        ChunkFileWriter w;
        w.Header();
        Event(w, 4, [&] {
            SetVar(w, 0, 8, 1, 2, 1.5f);
            SetConditional(w, 1, 0, 2);
            SetVar(w, 2, 10, 0, 1, -2.0f);
            Return(w, 2);
        });
        ok = Save(folder, "arithmetic.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // Nested loops with a break and a return inside, a disabled statement and an empty entry.
        ChunkFileWriter w;
        w.Header();
        Event(w, 4, [&] {
            Loop(w, 3, 3, [&] {
                SetVar(w, 3, 9, 3, 4, 1.0f);
                Loop(w, 2, 2, [&] {
                    SetVar(w, 4, 16, 3, 4, 170.0f);
                    Break(w);
                });
                w.NoObject();
            });
            w.BeginObject(kSetVar, 1);
            ActionRecord(w, true);
            w.U32(5);
            Number(w, 9.0f);
            w.EndBlock();
            Loop(w, 2, 1, [&] { Return(w, 3); });
            Return(w, 4);
        });
        ok = Save(folder, "loops.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // A counted while, an if over the count, then a switch over it with a range case.
        ChunkFileWriter w;
        w.Header();
        Event(w, 5, [&] {
            Assign(w, 0, 0, [&] { Number(w, 0.0f); });
            While(
                w, [&] { VarLess(w, 0, 6.0f); }, 1, [&] { Assign(w, 1, 0, [&] { Number(w, 1.0f); }); });
            If(
                w, [&] { VarLess(w, 0, 3.0f); }, 1, [&] { Assign(w, 3, 1, [&] { Number(w, 2.0f); }); }, 1,
                [&] { Assign(w, 4, 2, [&] { Var(w, 0); }); });
            Switch(
                w, [&] { Var(w, 0); }, 3,
                [&] {
                    Case(
                        w, 1, [&] { Assign(w, 2, 3, [&] { Number(w, 1.0f); }); },
                        [&] {
                            Number(w, 1.0f);
                            w.NoObject();
                            w.NoObject();
                        });
                    Case(
                        w, 2,
                        [&] {
                            Assign(w, 0, 4, [&] { Number(w, 5.0f); });
                            Break(w);
                        },
                        [&] {
                            CaseRange(w, 2.0f, 4.0f);
                            Number(w, 6.0f);
                            w.NoObject();
                        });
                    Case(
                        w, 1, [&] { Return(w, 0); },
                        [&] {
                            Number(w, 6.0f);
                            Number(w, 7.0f);
                            Number(w, 8.0f);
                        });
                },
                1, [&] { Assign(w, 7, 5, [&] { Number(w, 0.0f); }); });
            Return(w, 4);
        });
        ok = Save(folder, "control_flow.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // A while left by a break after twenty passes.
        ChunkFileWriter w;
        w.Header();
        Event(w, 2, [&] {
            While(
                w, [&] { Number(w, 1.0f); }, 2,
                [&] {
                    Assign(w, 1, 0, [&] { Number(w, 1.0f); });
                    If(
                        w, [&] { VarLess(w, 0, 20.0f); }, 0, [] {}, 1, [&] { Break(w); });
                });
            Return(w, 0);
        });
        ok = Save(folder, "while_break.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // A while that never runs, one without a condition, and a switch whose case breaks inside a
        // loop.
        ChunkFileWriter w;
        w.Header();
        Event(w, 3, [&] {
            While(
                w, [&] { Number(w, 0.0f); }, 1, [&] { Return(w, 0); });
            While(
                w, [&] { w.NoObject(); }, 0, [] {});
            Loop(w, 3, 2, [&] {
                Switch(
                    w, [&] { Var(w, 0); }, 1,
                    [&] {
                        Case(
                            w, 1, [&] { Break(w); },
                            [&] {
                                Number(w, 0.0f);
                                w.NoObject();
                                w.NoObject();
                            });
                    },
                    0, [] {});
                SetVar(w, 1, 8, 1, 1, 1.0f);
            });
        });
        ok = Save(folder, "while_edges.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // Handlers of every kind: their own event (which clears the handled flag and returns), a
        // plain mark, a missing function, no event, an unknown kind.
        ChunkFileWriter w;
        w.Header();
        Event(w, 5, [&] {
            Handle(w, 0, 3, [&] {
                SetVar(w, 1, 8, 0, 1, 2.0f);
                ClearHandled(w);
                Return(w, 1);
            });
            Handle(w, 2, 0, [] {});
            Handle(w, 1, 1, [&] { Break(w); });
            Handle(w, 0, -1, [] {});
            Handle(w, 5, 0, [] {});
        });
        ok = Save(folder, "handlers.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // Event-parameter selectors of each version: entity selectors, entry selectors that copy and
        // move the run's enumeration parameter or clear it, texts longer and shorter than the buffer.
        ChunkFileWriter w;
        w.Header();
        Event(w, 3, [&] {
            Params(w, 128, 3, {1, 0, 4, 2}, {{2, 1.7f}, {0, 0.0f}}, 200);
            Params(w, 3, 1, {}, {{1, 0.0f}}, -1);
            Params(w, 0, 2, {1, 2, 3, 4, 5, 6}, {{4, 0.0f}}, 5);
        });
        ok = Save(folder, "event_params.bin", 0x00, WithoutHeader(w)) && ok;
    }
    {
        // A text value that writes nothing into the buffer it is given.
        ChunkFileWriter w;
        w.Header();
        Event(w, 3, [&] { Params(w, 64, 3, {1}, {}, kLobbyText); });
        ok = Save(folder, "event_params_nothing_written.bin", 0x00, WithoutHeader(w)) && ok;
    }
    ok = Save(folder, "params.bin", 0x07, ParamStream(true, u"Hello, snow")) && ok;
    ok = Save(folder, "params_plain.bin", 0x01, ParamStream(false, std::u16string(140, u'x'))) && ok;
    return ok;
}

namespace {

bool WriteScriptEventSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ScriptEventFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && ScriptEventSeeds(folder);
}

} // namespace

SNOW_FUZZ_SEEDS(ScriptEvent, WriteScriptEventSeeds);
