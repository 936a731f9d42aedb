#pragma once
// The value that tells whether the disc drive is in a given state.

#include "game/script/values/gcValueFrame.h"

class gcValDriveStatus : public gcValueFrame<gcValDriveStatus>
{
    SNOW_TYPE(gcValDriveStatus)
public:
    static constexpr unsigned int kVersion = 1;
    // The drive states 0 to 5 (cFileSystem::cFileStatus).
    static constexpr int kNumStates = 6;

    // Asks whether the drive is ready.
    explicit gcValDriveStatus(cBase* owner) : gcValueFrame(owner) {}
    gcValDriveStatus(const gcValDriveStatus&) = delete;
    gcValDriveStatus& operator=(const gcValDriveStatus&) = default;

    // The data-value frame: the state asked about.
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nStatus); }
    // 1.0 when the drive is in the state, else 0.0 (always for a state outside 0 to 5). The drive is
    // asked every time.
    float Compute() const;

    int m_nStatus = 5;
};
