// Seeds of fuzz/CameraStreamFuzz.cpp: the frame-count byte, then a camera's save record written field by field
// with the engine's stream writer, its interface's open dialogs last: a reset camera, a foggy following camera
// with a saved dialog that does not exist, and one with values out of range.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

struct CameraSeed
{
    const char* name;
    uint8_t frames;
    int mode;
    float fog;
    float far;
    float eye;
    float pitch;
    unsigned int entityKey;
    int nodeIndex;
    // The manager's stack after the camera: a record of a dialog that does not exist, read and dropped.
    bool dialog;
};

void F(cOutStream& s, float v)
{
    s.Write(v, true);
}
void Bit(cOutStream& s, bool v)
{
    s.Write(v ? 1u : 0u, 1, false);
}
void Vec(cOutStream& s, float x, float y, float z)
{
    F(s, x);
    F(s, y);
    F(s, z);
}
// A scalar motion at value: current, target, velocity, acceleration fraction, gain, maximum speed.
void Motion(cOutStream& s, float value)
{
    F(s, value);
    F(s, value);
    F(s, 0.0f);
    F(s, 0.5f);
    F(s, 0.85f);
    F(s, 100000.0f);
}
void Motion3(cOutStream& s, float x, float y, float z)
{
    Vec(s, x, y, z);
    Vec(s, x, y, z);
    Vec(s, 0.0f, 0.0f, 0.0f);
    F(s, 0.5f);
    F(s, 0.85f);
    F(s, 100000.0f);
}

std::vector<uint8_t> Camera(const CameraSeed& c)
{
    std::vector<uint8_t> bytes(2048, 0);
    cOutStream s(bytes.data(), static_cast<int>(bytes.size()));
    s.Write(0xFFFFFFFFu, 32, true); // collision mask
    s.Write(0xFFFFFFFFu, 32, true); // avoidance mask
    F(s, 0.0f);                     // shake
    Motion(s, 75.0f);               // field of view
    Motion(s, 1.0f);                // orthographic size
    Motion(s, c.fog);               // fog start
    Motion(s, c.fog * 2.0f);        // fog end
    Motion3(s, 0.5f, 0.5f, 0.5f);   // fog colour
    Motion(s, 1.0f);                // weather
    Motion3(s, 1.0f, 1.0f, 1.0f);   // ambient tint
    F(s, c.far);
    Bit(s, false);
    Bit(s, false);
    for (int slot = 0; slot < 8; ++slot) {
        s.Write(slot == 1 ? 1u : 0u, 1, false);
        s.Write(1.0f, 2, 10, true);
        s.Write(0.0f, 2, 10, true);
        s.Write(0, 32, true);
        s.Write(0u, 32, true);
    }
    s.Write(c.mode, 32, true);
    Bit(s, true);
    Bit(s, false);
    Vec(s, c.eye, 0.0f, 1.0f);    // position
    Vec(s, 0.0f, c.pitch, 0.0f);  // base angles
    Vec(s, c.eye, 0.0f, 1.0f);    // eye
    Vec(s, 0.0f, c.pitch, 0.0f);  // final angles
    s.Write(300, 32, true);       // clock
    s.Write(600, 32, true);       // blend time
    Motion3(s, 0.0f, 0.0f, 0.0f); // look offset
    // Follow state.
    s.Write(c.entityKey, 32, true);
    s.Write(c.nodeIndex, 32, true);
    Bit(s, true);
    Motion(s, 1.5f);
    Motion(s, 0.0f);
    F(s, 5.0f);
    Motion(s, 5.0f);
    F(s, 0.0f);
    Motion3(s, 0.0f, c.pitch, 0.0f);
    Motion3(s, 0.0f, 0.0f, 0.0f);
    Motion3(s, 0.0f, 0.0f, 0.0f);
    Motion3(s, 0.0f, 0.0f, 0.0f);
    Vec(s, 0.0f, 5.0f, 1.0f);
    Bit(s, false);
    Bit(s, true);
    Bit(s, false);
    s.Write(0u, 32, true); // message entity
    // The camera's interface: its open dialogs, each a 1 bit, the dialog's key and its state; then a 0 bit.
    if (c.dialog) {
        Bit(s, true);
        s.Write(0x44494101u, 32, true); // the dialog's key
        s.Write(0u, 32, true);          // its two objects: none
        s.Write(0u, 32, true);
        s.Write(0x400u, 32, true); // flags
        F(s, 1.0f);                // opacity
        for (int i = 0; i < 7; ++i) {
            F(s, static_cast<float>(i));
        }
        s.Write(600, 32, true); // time open
    }
    Bit(s, false);
    bytes.resize(static_cast<std::size_t>(s.GetByteSize()));
    bytes.insert(bytes.begin(), c.frames);
    return bytes;
}

bool WriteCameraStreamSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "CameraStreamFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    const CameraSeed seeds[] = {
        {"reset.bin", 1, 1, 2048.0f, 600.0f, 0.0f, 0.0f, 0u, -1, false},
        {"follow.bin", 3, 5, 10.0f, 600.0f, 4.0f, 20.0f, 0x1234u, 2, true},
        {"outofrange.bin", 2, 99, -5.0f, -1.0f, 1e30f, 400.0f, 0xFFFFFFFFu, 1 << 30, false},
    };
    bool ok = true;
    for (const CameraSeed& seed : seeds) {
        ok = snowseeds::WriteSeed(folder, seed.name, Camera(seed)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(CameraStream, WriteCameraStreamSeeds);
