// Seeds of the remote-input target: scripts of reads, connections, updates and operations in the harness's
// command format (fuzz/RemoteInputFuzz.h), with sample records laid out as the host holds them.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "fuzz/RemoteInputFuzz.h"
#include "platform/remote/KPAD.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace remotefuzz;

// Builds input scripts as a flat byte sequence: a command byte, its operand bytes, then any raw
// sample or float data. Frame, Update and Operation go through Op for the command part, and all of
// them append to m_bytes and return the script, so calls chain in the order the commands are to
// run. Each seed function fills one Script and returns a copy of its bytes, which
// WriteRemoteInputSeeds stores with no mode byte in front. Samples and floats are copied from
// memory, so their byte order and layout are those of the machine that writes the seeds.
class Script
{
public:
    // Each operand keeps its low eight bits only: -2 is stored as 0xFE and -1 as 0xFF.
    Script& Op(Op op, std::initializer_list<int> operands = {})
    {
        m_bytes.push_back(op);
        for (int operand : operands) {
            m_bytes.push_back(static_cast<uint8_t>(operand));
        }
        return *this;
    }
    // The sample count takes one operand byte, so a call can announce at most 255 samples. The
    // samples follow as whole KPADStatus structures, which ties the seed to that structure's size
    // and layout.
    Script& Frame(int remote, const std::vector<KPADStatus>& samples)
    {
        Op(kFrame, {remote, static_cast<int>(samples.size())});
        for (const KPADStatus& sample : samples) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&sample);
            m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(sample));
        }
        return *this;
    }
    // The time step is split into two bytes, low byte first, and the flags use bit 0 for read and
    // bit 1 for idle. Update(20) stores 20, 0, 3, and Update(-20, true, false) stores 0xEC, 0xFF,
    // 1.
    Script& Update(int dt, bool read = true, bool idle = true)
    {
        return Op(kUpdate, {dt & 0xFF, (dt >> 8) & 0xFF, (read ? 1 : 0) | (idle ? 2 : 0)});
    }
    // After the command byte come op, index and the eight bytes of the two floats, so an operation
    // always takes eleven bytes.
    Script& Operation(int op, int index, float a, float b)
    {
        Op(kOperation, {op, index});
        for (float f : {a, b}) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&f);
            m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(f));
        }
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

KPADStatus Sample(std::uint32_t hold, float ax, float ay, float az, std::uint8_t devType)
{
    KPADStatus s;
    // Fields not set below must be zero, since Frame copies the whole structure into the seed.
    std::memset(&s, 0, sizeof(s));
    s.hold = hold;
    s.acc = {ax, ay, az};
    // The length of the acceleration vector, so it agrees with acc: (0, -1, 0) gives 1.
    s.acc_value = std::sqrt(ax * ax + ay * ay + az * az);
    s.dev_type = devType;
    s.pos = {0.25f, -0.5f};
    s.horizon = {1.0f, 0.0f};
    s.dist = 1.5f;
    s.dpd_valid_fg = 1;
    return s;
}

// A remote at rest holding A, read and updated for a few frames.
std::vector<uint8_t> Resting()
{
    Script script;
    script.Op(kProbe, {0, 2, 0}).Op(kConnect, {0, 0});
    for (int frame = 0; frame < 4; ++frame) {
        script.Frame(0, {Sample(KPAD_BUTTON_A, 0.0f, -1.0f, 0.0f, 0)}).Update(20);
    }
    return script.Bytes();
}

// A swinging remote with MotionPlus and a Nunchuk, sixteen samples a read, rumbling.
std::vector<uint8_t> MotionPlus()
{
    Script script;
    script.Op(kProbe, {1, 2, 6}).Op(kConnect, {1, 0}).Op(kStatus, {1, 4, 6, 0});
    script.Operation(18, 1, 0.3f, 200.0f);
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<KPADStatus> samples;
        for (int i = 0; i < 16; ++i) {
            // The angle runs on from one read to the next: frame 0 ends at 3.0 and frame 1 starts
            // at 3.2, so the swing has no jump between reads.
            const float t = 0.2f * static_cast<float>(i + 16 * frame);
            KPADStatus s = Sample(i % 2 != 0 ? KPAD_BUTTON_1 : KPAD_BUTTON_LEFT, std::sin(t), -std::cos(t), 0.1f, 6);
            s.ex_status.fs.stick = {std::cos(t), std::sin(t)};
            s.ex_status.fs.acc = {0.0f, -1.0f, 0.0f};
            s.mpls.mpls = {0.1f, 0.0f, 0.2f};
            // The three axes stay perpendicular and of unit length for every t, a turn about the Y
            // axis that starts at the identity when t is 0.
            s.mpls.dir.X = {std::cos(t), 0.0f, std::sin(t)};
            s.mpls.dir.Y = {0.0f, 1.0f, 0.0f};
            s.mpls.dir.Z = {-std::sin(t), 0.0f, std::cos(t)};
            samples.push_back(s);
        }
        script.Frame(1, samples).Update(20);
    }
    return script.Bytes();
}

// Connections on and off, an extension change, a fifth channel and failed reads.
std::vector<uint8_t> Connections()
{
    Script script;
    script.Op(kProbe, {2, 2, 1}).Op(kConnect, {2, 0}).Op(kExtension, {2, 5});
    script.Frame(2, {Sample(KPAD_BUTTON_HOME | KPAD_BUTTON_MINUS, 0.0f, 0.0f, -1.0f, 1)}).Update(20);
    // The kFrame command goes through Op instead of Frame because no sample data follows its 0x81
    // byte.
    script.Op(kConnect, {4, 0}).Op(kConnect, {0xFF, 1}).Op(kFrame, {2, 0x81}).Update(20);
    script.Op(kProbe, {2, 0, 0}).Op(kConnect, {2, 1}).Update(20).Update(0, false, true).Update(-20, true, false);
    return script.Bytes();
}

// The per-remote operations on good and bad indices.
std::vector<uint8_t> Operations()
{
    Script script;
    for (int op = 0; op < 20; ++op) {
        // The index cycles through 4, -1 and 2, so operation 0 gets 4, operation 1 gets -1 and
        // operation 2 gets 2. Each operation is tried with one index only.
        script.Operation(op, op % 3 == 0 ? 4 : (op % 3 == 1 ? -1 : 2), 0.5f, 2.0f);
    }
    script.Update(20);
    return script.Bytes();
}

// Readings far off their scales: sticks, accelerations and pointer at the float limits and NaN.
std::vector<uint8_t> OffScale()
{
    Script script;
    script.Op(kProbe, {3, 2, 1}).Op(kConnect, {3, 0});
    // Squaring 3.0e38 overflows to infinity and the NaN carries through the sum, so acc_value
    // becomes NaN as well.
    KPADStatus s = Sample(0xFFFFFFFFu, 3.0e38f, -3.0e38f, std::nanf(""), 1);
    s.ex_status.fs.stick = {3.0e38f, -std::numeric_limits<float>::infinity()};
    s.pos = {std::numeric_limits<float>::infinity(), std::nanf("")};
    s.horizon = {0.0f, 0.0f};
    script.Frame(3, {s, s}).Update(20);
    s.ex_status.fs.stick = {std::nanf(""), -3.0e38f};
    // The last two steps are the ends of the signed 16-bit range, stored as 0xFF, 0x7F and 0x00,
    // 0x80.
    script.Frame(3, {s}).Update(20).Update(32767).Update(-32768, false, false);
    return script.Bytes();
}

// Keyboard and mouse fed through the host's seam.
std::vector<uint8_t> Keys()
{
    Script script;
    // Every kKeys command has six operand bytes, so unused ones are written as zeros to keep the
    // next command aligned.
    script.Op(kKeys, {63, 58, 24, 0b10, 3, -2}).Update(20).Op(kKeys, {103, 88, 0, 0, 0, 0}).Update(20);
    script.Op(kKeys, {103, 0, 0, 0, 0, 0}).Update(20).Update(20);
    return script.Bytes();
}

bool WriteRemoteInputSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "RemoteInputFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder is not an error for create_directories, so this stops only when the
    // folder could not be made.
    if (error) {
        return false;
    }
    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "resting.bin", Resting()) && ok;
    ok = snowseeds::WriteSeed(folder, "motionplus.bin", MotionPlus()) && ok;
    ok = snowseeds::WriteSeed(folder, "connections.bin", Connections()) && ok;
    ok = snowseeds::WriteSeed(folder, "operations.bin", Operations()) && ok;
    ok = snowseeds::WriteSeed(folder, "keys.bin", Keys()) && ok;
    ok = snowseeds::WriteSeed(folder, "offscale.bin", OffScale()) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(RemoteInput, WriteRemoteInputSeeds);
