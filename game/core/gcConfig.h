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
    static constexpr int kNumValues = 14;
    // The audio pools are sized in units of this many bytes.
    static constexpr int kAudioUnitSize = 18432;

    // The map memory presets; a map's comes from its data file's header. Only preset 1 gives the
    // map its two region-slot pools.
    enum gcMapRegionPreset : int
    {
        kPresetMap = 0,
        kPresetMapWithRegions = 1,
        kPresetSmall = 2,
        kPresetLarge = 3,
    };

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

    // cBase: block version 1 holding the fourteen values, then Reset. A block of another version,
    // or values that make no budget (a negative size or count, region slots larger than the map),
    // fail the read with the file at the block's end and the values unchanged.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the preset table again, and an update-time scale of 1.0.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the 26 values of a game configuration source; the owner stays.
    void AssignCopy(const cBase* source) override;

    // Computes the preset table from the sizes.
    void CalcPresetSizes();
    // The pool sizes of a preset; preset 0's for a value outside 0 to 3.
    const gcPresetSizes& GetPresetSizes(int preset) const
    {
        return m_presets[preset >= 0 && preset < kNumPresets ? preset : 0];
    }
    // Bytes of the whole memory budget: every pool of the game layer, the capture buffers, the
    // physics pool and the network layer's memory. Audio is counted at the platform's bytes per
    // audio unit (the pools themselves always use kAudioUnitSize).
    long long GetTotalMemory() const;
    // Bytes per audio unit in the budget of a platform (by the core's platform number).
    static int GetAudioUnitBytes(int platform);

    // Sets the game's update-time scale and the scaled frame time from it.
    static void SetUpdateTimeScale(float scale);
    // The configured frame time times scale, to the nearest tick (halves away from zero).
    static cTimeValue ScaleUpdateTime(float scale);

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
    // The game's update-time scale, and the per-frame update step scaled by it.
    static float s_fUpdateTimeScale;
    static cTimeValue s_updateTimeScaled;
};
