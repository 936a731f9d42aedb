// Seeds of the script event fuzz target: event records built from the script core's operator
// values and the target's own statements (ids 744 to 748), and event-parameter bit streams.

#include "tools/fuzzseeds/ScriptEventSeeds.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Ids of the records (the script core's, then the target's own).
constexpr int32_t kUnary = 110;
constexpr int32_t kBinary = 111;
constexpr int32_t kTrinary = 112;
constexpr int32_t kNumber = 114;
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

std::vector<uint8_t> Params(bool transform, const std::u16string& text)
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

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes{mode};
    bytes.insert(bytes.end(), data.begin(), data.end());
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
        Event(w, 4, [&] {
            SetVar(w, 0, 8, 1, 2, 1.5f);
            SetConditional(w, 1, 0, 2);
            SetVar(w, 2, 10, 0, 1, -2.0f);
            Return(w, 2);
        });
        ok = Save(folder, "arithmetic.bin", 0x00, w.Data()) && ok;
    }
    {
        // Nested loops with a break and a return inside, a disabled statement and an empty entry.
        ChunkFileWriter w;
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
        ok = Save(folder, "loops.bin", 0x00, w.Data()) && ok;
    }
    ok = Save(folder, "params.bin", 0x07, Params(true, u"Hello, snow")) && ok;
    ok = Save(folder, "params_plain.bin", 0x01, Params(false, std::u16string(140, u'x'))) && ok;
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
