#pragma once
// The statement through which scripts save, load, list, reset and delete profiles and save games, take
// and restore captures of the running game, write the lock marker and the globals file, and make the
// current map forget its saved region state. Storage failures are not returned: they are left in
// eMemCard::s_status for the scripts to read.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcGameSettings;
class gcProfile;

class gcDoSaveGameOp : public gcRecordFrame<gcDoSaveGameOp, gcAction>
{
    SNOW_TYPE(gcDoSaveGameOp)
public:
    static constexpr unsigned int kLowestVersion = 5;
    static constexpr unsigned int kVersion = 6;

    // The operation codes scripts store.
    enum eOp : int
    {
        kSaveCapture = 0,
        kRestoreCapture = 1,
        kProfileSave = 2,
        kProfileLoad = 3,
        kSaveFile = 4,
        kSaveFileOverwrite = 5,
        kLoadFile = 6,
        kDeleteProfile = 7,
        kFormat = 8,
        kListGames = 9,
        kWriteLock = 10,
        kTestLock = 11,
        kDeleteProfileFlagged = 12,
        kProfileReset = 13,
        kListProfiles = 14,
        kSetSlot = 15,
        kProfileSaveOverwrite = 16,
        kProfileSaveRenamed = 17,
        kProfileSaveRenamedOverwrite = 18,
        kClearRegionStates = 19,
        kClearRegionSetState = 20,
        kSetAutoSave = 21,
        kDeleteList = 22,
        kProfileResetSaveGame = 23,
        kResetCard = 24,
        kSaveGlobals = 25,
        kLoadGlobals = 26,
        kDeleteCapture = 27,
        kResetGlobals = 28,
        kDeleteDamaged = 29,
        kSharedProfileSave = 30,
        kSharedProfileLoad = 31,
        kSharedProfileDelete = 32,
        kCreateAllSaveData = 33,
        kProfileResetOverwrite = 34,
        kNumOps = 35,
    };

    // The lock marker: a file "Lock" in the folder "Lock", kind 1, four bytes nothing reads back.
    static constexpr const char* kLockName = "Lock";
    static constexpr unsigned int kLockKind = 1;
    static constexpr unsigned int kLockSize = 4;
    // The shared profile's folder.
    static constexpr const char* kSharedFolder = "Vexal0";
    // The globals file in the flash home.
    static constexpr const char* kGlobalsName = "globals2.bin";

    // Operation 0, every argument empty.
    explicit gcDoSaveGameOp(cBase* owner) : gcRecordFrame(owner), m_B(this), m_A(this), m_C(this), m_D(this) {}
    gcDoSaveGameOp(const gcDoSaveGameOp&) = delete;
    // The flag bits, the operation and deep copies of the arguments.
    gcDoSaveGameOp& operator=(const gcDoSaveGameOp&) = default;

    // The record frame: the operation, then A, B, C and, in version 6, D (a version-5 record leaves D
    // empty), each in a nested block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: B, A, C, D.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 without a game, on a network client, or without the profile a profile
    // operation names; otherwise the operation's effect and 1.0 (an unknown operation does nothing).
    float Evaluate() const override;

    // Runs since start-up, for the program's report.
    static inline int s_nRuns = 0;

    int m_nOp = kSaveCapture;
    // The profile argument; declared first.
    gcDesiredValue m_B;
    gcDesiredValue m_A;
    gcDesiredValue m_C;
    gcDesiredValue m_D;

private:
    // The profile index operations 2, 3, 13, 16 to 18 and 23 work on: trunc(B), or the current one.
    gcProfile* ChooseProfile(const gcGameSettings& settings) const;
};
