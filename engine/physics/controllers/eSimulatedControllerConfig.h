#pragma once
// The configuration of one rigid body of a simulated controller: mass, damping in and out of fluid, fluid drag
// and buoyancy, behaviour flags, and the inverse mass and inertia its template derives from them and the body's
// collision shape.

#include "engine/physics/controllers/ePhysicsControllerConfig.h"
#include "math/mVec3.h"

class eSimulatedControllerConfig : public ePhysicsControllerConfig
{
    SNOW_TYPE(eSimulatedControllerConfig)
public:
    enum eFlags : unsigned int
    {
        kFlagRecordContacts = 0x001,  // the body hands its contacts to the controller
        kFlagReportsNonSolid = 0x002, // the body also meets non-solid surfaces
        kFlagNoRotation = 0x004,
        kFlagNoRotationX = 0x008, // about the body's own x axis
        kFlagNoRotationY = 0x010,
        kFlagNoRotationZ = 0x020,
        kFlagInfiniteMass = 0x040, // no gravity, no fluid forces
        kFlagSplitDrag = 0x080,    // horizontal and vertical fluid drag each with its own coefficient
        kFlagNeverSleeps = 0x100,
    };

    // Mass 1, damping 1 and 1, in fluid 0.98 and 0.96, drag and vertical drag 0.25, buoyancy 1.3, no flags. The
    // inverse mass and inertia are 0 (immovable) until the template computes them.
    explicit eSimulatedControllerConfig(cBase* owner);
    // Copies every field.
    eSimulatedControllerConfig& operator=(const eSimulatedControllerConfig& other);

    // cBase: one block, versions 1 to 7, holding the name block and the fields (see the source for what each
    // version carries). A collision mask of versions up to 6 goes to the owning template while that template's
    // mask is still 1. Another version, a rejected name block or a short block is skipped and answers false with
    // the configuration and the template unchanged.
    bool Read(cFile& file, cMemPool* pool) override;

    bool HasFlags(unsigned int flags) const { return (m_nFlags & flags) != 0; }

    // Fields, in order.
    float m_fMass;
    // Velocity factors applied every sub-step out of fluid...
    float m_fLinearDamping;
    float m_fAngularDamping;
    // ...and in fluid.
    float m_fLinearDampingInFluid;
    float m_fAngularDampingInFluid;
    // Fluid drag in all directions, or horizontally with kFlagSplitDrag.
    float m_fDrag;
    // Vertical fluid drag with kFlagSplitDrag.
    float m_fVerticalDrag;
    // The fluid's density over the body's.
    float m_fBuoyancy;
    unsigned int m_nFlags;
    // 0: immovable.
    float m_fInvMass;
    // The inverse principal moments about the body's own axes.
    mVec3 m_invInertia;
};
