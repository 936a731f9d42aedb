/*
 * Answers script questions about the listed profiles, the save game slots and the room a save
 * needs. Compute fetches the game's settings, lets Answer work out the result and records it in
 * statics shared by all values of this type. Answer evaluates only the arguments its query uses
 * and reaches list elements through Header and Slot, which turn a bad index into null. Queries by
 * name first turn the text into a header index with FindText and then take the same path. Queries
 * about space and files ask eMemCard instead of the lists.
 */
#include "game/script/saves/gcValSaveGame.h"

#include "core/system/cTimeValue.h"
#include "core/text/cStr.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/script/saves/gcSaveGameNames.h"

#include <algorithm>

GC_DEFINE_GAME_TYPE(gcValSaveGame, 438)

namespace {

// The number follows the string with nothing between them: "Ana" and 2 give "Ana2.sav".
constexpr const char* kSaveFileFormat = "%s%i.sav";

float Flag(bool b)
{
    return b ? 1.0f : 0.0f;
}

float Seconds(int ticks)
{
    return cTimeValue(ticks).GetSeconds();
}

// Null for an index outside the list. That covers the -1 of FindText, so its result can be passed
// in without a check.
const gcProfileHeader* Header(const gcGameSettings& s, int i)
{
    return gcExpressionFrame::InRange(i, s.m_profileHeaders.GetSize()) ? &s.m_profileHeaders[i] : nullptr;
}

const gcSaveGameHeader* Slot(const gcGameSettings& s, int i)
{
    return gcExpressionFrame::InRange(i, s.m_saveGameHeaders.GetSize()) ? &s.m_saveGameHeaders[i] : nullptr;
}

// The map's position in the game's list; -1 for none.
int MapIndex(const gcSaveGameHeader& slot)
{
    // A slot without a map and a missing game both give -1, which the count of slots in use takes
    // as "not in use".
    if (slot.map.IsNull() || gcGame::s_pGame == nullptr) {
        return -1;
    }
    return gcGame::s_pGame->GetMapIndex(cGUIDT<gcMap>(slot.map));
}

int SaveSize(const gcGameSettings& s)
{
    return eMemCard::GetSaveSize(gcGameSettings::GetProfileSize(), s.GetNumSaveGameSlots(), s.GetSaveGameFileSize());
}

int RequiredFreeSpace(const gcGameSettings& s, const char* folder)
{
    return eMemCard::GetRequiredFreeSpace(folder, kSaveFileFormat, gcGameSettings::GetProfileSize(),
                                          s.GetNumSaveGameSlots(), s.GetSaveGameFileSize());
}

} // namespace

bool gcValSaveGame::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // Only the query's own read decides the result; what happens while the arguments are read is
    // not reported. ReadMembers gets them in stored order, so A, B and the text must not be
    // rearranged.
    if (!block.Read(m_nQuery)) {
        return false;
    }
    gcExpressionFrame::ReadMembers(block, pool, m_A, m_B, m_pText);
    return true;
}

void gcValSaveGame::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_A.VisitReferences(flags, this, visit, context, mode);
    m_B.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pText), flags, this, visit, context, mode);
}

int gcValSaveGame::FindText(const gcGameSettings& settings) const
{
    gcSaveGameNames::Name name;
    // Text that yields no usable name ends in the same -1 as a name that matches no header, so
    // callers cannot tell the two apart.
    if (!gcSaveGameNames::GetTextName(m_pText, name)) {
        return -1;
    }
    return gcSaveGameNames::Find(settings, name);
}

// Looks for the cheapest place first. If the undamaged profiles need 4, 0 and 7, the second one
// ends the search with 0, whatever the text says. Only when no listed profile can take the save
// for free does the named profile count, and without a usable name the answer is the full size of
// a save.
float gcValSaveGame::SpaceNeeded(const gcGameSettings& s) const
{
    // The found count and the header list are separate numbers, so the smaller one bounds the
    // loop: with 5 found and 4 headers, 4 are examined.
    const int n = std::min(s.m_nFoundProfiles, s.m_profileHeaders.GetSize());
    for (int i = 0; i < n; ++i) {
        gcSaveGameNames::Name name;
        // A damaged profile's folder cannot take the save; an unsafe name is never asked about.
        if (s.m_profileHeaders[i].bDamaged == 0 && gcSaveGameNames::GetHeaderName(s, i, name) &&
            RequiredFreeSpace(s, name) == 0) {
            return 0.0f;
        }
    }
    gcSaveGameNames::Name name;
    // A name from script text has to pass the name check before it is used as a folder.
    if (gcSaveGameNames::GetTextName(m_pText, name) && gcGameSettings::IsSafeName(name)) {
        return static_cast<float>(RequiredFreeSpace(s, name));
    }
    return static_cast<float>(SaveSize(s));
}

float gcValSaveGame::Compute() const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    // Without settings the 0.0 is still recorded and counted below, so the report shows that the
    // query was asked.
    const float answer = settings != nullptr ? Answer(*settings) : 0.0f;
    if (gcExpressionFrame::InRange(m_nQuery, kNumQueries)) {
        s_fLastAnswers[m_nQuery] = answer;
        ++s_nAnswers[m_nQuery];
    }
    return answer;
}

float gcValSaveGame::Answer(const gcGameSettings& s) const
{
    switch (m_nQuery) {
    case kCaptureOnDisk: {
        const int slot = m_A.EvaluateToInt();
        // The sign is tested before the cast, because -1 would otherwise turn into a huge unsigned
        // slot number.
        return Flag(slot >= 0 && s.GetGameSaveAvailOnDisk(static_cast<unsigned int>(slot)));
    }
    case kSlotsInUse: {
        int count = 0;
        for (int i = 0; i < s.m_saveGameHeaders.GetSize(); ++i) {
            const gcSaveGameHeader& slot = s.m_saveGameHeaders[i];
            if (slot.bUnusable != 0) {
                // An unusable slot counts by its flag's value, whether or not it names a map.
                // Three slots, one flagged 1, one with a listed map and one empty, give 1 + 1 + 0
                // = 2.
                count += slot.bUnusable;
            } else if (MapIndex(slot) >= 0) {
                ++count;
            }
        }
        return static_cast<float>(count);
    }
    case kSlotMap: {
        const gcSaveGameHeader* slot = Slot(s, m_A.EvaluateToInt());
        // A slot outside the list gives -1, the same as a slot without a map, because 0 is a valid
        // map position.
        return slot != nullptr ? static_cast<float>(MapIndex(*slot)) : -1.0f;
    }
    case kSlotPlayTime: {
        const gcSaveGameHeader* slot = Slot(s, m_A.EvaluateToInt());
        return slot != nullptr ? Seconds(slot->nPlayTime) : 0.0f;
    }
    case kSaveSize:
        return static_cast<float>(SaveSize(s));
    case kNameFound:
        return Flag(FindText(s) >= 0);
    case kNewestProfile:
        return static_cast<float>(s.m_nMostRecentProfile);
    case kHeaderDamaged: {
        const gcProfileHeader* header = Header(s, m_A.EvaluateToInt());
        return Flag(header != nullptr && header->bDamaged != 0);
    }
    case kSpaceNeeded:
        return SpaceNeeded(s);
    case kSlotUnusable: {
        const gcSaveGameHeader* slot = Slot(s, m_A.EvaluateToInt());
        return Flag(slot != nullptr && slot->bUnusable != 0);
    }
    case kFoundProfiles:
        return static_cast<float>(s.m_nFoundProfiles);
    case kHeaderCount:
        return static_cast<float>(s.m_profileHeaders.GetSize());
    case kNewestSaveGame:
        return static_cast<float>(s.m_nMostRecentSaveGame);
    case kNameDamaged: {
        const gcProfileHeader* header = Header(s, FindText(s));
        return Flag(header != nullptr && header->bDamaged != 0);
    }
    case kHeaderValue: {
        const int k = m_B.EvaluateToInt();
        const gcProfileHeader* header = Header(s, m_A.EvaluateToInt());
        // Only two header values can be asked for, so any other B gives 0.0 instead of indexing
        // further. A has been evaluated by then in either case.
        return header != nullptr && (k == 0 || k == 1) ? header->fHeaderValues[k] : 0.0f;
    }
    case kNameValue: {
        const int k = m_B.EvaluateToInt();
        // B is checked before the search, so a bad B costs no name lookup.
        if (k != 0 && k != 1) {
            return 0.0f;
        }
        const gcProfileHeader* header = Header(s, FindText(s));
        return header != nullptr ? header->fHeaderValues[k] : 0.0f;
    }
    case kNameIndex:
        return static_cast<float>(FindText(s));
    case kAutoSave:
        return Flag(eMemCard::s_bAutoSaveEnabled);
    case kHeaderPlayTime: {
        const gcProfileHeader* header = Header(s, m_A.EvaluateToInt());
        return header != nullptr ? Seconds(header->nPlayTime) : 0.0f;
    }
    case kNamePlayTime: {
        const gcProfileHeader* header = Header(s, FindText(s));
        return header != nullptr ? Seconds(header->nPlayTime) : 0.0f;
    }
    case kSharedProfileExists: {
        const cStr file("%s.shv", s.m_globalProfile.GetName().Get());
        const bool exists = eMemCard::FileExists(gcDoSaveGameOp::kSharedFolder, file, nullptr);
        // A missing file is an ordinary answer to this question, so that status is put back to OK
        // and later status checks do not take it for a failed operation. Any other status stays as
        // it is.
        if (eMemCard::s_status == eMemCard::kStatusNotFound) {
            eMemCard::s_status = eMemCard::kStatusOK;
        }
        return Flag(exists);
    }
    default:
        return 0.0f;
    }
}
