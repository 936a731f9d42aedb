/*
 * Answers one question about the console as a float, chosen by a code from script data. The video
 * and language answers are taken from shared engine state on each Compute, so they follow a mode
 * change made by gcDoConsoleOp. The calibration query is the only one that evaluates an argument.
 */
#include "game/script/console/gcValConsoleInfo.h"

#include "core/files/cReadBlock.h"
#include "core/text/cLanguage.h"
#include "engine/render/video/eVideo.h"
#include "game/core/gcGameTypes.h"
#include "game/script/console/gcDoConsoleOp.h"
#include "game/script/core/gcExpressionFrame.h"
#include "platform/remote/KPAD.h"

GC_DEFINE_GAME_TYPE(gcValConsoleInfo, 480)

namespace {

float Flag(bool on)
{
    return on ? 1.0f : 0.0f;
}

} // namespace

bool gcValConsoleInfo::ReadFields(cReadBlock& block, cMemPool* pool)
{
    if (!block.Read(m_nQuery)) {
        return false;
    }
    if (block.GetVersion() >= 2) {
        // The integer serves no query, but A and B come after it in the record.
        if (!block.Read(m_nSecond)) {
            return false;
        }
        gcExpressionFrame::ReadMembers(block, pool, m_a, m_pB);
    }
    return true;
}

void gcValConsoleInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_a.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcValue*>(m_pB), flags, this, visit, context, mode);
}

float gcValConsoleInfo::Compute() const
{
    switch (m_nQuery) {
    case kVideoMode2:
        // Query codes run opposite to the mode numbers: query 1 asks about mode 2, query 2 about
        // mode 1 and query 3 about mode 0. Queries 4 to 6 repeat that order.
        return Flag(eVideo::s_videoMode == 2);
    case kVideoMode1:
        return Flag(eVideo::s_videoMode == 1);
    case kVideoMode0:
        return Flag(eVideo::s_videoMode == 0);
    case kCanShowMode2:
        return Flag(eVideo::CanDisplayVideoMode(static_cast<eVideo::eVideoMode>(2)));
    case kCanShowMode1:
        return Flag(eVideo::CanDisplayVideoMode(static_cast<eVideo::eVideoMode>(1)));
    case kCanShowMode0:
        return Flag(eVideo::CanDisplayVideoMode(static_cast<eVideo::eVideoMode>(0)));
    case kAlwaysOne:
        return 1.0f;
    case kTextLanguage:
        return static_cast<float>(cLanguage::s_languages[0]);
    case kVoiceLanguage:
        return static_cast<float>(cLanguage::s_languages[1]);
    case kAlwaysTwo:
        return 2.0f;
    case kWidescreen:
        return Flag(eVideo::IsWidescreen());
    case kCalibration: {
        const int channel = m_a.EvaluateToInt();
        // The library's result is passed on unscaled. gcDoConsoleOp starts and stops the
        // calibration under the same channel limit; a channel such as 4 gives 0.0 without a
        // library call.
        return gcExpressionFrame::InRange(channel, gcDoConsoleOp::kNumChannels) ? KPADWorkMplsCalibration(channel)
                                                                                : 0.0f;
    }
    default:
        return 0.0f;
    }
}
