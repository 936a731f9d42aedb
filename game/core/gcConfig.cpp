/*
 * Holds the sizes of the game layer's memory pools, loads them from a data block and derives the
 * map presets and the memory total. The constructor computes the presets from the defaults; Read
 * gathers the new values in a local array, checks them, stores them through kValues and lets Reset
 * rebuild the presets. Code that changes a size directly must call CalcPresetSizes afterwards, or
 * the presets keep their old values.
 */
#include "game/core/gcConfig.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cPlatform.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cSaturate.h"
#include "game/core/gcGameTypes.h"
#include "net/network/nwConfigBase.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcConfig, 653)

gcConfig* gcConfig::s_pInstance = nullptr;

namespace {

// The fourteen values in their data order.
constexpr int gcConfig::*kValues[gcConfig::kNumValues] = {
    &gcConfig::m_gamePoolSize,     &gcConfig::m_gameVideoSize,      &gcConfig::m_gameAudioUnits,
    &gcConfig::m_loadingSize,      &gcConfig::m_loadingVideoSize,   &gcConfig::m_loadingAudioUnits,
    &gcConfig::m_mapSize,          &gcConfig::m_mapVideoSize,       &gcConfig::m_mapAudioUnits,
    &gcConfig::m_regionSlotSize,   &gcConfig::m_dynamicInstanceSize, &gcConfig::m_gameCaptureSize,
    &gcConfig::m_mapCaptureSize,   &gcConfig::m_profileSize,
};

} // namespace

gcConfig::gcConfig(cBase* owner) : cBase(owner)
{
    s_pInstance = this;
    CalcPresetSizes();
}

gcConfig::~gcConfig()
{
    // A newer record may have taken over the pointer, and deleting this one must not clear it.
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

bool gcConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const unsigned int position = file.GetCurrentPos();
    constexpr unsigned int kBytes = 4 * kNumValues;
    // The order of the tests matters: position is unsigned, so one past the end would wrap the
    // subtraction to a huge remainder. At least 56 bytes (14 values of 4) must be left.
    if (block.GetVersion() != 1 || position > block.GetEnd() || block.GetEnd() - position < kBytes) {
        block.Skip();
        return false;
    }
    int values[kNumValues] = {};
    for (int& value : values) {
        file.Read(value);
    }
    // Every pool is sized from these: a negative size or count, or region slots that the map's
    // own pool cannot give (a negative preset-1 map pool), would size pools from garbage.
    bool usable = true;
    for (int value : values) {
        usable = usable && value >= 0;
    }
    // Indices 6 and 9 follow the order of kValues; 64 bits keep the doubling below from
    // overflowing.
    const long long mapSize = values[6];
    const long long regionSlotSize = values[9];
    // Two slots of 393216 bytes need 786432, which fits a map of 4194304. An exact fit passes too
    // and leaves preset 1 a map pool of 0.
    if (!usable || 2 * regionSlotSize > mapSize) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < kNumValues; ++i) {
        this->*kValues[i] = values[i];
    }
    Reset(pool, false);
    return true;
}

// Leaves the fourteen sizes as they are; it does not bring back their defaults.
void gcConfig::Reset(cMemPool*, bool)
{
    CalcPresetSizes();
    SetUpdateTimeScale(1.0f);
}

// Five ticks at a scale of 0.5 make 2.5, which becomes 3; a product too large for an int is held
// at the limit.
cTimeValue gcConfig::ScaleUpdateTime(float scale)
{
    // std::round takes halves away from zero.
    const double ticks = std::round(static_cast<double>(scale) * static_cast<int>(eConfigBase::s_updateTime));
    return cTimeValue(cSaturateCast<int>(ticks));
}

void gcConfig::SetUpdateTimeScale(float scale)
{
    s_fUpdateTimeScale = scale;
    s_updateTimeScaled = ScaleUpdateTime(scale);
}

int gcConfig::GetAudioUnitBytes(int platform)
{
    // Indexed by platform number like the names in gcConfiguration::GetPlatformRootName, so the
    // last entry is "wii" and equals kAudioUnitSize.
    static const int kBytes[] = {88200, 128, 24840, 12600, 12600, 88200, 25200, 24840, 18432};
    return platform >= 0 && platform < static_cast<int>(sizeof(kBytes) / sizeof(kBytes[0])) ? kBytes[platform] : 88200;
}

long long gcConfig::GetTotalMemory() const
{
    // Widening the first operand makes the whole sum 64-bit. The defaults give 100 + 30 + 100 =
    // 230 units, or 4239360 bytes at 18432 each.
    const long long audioUnits = static_cast<long long>(m_gameAudioUnits) + m_loadingAudioUnits + m_mapAudioUnits;
    long long total = audioUnits * GetAudioUnitBytes(cGetCurrentPlatform());
    total += static_cast<long long>(m_gamePoolSize) + m_gameVideoSize + m_loadingSize + m_loadingVideoSize + m_mapSize +
             m_mapVideoSize;
    total += 2LL * m_regionSlotSize + m_dynamicInstanceSize + m_gameCaptureSize + m_mapCaptureSize;
    if (const eConfigBase* engine = eConfigBase::s_pInstance) {
        total += engine->GetPhysicsMemPoolSize();
    }
    if (const nwConfigBase* network = nwConfigBase::s_pInstance) {
        // The network layer's "nwNetwork" pool, then the memory it keeps besides.
        total += 2LL * network->m_nReliableBufferSize + 0x13000 + network->m_nPlatformNetworkMemory;
    }
    return total;
}

void gcConfig::AssignCopy(const cBase* source)
{
    const gcConfig* other = dcast<const gcConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_gamePoolSize = other->m_gamePoolSize;
    m_gameVideoSize = other->m_gameVideoSize;
    m_gameAudioUnits = other->m_gameAudioUnits;
    m_loadingSize = other->m_loadingSize;
    m_loadingVideoSize = other->m_loadingVideoSize;
    m_loadingAudioUnits = other->m_loadingAudioUnits;
    m_mapSize = other->m_mapSize;
    m_mapVideoSize = other->m_mapVideoSize;
    m_mapAudioUnits = other->m_mapAudioUnits;
    m_regionSlotSize = other->m_regionSlotSize;
    m_dynamicInstanceSize = other->m_dynamicInstanceSize;
    m_gameCaptureSize = other->m_gameCaptureSize;
    m_mapCaptureSize = other->m_mapCaptureSize;
    m_profileSize = other->m_profileSize;
    // Copied, not recomputed, so the presets match the source's even if its sizes changed since.
    for (int i = 0; i < kNumPresets; ++i) {
        m_presets[i] = other->m_presets[i];
    }
}

void gcConfig::CalcPresetSizes()
{
    // Sizes come from data: the products and differences are taken in 64 bits and kept in range.
    const auto clamp = [](long long value) {
        return static_cast<int>(value < 0 ? 0 : (value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
    };
    const int mapAudio = clamp(static_cast<long long>(m_mapAudioUnits) * kAudioUnitSize);
    m_presets[0] = {m_mapSize, m_mapVideoSize, mapAudio};
    // Preset 1 gives the map its two region slots out of the map's own pool.
    m_presets[1] = {clamp(static_cast<long long>(m_mapSize) - 2LL * m_regionSlotSize), m_mapVideoSize, mapAudio};
    // Presets 2 and 3 are fixed and ignore the loaded sizes.
    m_presets[2] = {132180, 8192, 8192};
    m_presets[3] = {33555540, 33554432, 33554432};
}
