#pragma once
// The two records a particle set is made of: one particle, and the bookkeeping of the set that the simulation
// advances and the drawing reads. A set is an array of particles whose first count elements are alive.

#include "core/system/cTimeValue.h"
#include "engine/render/video/eColor.h"
#include "math/mVec3.h"

// One particle.
struct eParticle
{
    // A new element: everything zero.
    eParticle()
        : m_position(0.0f, 0.0f, 0.0f), m_velocity(0.0f, 0.0f, 0.0f), m_fSize(0.0f), m_fSpinRate(0.0f), m_fAngle(0.0f),
          m_nStartFrame(0)
    {
        m_position.w = 0.0f;
        m_velocity.w = 0.0f;
    }

    // Fields, in order. Position and velocity are in the system's local frame under local space, else in
    // world space.
    mVec3 m_position;
    // Units per second.
    mVec3 m_velocity;
    // Edge length of the quad.
    float m_fSize;
    cTimeValue m_age;
    // 0: never dies.
    cTimeValue m_lifetime;
    // Degrees per second, sign included.
    float m_fSpinRate;
    // Degrees in [0, 360).
    float m_fAngle;
    eColor m_color;
    // The atlas frame chosen at birth.
    short m_nStartFrame;
};

// The state of one particle set.
struct eParticleSystemUpdateInfo
{
    // Flag bits.
    enum eFlags : unsigned int
    {
        kFlagNoEmission = 0x1,
    };

    eParticleSystemUpdateInfo() : m_nCount(0), m_nFlags(0), m_attractor(0.0f, 0.0f, 0.0f) { m_attractor.w = 0.0f; }

    // Everything zero but the attractor.
    void Clear(const mVec3& attractor)
    {
        m_nCount = 0;
        m_age = 0;
        m_emissionTime = 0;
        m_turbulenceTimer = 0;
        m_nFlags = 0;
        m_attractor = attractor;
    }

    // Fields, in order.
    // Live particles: the first count elements of the set's array, in no particular order.
    int m_nCount;
    // Total time the set has been updated.
    cTimeValue m_age;
    // The set age against which the next emission is measured.
    cTimeValue m_emissionTime;
    cTimeValue m_turbulenceTimer;
    unsigned int m_nFlags;
    // In the system's local frame.
    mVec3 m_attractor;
};
