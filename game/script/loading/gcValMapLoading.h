#pragma once
// The value that reports how map, region, object and game loading stand (loading screens and menus poll
// it).

#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

class gcValMapLoading : public gcRecordFrame<gcValMapLoading, gcValue>
{
    SNOW_TYPE(gcValMapLoading)
public:
    static constexpr unsigned int kVersion = 2;
    // Stored in script data.
    enum gcMode : int
    {
        kMapLoading = 0,     // the loader runs a map job (the start map's, with the flag)
        kMapLoaded = 1,      // the current map has loaded and no map job runs (the start map, with the flag)
        kMapIndex = 2,       // the next map's (the start map's, with the flag) index in the game's list
        kRegionsLoading = 3, // the current map has regions queued
        kObjectsLoading = 4, // object loads are queued or the loader runs
        kGameLoading = 5,    // the loader is loading the game itself
        kGameLoaded = 6,     // the game object has loaded
    };

    // Mode 0 without the flag.
    explicit gcValMapLoading(cBase* owner) : gcRecordFrame(owner) {}
    gcValMapLoading(const gcValMapLoading&) = delete;
    gcValMapLoading& operator=(const gcValMapLoading&) = default;

    // The record frame: the mode, then the flag byte.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: 1.0 or 0.0 by mode; mode 2 an index or -1.0; other modes 0.0.
    float Evaluate() const override;

    int m_nMode = kMapLoading;
    bool m_bFlag = false;
};
