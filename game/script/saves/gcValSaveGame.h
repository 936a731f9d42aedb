#pragma once
// The value through which scripts ask about the listed profiles and save games, the space saving needs
// and the shared profile's file.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcGameSettings;

class gcValSaveGame : public gcValueFrame<gcValSaveGame>
{
    SNOW_TYPE(gcValSaveGame)
public:
    static constexpr unsigned int kVersion = 3;

    // The query codes scripts store.
    enum eQuery : int
    {
        kCaptureOnDisk = 0,
        kSlotsInUse = 1,
        kSlotMap = 2,
        kSlotPlayTime = 3,
        kSaveSize = 4,
        kNameFound = 5,
        kNewestProfile = 6,
        kHeaderDamaged = 7,
        kSpaceNeeded = 8,
        kSlotUnusable = 9,
        kFoundProfiles = 10,
        kHeaderCount = 11,
        kNewestSaveGame = 12,
        kNameDamaged = 13,
        kHeaderValue = 14,
        kNameValue = 15,
        kNameIndex = 16,
        kAutoSave = 17,
        kHeaderPlayTime = 18,
        kNamePlayTime = 19,
        kSharedProfileExists = 20,
        kNumQueries = 21,
    };

    // Query 0, every argument empty.
    explicit gcValSaveGame(cBase* owner) : gcValueFrame(owner), m_A(this), m_B(this), m_pText(this) {}
    gcValSaveGame(const gcValSaveGame&) = delete;
    // The query and deep copies of the arguments.
    gcValSaveGame& operator=(const gcValSaveGame&) = default;

    // The value frame: the query, A and B each in a nested block, then the text value's type id and
    // record directly in the block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The value frame: A, B, then the text value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The query's answer; 0.0 without a game and for an unknown query.
    float Compute() const;

    // The last answer to each query and how often it was asked, for the program's report.
    static inline float s_fLastAnswers[kNumQueries] = {};
    static inline int s_nAnswers[kNumQueries] = {};

    int m_nQuery = kCaptureOnDisk;
    gcDesiredValue m_A;
    gcDesiredValue m_B;
    // The profile name searches use.
    cBasePtrT<gcStringValue> m_pText;

private:
    // The found header the text names; -1 when none.
    int FindText(const gcGameSettings& settings) const;
    float SpaceNeeded(const gcGameSettings& settings) const;
    float Answer(const gcGameSettings& settings) const;
};
