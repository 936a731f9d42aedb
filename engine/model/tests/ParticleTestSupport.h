#pragma once
// Particle systems for the tests: a particle material that records its per-draw arguments, a scripted random
// source (0.5 when nothing is queued, so every spread and tolerance comes out at its centre), and a fixture that
// makes templates and instances in the model fixture's pool.

#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/model/tests/ModelTestSupport.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/video/eVideo.h"
#include "math/mRandomControl.h"

#include <deque>

// Records each ApplyDynamic.
class tParticleMtl : public eParticleSystemMtl
{
public:
    tParticleMtl() : eParticleSystemMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& placement, float scale, float opacity) const override
    {
        ++m_nDynamics;
        m_placement = placement;
        m_fScale = scale;
        m_fOpacity = opacity;
    }

    mutable int m_nDynamics = 0;
    mutable mOCS m_placement;
    mutable float m_fScale = 0.0f;
    mutable float m_fOpacity = 0.0f;
};

// The random source the math library's effect functions draw from while a test runs.
class tScriptedRandom
{
public:
    tScriptedRandom() { m_previous = mRandomControl::SetSource(&Next); }
    ~tScriptedRandom()
    {
        mRandomControl::SetSource(m_previous);
        Values().clear();
        Fallback() = 0x80000000u;
    }

    // The raw 32-bit draws to return next, in order.
    static void Queue(std::initializer_list<unsigned int> values) { Values().insert(Values().end(), values); }
    // What every draw returns once the queue is empty.
    static void SetFallback(unsigned int value) { Fallback() = value; }
    // Draws so far.
    static int& Draws()
    {
        static int s_draws = 0;
        return s_draws;
    }

private:
    static std::deque<unsigned int>& Values()
    {
        static std::deque<unsigned int> s_values;
        return s_values;
    }
    static unsigned int& Fallback()
    {
        static unsigned int s_fallback = 0x80000000u;
        return s_fallback;
    }
    static unsigned int Next()
    {
        ++Draws();
        if (Values().empty()) {
            return Fallback();
        }
        const unsigned int v = Values().front();
        Values().pop_front();
        return v;
    }

    mRandomControl::Source m_previous = nullptr;
};

class ParticleFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        eParticleSystemTemplate::Type();
        eParticleSystem::Type();
        m_savedFrame = eVideo::s_nCurFrame;
        tScriptedRandom::Draws() = 0;
        m_material.m_nPassMask = 0x05;
        Register(&m_material, 0x77);
    }
    void TearDown() override
    {
        eVideo::s_nCurFrame = m_savedFrame;
        ModelFixture::TearDown();
    }

    // A template with every default in the fixture's pool, deleted by the fixture.
    eParticleSystemTemplate* NewTemplate()
    {
        auto* t = new (&m_pool) eParticleSystemTemplate(nullptr);
        m_owned.push_back(t);
        return t;
    }
    // An instance of t made as content makes one (created, template linked, reset), at the origin.
    eParticleSystem* NewSystem(const eParticleSystemTemplate* t)
    {
        eGeom* geom = nullptr;
        eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, t, &geom);
        auto* system = dcast<eParticleSystem*>(geom);
        if (system != nullptr) {
            m_owned.push_back(system);
            Place(system, 0.0f, 0.0f, 0.0f);
        }
        return system;
    }
    // Moves the system to a position, unturned, its world frame brought up to date.
    static void Place(eParticleSystem* system, float x, float y, float z)
    {
        mOCS frame = mOCS::Identity();
        frame.origin.Set(x, y, z);
        system->ApplyLocalToWorld(frame);
        system->UpdateLocalToWorld();
    }
    // Gives the template the fixture's material.
    void UseMaterial(eParticleSystemTemplate* t) { t->m_material = cHandleT<eMaterial>(&m_material); }

    tScriptedRandom m_random;
    tParticleMtl m_material;
    int m_savedFrame = 1;
};
