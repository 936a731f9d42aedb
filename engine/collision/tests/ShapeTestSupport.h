#pragma once
// What the shape tests share: a disc for data files, a probe shape of no class the pair table knows, a geometry
// that answers one surface, and that surface.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/objects/cManager.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/narrow/eCollisionContactInfo.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/tests/QuietShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mBox.h"
#include "math/mOCS.h"
#include "platform/disc/DVDControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/ShapeWriter.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <string>

// Data files in a fresh disc folder.
class ShapeDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_disc.Mount()); }

    // Writes the writer's bytes as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file) { ASSERT_TRUE(m_disc.Open(writer, file)); }

    // A shape block of the version holding the shape part of partVersion and count floats of value, then the mark
    // a failed read must leave the file at and room that could be taken for missing fields; opened.
    void OpenShapeBlock(uint32_t version, const snowtools::ShapePartData& part, uint32_t partVersion, int count,
                        float value, cFile* file)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        snowtools::WriteShapePart(w, part, partVersion);
        for (int i = 0; i < count; ++i) {
            w.F32(value);
        }
        w.EndBlock();
        w.U32(kMark);
        w.Zeros(8);
        Open(w, file);
    }

    // Whether the file's next word is the mark, as a read that ends at its block's end leaves it.
    static ::testing::AssertionResult AtMark(cFile& file)
    {
        unsigned int next = 0;
        if (!file.Read(next)) {
            return ::testing::AssertionFailure() << "nothing after the block";
        }
        if (next != kMark) {
            return ::testing::AssertionFailure() << "next word " << std::hex << next;
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr unsigned int kMark = 0x600DF00Du;
    snowtools::DiscFolder m_disc{"snow_shape", "s"};
};

// A box-bounded shape with the base's answers everywhere the base has them, of no kind of its own.
class tProbeShape : public tQuietShape
{
    SNOW_TYPE(tProbeShape)
public:
    explicit tProbeShape(cBase* owner) : tQuietShape(owner)
    {
        m_halfExtents.Set(0.5f, 0.5f, 0.5f);
        m_halfExtents.w = 0.0f;
    }

    void AssignCopy(const cBase*) override {}
    void GetAABB(mBox* box, const mOCS& frame) const override
    {
        const mVec3& c = frame.origin;
        box->min.Set(c.x - m_halfExtents.x, c.y - m_halfExtents.y, c.z - m_halfExtents.z);
        box->max.Set(c.x + m_halfExtents.x, c.y + m_halfExtents.y, c.z + m_halfExtents.z);
    }

    mVec3 m_halfExtents;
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

// A candidate whose geometry answers one surface for every index, and a collector whose shape space sits 10
// along x in the world, turned a quarter about z, resolving a move along that space's x axis: what the shapes'
// contact gathering is given.
class ShapeContactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_surface.SetGUID(cGUID(0x5A5Bu, 1));
        ASSERT_TRUE(cManager::Add(&m_surface));
        m_geom.m_surface = cHandle(&m_surface);
        m_info.m_pGeom = &m_geom;
        m_info.m_nColliderIndex = 3;
        m_info.m_nSurfaceIndex = 5;
        ClearCollector();
        m_collector.shapeToWorld = mOCS::Identity();
        m_collector.shapeToWorld.origin.Set(10.0f, 0.0f, 0.0f);
        m_collector.shapeToWorld.SetH(90.0f);
        // The swept list takes only contacts that oppose the move: tests moving along another axis say so.
        MoveAlong(mVec3(1.0f, 0.0f, 0.0f));
    }
    void TearDown() override { cManager::Remove(&m_surface); }

    void ClearCollector()
    {
        for (int& count : m_collector.counts) {
            count = 0;
        }
    }
    // The move the collector resolves: along a unit direction of the shape's space, 10 long.
    void MoveAlong(const mVec3& direction)
    {
        m_collector.moveDirection = WorldDir(direction);
        m_collector.moveLength = 10.0f;
    }
    int Count(eContactCollector::eContactType type) const { return m_collector.counts[type]; }
    const eContact& Contact(eContactCollector::eContactType type, int i) const { return m_collector.contacts[type][i]; }
    // A point or a direction of the shape's space in the world.
    mVec3 World(const mVec3& p) const
    {
        mVec3 out;
        out.Xform(p, m_collector.shapeToWorld);
        return out;
    }
    mVec3 WorldDir(const mVec3& v) const
    {
        mVec3 out;
        out.XformVec(v, m_collector.shapeToWorld);
        out.w = 0.0f; // no part of the direction: zeroed, so the copy returned reads nothing uninitialised
        return out;
    }

    tSurface m_surface{nullptr};
    tProbeShape m_holder{nullptr};
    tSurfaceGeom m_geom{&m_holder};
    eCollisionInfo m_info;
    eContactCollector m_collector;
};

// Expects a to be b within a tolerance on each axis.
#define EXPECT_VEC_NEAR(a, b, tolerance)                                                                               \
    do {                                                                                                               \
        const mVec3 expectVecA_ = (a);                                                                                 \
        const mVec3 expectVecB_ = (b);                                                                                 \
        EXPECT_NEAR(expectVecA_.x, expectVecB_.x, tolerance);                                                          \
        EXPECT_NEAR(expectVecA_.y, expectVecB_.y, tolerance);                                                          \
        EXPECT_NEAR(expectVecA_.z, expectVecB_.z, tolerance);                                                          \
    } while (0)

// A frame at a position with the identity basis.
inline mOCS At(float x, float y, float z)
{
    mOCS frame = mOCS::Identity();
    frame.origin.Set(x, y, z);
    return frame;
}
