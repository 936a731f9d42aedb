#pragma once
// The controller that flies a shot or a thrown object without physics: each move integrates the
// velocity under the map's gravity, sweeps a ray or a sphere along the step, and on a hit runs the
// surface's event, tells the projectile, and passes through or bounces; an attractor pulls it.

#include "game/entity/controllers/gcEntityController.h"

// Template of the projectile controller; its entity does not query triggers.
class gcProjectileControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(gcProjectileControllerTemplate)
public:
    enum eProjectileFlags : unsigned int
    {
        kFaceVelocity = 0x1,
        kIgnoreHits = 0x2,
        kLaunchAlongFacing = 0x4,
        kSweepSphere = 0x1000,
    };

    explicit gcProjectileControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}

    // cBase: one block of version 10, 11 or 12 around the template base; another version is
    // skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields, then the projectile's in order.
    void AssignCopy(const cBase* source) override;
    // cBase: the base's reset; older data takes the owning entity template's mask here, as that
    // template reads its word after its controllers and resets them once it has.
    void Reset(cMemPool* pool, bool full) override;
    // gcEntityControllerTemplate: gcProjectileController.
    const cType* GetInstanceType() const override;

    unsigned int m_nProjectileFlags = 0;
    float m_fGravityScale = 0.0f;
    // Multiplies the speed at each hit that does not pass through.
    float m_fBounceFactor = 1.0f;
    // Scales the pull toward the attractor per second.
    float m_fAttractionGain = 0.0f;
    float m_fAttractionStrength = 0.0f;
    float m_fSphereRadius = 0.0f;
    unsigned int m_nCollisionMask = ~0u;
    // False: the casts cannot hit non-solid surfaces. True: they report them, and the projectile
    // passes through after the hit handling.
    bool m_bTouchPassThrough = false;
    // Data older than version 12 keeps the mask on the owning entity template.
    bool m_bMaskFromOwner = false;

private:
    void TakeOwnersMask();
};

class gcProjectileController : public gcEntityController
{
    SNOW_TYPE(gcProjectileController)
public:
    // The system message a hit sends to the projectile entity.
    static constexpr int kHitMessage = 13;

    explicit gcProjectileController(cBase* owner) : gcEntityController(owner) {}

    // cBase: one block of version 1 around the controller base; another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: one flight step: gravity, the cast and its hit, the attractor's pull,
    // the orientation, then the frame and the common state's velocity.
    void Move(cTimeValue dt) override;

    const gcProjectileControllerTemplate* GetProjectileTemplate() const;
};
