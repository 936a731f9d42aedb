/*
 * Fills the caller's buffer with short texts from the platform, the build, the running event, the
 * languages and the players, and can rename a player. Where a class has a selector, Get evaluates
 * it on each call, so the result follows the script's current values. Byte texts are widened by
 * gcCopyByteText. Nested selectors are passed on in VisitFields, while the kind codes are plain
 * numbers and are not.
 */
#include "game/script/text/gcSimpleStrings.h"

#include "core/system/cBuildInfo.h"
#include "core/text/cLanguage.h"
#include "core/text/cStringUtil.h"
#include "engine/platform/eUser.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcByteText.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"

#include <algorithm>

GC_DEFINE_GAME_TYPE(gcUserStrings, 163)
GC_DEFINE_GAME_TYPE(gcGameStrings, 460)
GC_DEFINE_GAME_TYPE(gcEventString, 587)
GC_DEFINE_GAME_TYPE(gcLanguageStrings, 425)
GC_DEFINE_GAME_TYPE(gcPlayerStrings, 481)

namespace {

// The player record a script's player number 1 to 8 names; null outside.
gcPlayer* PlayerOf(const gcDesiredValue& player)
{
    const int number = player.EvaluateToInt();
    // Script numbers start at 1 and records at 0: player 1 is record 0, and number 0 gives null
    // rather than record -1.
    return number >= 1 && number <= gcPlayer::kMaxPlayers ? gcPlayer::Get(number - 1) : nullptr;
}

} // namespace

bool gcUserStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    m_user.Read(block);
    return block.Read(m_nKind);
}

void gcUserStrings::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_user.VisitReferences(flags, this, visit, context, mode);
}

void gcUserStrings::Get(char16_t* buffer, int capacity) const
{
    if (m_nKind != kKindName) {
        return;
    }
    // The number wraps to 16 bits: -1 becomes 65535 and 70000 becomes 4464.
    const auto user = static_cast<unsigned short>(m_user.EvaluateToInt());
    char name[eUser::kNameSize] = {};
    if (!eUser::GetUserName(user, name)) {
        // Clears the buffer so that it does not keep an earlier text, unlike an unknown kind,
        // which leaves it alone.
        cStrCopy(buffer, u"", capacity);
        return;
    }
    // Guarantees a terminator whatever the platform wrote into the array.
    name[eUser::kNameSize - 1] = 0;
    // The smaller limit wins: a buffer of 64 gets at most 20 characters with the terminator, a
    // buffer of 8 gets 8.
    gcCopyByteText(buffer, name, std::min(capacity, kNameSize));
}

bool gcGameStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    return block.Read(m_nKind);
}

void gcGameStrings::Get(char16_t* buffer, int capacity) const
{
    switch (m_nKind) {
    case kKindBuildDateTime:
        gcCopyByteText(buffer, cGetBuildDateTime(), capacity);
        break;
    case kKindBuildInfo:
        gcCopyByteText(buffer, cGetBuildInfo(), capacity);
        break;
    default:
        break;
    }
}

void gcEventString::Get(char16_t* buffer, int capacity) const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const char16_t* text = params != nullptr ? params->pText : nullptr;
    // The event's buffer holds kTextSize characters: never read past it.
    cStrCopy(buffer, text, text != nullptr ? std::min(capacity, gcEventParams::kTextSize) : capacity);
}

bool gcLanguageStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    m_language.Read(block);
    return true;
}

void gcLanguageStrings::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_language.VisitReferences(flags, this, visit, context, mode);
}

void gcLanguageStrings::Get(char16_t* buffer, int capacity) const
{
    // The language number is not checked here; the lookup itself supplies the text for one out of
    // range.
    gcCopyByteText(buffer, cLanguage::GetLanguageNameLocalized(m_language.EvaluateToInt()), capacity);
}

bool gcPlayerStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    m_player.Read(block);
    return block.Read(m_nKind);
}

void gcPlayerStrings::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_player.VisitReferences(flags, this, visit, context, mode);
}

void gcPlayerStrings::Get(char16_t* buffer, int capacity) const
{
    const gcPlayer* player = PlayerOf(m_player);
    // A number outside the players or another kind leaves the buffer untouched, so the caller
    // should set it beforehand if it needs a defined text.
    if (player != nullptr && m_nKind == kKindName) {
        gcCopyByteText(buffer, player->GetName(), capacity);
    }
}

void gcPlayerStrings::Set(const char16_t* text) const
{
    gcPlayer* player = PlayerOf(m_player);
    if (player == nullptr) {
        return;
    }
    // The wide text is cut and narrowed into this local copy first, so a text of 25 characters
    // names the player with its first 19.
    char name[gcPlayer::kNameSize];
    cStrCopy(name, text, gcPlayer::kNameSize);
    if (m_nKind == kKindName) {
        player->SetName(name);
    }
}
