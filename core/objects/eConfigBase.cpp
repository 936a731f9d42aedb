/*
 * Holds the engine's settings, fills them with platform defaults and overwrites them from a
 * versioned block. The constructor picks screen size and margins by platform and publishes the
 * record through s_pInstance, so the record built last is the live one. Read checks the block's
 * size, takes the fields in file order and then calls Reset, which turns the frame-rate mode into
 * the static frame and update times.
 */
#include "core/objects/eConfigBase.h"

#include "core/objects/cPlatform.h"
#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eConfigBase, cBase, 651)

eConfigBase* eConfigBase::s_pInstance = nullptr;
double eConfigBase::s_fMaxFrameTime = 1.0 / 29.97;
cTimeValue eConfigBase::s_updateTime = cTimeValue::TICKS_PER_SECOND / 30;
// The two tables pair by index, and m_resolution stores that index: 4 means 640 by 360. Reordering
// entries would change what stored configurations mean.
const int eConfigBase::s_nResolutionX[kResolutionCount] = {640, 800, 1024, 1280, 640, 800, 1024, 1280, 480};
const int eConfigBase::s_nResolutionY[kResolutionCount] = {480, 600, 768, 1024, 360, 450, 576, 720, 272};
int (*eConfigBase::s_pPhysicsMemPoolSize)() = nullptr;

namespace {

struct tPlatformDefaults
{
    int width;
    int height;
    int marginX;
    int marginY;
};

// By platform id: the screen size looked up in the resolution table, and the screen margins.
constexpr tPlatformDefaults kPlatformDefaults[] = {
    {640, 480, 0, 0}, {640, 480, 48, 40}, {640, 480, 48, 36}, {640, 480, 48, 36}, {480, 272, 2, 2},
    {640, 480, 0, 0}, {720, 480, 48, 36}, {720, 480, 48, 36}, {640, 480, 48, 40},
};
constexpr tPlatformDefaults kOtherPlatform = {640, 480, 48, 36};

} // namespace

eConfigBase::eConfigBase(cBase* owner) : cBase(owner)
{
    const int platform = cGetCurrentPlatform();
    const int known = static_cast<int>(sizeof(kPlatformDefaults) / sizeof(kPlatformDefaults[0]));
    const tPlatformDefaults& d = (platform >= 0 && platform < known) ? kPlatformDefaults[platform] : kOtherPlatform;
    m_resolution = FindResolution(d.width, d.height);
    // Blocks below version 4 carry no virtual resolution, so this start value survives such a read
    // even when m_resolution is replaced.
    m_virtualResolution = m_resolution;
    m_screenMarginX = d.marginX;
    m_screenMarginY = d.marginY;
    s_pInstance = this;
}

eConfigBase::~eConfigBase()
{
    // Only the live record clears the static (see cConfigBase).
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

int eConfigBase::FindResolution(int width, int height)
{
    for (int i = 0; i < kResolutionCount; ++i) {
        if (s_nResolutionX[i] == width && s_nResolutionY[i] == height) {
            return i;
        }
    }
    // Index 0 is the fallback as well as a real match: 720 by 480 is not in the table and so
    // selects 640 by 480.
    return 0;
}

int eConfigBase::GetPhysicsMemPoolSize() const
{
    return s_pPhysicsMemPoolSize != nullptr ? s_pPhysicsMemPoolSize() : 0;
}

// The statics follow the mode only when this runs. Mode 1 gives a longest frame of about 16.7 ms;
// other values, the default 0 included, give about 33.4 ms.
void eConfigBase::Reset(cMemPool*, bool)
{
    // The display's 59.94 and 29.97 frame rates.
    if (m_frameRateMode == 1) {
        s_fMaxFrameTime = 1.0 / 59.94;
        s_updateTime = cTimeValue::TICKS_PER_SECOND / 60;
    } else {
        s_fMaxFrameTime = 1.0 / 29.97;
        s_updateTime = cTimeValue::TICKS_PER_SECOND / 30;
    }
}

bool eConfigBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 9);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 9 || !cBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // A block too short for its version's fields would have the rest read from the records after it:
    // refused whole instead.
    const unsigned int bytes =
        47 + (version >= 2 ? 12 : 0) + (version >= 3 ? 12 : 0) + (version >= 4 ? 11 : 0) + (version >= 9 ? 4 : 0);
    // Version 1 needs 47 bytes and version 9 needs 47 + 12 + 12 + 11 + 4 = 86; a field added to
    // the reads below must be added to this sum.
    if (block.GetBytesLeft() < bytes) {
        block.Skip();
        return false;
    }
    block.Read(m_frameRateMode);
    block.Read(m_displayListCapacity);
    block.Read(m_dynamicVertexCount);
    block.Read(m_flagA);
    block.Read(m_resolution);
    block.Read(m_screenMarginX);
    block.Read(m_screenMarginY);
    // File order is not version order: this newest field sits between older ones, and moving its
    // read would shift the fields after it.
    if (version >= 9) {
        block.Read(m_valueB);
    }
    if (version >= 4) {
        block.Read(m_useVirtualResolution);
        block.Read(m_keepAspect);
        block.Read(m_virtualOrthographicScreen);
        block.Read(m_virtualResolution);
    }
    block.Read(m_valueC);
    block.Read(m_fieldOfView);
    block.Read(m_nearPlane);
    block.Read(m_farPlane);
    block.Read(m_cameraDepthExtent);
    block.Read(m_stickDeadZone);
    block.Read(m_analogDeadZone);
    if (version >= 4) {
        block.Read(m_valueD);
    }
    if (version >= 2) {
        block.Read(m_musicChannels);
        block.Read(m_2DSoundChannels);
        block.Read(m_worldSoundChannels);
    }
    if (version >= 3) {
        block.Read(m_physicsTreeNodes);
        block.Read(m_physicsPairNodes);
        block.Read(m_physicsConstraintRecords);
    }
    // Must follow the reads, since it uses the mode just loaded.
    Reset(pool, false);
    return block.Finish();
}

void eConfigBase::AssignCopy(const cBase* source)
{
    if (const eConfigBase* other = dcast<const eConfigBase*>(source)) {
        *this = *other;
    }
}
