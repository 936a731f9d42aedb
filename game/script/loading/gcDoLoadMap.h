#pragma once
// The statement that chooses the map the game loop loads next, with its loading screen and first region
// set, and can end, restart or leave the running map. It only records the request; the game loop loads.

#include "core/objects/cGUID.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcMap;
class gcLoadingScreen;

class gcDoLoadMap : public gcRecordFrame<gcDoLoadMap, gcAction>
{
    SNOW_TYPE(gcDoLoadMap)
public:
    static constexpr unsigned int kLowestVersion = 6;
    static constexpr unsigned int kVersion = 8;
    // Stored in script data.
    enum gcOperation : int
    {
        kChangeMap = 0,
        kChooseNextMap = 1,
        kRestartMap = 2,
        kEndMap = 3,
        kStartMap = 4,
    };

    // By GUID (both zero), operation 0, every value empty.
    explicit gcDoLoadMap(cBase* owner);
    gcDoLoadMap(const gcDoLoadMap&) = delete;
    // The flag bits, the choices and deep copies of the four values.
    gcDoLoadMap& operator=(const gcDoLoadMap&) = default;

    // The record frame: map by index, map index, map, loading screen by index, its index, loading screen,
    // operation, then the first region set's group (from version 8) and index (from version 7). Versions 6
    // and 7 put a constant 0 in the group, and 6 empties the index.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the four values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 for a network client outside a full-screen streamed cinematic, for an index outside
    // the game's list, for a zero map chosen by operation 0 or 1, and for a restart without a map; else the
    // request is made (1.0).
    float Evaluate() const override;

    bool m_bMapByIndex = false;
    gcDesiredValue m_mapIndex;
    cGUIDT<gcMap> m_map;
    bool m_bLoadingScreenByIndex = false;
    gcDesiredValue m_loadingScreenIndex;
    cGUIDT<gcLoadingScreen> m_loadingScreen;
    int m_nOperation = kChangeMap;
    gcDesiredValue m_regionSetGroup;
    gcDesiredValue m_regionSetIndex;
};
