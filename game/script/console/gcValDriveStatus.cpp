/*
 * Compares the drive state the file system reports now with the one stored in the script record.
 */
#include "game/script/console/gcValDriveStatus.h"

#include "core/files/cFileSystem.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcValDriveStatus, 523)

float gcValDriveStatus::Compute() const
{
    const int status = static_cast<int>(cFileSystem::GetFileStatus());
    return gcExpressionFrame::InRange(m_nStatus, kNumStates) && status == m_nStatus ? 1.0f : 0.0f;
}
