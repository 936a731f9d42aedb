/*
 * Carries out one save-storage operation per Evaluate call, picked by the stored code. Evaluate
 * first checks the game settings and the network role, then resolves the profile if the operation
 * needs one, then evaluates just the arguments that the Uses functions list for that code, and
 * finally dispatches. The work goes to gcGameSettings, gcProfile, gcMap, eMemCard or directly to
 * the NAND library. The direct NAND steps share the global file name buffers and pass their
 * results through UpdateNandStatus. A new operation must be added to the Uses functions as well as
 * to the switch, or its arguments arrive as defaults.
 */
#include "game/script/saves/gcDoSaveGameOp.h"

#include "engine/platform/eMemCard.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/gcProfile.h"
#include "game/core/gcRegionSet.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/saves/gcSaveGameNames.h"
#include "platform/flash/NAND.h"

#include <cstdio>
#include <cstring>

GC_DEFINE_GAME_TYPE(gcDoSaveGameOp, 423)

namespace {

using Op = gcDoSaveGameOp::eOp;

// Which arguments an operation takes, evaluated in the order C, A, D before it runs.
bool UsesProfile(int op)
{
    // An operation whose case dereferences profile must be listed here; otherwise Evaluate reaches
    // that case with a null pointer. The shared profile's operations are absent because they use
    // m_globalProfile or its folder name.
    switch (op) {
    case Op::kProfileSave:
    case Op::kProfileLoad:
    case Op::kProfileReset:
    case Op::kProfileSaveOverwrite:
    case Op::kProfileSaveRenamed:
    case Op::kProfileSaveRenamedOverwrite:
    case Op::kProfileResetSaveGame:
        return true;
    default:
        return false;
    }
}

bool UsesC(int op)
{
    // For these an empty C becomes -1. In the two delete operations GetHeaderName rejects that
    // index, so nothing is deleted.
    return op == Op::kProfileLoad || op == Op::kDeleteProfile || op == Op::kDeleteProfileFlagged ||
           op == Op::kProfileResetOverwrite;
}

bool UsesA(int op)
{
    // An empty A becomes 0 for these, which is a real group index for kClearRegionSetState and
    // "off" for kSetAutoSave.
    return op == Op::kSaveFile || op == Op::kSaveFileOverwrite || op == Op::kLoadFile ||
           op == Op::kClearRegionSetState || op == Op::kSetAutoSave;
}

bool UsesD(int op)
{
    return op == Op::kSaveCapture || op == Op::kRestoreCapture || op == Op::kSaveFile || op == Op::kSaveFileOverwrite ||
           op == Op::kLoadFile || op == Op::kClearRegionSetState || op == Op::kDeleteCapture;
}

int ArgumentOr(const gcDesiredValue& value, int empty)
{
    // The fraction is dropped, so 2.9 gives 2. An empty argument yields the caller's default
    // without evaluating anything.
    return value.Get() != nullptr ? gcTruncateToInt(value.Get()->Evaluate()) : empty;
}

// Deletes a profile's folder, unless that profile's file is being read (its reset event runs this).
void DeleteProfileFolder(const char* folder, bool flag)
{
    // Evaluate returns 1.0 even when the delete is refused, so the busy status is the only sign a
    // script gets.
    if (gcProfile::IsLoading(folder)) {
        eMemCard::s_status = eMemCard::kStatusBusy;
        return;
    }
    eMemCard::Delete(folder, folder, flag);
}

// Deletes the folder of found header index, only when the listing found it under a name the storage
// may be given: an unfilled or unsafe name must never reach the delete, whose empty folder name
// would be the whole save folder.
void DeleteListedProfile(const gcGameSettings& settings, int index, bool flag)
{
    gcSaveGameNames::Name name;
    if (gcSaveGameNames::GetHeaderName(settings, index, name)) {
        DeleteProfileFolder(name, flag);
    }
}

void WriteLockMarker()
{
    // Zero-filled, since TestLockMarker looks only at whether the file exists and not at its
    // bytes.
    static const unsigned char s_payload[gcDoSaveGameOp::kLockSize] = {};
    const eMemCard::eSaveParams params{gcDoSaveGameOp::kLockName,
                                       gcDoSaveGameOp::kLockName,
                                       u"Lock",
                                       u"Lock",
                                       u"Lock",
                                       gcDoSaveGameOp::kLockKind,
                                       s_payload,
                                       gcDoSaveGameOp::kLockSize,
                                       true,
                                       false};
    // The save is bracketed by OpenSave and CloseSave; keep the pair together around any change
    // here.
    gcGameSettings::OpenSave();
    eMemCard::Save(params);
    gcGameSettings::CloseSave();
}

void TestLockMarker()
{
    // The answer is given through the status alone, as the statement's own result is 1.0 either
    // way.
    const bool exists = eMemCard::FileExists(gcDoSaveGameOp::kLockName, gcDoSaveGameOp::kLockName, nullptr);
    eMemCard::s_status = exists ? eMemCard::kStatusOK : eMemCard::kStatusNotFound;
}

// Replaces an existing globals file by a cleared one; without one only its status is kept.
void ResetGlobals(gcGameSettings& settings)
{
    // One result runs through the initialization, the home lookup and the length check. Each step
    // needs the previous one to have succeeded, and a single exit below reports whichever failed.
    long result = NANDInit();
    char home[NAND_MAX_NAME_LENGTH] = {};
    if (result == NAND_RESULT_OK) {
        result = NANDGetHomeDir(home);
    }
    // Guarantees an end for strlen, whatever the home lookup wrote.
    home[sizeof(home) - 1] = '\0';
    // "home/name", joined by hand: a formatted print into the fixed name draws a truncation warning even
    // though the length is checked.
    const std::size_t homeLength = std::strlen(home);
    const std::size_t nameLength = std::strlen(gcDoSaveGameOp::kGlobalsName);
    // Room is needed for the slash and the terminator too. The name has 12 characters, so a home
    // of 20 takes 20 + 1 + 12 = 33 characters and needs a buffer of at least 34 bytes; the >=
    // leaves that last byte.
    if (result == NAND_RESULT_OK && homeLength + 1 + nameLength >= sizeof(gLastNandFilename)) {
        result = NAND_RESULT_INVALID;
    }
    if (result != NAND_RESULT_OK) {
        // Emptied so that no earlier path is left standing as the last file name after a failure.
        gLastNandFilename[0] = '\0';
        UpdateNandStatus(result);
        return;
    }
    std::memcpy(gLastNandFilename, home, homeLength);
    gLastNandFilename[homeLength] = '/';
    // The extra byte copies the terminator along with the name.
    std::memcpy(gLastNandFilename + homeLength + 1, gcDoSaveGameOp::kGlobalsName, nameLength + 1);
    NANDStatus status{};
    result = NANDGetStatus(gLastNandFilename, &status);
    // A missing file ends here with its status recorded, so this operation does not create a
    // globals file where there was none.
    if (result != NAND_RESULT_OK) {
        UpdateNandStatus(result);
        return;
    }
    UpdateNandStatus(NANDDelete(gLastNandFilename));
    // The argument 1 sets this call apart from kSaveGlobals, which passes 0.
    settings.SaveGlobalsToFile(1);
}

// Deletes the file the flash last reported damaged. The delete's result goes to the status, so that a
// failed removal is not taken for a done one.
void DeleteDamagedFile()
{
    NANDInit();
    // An empty name means there is no damaged file to remove, and the status is then left
    // untouched.
    if (gLastBadFilename[0] == '\0') {
        return;
    }
    gLastBadFilename[sizeof(gLastBadFilename) - 1] = '\0';
    UpdateNandStatus(NANDDelete(gLastBadFilename));
    // Cleared whatever the delete returned, so a second run does nothing until another name is
    // stored.
    gLastBadFilename[0] = '\0';
}

void ClearRegionSetState(int group, const gcDesiredValue& d, int set)
{
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return;
    }
    // A negative group means the whole map, the same effect as kClearRegionStates, and D is not
    // looked at.
    if (group < 0) {
        map->ResetRegionStates();
        return;
    }
    const cBaseArrayT<gcRegionSetGroup*>& groups = map->GetRegionSetGroups();
    // D's presence is tested separately because an empty D arrives as set 0 and would otherwise
    // clear that set.
    if (d.Get() != nullptr && set >= 0 && group < groups.GetSize() && groups[group] != nullptr) {
        groups[group]->ClearRegionSetState(set);
    }
}

} // namespace

bool gcDoSaveGameOp::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nOp)) {
        return false;
    }
    m_A.Read(block);
    m_B.Read(block);
    m_C.Read(block);
    // Older records hold no D block, so reading one would run past their data. D is set to null
    // explicitly, in case this object already held an argument.
    if (block.GetVersion() >= 6) {
        m_D.Read(block);
    } else {
        m_D.Set(nullptr);
    }
    return true;
}

void gcDoSaveGameOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // Visited in the order the members are declared, B first, which differs from the A, B, C, D
    // order of the record.
    m_B.VisitReferences(flags, this, visit, context, mode);
    m_A.VisitReferences(flags, this, visit, context, mode);
    m_C.VisitReferences(flags, this, visit, context, mode);
    m_D.VisitReferences(flags, this, visit, context, mode);
}

gcProfile* gcDoSaveGameOp::ChooseProfile(const gcGameSettings& settings) const
{
    // An empty B selects the current profile. Either index is range-checked below, so a bad one
    // gives null instead of reading outside the list.
    const int index = m_B.Get() != nullptr ? gcTruncateToInt(m_B.Get()->Evaluate()) : settings.m_nCurrentProfile;
    return gcExpressionFrame::InRange(index, settings.m_profiles.GetSize()) ? settings.m_profiles[index] : nullptr;
}

float gcDoSaveGameOp::Evaluate() const
{
    gcGameSettings* settings = gcGameSettings::Get();
    // Comes before any argument is evaluated, so a refused statement has no side effects.
    if (settings == nullptr || !gcExpressionFrame::PassesNetworkRoleTest(false)) {
        return 0.0f;
    }
    gcGameSettings& s = *settings;
    const int op = m_nOp;
    gcProfile* profile = nullptr;
    if (UsesProfile(op)) {
        // B is evaluated here, ahead of C, A and D. A missing profile leaves before those are
        // evaluated and before the run is counted.
        profile = ChooseProfile(s);
        if (profile == nullptr) {
            return 0.0f;
        }
    }
    // Separate statements fix the evaluation order. For kLoadFile, C stays -1 unevaluated, then A
    // and D are computed.
    const int c = UsesC(op) ? ArgumentOr(m_C, -1) : -1;
    const int a = UsesA(op) ? ArgumentOr(m_A, 0) : 0;
    const int d = UsesD(op) ? ArgumentOr(m_D, 0) : 0;
    // Unknown codes are counted as well, since they are sorted out only by the switch below.
    ++s_nRuns;

    switch (op) {
    case kSaveCapture:
        s.SaveGameCapture(d);
        break;
    case kRestoreCapture:
        s.SaveGameRestore(d);
        break;
    case kProfileSave:
        profile->Save(true, false, false);
        break;
    case kProfileLoad:
        profile->Load(c);
        break;
    case kSaveFile:
        s.SaveGameSaveFile(a, d, false);
        break;
    case kSaveFileOverwrite:
        s.SaveGameSaveFile(a, d, true);
        break;
    case kLoadFile:
        s.SaveGameLoadFile(a, d);
        break;
    case kDeleteProfile:
        DeleteListedProfile(s, c, false);
        break;
    case kFormat:
        eMemCard::Format();
        break;
    case kListGames:
        s.SaveGameListGames();
        break;
    case kWriteLock:
        WriteLockMarker();
        break;
    case kTestLock:
        TestLockMarker();
        break;
    case kDeleteProfileFlagged:
        DeleteListedProfile(s, c, true);
        break;
    case kProfileReset:
        profile->Reset(true);
        break;
    case kListProfiles:
        s.ProfileList();
        break;
    case kSetSlot:
        // B is a slot number here and not a profile index, which is why UsesProfile leaves this
        // operation out.
        eMemCard::SetSlot(m_B.EvaluateToInt());
        break;
    case kProfileSaveOverwrite:
        profile->Save(true, true, false);
        break;
    case kProfileSaveRenamed:
        profile->Save(true, false, true);
        break;
    case kProfileSaveRenamedOverwrite:
        profile->Save(true, true, true);
        break;
    case kClearRegionStates:
        if (gcMap* map = gcMap::Get()) {
            map->ResetRegionStates();
        }
        break;
    case kClearRegionSetState:
        ClearRegionSetState(a, m_D, d);
        break;
    case kSetAutoSave:
        // An empty A counts as 0 and turns automatic saving off.
        eMemCard::s_bAutoSaveEnabled = a != 0;
        break;
    case kDeleteList:
        eMemCard::DeleteList();
        break;
    case kProfileResetSaveGame:
        profile->ResetSaveGame(true);
        break;
    case kResetCard:
        eMemCard::Reset();
        break;
    case kSaveGlobals:
        s.SaveGlobalsToFile(0);
        break;
    case kLoadGlobals:
        s.LoadGlobalsFromFile(0);
        break;
    case kDeleteCapture:
        // A capture asked for earlier goes to disk first, or it would write over the empty one later.
        s.FinishRequestedCapture();
        s.DeleteGameSave(static_cast<unsigned int>(d));
        break;
    case kResetGlobals:
        ResetGlobals(s);
        break;
    case kDeleteDamaged:
        DeleteDamagedFile();
        break;
    case kSharedProfileSave:
        s.m_globalProfile.Save(true, true, false);
        break;
    case kSharedProfileLoad:
        s.m_globalProfile.Load(-1);
        break;
    case kSharedProfileDelete:
        // Uses the fixed folder name instead of a listed header, but still goes through the
        // loading check.
        DeleteProfileFolder(kSharedFolder, true);
        break;
    case kCreateAllSaveData:
        s.CreateAllSaveData();
        break;
    case kProfileResetOverwrite:
        s.ProfileResetOverwrite(c);
        break;
    default:
        break;
    }
    return 1.0f;
}
