#pragma once
// Concrete geometry, templates and a sphere shape for the scene tests, on ids 733 to 739, which no engine
// class takes. Each geometry records what was asked of it.

#include "engine/collision/shapes/eSphereShape.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

#include <gtest/gtest.h>

#include <vector>

// A plain geometry that counts its updates and resets.
class tGeom : public eGeom
{
    SNOW_TYPE(tGeom)
public:
    explicit tGeom(cBase* owner) : eGeom(owner) { ++s_live; }
    ~tGeom() override { --s_live; }
    void AssignCopy(const cBase* source) override;
    void Reset(cMemPool* pool, bool) override
    {
        ++m_resets;
        m_resetPool = pool;
    }
    void UpdateLocalToWorld() override
    {
        ++m_updates;
        s_updateOrder.push_back(this);
        eGeom::UpdateLocalToWorld();
    }
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}

    int m_resets = 0;
    cMemPool* m_resetPool = nullptr;
    int m_updates = 0;
    static int s_live;
    static std::vector<const eGeom*> s_updateOrder;
};

// A dynamic geometry that records its culls.
class tDynGeom : public eDynamicGeom
{
    SNOW_TYPE(tDynGeom)
public:
    explicit tDynGeom(cBase* owner) : eDynamicGeom(owner) {}
    void AssignCopy(const cBase* source) override;
    void Update(cTimeValue) override {}
    void Cull(unsigned int cullId, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float opacity) const override
    {
        s_culled.push_back(this);
        s_lastCullId = cullId;
        s_lastOpacity = opacity;
    }
    void Draw(const eDrawInfo&) const override {}

    static std::vector<const eDynamicGeom*> s_culled;
    static unsigned int s_lastCullId;
    static float s_lastOpacity;
};

// Another exact class, for the exact-type test of CullAttached.
class tOtherDynGeom : public tDynGeom
{
    SNOW_TYPE(tOtherDynGeom)
public:
    explicit tOtherDynGeom(cBase* owner) : tDynGeom(owner) {}
};

// A template whose instance class a test chooses (tGeom by default).
class tGeomTemplate : public eGeomTemplate
{
    SNOW_TYPE(tGeomTemplate)
public:
    explicit tGeomTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return m_instanceType != nullptr ? m_instanceType : tGeom::Type(); }

    const cType* m_instanceType = nullptr;
};

// A dynamic template of tDynGeom instances.
class tDynTemplate : public eDynamicGeomTemplate
{
    SNOW_TYPE(tDynTemplate)
public:
    explicit tDynTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    const cType* GetInstanceType() const override { return tDynGeom::Type(); }
};

// A sphere of the given radius centred on its frame's origin.
class tSphereShape : public eSphereShape
{
    SNOW_TYPE(tSphereShape)
public:
    explicit tSphereShape(cBase* owner) : eSphereShape(owner) { SetRadius(1.0f); }
    tSphereShape(cBase* owner, float radius) : eSphereShape(owner) { SetRadius(radius); }
};

// The members of a circular world list from its head, and of the needs-update ring (17 at most: a longer
// walk means the ring is broken).
std::vector<const eGeom*> ListFrom(const eGeom* head);
std::vector<const eGeom*> UpdateRing();

// Starts and ends with an empty needs-update ring.
class UpdateRingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(eGeom::s_pFirstUpdate, nullptr); }
    void TearDown() override
    {
        eGeom::CleanNeedsUpdateList();
        EXPECT_EQ(eGeom::s_pFirstUpdate, nullptr);
    }
};
