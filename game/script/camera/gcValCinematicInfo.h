#pragma once
// The cinematic value: whether a full-screen streamed cinematic is showing, or whether a slot of the
// streamed-cinematic configuration names a cinematic.

#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcRegionBase;

class gcValCinematicInfo : public gcValueFrame<gcValCinematicInfo>
{
    SNOW_TYPE(gcValCinematicInfo)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    enum gcQuery : int
    {
        kFullscreenPlaying = 0,
        kConfigured = 1, // entry trunc(B) of group trunc(A) of the region's configuration names a cinematic
    };

    // Query 0, no values.
    explicit gcValCinematicInfo(cBase* owner) : gcValueFrame(owner), a(this), b(this) {}
    gcValCinematicInfo(const gcValCinematicInfo&) = delete;
    // The query and deep copies of A and B.
    gcValCinematicInfo& operator=(const gcValCinematicInfo&) = default;

    // From version 2 the query, A and B; a version-1 record keeps them (query 0).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // A, then B.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // 1.0 or 0.0 by the query; 0.0 for another query.
    float Compute() const;

    // The region whose configuration query 1 reads: the nearest region (or map) holding this value, else the
    // current map; null when there is neither.
    const gcRegionBase* FindRegion() const;

    int nQuery = kFullscreenPlaying;
    gcDesiredValue a;
    gcDesiredValue b;
};
