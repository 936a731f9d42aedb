/*
 * Checks the constant normal palette against a sphere worked out here in double precision. Entries
 * must have unit length and a w of 0, and a few are pinned by index because models refer to them
 * by number. The shape is tested without regard to order: each icosahedron corner, and each point
 * that cuts an edge into five equal arcs, must lie close to some entry.
 */
#include "engine/render/video/eNormalTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct V3
{
    double x, y, z;
};

double Dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3 Unit(V3 v)
{
    // The corners below have five decimals and are not exactly of unit length. A zero vector would
    // divide by zero.
    const double l = std::sqrt(Dot(v, v));
    return {v.x / l, v.y / l, v.z / l};
}

// Distance from p to the closest palette entry.
double Nearest(const V3& p)
{
    // Starts above any distance between two points on the unit sphere, which is at most 2.
    double best = 1e9;
    for (const mVec3& n : eNormalTable::s_normalTable) {
        const double dx = n.x - p.x;
        const double dy = n.y - p.y;
        const double dz = n.z - p.z;
        best = std::fmin(best, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return best;
}

const V3 kIcosahedron[12] = {
    {0, 0, 1},
    {0.89443, 0, 0.44721},   {0.27639, 0.85065, 0.44721},   {-0.72361, 0.52573, 0.44721},
    {-0.72361, -0.52573, 0.44721}, {0.27639, -0.85065, 0.44721},
    {0.72361, 0.52573, -0.44721}, {-0.27639, 0.85065, -0.44721}, {-0.89443, 0, -0.44721},
    {-0.27639, -0.85065, -0.44721}, {0.72361, -0.52573, -0.44721},
    {0, 0, -1},
};

} // namespace

TEST(eNormalTable, HoldsTheFrequencyFiveGeodesicSphere)
{
    for (int i = 0; i < eNormalTable::kCount; ++i) {
        const mVec3& n = eNormalTable::s_normalTable[i];
        EXPECT_NEAR(std::sqrt(n.Dot(n)), 1.0f, 1e-4f) << i;
        EXPECT_EQ(n.w, 0.0f) << i;
    }
    // Spot entries by index, as the models' 8-bit normal indices read them.
    EXPECT_EQ(eNormalTable::s_normalTable[0].z, 1.0f);
    EXPECT_EQ(eNormalTable::s_normalTable[36].z, -1.0f);
    EXPECT_EQ(eNormalTable::s_normalTable[31].x, 0.89443f);
    EXPECT_EQ(eNormalTable::s_normalTable[251].x, -0.99527f);

    int edges = 0;
    for (const V3& v : kIcosahedron) {
        EXPECT_LT(Nearest(Unit(v)), 1e-4);
    }
    // Each icosahedron edge is cut into five equal arcs, not five equal chords.
    for (int i = 0; i < 12; ++i) {
        for (int j = i + 1; j < 12; ++j) {
            const V3 a = Unit(kIcosahedron[i]);
            const V3 b = Unit(kIcosahedron[j]);
            // Neighbouring corners have a dot product of about 0.447, other pairs -0.447 or -1, so
            // 0.3 picks out the edges.
            if (Dot(a, b) < 0.3) {
                continue;
            }
            ++edges;
            const double angle = std::acos(Dot(a, b));
            for (int k = 1; k < 5; ++k) {
                const double t = k / 5.0;
                // Spherical interpolation: these weights keep p on the sphere and make the steps
                // equal in angle.
                const double wa = std::sin((1 - t) * angle) / std::sin(angle);
                const double wb = std::sin(t * angle) / std::sin(angle);
                const V3 p = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
                EXPECT_LT(Nearest(p), 1e-4) << "edge " << i << "-" << j << " step " << k;
            }
        }
    }
    // Confirms that the threshold kept exactly the icosahedron's edges.
    EXPECT_EQ(edges, 30);
}
