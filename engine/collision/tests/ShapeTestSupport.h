#pragma once
// What the shape tests share: a disc for data files, a probe shape that records which of its typed collision
// slots is reached and with what, a geometry that answers one surface, and that surface.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/objects/cManager.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eShape.h"
#include "engine/physics/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// Data files in a fresh disc folder.
class ShapeDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_disc.Path().empty());
        platform::disc::SetRoot(m_disc.Path().c_str());
        platform::disc::Reset();
        cFileSystem::Initialize(nullptr);
    }

    // Writes the writer's bytes as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file)
    {
        std::string name = "s";
        name.append(std::to_string(m_count++)).append(".bin");
        ASSERT_TRUE(m_disc.Write(name, writer));
        ASSERT_TRUE(file->Open(("/" + name).c_str()));
    }

    int m_count = 0;
    snowtools::TempFolder m_disc{"snow_shape"};
};

// One call that reached a probe's typed slot.
struct tSlotCall
{
    // Which slot: the other shape's class, by the order of the slots.
    enum eSlot
    {
        kNone,
        kBox,
        kSphere,
        kMultiSphere,
        kCapsule,
        kCylinder,
        kConvexHull,
        kCompound,
        kMesh,
        kHeightmap,
    };
    eSlot slot = kNone;
    const eShape* other = nullptr;
    int a = -1;
    int b = -1;
    const mOCS* frameA = nullptr;
    const mOCS* frameB = nullptr;
    const eCollisionContactInfo* info = nullptr;
};

// A box-bounded shape with the base's answers everywhere the base has them. Its typed slots for the shape
// classes that exist record the call and answer what the test sets.
class tProbeShape : public eShape
{
    SNOW_TYPE(tProbeShape)
public:
    explicit tProbeShape(cBase* owner) : eShape(owner)
    {
        m_halfExtents.Set(0.5f, 0.5f, 0.5f);
        m_halfExtents.w = 0.0f;
    }

    void AssignCopy(const cBase*) override {}
    bool CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const override { return false; }
    bool CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*, float*) const override
    {
        return false;
    }
    bool GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&,
                          eContactCollector*) const override
    {
        return false;
    }
    bool GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const override
    {
        return false;
    }
    void GetAABB(mBox* box, const mOCS& frame) const override
    {
        const mVec3& c = frame.origin;
        box->min.Set(c.x - m_halfExtents.x, c.y - m_halfExtents.y, c.z - m_halfExtents.z);
        box->max.Set(c.x + m_halfExtents.x, c.y + m_halfExtents.y, c.z + m_halfExtents.z);
    }
    bool Collide(const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override
    {
        return other->Collide(this, b, a, frameB, frameA, info);
    }
    using eShape::Collide;
    bool Collide(const eSphereShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override
    {
        return Record(tSlotCall::kSphere, AsShape(other), a, b, frameA, frameB, info);
    }
    bool Collide(const eMeshShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override
    {
        return Record(tSlotCall::kMesh, AsShape(other), a, b, frameA, frameB, info);
    }
    bool Collide(const eHeightmapShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                 eCollisionContactInfo* info) const override
    {
        return Record(tSlotCall::kHeightmap, AsShape(other), a, b, frameA, frameB, info);
    }
    void GetInertialTensor(float, mVec3* out) const override { out->Set(0.0f, 0.0f, 0.0f); }
    float GetVolume() const override { return 0.0f; }

    // Reads the base's helper for the tests.
    static void Negate(eCollisionContactInfo* info) { NegateNormals(info); }

    mVec3 m_halfExtents;
    bool m_bAnswer = false;
    mutable tSlotCall m_last;
    mutable int m_nCalls = 0;

private:
    bool Record(tSlotCall::eSlot slot, const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                eCollisionContactInfo* info) const
    {
        m_last = {slot, other, a, b, &frameA, &frameB, info};
        ++m_nCalls;
        return m_bAnswer;
    }
};

// A surface a test can make solid or not.
class tSurface : public eSurface
{
    SNOW_TYPE(tSurface)
public:
    explicit tSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// A geometry that answers one surface for every index.
class tSurfaceGeom : public eGeom
{
    SNOW_TYPE(tSurfaceGeom)
public:
    explicit tSurfaceGeom(cBase* owner) : eGeom(owner) {}
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
              const cHandleT<eMaterial>*, float) const override
    {
    }
    void Draw(const eDrawInfo&) const override {}
    cHandle GetSurface(int index) const override
    {
        m_nAskedIndex = index;
        return m_surface;
    }

    cHandle m_surface;
    mutable int m_nAskedIndex = -1;
};

// An info that records nothing yet: no axis, no contacts, with a marker the routines never write.
inline eCollisionContactInfo FreshInfo()
{
    eCollisionContactInfo info;
    info.separatingAxis.Set(7.0f, 7.0f, 7.0f);
    info.contactCount = 0;
    info.separated = false;
    return info;
}

// A frame at a position with the identity basis.
inline mOCS At(float x, float y, float z)
{
    mOCS frame = mOCS::Identity();
    frame.origin.Set(x, y, z);
    return frame;
}
