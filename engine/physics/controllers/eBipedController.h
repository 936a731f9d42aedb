#pragma once
// The physics controller of walking characters. It owns no simulation of its own: once a frame it sweeps its
// current collision body through the world (riding moving ground, getting out of what pushed into it, its own
// move, the fall) and classifies what the sweeps touch into ground, walls, slopes, slide and conveyor surfaces.
// One body per configuration of its template (standing, crouching, ...); exactly one is live.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/physics/bodies/eSavedContactList.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "math/mOCS.h"

class eBipedControllerConfig;
class eBipedControllerTemplate;
class eCollisionCullBins;
class eContact;
class eContactCollector;
class eDynamicGeom;
class eGeom;
class eRigidBodyState;
class eShape;
class eSurface;

// One shape the character may use: the model's collider of the configuration's name (null when the model has
// none) and the configuration.
struct eBipedState
{
    eRigidBodyState* m_pBody = nullptr;
    const eBipedControllerConfig* m_pConfig = nullptr;
};

class eBipedController : public ePhysicsController
{
    SNOW_TYPE(eBipedController)
public:
    using ContactCallback = void (*)(eContactCollector* collector, void* userData, eContact* contacts, int count);

    // Sweeps and contacts shorter or nearer than this count as none.
    static constexpr float kMinSweep = 0.001f;
    // Ground gaps below these count as standing and as not falling.
    static constexpr float kOnGroundGap = 0.001f;
    static constexpr float kFallingGap = 0.002f;
    // Contacts within this many degrees of vertical are walls, neither ground nor steep.
    static constexpr float kWallElevation = 5.0f;

    // Shape 0, gravity down, no ground, not moving, outside the ring.
    explicit eBipedController(cBase* owner);
    // Frees the state list; leaves the world's ring.
    ~eBipedController() override;

    // cBase: one block of version 1 holding the controller block; another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: rebuilds the state list from the template's configurations and the model's colliders.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: every field of another biped, the state list and the saved contacts included; the copy stays
    // outside the world's ring whatever its source's links.
    void AssignCopy(const cBase* source) override;

    // ePhysicsController: gives the current body to this controller and joins the world's ring; nothing without
    // a template, a valid current entry or a shape whose second data word is 0.
    void Activate(eDynamicModel* model) override;
    // ePhysicsController: forgets the ground, gives the body back, leaves the ring.
    void Deactivate(eDynamicModel* model) override;
    // ePhysicsController: the model frame that puts the current body's shape where the body is; the model's own
    // frame while the body waits to be placed.
    void PostUpdate(mOCS* frame, eDynamicModel* model) const override;
    // ePhysicsController: how far the current shape reaches below its origin.
    float GetColliderHeight() const override;
    // ePhysicsController: the per-body operations all address the current body, whatever the index.
    void GetVelocity(int index, const mVec3& point, mVec3* velocity) const override;
    void GetVelocity(int index, mVec3* linear, mVec3* angular) const override;
    void GetInvMass(int index, float* invMass, mVec3* invInertia) const override;
    void GetLocalToWorld(int index, mOCS* frame) const override;
    void GetPosition(int index, mVec3* position) const override;
    void SetPosition(int index, const mVec3& position) override;
    // ePhysicsController: adds the linear part to the velocity, unscaled by the mass.
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;
    // ePhysicsController: forgets the ground, stops the fall and empties the saved contacts.
    void OnSnappedTo() override;
    unsigned int GetCollisionMask() const override;
    // ePhysicsController: every body takes the mask and rebuilds its bounds and pairs under it.
    void SetCollisionMask(unsigned int mask) override;
    // ePhysicsController: leaves the world's ring of bipeds.
    void RemoveFromWorld() override;

    // One frame of movement over dt under the gravity magnitude.
    void Update(cTimeValue dt, float gravity);
    // How far (move) and how much (turn, in the body's own axes) the ground carried the body since it was last
    // touched; none unless the ground is a plain dynamic model that nothing simulates.
    void GetGroundMovement(const eRigidBodyState* body, mVec3* move, mBasis* turn);
    // Moves shape from start by move through the pieces in bins, leaving out the own model and one collider of
    // a second geometry, with the handler flags and the contact callback; where the shape stopped goes to end.
    void SweepShape(const eShape* shape, const eDynamicGeom* model, const eDynamicGeom* second, int secondCollider,
                    eCollisionCullBins* bins, const mVec3& start, const mVec3& move, mVec3* end, unsigned int flags,
                    ContactCallback callback);

    // The contact callbacks of the sweeps; the user data is the controller (nothing for null).
    static void CollectContactCallBack(eContactCollector* collector, void* user, eContact* contacts, int count);
    static void ProcessContactCallBack(eContactCollector* collector, void* user, eContact* contacts, int count);
    static void ProcessGroundOnlyContactCallBack(eContactCollector* collector, void* user, eContact* contacts,
                                                 int count);
    // Saves the contacts for the game layer and pushes the simulated bodies they touch.
    void CollectContact(eContactCollector* collector, eContact* contacts, int count);
    // Ground, slide surfaces, steep contacts, conveyors and wall-walk normals; then bends the collector's normals
    // so that walkable slopes hold like floor and steeper ones block like walls.
    void ProcessContact(eContactCollector* collector, eContact* contacts, int count);
    // Ground and conveyors only: what the ground probe may find.
    void ProcessGroundOnlyContact(eContactCollector* collector, eContact* contacts, int count);

    // Makes entry index current, the new body moved by offset from where it is. False, changing nothing, for an
    // index outside the list or without a body, without a valid current entry, or when the current shape's
    // second data word is not 0.
    bool ChangeShape(int index, const mVec3& offset);
    // Lets contacts turn the down direction; switching it off restores (0, 0, -1).
    void EnableWallWalk(bool on);

    // Forgets the ground: none, collider 0. The world calls it when the ground leaves the broadphase.
    void ClearGround();

    // Standing on ground (not on another character).
    bool IsOnGround() const;
    bool IsFalling() const;
    bool IsSliding() const;

    // The entry at the shape index when it has a body and a configuration; null otherwise.
    eBipedState* GetCurrentState();
    const eBipedState* GetCurrentState() const;
    const eBipedControllerTemplate* GetBipedTemplate() const;

    // Fields after the base's, in order.
    int m_nShapeIndex;
    // Written by the game layer each frame: hold the fall speed at 0.
    bool m_bNoGravity;
    // Written by the game layer each frame: move to the target without collision.
    bool m_bDirectPlacement;
    // Gravity's direction for this character; wall walking turns it.
    mVec3 m_downDirection;
    // One entry per template configuration.
    cArray<eBipedState> m_states;
    // The last update touched a surface too steep to stand on (not a wall).
    bool m_bSteepContact;
    bool m_bOnSlideSurface;
    const eSurface* m_pSlideSurface;
    // The slide surface's own handle: a surface unloaded between frames (with the cinematic or map that held
    // it) is then no longer read. Null for a surface outside the handle table.
    cHandle m_hSlideSurface;
    // The ground was found by the probe, not by touching it.
    bool m_bHovering;
    // The probe's drop to that ground.
    float m_fGroundGap;
    const eGeom* m_pGround;
    // The ground's collider when the ground is a dynamic model, else -1.
    int m_nGroundColliderIndex;
    // The ground collider's frame when the ground was last touched.
    mOCS m_groundFrame;
    // Along the down direction, units per second.
    float m_fFallSpeed;
    mVec3 m_desiredVelocity;
    mBasis m_desiredOrientation;
    bool m_bWallWalk;
    // A conveyor surface's velocity touched in the last update.
    mVec3 m_surfaceVelocity;
    // The contact normals gathered while wall walking.
    mVec3 m_wallNormalSum;
    // Degrees, from the template.
    float m_fMaxSlope;
    unsigned int m_nCollisionMask;
    eSavedContactList m_savedContacts;
    // Links of the physics world's ring of bipeds; null outside it.
    eBipedController* m_pPrev;
    eBipedController* m_pNext;

private:
    // The phases of Update, in order.
    // A hovering character rising with its ground takes only the rise the gap does not already make up; a
    // hovering one that is not rising does not ride.
    void ShareRiseWithGround(mVec3* rideMove, mVec3* ownMove);
    // Gathers into bins what the frame's sweeps may meet: a sphere round the estimated move.
    void CullAround(const eShape* shape, const mVec3& position, const mVec3& ownMove, float t, float gravity,
                    eCollisionCullBins* bins) const;
    // Carries the character along with the ground, through everything but the ground's own collider.
    void RideGround(const eShape* shape, eCollisionCullBins* bins, const mVec3& rideMove, mVec3* work);
    // Moves the character out of dynamic geometry that moved into it.
    void LeaveEmbedding(const eShape* shape, eCollisionCullBins* bins, mVec3* work);
    // The character's own move, then the fall (which goes to fall); wall walking turns down against the walls
    // met, and the fall speed becomes what was actually fallen.
    void MoveAndFall(const eShape* shape, eCollisionCullBins* bins, const mVec3& ownMove, float t, float gravity,
                     mVec3* work, mVec3* fall);
    // Gravity (scaled on a slide surface) speeds the fall; the surface state of the last frame is cleared.
    void AccelerateFall(float t, float gravity);
    // Without ground touched, looks for it just below: found, the character hovers over the gap.
    void ProbeGround(const eShape* shape, eCollisionCullBins* bins, const mVec3& work);
    // Places the body where the moves ended, with its velocity and the ground's turn on the desired heading.
    void WriteBack(eRigidBodyState* body, const mVec3& position, const mVec3& work, const mVec3& fall,
                   const mBasis& rideTurn, float t) const;

    // Gives a body to a controller (null: back to the model), as the model would.
    void SetBodyController(eRigidBodyState* body, ePhysicsController* controller, unsigned int flags);
    // Makes the contact's geometry the ground.
    void TakeAsGround(const eContact& contact);
    // A surface's conveyor velocity, in the contact geometry's axes when the surface asks for it.
    static void GetConveyorVelocity(const eSurface* surface, const eGeom* geom, mVec3* velocity);
    // The contact normal's angle above the horizontal, in degrees.
    static float GetElevation(const mVec3& normal);
    // The slide surface while it still exists; null without one.
    const eSurface* GetSlideSurface() const;
};
