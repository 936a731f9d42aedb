/*
 * Hands out player slots by index and finds the gameplay camera a slot looks through, while the
 * save, reset, frame and controller passes just record that they were called.
 */
#include "game/entity/gcPlayer.h"

#include "game/ui/gcViewport.h"
#include "platform/os/StandInRecord.h"

int gcPlayer::s_nDefaultController = 0;

gcPlayer::gcPlayer() = default;

gcPlayer::~gcPlayer() = default;

gcPlayer* gcPlayer::Get(int n)
{
    // Casting to unsigned folds both ends into one test: -1 becomes 4294967295, which is not below
    // 8.
    if (static_cast<unsigned int>(n) >= static_cast<unsigned int>(kMaxPlayers) || s_players == nullptr) {
        return nullptr;
    }
    return &s_players[n];
}

gcCamera* gcPlayer::GetCamera() const
{
    // A new slot starts with viewport -1, so it has no camera until SetViewport runs.
    if (m_nViewport < 0 || m_nViewport >= gcViewport::kNumViewports) {
        return nullptr;
    }
    return &gcViewport::s_viewports[m_nViewport].m_gameCamera;
}

void gcPlayer::MemCardReplicate(gcReplicationVisitor&)
{
    platform::RecordCall("gcPlayer::MemCardReplicate");
}

void gcPlayer::Reset()
{
    platform::RecordCall("gcPlayer::Reset");
}

void gcPlayer::UpdateAll(cTimeValue)
{
    platform::RecordCall("gcPlayer::UpdateAll");
}

void gcPlayer::AssignLocalControllers(bool fresh)
{
    platform::RecordCall(fresh ? "gcPlayer::AssignLocalControllers(true)" : "gcPlayer::AssignLocalControllers(false)");
}
