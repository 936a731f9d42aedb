// Reads arbitrary bytes as a camera's effect-slot record (from a save or a peer), advances the fades
// and writes the record again. The first two bytes are the elapsed ticks, the rest the record. Weights
// must stay within [0, 1] whatever was read, and what is written must read back to the same slots.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCameraEffectMgr.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// One loaded effect, so that keys naming it resolve.
eCameraEffect* LoadedEffect()
{
    static eCameraEffect* s_effect = [] {
        eCameraEffect* e = new eCameraEffect(nullptr);
        e->SetGUID(cGUID(0x00000001u, 0x00000002u));
        cManager::Add(e);
        e->AddFlags(cObject::kFlagLoaded);
        return e;
    }();
    return s_effect;
}

void CheckWeights(const eCameraEffectMgr& mgr)
{
    for (const eCameraEffectMgr::eSlot& s : mgr.m_slots) {
        if (!(s.m_fWeight >= 0.0f && s.m_fWeight <= 1.0f)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadedEffect();
    const FuzzInput scope;
    if (size < 2) {
        return 0;
    }
    const int elapsed = (data[0] << 8) | data[1];
    std::vector<uint8_t> record(data + 2, data + size);
    cInStream in(record.data(), static_cast<int>(record.size()));
    eCameraEffectMgr mgr;
    mgr.Read(in);
    CheckWeights(mgr);
    mgr.Update(elapsed);
    CheckWeights(mgr);

    // Eight slots take at most 8 x (1 + 13 + 13 + 33 + 33) bits.
    std::vector<uint8_t> buffer(128);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    mgr.Write(out);
    if (out.HasOverflowed()) {
        std::abort();
    }
    cInStream back(buffer.data(), out.GetByteSize());
    eCameraEffectMgr copy;
    copy.Read(back);
    if (back.IsOverrun()) {
        std::abort();
    }
    for (int i = 0; i < eCameraEffectMgr::kSlotCount; ++i) {
        const eCameraEffectMgr::eSlot& a = mgr.m_slots[i];
        const eCameraEffectMgr::eSlot& b = copy.m_slots[i];
        if (a.m_bEnabled != b.m_bEnabled || a.m_fadeTime != b.m_fadeTime || !(a.m_effect == b.m_effect)) {
            std::abort();
        }
    }
    return 0;
}
