#pragma once
// The game configuration: the sizes of the game layer's memory pools and save buffers, and the
// map memory presets computed from them.

#include "core/objects/cBase.h"
#include "core/system/cTimeValue.h"

// Game configuration record, a child of the configuration root; constructing one makes it the
// live instance.
class gcConfig : public cBase
{
    SNOW_TYPE(gcConfig)
public:
    static constexpr int kNumPresets = 4;
    // A map's memory preset (0 to kNumPresets - 1), from its data file's header; only preset 1
    // gives the map its two region-slot pools.
    enum gcMapRegionPreset : int
    {
    };
    // The audio pools are sized in units of this many bytes.
    static constexpr int kAudioUnitSize = 18432;

    // The sizes of the "Map", "Map Video" and "Map Audio" pools under one map memory preset.
    struct gcPresetSizes
    {
        int mapSize;
        int mapVideoSize;
        int mapAudioSize;
    };

    // Defaults, then the preset table from them.
    explicit gcConfig(cBase* owner);
    // Clears the live instance when it is this record.
    ~gcConfig() override;

    // cBase: the 26 values of a game configuration source; the owner stays.
    void AssignCopy(const cBase* source) override;

    // Computes the preset table from the sizes.
    void CalcPresetSizes();

    // The fourteen sizes and counts, in their data order.
    int m_gamePoolSize = 0x300000;
    int m_gameVideoSize = 0x200000;
    int m_gameAudioUnits = 100;
    int m_loadingSize = 0x60000;
    int m_loadingVideoSize = 0x60000;
    int m_loadingAudioUnits = 30;
    int m_mapSize = 0x400000;
    int m_mapVideoSize = 0xC00000;
    int m_mapAudioUnits = 100;
    int m_regionSlotSize = 0x60000;
    int m_dynamicInstanceSize = 0x60000;
    int m_gameCaptureSize = 0x4000;
    int m_mapCaptureSize = 0x18000;
    int m_profileSize = 4096;
    // Derived from them.
    gcPresetSizes m_presets[kNumPresets] = {};

    static gcConfig* s_pInstance;
    // The game's per-frame update step.
    static cTimeValue s_updateTimeScaled;
};
