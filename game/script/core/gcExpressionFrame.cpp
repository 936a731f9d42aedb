#include "game/script/core/gcExpressionFrame.h"

#include "core/files/cFile.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "net/gcNetGame.h"

bool gcExpressionFrame::ReadArray(cReadBlock& block, cBaseArray& array, const cType* required)
{
    cFile& file = block.GetFile();
    const unsigned int start = file.GetCurrentPos();
    unsigned int count = 0;
    if (!file.Read(count)) {
        return false;
    }
    file.SetCurrentPos(start);
    // Every element takes at least its 4-byte type id.
    const unsigned int left = start + 4 <= block.GetEnd() ? block.GetEnd() - start - 4 : 0;
    if (count > left / 4) {
        return false;
    }
    // The array refuses only a table it cannot have; then the file still stands at the count.
    return array.Read(block, required) || array.GetSize() == static_cast<int>(count);
}

bool gcExpressionFrame::PassesNetworkRoleTest(bool bCinematicPasses)
{
    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagActive) == 0 || (net & gcNetGame::kFlagServer) != 0) {
        return true;
    }
    return bCinematicPasses && gcStreamedCinematic::IsFullscreenInProgress();
}
