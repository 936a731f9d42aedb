// gcCamera: the pause free-look, a flying view steered with the controller while the console switch allows it.

#include "game/cinematic/gcCamera.h"

#include "game/cinematic/gcStreamedCinematic.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/values/gcValControllerState.h"
#include "math/mOCS.h"

namespace {

// Controls of the free-look, as remote button numbers.
constexpr int kButtonStickX = 0;
constexpr int kButtonStickTurnX = 1;
constexpr int kButtonStickY = 2;
constexpr int kButtonStickTurnY = 3;
constexpr int kButtonSnapPlayer = 8;
constexpr int kButtonLookThrough = 10;
constexpr int kButtonFast = 11;
constexpr int kButtonVertical = 14;
constexpr int kButtonToggleA = 18;
constexpr int kButtonToggleB = 21;

// The remote of the player who looks through camera; remote 0 when no player does.
int ControllerFor(const gcCamera* camera)
{
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        const gcPlayer* player = gcPlayer::Get(i);
        if (player != nullptr && player->GetCamera() == camera) {
            return player->GetControllerId();
        }
    }
    return 0;
}

float Query(int controller, gcValControllerState::gcState state, int button)
{
    return gcValControllerState::Evaluate(state, static_cast<eInputJoystick::eButton>(button), controller);
}

} // namespace

bool gcCamera::HandlePausedState()
{
    // While set, the free-look leaves the view to the real camera; it outlives the free-look itself.
    static bool s_bPauseLookThroughRealCamera = false;

    if (!s_bPauseModeEnabled) {
        return false;
    }
    using State = gcValControllerState::gcState;
    const int controller = ControllerFor(this);
    mOCS frame = m_camera.m_cameraToWorld;
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    frame.GetHPR(&heading, &pitch, &roll);
    mVec3 position = frame.origin;

    if (Query(controller, State::kJustPressed, kButtonToggleB) != 0.0f ||
        Query(controller, State::kJustPressed, kButtonToggleA) != 0.0f) {
        // Pausing over a full-screen cinematic keeps showing it until the player asks for the free view.
        if (!m_bFreeLook && gcStreamedCinematic::IsFullscreenPlaying()) {
            s_bPauseLookThroughRealCamera = true;
        }
        m_bFreeLook = !m_bFreeLook;
    }
    if (!m_bFreeLook) {
        return false;
    }

    // One stick axis moves forward, or up while the vertical button is held.
    mVec3 move(0.1f * Query(controller, State::kAnalogAlso, kButtonStickX),
               0.1f * Query(controller, State::kAnalogAlso, kButtonStickY),
               0.1f * Query(controller, State::kAnalogAlso, kButtonStickY));
    if (Query(controller, State::kAnalog, kButtonVertical) == 0.0f) {
        move.z = 0.0f;
    } else {
        move.y = 0.0f;
    }
    float turnHeading = -2.0f * Query(controller, State::kAnalogAlso, kButtonStickTurnX);
    float turnPitch = -1.0f * Query(controller, State::kAnalogAlso, kButtonStickTurnY);
    if (Query(controller, State::kAnalog, kButtonFast) != 0.0f) {
        move.x *= 10.0f;
        move.y *= 10.0f;
        move.z *= 10.0f;
        turnHeading *= 2.0f;
        turnPitch *= 2.0f;
    }
    position.x += frame.right.x * move.x + frame.forward.x * move.y + frame.up.x * move.z;
    position.y += frame.right.y * move.x + frame.forward.y * move.y + frame.up.y * move.z;
    position.z += frame.right.z * move.x + frame.forward.z * move.y + frame.up.z * move.z;
    // The heading is left unwrapped: the basis takes any angle.
    heading += turnHeading;
    pitch = ClampPitch(pitch + turnPitch);

    if (Query(controller, State::kJustPressed, kButtonLookThrough) != 0.0f) {
        s_bPauseLookThroughRealCamera = !s_bPauseLookThroughRealCamera;
    }
    if (s_bPauseLookThroughRealCamera) {
        return false;
    }

    frame.SetHPR(heading, pitch, roll);
    frame.origin = position;
    m_camera.SetCameraToWorld(frame, true);

    if (Query(controller, State::kJustPressed, kButtonSnapPlayer) != 0.0f) {
        const gcPlayer* player = gcPlayer::Get(0);
        gcEntity* entity = player != nullptr ? player->GetEntity().Get() : nullptr;
        if (entity != nullptr) {
            // The player's entity goes where the free view is, carrying whatever it rides on.
            for (int depth = 0; depth < 1000 && entity->GetParent() != nullptr; ++depth) {
                entity = entity->GetParent();
            }
            float h = 0.0f;
            float p = 0.0f;
            GetHeadingPitch(frame.forward, &h, &p);
            frame.SetH(h);
            m_bFreeLook = false;
            entity->SnapTo(frame, true);
            eDynamicModel& model = entity->GetModel();
            if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
                model.UpdateLocalToWorld();
            }
        }
    }
    return true;
}
