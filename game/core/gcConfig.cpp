#include "game/core/gcConfig.h"

#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcConfig, 653)

gcConfig* gcConfig::s_pInstance = nullptr;

gcConfig::gcConfig(cBase* owner) : cBase(owner)
{
    s_pInstance = this;
    CalcPresetSizes();
}

gcConfig::~gcConfig()
{
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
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
    m_presets[2] = {132180, 8192, 8192};
    m_presets[3] = {33555540, 33554432, 33554432};
}
