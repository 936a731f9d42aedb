/*
 * Loads the HOME menu's data into a private pool, then handles HOME presses in one of two ways.
 * With the disable counter at 0, a press enters a blocking loop that polls input, runs the menu
 * library, draws its frames and finally carries out the choice. With the counter above 0, a press
 * only starts a small state machine, which the video layer advances through Update and shows
 * through Draw. Initialize must come first: the validity flag it leaves decides whether presses
 * are handled at all. Uninitialize releases the pool's contents and removes the video hooks.
 */
#include "engine/platform/media/eHomeButton.h"

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cReset.h"
#include "core/system/cUpdateOS.h"
#include "core/text/cStr.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eTPLImage.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "platform/gx/MTX.h"
#include "platform/os/OS.h"
#include "platform/os/OSCache.h"
#include "platform/os/StandInRecord.h"
#include "platform/remote/KPAD.h"
#include "platform/remote/WPAD.h"
#include "platform/settings/SC.h"

#include <cstring>

cMemPool* eHomeButton::s_homeButtonPool = nullptr;
HBMDataInfo eHomeButton::s_homeButtonInfo{};
void* eHomeButton::s_pHomeButtonSounds = nullptr;
void* eHomeButton::s_pHomeButtonSoundInstance = nullptr;
bool eHomeButton::s_bHomeButtonValid = false;
// Outstanding disables. The menu can open only at 0, so each disable needs its own enable.
std::uint16_t eHomeButton::s_nHomeButtonDisableCounter = 0;
bool eHomeButton::s_bHomeMenuShown = false;
eHomeButton::UICallback eHomeButton::s_uiCallback = nullptr;
bool eHomeButton::s_bShowNotAvailIcon = true;
int eHomeButton::s_state = kIconHidden;
// Draw sends 255 minus this as the opacity, so the starting value means an invisible icon.
std::uint8_t eHomeButton::s_fadeAlpha = 255;
// Updates since the icon's run began; this times the fade-out, while s_fadeFrame counts within one
// fade.
int eHomeButton::s_totalFrame = 0;
int eHomeButton::s_fadeFrame = 0;
void* eHomeButton::s_pNotAvailIconTexData = nullptr;
int eHomeButton::s_nIconWidth = 0;
int eHomeButton::s_nIconHeight = 0;
// The icon's left edge; s_fIconYPos is its top edge, as Draw extends the quad right and down from
// this point.
float eHomeButton::s_fIconXPos = 0.0f;
float eHomeButton::s_fIconYPos = 0.0f;
GXTexObj eHomeButton::s_notAvailIconTexObj{};
// An identity transform, loaded by Draw as both the position and the texture matrix.
Mtx eHomeButton::s_matrix = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

namespace {

constexpr const char* kDirectory = "HomeButton";
// Indexed by the console's language code, so the order matters: code 2 selects homeBtn_GER.arc.
const char* const kLanguageSuffixes[] = {"", "_ENG", "_GER", "_FRA", "_SPA", "_ITA", "_NED"};
// The layout is designed for 4:3; this widens it to fill 16:9.
constexpr float kWideAdjustX = 1.3684211f;

// Blocks are aligned to 32 bytes, the cache line size and the alignment GX needs for texture data.
void* PoolAlloc(unsigned int size)
{
    return cPoolNew(eHomeButton::GetPool(), size, 32, "eHomeButton", __LINE__);
}

// Frees a block through the pool that owns it and clears the pointer.
template <typename T> void Release(T*& p)
{
    if (p != nullptr) {
        cPoolDelete(p);
        p = nullptr;
    }
}

// Works on a partly loaded set too, because Release skips null pointers. It also clears each
// pointer, so a second call frees nothing twice.
void FreeResources()
{
    HBMDataInfo& info = eHomeButton::s_homeButtonInfo;
    Release(info.layoutBuf);
    Release(info.spkSeBuf);
    Release(info.msgBuf);
    Release(info.configBuf);
    Release(eHomeButton::s_pHomeButtonSounds);
    Release(eHomeButton::s_pHomeButtonSoundInstance);
    Release(info.mem);
    Release(eHomeButton::s_pNotAvailIconTexData);
    eHomeButton::s_nIconWidth = 0;
    eHomeButton::s_nIconHeight = 0;
    // Everything in the linear pool is free again: start it over so that a new start fits.
    if (eHomeButton::s_homeButtonPool != nullptr) {
        eHomeButton::s_homeButtonPool->GetAllocator()->Reset();
    }
}

// Builds the path from the directory and extra: "%s/homeBtn%s.arc" with "_GER" gives
// HomeButton/homeBtn_GER.arc. Formats with a single %s leave extra unused.
void* LoadResource(const char* format, const char* extra, unsigned int* size)
{
    cStr path;
    path.Set(format, kDirectory, extra);
    unsigned int bytes = 0;
    void* data = eHomeButton::LoadHomeButtonResource(path.c_str(), bytes);
    // The loader can set bytes and still fail later, on allocation or reading, so a null result is
    // reported as size 0.
    if (size != nullptr) {
        *size = data != nullptr ? bytes : 0;
    }
    return data;
}

bool AnyHomePressed()
{
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        if (eInputJoystick::s_state[i].m_buttons[eInputJoystick::kHome].m_pressed) {
            return true;
        }
    }
    return false;
}

// The menu library's device type of a probed one.
std::uint32_t MenuDeviceType(std::int32_t type)
{
    // A remote with a classic controller attached is passed on as the same remote without it;
    // types not listed here go through unchanged.
    if (type == WPAD_DEV_CLASSIC) {
        return WPAD_DEV_CORE;
    }
    if (type == WPAD_DEV_MPLS_CLASSIC) {
        return WPAD_DEV_MPLS;
    }
    return static_cast<std::uint32_t>(type);
}

// The records the menu reads each frame; cursor positions carry over between frames.
HBMControllerData s_controllers{};

// Refreshes one record per channel just before HBMCalc reads them.
void BuildControllerRecords()
{
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        HBMKPadData& record = s_controllers.wiiCon[i];
        std::int32_t type = 0;
        if (WPADProbe(i, &type) == WPAD_ERR_NO_CONTROLLER) {
            // A null kpad marks the channel as empty for this frame; its old cursor position stays
            // in the record.
            record.kpad = nullptr;
            continue;
        }
        KPADStatus* status = nullptr;
        eInputJoystickGetKPADStatus(i, &status);
        record.kpad = status;
        // The first source that answers sets the cursor. Both Calc functions return false, so the
        // pointer decides, and when it has no valid reading the previous position is kept.
        if (status != nullptr && !eHomeButton::CalcDigitalCursorPos(status->ex_status.cl.hold, &record.pos) &&
            !eHomeButton::CalcAnalogCursorPos(status->ex_status.cl.lstick.x, status->ex_status.cl.lstick.y,
                                              &record.pos) &&
            status->dpd_valid_fg > 0) {
            record.pos.x = status->pos.x;
            record.pos.y = status->pos.y;
        }
        record.use_devtype = MenuDeviceType(type);
    }
}

void DrawMenuFrame()
{
    eVideo::BeginFrame();
    // The projection is 456 units high and 874 wide on a widescreen, or 608 wide otherwise, with
    // the origin in the centre and y upward.
    const float halfWidth = eVideo::IsWidescreen() ? 437.0f : 304.0f;
    Mtx44 projection;
    C_MTXOrtho(projection, 228.0f, -228.0f, -halfWidth, halfWidth, 0.0f, 500.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    HBMDraw();
    // HBMDraw programs GX directly, so the engine's own state and vertex formats are set up again
    // before EndFrame draws anything more.
    eVideoPlatform::ResetState();
    eVideoPlatform::ConfigureVertexFormats();
    eVideo::EndFrame();
    eVideo::Flip();
}

} // namespace

cMemPool* eHomeButton::GetPool()
{
    static cStaticMemPool s_pool("HomeButton", kPoolSize, kPoolFlags);
    // Kept apart from the local static so that FreeResources can tell whether the pool exists
    // without creating it.
    s_homeButtonPool = &s_pool;
    return &s_pool;
}

const char* eHomeButton::GetLanguageSuffix(unsigned int languageCode)
{
    constexpr unsigned int count = sizeof(kLanguageSuffixes) / sizeof(kLanguageSuffixes[0]);
    // The table covers codes 0 to 6; a code of 7 or more falls back to English.
    return languageCode < count ? kLanguageSuffixes[languageCode] : "_ENG";
}

bool eHomeButton::Initialize()
{
    // Noted for the tests of the start-up order.
    platform::RecordCall("eHomeButton::Initialize");
    if (platform::CallFails("eHomeButton::Initialize")) {
        return false;
    }
    GetPool();
    // The video layer gets the address of the icon state along with the two callbacks. They stay
    // installed even when loading fails below; the state then never leaves hidden, so both return
    // at once.
    eVideo::SetHomeButtonIcon(&s_state, Update, Draw);

    HBMDataInfo& info = s_homeButtonInfo;
    // Assumed true until one of the loads below fails.
    s_bHomeButtonValid = true;
    unsigned int configSize = 0;
    info.layoutBuf = LoadResource("%s/homeBtn%s.arc", GetLanguageSuffix(SCGetLanguage()), nullptr);
    info.spkSeBuf = LoadResource("%s/SpeakerSe.arc", "", nullptr);
    info.msgBuf = LoadResource("%s/home.csv", "", nullptr);
    info.configBuf = LoadResource("%s/config.txt", "", &configSize);
    // Held outside the menu's record because HBMCreateSound takes it as a separate argument.
    s_pHomeButtonSounds = LoadResource("%s/HomeButtonSe.arc", "", nullptr);
    // Checked together after loading, so one missing file turns the whole menu off.
    const void* const resources[] = {info.layoutBuf, info.spkSeBuf, info.msgBuf, info.configBuf, s_pHomeButtonSounds};
    for (const void* resource : resources) {
        if (resource == nullptr) {
            s_bHomeButtonValid = false;
        }
    }
    info.configBufSize = configSize;
    if (!LoadHomeButtonNotAvailIcon()) {
        s_bHomeButtonValid = false;
    }
    if (!s_bHomeButtonValid) {
        // The game runs on without the menu.
        FreeResources();
        return true;
    }

    // The work areas are taken only once the resources are complete, so a game without the menu
    // does not hold them.
    info.mem = PoolAlloc(kWorkMemorySize);
    if (info.mem == nullptr) {
        return false;
    }
    s_pHomeButtonSoundInstance = PoolAlloc(kSoundWorkSize);
    if (s_pHomeButtonSoundInstance == nullptr) {
        return false;
    }
    info.sound_callback = nullptr;
    info.backFlag = 1;
    info.region = SCGetLanguage();
    info.cursor = 0;
    info.messageFlag = 0;
    info.memSize = kWorkMemorySize;
    const eConfigBase* config = eConfigBase::s_pInstance;
    // The menu's time step per frame: 2 for frame rate mode 0 or when there is no configuration
    // object, 1 for other modes.
    info.frameDelta = config == nullptr || config->m_frameRateMode == 0 ? 2.0f : 1.0f;
    info.adjust.x = eVideo::IsWidescreen() ? kWideAdjustX : 1.0f;
    info.adjust.y = 1.0f;
    info.pAllocator = nullptr;
    // The library's paired-single code loads and stores through these.
    OSInitGQR(2, 4, 4);
    OSInitGQR(3, 5, 5);
    OSInitGQR(4, 6, 6);
    OSInitGQR(5, 7, 7);
    return true;
}

void eHomeButton::Uninitialize()
{
    platform::RecordCall("eHomeButton::Uninitialize");
    // Clears the icon's texture pointer as well, so Draw has nothing to show from here on.
    FreeResources();
    s_bHomeButtonValid = false;
    eVideo::SetHomeButtonIcon(nullptr, nullptr, nullptr);
}

void* eHomeButton::LoadHomeButtonResource(const char* path, unsigned int& size)
{
    if (!cFileSystem::Exists(path)) {
        return nullptr;
    }
    cFileHandle* file = cFileSystem::Open(path);
    if (file == nullptr) {
        return nullptr;
    }
    // Set before the allocation and the read, so a caller must test the returned pointer and not
    // the size.
    size = cFileSystem::GetSize(file);
    void* data = PoolAlloc(size);
    if (data == nullptr) {
        cFileSystem::Close(file);
        return nullptr;
    }
    // A short read counts as failure: the partial block goes back to the pool instead of reaching
    // the menu library.
    if (cFileSystem::Read(file, data, size) < size) {
        cFileSystem::Close(file);
        cPoolDelete(data);
        return nullptr;
    }
    cFileSystem::Close(file);
    return data;
}

bool eHomeButton::LoadHomeButtonNotAvailIcon()
{
    cStr path;
    path.Set("%s/homeBtnNotAvailIcon.tpl", kDirectory);
    cFileHandle* file = cFileSystem::Open(path.c_str());
    if (file == nullptr) {
        return false;
    }
    // The source reads through the open file, so the file is closed only after ReadNotAvailIcon
    // has finished, whether it succeeded or not.
    eTPLFileSource source(file);
    const bool ok = ReadNotAvailIcon(source);
    cFileSystem::Close(file);
    return ok;
}

bool eHomeButton::ReadNotAvailIcon(eTPLSource& source)
{
    // The old texels go first, so a failed read leaves no icon rather than the previous one.
    Release(s_pNotAvailIconTexData);
    eTPL::ImageHeader image{};
    if (!eTPLImage::ReadHeader(source, &image)) {
        return false;
    }
    const std::uint64_t size = eTPLImage::TexelSize(image);
    // The size is computed in 64 bits. Refusing zero and anything beyond 32 bits keeps the casts
    // below from losing part of it.
    if (size == 0 || size > 0xFFFFFFFFu) {
        return false;
    }
    void* texels = PoolAlloc(static_cast<unsigned int>(size));
    if (texels == nullptr) {
        return false;
    }
    if (!source.Read(image.dataOffset, texels, static_cast<std::uint32_t>(size))) {
        cPoolDelete(texels);
        return false;
    }
    // Published only after a complete read; Draw takes a non-null pointer as a usable texture.
    s_pNotAvailIconTexData = texels;
    s_nIconWidth = image.width;
    s_nIconHeight = image.height;
    // Writes the texels from the CPU cache to main memory, where the graphics chip reads them.
    // This variant does not wait for the store to finish.
    DCStoreRangeNoSync(texels, static_cast<std::uint32_t>(size));
    return true;
}

void eHomeButton::EnableHomeButton(bool enable, bool showIcon)
{
    if (enable) {
        // A surplus enable leaves the count at 0 instead of wrapping to 65535. Two disables and
        // one enable leave 1, so the menu is still off.
        if (s_nHomeButtonDisableCounter > 0) {
            --s_nHomeButtonDisableCounter;
        }
    } else if (s_nHomeButtonDisableCounter < 0xFFFF) {
        // Stops at 65535; one more step would wrap the 16-bit counter to 0 and bring the menu
        // back.
        ++s_nHomeButtonDisableCounter;
    }
    if (s_nHomeButtonDisableCounter == 0) {
        // The state is hidden, so this opaque value is not drawn; the next fade-in writes its own
        // on its first update.
        s_fadeAlpha = 0;
        s_state = kIconHidden;
        s_bShowNotAvailIcon = true;
    } else if (s_bShowNotAvailIcon) {
        // Can only turn the icon off while the count is above 0. An enable that leaves the count
        // above 0 also passes through here, so its showIcon matters too.
        s_bShowNotAvailIcon = showIcon;
    }
}

void eHomeButton::CheckHomeButtonPressed()
{
    // The menu polls the remotes itself while it runs: a press then must not open it again.
    static bool s_bDisplaying = false;
    // While the icon is running, further presses are ignored and do not restart it.
    if (s_state != kIconHidden || !s_bHomeButtonValid || s_bDisplaying) {
        return;
    }
    if (!AnyHomePressed()) {
        return;
    }
    if (s_nHomeButtonDisableCounter != 0) {
        if (s_bShowNotAvailIcon) {
            int width = 0;
            int height = 0;
            eVideo::GetMaxWidthHeight(&width, &height);
            const bool wide = eVideo::IsWidescreen();
            const float kx = wide ? 0.87f : 0.844f;
            const float ky = wide ? 0.87f : 0.808f;
            // Puts the icon near the upper left corner, measured from the screen centre. For a 640
            // by 480 maximum on a 4:3 screen, x is -320 * 0.844 = -270.08 and y is 240 * 0.808 =
            // 193.92.
            s_fIconXPos = -static_cast<float>(width) * 0.5f * kx;
            s_fIconYPos = static_cast<float>(height) * 0.5f * ky;
            s_state = kIconFadingIn;
            s_totalFrame = 0;
            s_fadeFrame = 0;
        }
        // A disabled menu swallows the press, with or without the icon.
        return;
    }
    s_bDisplaying = true;
    DisplayHomeButtonMenu();
    s_bDisplaying = false;
}

void eHomeButton::DisplayHomeButtonMenu()
{
    // Nothing has been changed yet at this point, so the press is dropped without telling the
    // game.
    if (!s_bHomeButtonValid || cFileSystem::GetFileStatus() != cFileSystem::kStatusReady ||
        eMemCard::s_status == eMemCard::kStatusStorageDamaged) {
        return;
    }
    if (s_uiCallback != nullptr) {
        s_uiCallback(1);
    }
    // Kept because the menu and the two frames after it use black; put back once those frames are
    // out.
    const eColor keptClear = eVideo::s_nClearColor;
    eVideo::SetClearColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    eVideoPlatform::ClearViewport(true, false, eColor(0));

    HBMCreate(&s_homeButtonInfo);
    HBMInit();
    HBMSetAdjustFlag(1);
    HBMCreateSound(s_pHomeButtonSounds, s_pHomeButtonSoundInstance, kSoundWorkSize);
    HBMSetBlackOutColor(0, 0, 0);
    eAudio::PauseAllSounds();

    // Remembers which channels had a remote, so the end of this method can tell returning remotes
    // from new ones.
    bool wasPresent[eInputJoystick::kMaxControllers];
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        eInputJoystick::StopRumble(i);
        eInputJoystick::EnableControllerSpeaker(i, false);
        wasPresent[i] = eInputJoystick::PlatformControllerPresent(i);
        // The menu cursor needs the pointer, so it is switched on everywhere except where a
        // present remote already has it on.
        if (!(wasPresent[i] && eInputJoystick::s_state[i].m_pointerEnabled)) {
            KPADEnableDPD(i);
        }
    }
    s_bHomeMenuShown = true;
    // The game's reset notification is taken out for the length of the loop, which checks for
    // reset itself, and is reinstalled afterwards.
    const cResetNotifyFunc keptNotify = cSetResetNotify(nullptr);
    const cTimeValue frameTime = eConfigBase::s_updateTime;

    bool resetSeen = false;
    bool running = true;
    while (running) {
        // Each pass goes in this order: sound and system, then input, then the records built from
        // that input, then HBMCalc, which consumes them, and last the drawing.
        HBMUpdateSound();
        cUpdateOS();
        eAudio::Update(frameTime, 0, nullptr, nullptr);
        eInput::Update(frameTime, true, true);
        BuildControllerRecords();
        // A negative result means the menu is still open; 0 or more ends the loop after this pass
        // has drawn its frame.
        if (HBMCalc(&s_controllers) >= 0) {
            running = false;
        }
        // Handled once only. The power button shuts down and leaves the loop, while a reset starts
        // the menu's fade to black and lets HBMCalc end the loop.
        if (!resetSeen && cCheckResetState()) {
            resetSeen = true;
            if (cCheckPowerButton()) {
                cForceShutdown();
                running = false;
            } else {
                HBMStartBlackOut();
            }
        }
        DrawMenuFrame();
    }

    cSetResetNotify(keptNotify);
    s_bHomeMenuShown = false;
    // The choice has to be read before HBMDelete tears the menu down. Choices other than these two
    // return to the game.
    switch (HBMGetSelectBtnNum()) {
    case HBM_SELECT_BTN1:
        cForceSysMenu();
        break;
    case HBM_SELECT_BTN2:
        cForceRestart();
        break;
    default:
        break;
    }
    cCheckResetState();
    HBMDeleteSound();
    HBMDelete();
    if (s_uiCallback != nullptr) {
        s_uiCallback(0);
    }

    // Replaces the menu's last picture; the clear colour is still the black set on entry.
    for (int i = 0; i < 2; ++i) {
        eVideo::PreFlip();
        eVideo::BeginFrame();
        eVideo::Clear(true, false, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
        eVideo::EndFrame();
        eVideo::Flip();
    }
    eVideo::s_nClearColor = keptClear;
    eVideoPlatform::ClearViewport(true, true, keptClear);

    // Speakers come back on every channel, but the pointer goes off only for remotes that were
    // present before and whose state does not ask for it.
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        eInputJoystick::EnableControllerSpeaker(i, true);
        if (wasPresent[i]) {
            if (!eInputJoystick::s_state[i].m_pointerEnabled) {
                KPADDisableDPD(i);
            }
        } else {
            // This channel was empty when the menu opened. A remote found on it now joined during
            // the menu and is disconnected.
            std::int32_t type = 0;
            if (WPADProbe(i, &type) != WPAD_ERR_NO_CONTROLLER) {
                WPADDisconnect(i);
            }
        }
    }
    eAudio::ResumeAllSounds();
}

bool eHomeButton::CalcAnalogCursorPos(float, float, Vec2*)
{
    return false;
}

bool eHomeButton::CalcDigitalCursorPos(unsigned long, Vec2*)
{
    return false;
}

bool eHomeButton::IsHomeBtnNotAvailIconShown()
{
    return s_state != kIconHidden;
}

// One full run takes 91 updates: 15 to fade in, 61 in the shown state and 15 to fade out.
void eHomeButton::Update()
{
    if (s_state == kIconHidden) {
        return;
    }
    // A fatal disc error removes the icon at once, without a fade.
    if (cFileSystem::GetFileStatus() == cFileSystem::kStatusFatalError) {
        s_fadeAlpha = 255;
        s_state = kIconHidden;
        ++s_totalFrame;
        return;
    }
    switch (s_state) {
    case kIconFadingIn:
        ++s_fadeFrame;
        // Falls from 238 on the first update (14 * 255 / 15) to 0 on the fifteenth. Multiplying
        // before dividing keeps the integer steps even.
        s_fadeAlpha = static_cast<std::uint8_t>((kIconFadeFrames - s_fadeFrame) * 255 / kIconFadeFrames);
        if (s_fadeFrame == kIconFadeFrames) {
            s_state = kIconShown;
            // The fade-out counts with the same field, so it must start again from 0.
            s_fadeFrame = 0;
        }
        break;
    case kIconShown:
        // The equality cannot be stepped over: the total is 15 on entering this state and grows by
        // one per update.
        if (s_totalFrame == kIconFadeOutFrame) {
            s_state = kIconFadingOut;
        }
        break;
    case kIconFadingOut:
        ++s_fadeFrame;
        // The reverse ramp, from 17 on its first update to 255 on its last.
        s_fadeAlpha = static_cast<std::uint8_t>(s_fadeFrame * 255 / kIconFadeFrames);
        if (s_fadeFrame == kIconFadeFrames) {
            s_state = kIconHidden;
            s_fadeFrame = 0;
        }
        break;
    default:
        break;
    }
    ++s_totalFrame;
}

void eHomeButton::Draw()
{
    if (s_state == kIconHidden || s_pNotAvailIconTexData == nullptr) {
        return;
    }
    eCamera camera;
    camera.MakeOrtho(nullptr);
    eVideo::SetViewport(nullptr);
    eVideo::SetCamera(camera);
    GXLoadPosMtxImm(s_matrix, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXLoadTexMtxImm(s_matrix, GX_TEXMTX0, GX_MTX2x4);

    GXInitTexObj(&s_notAvailIconTexObj, s_pNotAvailIconTexData, static_cast<std::uint16_t>(s_nIconWidth),
                 static_cast<std::uint16_t>(s_nIconHeight), GX_TF_RGB5A3, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXLoadTexObj(&s_notAvailIconTexObj, GX_TEXMAP0);
    // No colour channel is used, so the vertex colours below do not affect the result; they are
    // sent because the vertex format contains them.
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    // Colour from the texture; alpha the texture's scaled by the fade, carried in colour register 0.
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // Turns transparency into opacity: a fade value of 238 gives alpha 17, and 0 gives 255.
    GXSetTevColor(GX_TEVREG0, GXColor{255, 255, 255, static_cast<std::uint8_t>(255 - s_fadeAlpha)});
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    // The stage computes d + (1 - c) * a + c * b, here texture alpha times register alpha.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_A0, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);

    const float x = s_fIconXPos;
    const float y = s_fIconYPos;
    const float w = static_cast<float>(s_nIconWidth);
    const float h = static_cast<float>(s_nIconHeight);
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatDynamic);
    // GX_VTXFMT2 must match the format set just above, with position, colour and texture
    // coordinate sent in that order for each of the four vertices.
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    // Corners run lower left, lower right, upper right, upper left. The texture's t is 1 at the
    // bottom because its rows go down while y goes up.
    GXPosition3f32(x, y - h, 0.0f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(0.0f, 1.0f);
    GXPosition3f32(x + w, y - h, 0.0f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(1.0f, 1.0f);
    GXPosition3f32(x + w, y, 0.0f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(1.0f, 0.0f);
    GXPosition3f32(x, y, 0.0f);
    GXColor4u8(255, 255, 255, 255);
    GXTexCoord2f32(0.0f, 0.0f);
    GXEnd();

    // The GX calls above bypass the engine's state functions, so the state is reset for whatever
    // draws next.
    eVideoPlatform::ResetState();
    eVideoPlatform::ConfigureVertexFormats();
}
