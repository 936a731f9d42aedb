// Reads arbitrary bytes as a viewport camera's save record, runs the viewport's update over it for a few frames
// and writes it again. The first byte is the number of frames (low two bits), the rest the record. What is written
// must fit its buffer and read back to one state with the same mode and view.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "fuzz/FuzzInput.h"
#include "game/cinematic/gcCamera.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The same float as the stream carries it: NaN stays NaN, and the compact form writes -0 as 0.
bool Same(float a, float b)
{
    return a == b || (a != a && b != b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const int frames = data[0] & 3;
    std::vector<uint8_t> record(data + 1, data + size);
    cInStream in(record.data(), static_cast<int>(record.size()));

    gcViewport& viewport = gcViewport::s_viewports[0];
    viewport.m_bActive = true;
    gcCamera& camera = viewport.m_gameCamera;
    camera = gcCamera();
    camera.Read(in);
    if (camera.GetStateCount() != 1 || !camera.m_bSnap) {
        std::abort();
    }
    for (int i = 0; i < frames; ++i) {
        gcViewport::UpdateAll(cTimeValue(10));
    }

    // A camera holds at most about 250 words.
    std::vector<uint8_t> buffer(2048);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    camera.Write(out);
    if (out.HasOverflowed()) {
        std::abort();
    }
    cInStream back(buffer.data(), out.GetByteSize());
    gcCamera copy;
    copy.Read(back);
    if (back.IsOverrun() || copy.GetStateCount() != 1) {
        std::abort();
    }
    const gcCamera::gcState& a = camera.GetTopState();
    const gcCamera::gcState& b = copy.GetState(0);
    if (a.mode != b.mode || !Same(a.eye.x, b.eye.x) || !Same(a.finalAngles.y, b.finalAngles.y) ||
        !Same(camera.GetFarDistance(), copy.GetFarDistance())) {
        std::abort();
    }
    viewport.m_bActive = false;
    camera = gcCamera();
    return 0;
}
