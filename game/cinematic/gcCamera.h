#pragma once
// The gameplay camera that each viewport holds: a stack of up to six camera states, each driven every frame by
// the update of its mode and blended oldest to newest into one view, the smoothed environment values, the
// engine camera that rendering and culling use, and the interface layer drawn over the viewport. Every smoothed
// value is a small follower (scalar, point or angles) that chases its target with a limited speed.
//
// Angles are heading, pitch and roll in degrees in the x, y and z of an mVec3; heading 0 looks along +y,
// positive heading turns towards -x, positive pitch looks up.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/managers/gcUI.h"
#include "math/mVec3.h"

#include <algorithm>

class cInStream;
class cOutStream;
class gcEntity;
class mOCS;

class gcCamera
{
public:
    // The mode of a camera state. 4 and above follow an entity.
    enum gcMode : int
    {
        kModeNone = 0,
        kModeLookFromPoint = 1,
        kModeLookFromPointAtEntity = 2,
        kModeLookFromEntityNode = 3,
        kModeFollowFixedDirection = 4,
        kModeFollow = 5,
        kModeFollowWithAvoidance = 6,
        kModeCount = 7,
    };

    static constexpr int kMaxStates = 6;
    // Pitch never goes past this, up or down: straight up or down has no heading.
    static constexpr float s_fMaxPitch = 89.9f;
    // Number of script camera variables; indices at or above read 0.0 and write nothing.
    static constexpr int kNumVariables = 33;

    // One smoothed float: chases its target with a speed proportional to the distance left, limited by the
    // maximum speed and by how much the speed may change in one update.
    struct gcScalarMotion
    {
        float current = 0.0f;
        float target = 0.0f;
        // Units per second.
        float velocity = 0.0f;
        // Largest change of velocity in one update, as a fraction of the maximum speed.
        float accelFraction = 1.0f;
        // Fraction of the remaining distance that the wanted speed covers per second.
        float gain = 1.0f;
        float maxSpeed = 100000.0f;

        // Advances by dt seconds; invDt = 1 / dt. Only for a positive dt.
        void Update(float dt, float invDt);
        // Sets the three speed settings.
        void SetRates(float accel, float g, float speed);
        // current = target, velocity 0.
        void Snap(float value);
    };

    // A smoothed vector: where it is, where it goes, its speed and the three speed settings.
    struct gcVectorMotion
    {
        mVec3 current = Zero();
        mVec3 target = Zero();
        // Per second (degrees per second for a turn).
        mVec3 velocity = Zero();
        float accelFraction = 1.0f;
        float gain = 1.0f;
        float maxSpeed = 100000.0f;

        // Sets the three speed settings.
        void SetRates(float accel, float g, float speed);
    };

    // A smoothed point or colour, moved along the straight line to its target.
    struct gcXYZMotion : gcVectorMotion
    {
        void Update(float dt, float invDt);
    };

    // Smoothed heading, pitch and roll, each along the shorter arc; the pitch stays within s_fMaxPitch.
    struct gcHPRMotion : gcVectorMotion
    {
        void Update(float dt, float invDt);
    };

    // What a state keeps of the entity it belongs to, and the motions of the follow modes.
    struct gcEntityFollowState
    {
        // The entity the state belongs to (every mode keeps its entity here); 0 for none.
        cHandleT<gcEntity> entity;
        // Sub-object of the entity's model whose frame is used; -1 for the model's own frame.
        int nodeIndex = -1;
        // Keep the orbit heading on its target (avoidance).
        bool bFixedHeading = false;
        // Let the orbit keep the angles that avoidance gave it.
        bool bFreeAngle = false;
        // The target height rises with the entity only where there is ground to stand on.
        bool bHoldHeight = false;
        // Added to the node's height to give the target point.
        gcScalarMotion heightOffset;
        // Smoothed world height of the target point.
        gcScalarMotion targetHeight;
        // Orbit distance the camera returns to.
        float desiredDistance = 5.0f;
        // Closest distance avoidance accepts.
        float minDistance = 0.0f;
        // Lower bound of the camera's collision sphere.
        float minColliderRadius = 0.0f;
        gcScalarMotion distance;
        // The view's angles around the target.
        gcHPRMotion orbit;
        // Avoidance: angles from the camera to the target.
        gcHPRMotion directView;
        // Avoidance: heading and pitch added to the orbit on every update.
        gcHPRMotion orbitRate;
        // Swings the camera around the target while the view keeps the orbit angles.
        gcHPRMotion framingOffset;
        // The point the camera looks at.
        mVec3 targetPoint = Zero();

        // The world frame of the followed node; the entity must be live.
        void GetNodeFrame(mOCS* frame) const;
        // The node's position raised by the height offset's current value.
        void CalculateLookFrom(mVec3* point) const;
        // Places the camera on its orbit at the current distance: its position, its angles and (when target is
        // not null) the point it looks at. offset swings the position around the target.
        void Calculate(mVec3* position, mVec3* angles, mVec3* target, const mVec3& offset) const;
        // Advances the height offset and the target height and gives the smoothed target point; true when the
        // hold-height probe met ground in this update.
        bool UpdateZ(const gcCamera& camera, float dt, float invDt, mVec3* point);

        // ---- Save stream ----
        // The follow part of a saved camera state; the minimum distance is not stored.
        void Write(cOutStream& stream) const;
        // Reads what Write wrote; a followed entity that is not loaded reads as none.
        void Read(cInStream& stream);
    };

    // One camera state of the stack.
    struct gcState
    {
        gcMode mode = kModeNone;
        // As the newer side of a blend, blend the follow orbit instead of the eye.
        bool bFollowBlend = false;
        // The eye sits behind the position by the engine camera's near distance.
        bool bNearPullBack = false;
        // The camera point (for the follow modes the point kept clear of geometry).
        mVec3 position = Zero();
        mVec3 baseAngles = Zero();
        // Recomputed every update.
        mVec3 eye = Zero();
        mVec3 finalAngles = Zero();
        // Ticks since the state started blending; negative for a delayed start.
        cTimeValue clock;
        // Ticks over which the state fades in.
        cTimeValue blendTime;
        // Added to the base angles.
        gcHPRMotion lookOffset;
        gcEntityFollowState follow;
        // Unwrapped angle differences that keep the blends continuous across +-180.
        mVec3 eyeAccum = Zero();
        mVec3 orbitAccum = Zero();
        mVec3 lookAccum = Zero();

        gcState();

        // The blend of older into newer at newer's clock; updates newer's accumulators. nearDistance is the
        // engine camera's near distance.
        static gcState Blend(const gcState& older, gcState& newer, float nearDistance);
    };

    // A reset camera; its message entity is 0.
    gcCamera();
    gcCamera(const gcCamera& other);
    // Copies every member, states, motions, flags, engine camera and interface layer included; the source's
    // dialogs stay with it, and this camera's own are closed first.
    gcCamera& operator=(const gcCamera& other);

    // One state at the origin looking along +y, masks all set, flags clear, environment values from the
    // configuration; the ambient tint and the message entity stay.
    void Reset();
    // Overwrites state with a default state of mode 1 at position with angles.
    static void InitializeFixedState(gcState* state, const mVec3& position, const mVec3& angles);
    // Places a new state of mode that fades in over blendTime ticks, for entity, and returns it for the
    // caller to complete. A blend time of 0 or less snaps: the stack collapses to the new state.
    gcState& NewState(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> entity);
    // Whether every state below the top follows the same entity and node as state 0 in a follow mode.
    bool CanFollowBlend() const;
    // The followed entity was teleported: the top state alone remains and restarts its follow at once.
    void OnEntitySnapped();
    // The frame's motion update: runs and blends the states and moves the engine camera.
    void UpdateMotion(cTimeValue elapsed);
    // Applies the one-frame shake to angles and clears it.
    void UpdateShake(mVec3* angles);
    // Adds to the shake of the next motion update (rumble feedback), at most 1.0 in all; lasts one frame.
    void AddShake(float amount) { m_fShake = std::min(1.0f, m_fShake + amount); }

    eCamera* GetCamera() { return &m_camera; }
    const eCamera* GetCamera() const { return &m_camera; }
    // The interface layer drawn over the viewport.
    gcUI& GetUI() { return m_ui; }
    // The engine camera's near distance.
    float GetNearDistance() const;
    // Radius of the camera's collision sphere: the largest of the near distance, the near rectangle's
    // half-diagonal and minimumRadius.
    float GetColliderRadius(float minimumRadius) const;
    // Sweeps a sphere from from to *to through the engine camera's world, passing through entity and the
    // entities it is attached to. On a hit *to becomes where the sphere stopped and normal (when given) the
    // contact normal. A mask of 0 never hits.
    bool CollideSphere(gcEntity* entity, unsigned int mask, const mVec3& from, mVec3* to, float radius, int castMode,
                       mVec3* normal) const;

    // ---- Requests that start the entity modes ----
    // Mode 2: looks from point at entity; nothing when the top already does so with no shorter blend.
    void LookFromPointAtEntity(cTimeValue blendTime, const mVec3& point, cHandleT<gcEntity> entity);
    // Mode 5: orbits entity, pulled in by walls.
    void Follow(cTimeValue blendTime, cHandleT<gcEntity> entity);
    // Mode 6: orbits entity, sliding around obstacles.
    void FollowWithAvoidance(cTimeValue blendTime, cHandleT<gcEntity> entity);

    // ---- Projection switches of the scripts ----
    // Sets or clears the orthographic flag. Only a change of the flag touches the engine camera, and only when
    // its frustum is not yet of the kind asked for: the current orthographic size, or the current field of
    // view between the configured near and far distances. The motions stay as they are.
    void SetOrthographic(bool on);

    // ---- Script camera variables of the top state, by index ----
    float GetVariable(int index) const;
    // Writes only when override equals the script override flag and the index names a writable field.
    void SetVariable(int index, float value, bool override);

    // ---- The stack ----
    int GetStateCount() const { return m_nStates; }
    gcState& GetState(int i) { return m_states[i]; }
    const gcState& GetState(int i) const { return m_states[i]; }
    // The newest state.
    const gcState& GetTopState() const { return m_states[m_nStates - 1]; }
    gcState& GetTopState() { return m_states[m_nStates - 1]; }
    // Whether the newest state follows entity (a follow mode naming it); false for null.
    bool IsFollowing(const gcEntity* entity) const;
    // How many states were started since construction.
    int GetNewStateCount() const { return m_nNewStates; }
    // How many blends ran to completion since construction.
    int GetCompletedBlendCount() const { return m_nCompletedBlends; }

    // ---- Angle conventions ----
    // Into [-180, 180] by one turn at most.
    static float Wrap(float a);
    // The shorter way round for a difference of angles.
    static float ShortestDiff(float d);
    // Into [-s_fMaxPitch, s_fMaxPitch].
    static float ClampPitch(float p);
    // Heading and pitch of a direction; false (angles untouched) for a zero vector.
    static bool GetHeadingPitch(const mVec3& d, float* heading, float* pitch);
    // The forward vector of a heading and pitch.
    static mVec3 Forward(float heading, float pitch);
    // x, y and z 0, the fourth word 0.
    static mVec3 Zero()
    {
        mVec3 v(0.0f, 0.0f, 0.0f);
        v.w = 0.0f;
        return v;
    }

    // ---- Fields ----
    // Produced by the last motion update.
    mVec3 m_eyePosition = Zero();
    mVec3 m_viewAngles = Zero();
    // Mask of the follow collision casts.
    unsigned int m_nCollisionMask = 0xFFFFFFFFu;
    // Mask of the avoidance probes.
    unsigned int m_nAvoidanceMask = 0xFFFFFFFFu;
    // Strength of a one-frame shake.
    float m_fShake = 0.0f;
    gcScalarMotion m_fieldOfView;
    gcScalarMotion m_orthoSize;
    gcScalarMotion m_fogStart;
    gcScalarMotion m_fogEnd;
    gcXYZMotion m_fogColor;
    gcScalarMotion m_weather;
    gcXYZMotion m_ambientTint;
    // The pause free camera is active.
    bool m_bFreeLook = false;
    // Set and cleared by the camera script operations; camera-mode statements and variable writes act only when
    // it equals their own flag; while set, the top state's entity hears no update message.
    bool m_bFlag = false;
    bool m_bOrtho = false;
    // The next engine-camera frame and environment update jump instead of smoothing.
    bool m_bSnap = false;
    // When it names a live entity, the camera's messages go to it instead of the state's entity.
    cHandleT<gcEntity> m_hEntity;

    // The camera whose update or state change runs, else the one before; may be null.
    static gcCamera* s_pCurCamera;
    // Set by a console script operation; off by default.
    static bool s_bPauseModeEnabled;

    // ---- Environment, pause view and save stream ----
    // The frame's fog, weather and ambient update; roomChanged re-reads the engine camera's room.
    void UpdateEnvironment(cTimeValue elapsed, bool roomChanged);
    // Takes the current room's fog and weather at once.
    void SnapEnvironment();
    // The pause free-look; true when it drove the view this frame and the camera's own update must not run.
    bool HandlePausedState();
    // The engine camera's far distance (its frustum's far plane).
    float GetFarDistance() const;
    // Settings, environment motions and the newest state of a save capture.
    void Write(cOutStream& stream) const;
    // Reads what Write wrote into a one-state stack and puts the engine camera straight on the restored view.
    void Read(cInStream& stream);

    // A mode's per-frame update, by mode.
    using UpdateFunc = void (*)(gcCamera& camera, gcState& state, cTimeValue elapsed);
    // What a mode does when its entity was teleported, by mode; null for none.
    using SnappedFunc = void (*)(gcCamera& camera, gcState& state);
    static const UpdateFunc s_Update[kModeCount];
    static const SnappedFunc s_EntitySnapped[kModeCount];

private:
    // Sends system message 45 or 46 to recipient.
    void SendMessage(gcEntity* recipient, int message, float value);
    // The message entity when live, else fallback.
    gcEntity* GetRecipient(const cHandleT<gcEntity>& fallback) const;

    int m_nStates = 1;
    gcState m_states[kMaxStates];
    eCamera m_camera;
    gcUI m_ui;
    int m_nNewStates = 0;
    int m_nCompletedBlends = 0;
};
