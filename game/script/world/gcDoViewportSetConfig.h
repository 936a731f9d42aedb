#pragma once
// The viewport statement: the split-screen layout, a full-screen mode that keeps the layout to come back to,
// the fifth viewport's render target, and per viewport whether it shows the world and whether its camera
// projects orthographically.

#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcViewport;

class gcDoViewportSetConfig : public gcRecordFrame<gcDoViewportSetConfig, gcAction>
{
    SNOW_TYPE(gcDoViewportSetConfig)
public:
    static constexpr unsigned int kVersion = 3;

    // Operation codes; the code is compared unsigned, so negative ones do nothing.
    enum gcOperation : unsigned int
    {
        kSetConfiguration = 0,
        kFullscreenOn = 1,  // notes the layout, one viewport on the whole screen, the full-screen faders at rest
        kFullscreenOff = 2, // back to the noted layout
        kRenderTarget = 3,  // the fifth viewport draws into the render target, active only when it exists
        kWorldViewOn = 4,   // ops 4 to 7 act on the viewport the value names (0 to 4)
        kWorldViewOff = 5,
        kOrthoOn = 6,
        kOrthoOff = 7,
    };

    // Operation 0 to configuration 0, no render target, viewport 0.
    explicit gcDoViewportSetConfig(cBase* owner) : gcRecordFrame(owner), viewport(this) {}
    gcDoViewportSetConfig(const gcDoViewportSetConfig&) = delete;
    gcDoViewportSetConfig& operator=(const gcDoViewportSetConfig&) = default;

    // The operation, the configuration, the render target's handle, then the viewport value.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The viewport value, then the render target when its handle resolves.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 for every operation. A viewport index outside 0 to 4 changes nothing.
    float Evaluate() const override;

    // The viewport the value names; null outside 0 to 4.
    gcViewport* GetViewport() const;

    int nOperation = kSetConfiguration;
    int nConfiguration = 0;
    cHandle renderTarget;
    gcDesiredValue viewport;

    // Operations performed since start-up, for the program's report.
    static inline int s_nOperations = 0;
};
