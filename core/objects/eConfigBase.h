#pragma once
// The engine configuration: frame rate, engine pool sizes, screen layout, camera defaults, input
// dead zones, audio channels and physics capacities.

#include "core/objects/cBase.h"
#include "core/system/cTimeValue.h"

class cFile;

// Engine configuration record; constructing one makes it the live instance.
class eConfigBase : public cBase
{
    SNOW_TYPE(eConfigBase)
public:
    static constexpr int kResolutionCount = 9;

    // Defaults for the current platform (screen size and margins by platform id).
    explicit eConfigBase(cBase* owner);
    // Clears the live instance when it is this record.
    ~eConfigBase() override;
    // Copies every field; the owner stays.
    eConfigBase& operator=(const eConfigBase&) = default;

    // cBase: block versions 1 to 9; fields a version lacks keep their defaults; then Reset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: sets the frame-time statics from the frame-rate mode.
    void Reset(cMemPool* pool, bool) override;
    // cBase: copies every field of an engine configuration source.
    void AssignCopy(const cBase* source) override;

    // The index of the first resolution-table entry equal to (width, height); 0 when none is.
    static int FindResolution(int width, int height);
    // The physics pool size, as the physics system computes it from the live record; 0 when no
    // physics system is linked in.
    int GetPhysicsMemPoolSize() const;

    int m_frameRateMode = 0; // 1: 60 frames per second; anything else: 30
    unsigned int m_displayListCapacity = 0x80000;
    unsigned int m_dynamicVertexCount = 20000;
    bool m_flagA = false;
    int m_resolution = 0;
    int m_screenMarginX = 0;
    int m_screenMarginY = 0;
    int m_valueB = 0;
    bool m_useVirtualResolution = false;
    bool m_keepAspect = true;
    bool m_virtualOrthographicScreen = true;
    int m_virtualResolution = 0;
    float m_valueC = 7.0f;
    float m_fieldOfView = 75.0f;
    float m_nearPlane = 0.05f;
    float m_farPlane = 600.0f;
    float m_cameraDepthExtent = 1024.0f;
    unsigned char m_stickDeadZone = 25;
    unsigned char m_analogDeadZone = 10;
    float m_valueD = 0.12f;
    int m_musicChannels = 2;
    int m_2DSoundChannels = 6;
    int m_worldSoundChannels = 22;
    int m_physicsTreeNodes = 500;
    int m_physicsPairNodes = 1000;
    int m_physicsConstraintRecords = 1000;

    static eConfigBase* s_pInstance;
    // The longest frame in seconds and the fixed update time in ticks, set by Reset.
    static double s_fMaxFrameTime;
    static cTimeValue s_updateTime;
    static const int s_nResolutionX[kResolutionCount];
    static const int s_nResolutionY[kResolutionCount];

    // Installed by the physics system: computes its pool size from the live record.
    static int (*s_pPhysicsMemPoolSize)();
};
