// Players: after the map's start has given the bound local controllers their slots, one line lists each bound
// slot with its controller, the entity it drives and its play time, as the map's last frame left them; a second
// line gives remote 0's pointer opacity and the current user, as the scripts set them.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/platform/eUser.h"
#include "engine/platform/input/eInputJoystick.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Players : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        if (gcPlayer::Get(0) == nullptr) {
            return false;
        }
        m_slots = BoundSlots();
        return true;
    }

    // Noted at each frame: the kinds reported before this one may already have released the slots' entities.
    void Frame(const SnowvaleContent&, const SnowvaleView&) override { m_slots = BoundSlots(); }

    void Report(int) override
    {
        std::printf("  players: %s\n", m_slots.empty() ? "no slot bound" : SnowvaleJoin(m_slots).c_str());
        std::printf("  remotes and users: remote 0 pointer opacity %.2f, current user %d\n",
                    static_cast<double>(eInputJoystick::s_state[0].m_pointerAlpha),
                    static_cast<int>(eUser::s_nCurUserId));
    }

private:
    static std::vector<std::string> BoundSlots()
    {
        std::vector<std::string> slots;
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            const gcPlayer* player = gcPlayer::Get(i);
            if (player == nullptr || player->GetControllerId() < 0) {
                continue;
            }
            const gcEntity* entity = player->GetEntity().Get();
            slots.push_back(SnowvaleFormat(
                "slot %d (controller %d, %s, played %.2f s)", i, player->GetControllerId(),
                entity != nullptr ? ("entity " + SnowvaleQuoted(entity)).c_str() : "no entity",
                static_cast<double>(static_cast<int>(player->GetPlayTime())) / cTimeValue::TICKS_PER_SECOND));
        }
        return slots;
    }

    std::vector<std::string> m_slots;
};

} // namespace

SnowvaleKind& SnowvalePlayers()
{
    static Players s_kind;
    return s_kind;
}
