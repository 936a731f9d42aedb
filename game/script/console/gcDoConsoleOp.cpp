/*
 * Runs one console service per evaluation, picked by an operation code from script data.
 * ReadFields fills the code and up to four arguments according to the record's version; Evaluate
 * then evaluates only the arguments the chosen case uses and calls the video, remote or
 * operating-system library. The result is 0.0 whichever case ran, so the statement matters only
 * for its side effect.
 */
#include "game/script/console/gcDoConsoleOp.h"

#include "core/files/cReadBlock.h"
#include "core/system/cReset.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/render/video/eVideo.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "net/network/nwNetwork.h"
#include "platform/os/OS.h"
#include "platform/remote/KPAD.h"
#include "platform/remote/WPAD.h"
#include "platform/vi/VI.h"

GC_DEFINE_GAME_TYPE(gcDoConsoleOp, 479)

namespace {

bool IsOn(const gcValue* value)
{
    // Any value but 0.0 is on, -1.0 and 0.2 included; a missing argument evaluates to 0.0 and so
    // means off.
    return gcExpressionFrame::Evaluate(value) != 0.0f;
}

// The remote channel an argument names, or -1 outside 0 to 3.
int Channel(const gcDesiredValue& value)
{
    // The value is truncated before the test: 3.9 becomes channel 3, while 4.0 gives -1.
    const int channel = value.EvaluateToInt();
    return gcExpressionFrame::InRange(channel, gcDoConsoleOp::kNumChannels) ? channel : -1;
}

} // namespace

gcDoConsoleOp::gcDoConsoleOp(cBase* owner) : gcRecordFrame(owner), m_a(this), m_b(this), m_pC(this), m_pD(this) {}

bool gcDoConsoleOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    if (!block.Read(m_nOperation)) {
        return false;
    }
    if (version >= 2) {
        m_a.Read(block);
    }
    if (version == 3) {
        block.Skip();
    }
    if (version >= 5) {
        // No operation uses this integer, but it must be read because B, C and D follow it in the
        // record.
        if (!block.Read(m_nSecond)) {
            return false;
        }
        gcExpressionFrame::ReadMembers(block, pool, m_b, m_pC, m_pD);
    }
    return true;
}

void gcDoConsoleOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_a.VisitReferences(flags, this, visit, context, mode);
    m_b.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcValue*>(m_pC), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcValue*>(m_pD), flags, this, visit, context, mode);
}

float gcDoConsoleOp::Evaluate() const
{
    // Counted before the switch, so a code that matches no case is counted too.
    ++s_nRun;
    switch (m_nOperation) {
    case kSystemMenu:
        cForceSysMenu();
        break;
    case kConfigureNetwork:
        nwNetwork::Configure();
        break;
    case kVideoMode2:
        eVideo::SetVideoMode(static_cast<eVideo::eVideoMode>(2));
        break;
    case kDefaultVideoMode:
        eVideo::SetDefaultVideoMode();
        break;
    case kVideoMode0:
        eVideo::SetVideoMode(static_cast<eVideo::eVideoMode>(0));
        break;
    case kVideoMode1:
        eVideo::SetVideoMode(static_cast<eVideo::eVideoMode>(1));
        break;
    case kCameraPauseMode:
        gcCamera::s_bPauseModeEnabled = IsOn(m_a.Get());
        break;
    case kDimming:
        VIEnableDimming(IsOn(m_a.Get()) ? 1 : 0);
        break;
    case kDisconnectRemote:
        if (const int channel = Channel(m_a); channel >= 0) {
            WPADDisconnect(channel);
        }
        break;
    case kClearColour: {
        // Red, green and blue from A, B and C (missing: 0.0), alpha from D (missing: opaque).
        const float red = gcExpressionFrame::Evaluate(m_a.Get());
        const float green = gcExpressionFrame::Evaluate(m_b.Get());
        const float blue = gcExpressionFrame::Evaluate(m_pC);
        // D is tested here because the shared helper gives 0.0 for a missing value, which would
        // turn the opaque default into alpha 0.
        const float alpha = m_pD != nullptr ? m_pD->Evaluate() : 1.0f;
        // Alpha goes first, unlike the order of the arguments: A = 1, B = 0.5, C = 0 and no D
        // become the call (1, 1, 0.5, 0).
        eVideo::SetClearColor4f(alpha, red, green, blue);
        break;
    }
    case kMotionPlusMovie:
        // VISetBlack only queues the change and VIFlush commits it for the next retrace. Both must
        // come before OSExecl, which starts another executable in place of this program; the null
        // pointer ends its variadic argument list.
        VISetBlack(1);
        VIFlush();
        OSExecl(kMotionPlusPlayer, "user_data", "", "ASPECT_RATIO_AUTO", nullptr);
        break;
    case kStartCalibration:
        if (const int channel = Channel(m_a); channel >= 0) {
            KPADStartMplsCalibration(channel);
        }
        break;
    case kStopCalibration:
        if (const int channel = Channel(m_a); channel >= 0) {
            KPADStopMplsCalibration(channel);
        }
        break;
    case kDataManager:
        OSReturnToDataManager();
        break;
    case kRemoteSpeaker: {
        // B is evaluated before the channel is checked, so its expression runs even when A names
        // no remote.
        const bool on = IsOn(m_b.Get());
        if (const int channel = Channel(m_a); channel >= 0) {
            eInputJoystick::EnableControllerSpeaker(channel, on);
        }
        break;
    }
    default:
        break;
    }
    return 0.0f;
}
