// The unit shape tables of the debug helpers and the triangle tables over them.

#include "engine/render/debug/eGeomHelper.h"
#include "math/mMath.h"

#include <cmath>

// The arrays filled here stand ahead of s_shapeTablesBuilt on purpose: objects of one file that
// need run-time initialisation are initialised in order of definition, so the filling comes last.
mVec3 eGeomHelper::s_capsuleCylVerts[kCapsuleCylVerts];
mVec3 eGeomHelper::s_capsuleCapVerts[kCapsuleCapVerts];
mVec3 eGeomHelper::s_cylinderVerts[kCylinderVerts];
mVec3 eGeomHelper::s_sphereVerts[kSphereVerts];
std::uint16_t eGeomHelper::s_capsuleCylIndices[kCapsuleCylTris * 3];
std::uint16_t eGeomHelper::s_capsuleCapIndices[kCapsuleCapTris * 3];
std::uint16_t eGeomHelper::s_cylinderIndices[kCylinderTris * 3];
std::uint16_t eGeomHelper::s_sphereIndices[kSphereTris * 3];

const std::uint8_t eGeomHelper::s_boxIndices[24] = {0, 2, 2, 6, 6, 4, 4, 0, 0, 1, 1, 5,
                                                    5, 7, 7, 3, 3, 1, 3, 2, 7, 6, 5, 4};
const std::uint8_t eGeomHelper::s_boxFaces[24] = {0, 4, 1, 5, 6, 2, 7, 3, 2, 0, 3, 1,
                                                  4, 6, 5, 7, 1, 5, 3, 7, 4, 0, 6, 2};

namespace {

void SetPoint(mVec3& v, double x, double y, double z)
{
    v.Set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    v.w = 0.0f;
}

// Appends one triangle of zero-based corners. n counts triangles, not entries: at n = 2, corners
// 0, 1, 2 are stored as 1, 2, 3 in slots 6 to 8. The table must have room for it.
void Tri(std::uint16_t* table, int& n, int a, int b, int c)
{
    table[3 * n] = static_cast<std::uint16_t>(a + 1);
    table[3 * n + 1] = static_cast<std::uint16_t>(b + 1);
    table[3 * n + 2] = static_cast<std::uint16_t>(c + 1);
    ++n;
}

// The twelve icosahedron vertices, as stored (four decimals).
const float kIcosahedron[12][3] = {
    {0.0f, 0.0f, 1.0f},
    {0.8944f, 0.0f, 0.4472f},
    {0.2764f, 0.8507f, 0.4472f},
    {-0.7236f, 0.5257f, 0.4472f},
    {-0.7236f, -0.5257f, 0.4472f},
    {0.2764f, -0.8507f, 0.4472f},
    {0.7236f, 0.5257f, -0.4472f},
    {-0.2764f, 0.8507f, -0.4472f},
    {-0.8944f, 0.0f, -0.4472f},
    {-0.2764f, -0.8507f, -0.4472f},
    {0.7236f, -0.5257f, -0.4472f},
    {0.0f, 0.0f, -1.0f},
};

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Adds the unit point at weights (wa, wb, wc) of the three corners and returns its index.
int AddSpherePoint(int& next, const double* a, const double* b, const double* c, double wa, double wb, double wc)
{
    double p[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = wa * a[k] + wb * b[k] + wc * c[k];
    }
    // Scaling to length 1 pushes the point out to the sphere, so only the ratio of the weights
    // counts: 1, 1, 1 gives the middle of a face.
    const double len = std::sqrt(Dot(p, p));
    SetPoint(eGeomHelper::s_sphereVerts[next], p[0] / len, p[1] / len, p[2] / len);
    return next++;
}

// Splits each of the 20 icosahedron faces into 9 triangles, giving 180 triangles over 92 points:
// 12 corners, 2 on each of the 30 edges and 1 in the middle of each face.
void BuildSphere()
{
    double ico[12][3];
    for (int i = 0; i < 12; ++i) {
        // The table gets the four-decimal values as they stand, while ico holds them scaled to
        // unit length for the tests and new points; row 1 has a squared length of about 0.99994.
        SetPoint(eGeomHelper::s_sphereVerts[i], kIcosahedron[i][0], kIcosahedron[i][1], kIcosahedron[i][2]);
        const double len = std::sqrt(double(kIcosahedron[i][0]) * kIcosahedron[i][0] +
                                     double(kIcosahedron[i][1]) * kIcosahedron[i][1] +
                                     double(kIcosahedron[i][2]) * kIcosahedron[i][2]);
        for (int k = 0; k < 3; ++k) {
            ico[i][k] = kIcosahedron[i][k] / len;
        }
    }
    // Neighbours are the closest vertices: on a unit icosahedron their dot product is 1/sqrt(5).
    auto adjacent = [&](int i, int j) { return Dot(ico[i], ico[j]) > 0.3; };
    // Edge points: at 1/3 and 2/3 from the lower-numbered end, made when the edge is first met.
    int edgePoint[12][12][2];
    for (auto& row : edgePoint) {
        for (auto& e : row) {
            e[0] = e[1] = -1;
        }
    }
    int next = 12;
    int tris = 0;
    for (int i = 0; i < 12; ++i) {
        for (int j = i + 1; j < 12; ++j) {
            for (int k = j + 1; k < 12; ++k) {
                // With i < j < k each set of three corners comes up once, and three mutual
                // neighbours are one face, so 20 sets get past this test.
                if (!adjacent(i, j) || !adjacent(j, k) || !adjacent(i, k)) {
                    continue;
                }
                // Corners counter-clockwise seen from outside.
                int c[3] = {i, j, k};
                double e1[3];
                double e2[3];
                double n[3];
                for (int q = 0; q < 3; ++q) {
                    e1[q] = ico[j][q] - ico[i][q];
                    e2[q] = ico[k][q] - ico[i][q];
                }
                n[0] = e1[1] * e2[2] - e1[2] * e2[1];
                n[1] = e1[2] * e2[0] - e1[0] * e2[2];
                n[2] = e1[0] * e2[1] - e1[1] * e2[0];
                // A normal pointing inward means i, j, k runs clockwise seen from outside, so j
                // and k change places.
                if (Dot(n, ico[i]) < 0.0) {
                    c[1] = k;
                    c[2] = j;
                }
                // Point on the edge from corner u to corner v at step s of three (1 or 2).
                auto onEdge = [&](int u, int v, int s) {
                    const int lo = u < v ? u : v;
                    const int hi = u < v ? v : u;
                    // Two faces share an edge, and the second one reuses both indices, so no point
                    // on a seam is doubled. Testing entry 0 is enough because the pair is made
                    // together.
                    if (edgePoint[lo][hi][0] < 0) {
                        edgePoint[lo][hi][0] =
                            AddSpherePoint(next, ico[lo], ico[hi], ico[lo], 2.0 / 3.0, 1.0 / 3.0, 0.0);
                        edgePoint[lo][hi][1] =
                            AddSpherePoint(next, ico[lo], ico[hi], ico[lo], 1.0 / 3.0, 2.0 / 3.0, 0.0);
                    }
                    // The pair is stored from the lower corner, so walking the other way turns the
                    // step round: from 7 to 2, step 1 becomes 2 and picks entry 1, the point
                    // nearer 7.
                    const int stepFromLo = u == lo ? s : 3 - s;
                    return edgePoint[lo][hi][stepFromLo - 1];
                };
                const int A = c[0];
                const int B = c[1];
                const int C = c[2];
                // g(x, y): the grid point x thirds toward B and y thirds toward C from A.
                int g[4][4];
                g[0][0] = A;
                g[3][0] = B;
                g[0][3] = C;
                g[1][0] = onEdge(A, B, 1);
                g[2][0] = onEdge(A, B, 2);
                g[0][1] = onEdge(A, C, 1);
                g[0][2] = onEdge(A, C, 2);
                g[2][1] = onEdge(B, C, 1);
                g[1][2] = onEdge(B, C, 2);
                g[1][1] = AddSpherePoint(next, ico[A], ico[B], ico[C], 1.0, 1.0, 1.0);
                // The first triangle points the same way as the face, the second fills the gap
                // beside it where x + y < 2: 6 + 3 = 9. Both keep the turning sense of A, B, C,
                // and neither reads g beyond x + y = 3, the part that was filled.
                for (int x = 0; x < 3; ++x) {
                    for (int y = 0; x + y < 3; ++y) {
                        Tri(eGeomHelper::s_sphereIndices, tris, g[x][y], g[x + 1][y], g[x][y + 1]);
                        if (x + y < 2) {
                            Tri(eGeomHelper::s_sphereIndices, tris, g[x + 1][y], g[x + 1][y + 1], g[x][y + 1]);
                        }
                    }
                }
            }
        }
    }
}

// The capsule body is an open tube of 32 triangles from z = -0.5 to 0.5. The cylinder runs from -1
// to 1 and adds a centre point and a fan of 16 triangles at each end, 64 in all.
void BuildCylinders()
{
    for (int k = 0; k < 16; ++k) {
        const double a = k * 22.5 * mPI_DOUBLE / 180.0;
        SetPoint(eGeomHelper::s_capsuleCylVerts[k], std::cos(a), std::sin(a), -0.5);
        SetPoint(eGeomHelper::s_capsuleCylVerts[16 + k], std::cos(a), std::sin(a), 0.5);
        SetPoint(eGeomHelper::s_cylinderVerts[1 + k], std::cos(a), std::sin(a), -1.0);
        SetPoint(eGeomHelper::s_cylinderVerts[17 + k], std::cos(a), std::sin(a), 1.0);
    }
    SetPoint(eGeomHelper::s_cylinderVerts[0], 0.0, 0.0, -1.0);
    SetPoint(eGeomHelper::s_cylinderVerts[33], 0.0, 0.0, 1.0);

    int n = 0;
    for (int k = 0; k < 16; ++k) {
        const int k1 = (k + 1) % 16;
        Tri(eGeomHelper::s_capsuleCylIndices, n, k, k1, 16 + k);
        Tri(eGeomHelper::s_capsuleCylIndices, n, k1, 16 + k1, 16 + k);
    }
    n = 0;
    for (int k = 0; k < 16; ++k) {
        const int k1 = (k + 1) % 16;
        // The bottom fan takes k1 before k so that it faces down; the top fan keeps k before k1
        // and faces up.
        Tri(eGeomHelper::s_cylinderIndices, n, 0, 1 + k1, 1 + k);
        Tri(eGeomHelper::s_cylinderIndices, n, 1 + k, 1 + k1, 17 + k);
        Tri(eGeomHelper::s_cylinderIndices, n, 1 + k1, 17 + k1, 17 + k);
        Tri(eGeomHelper::s_cylinderIndices, n, 33, 17 + k, 17 + k1);
    }
}

// Builds a dome from the pole and four rings of 16 points, the last on the equator: 65 points and
// 16 + 3 * 32 = 112 triangles.
void BuildCap()
{
    SetPoint(eGeomHelper::s_capsuleCapVerts[0], 0.0, 0.0, 1.0);
    for (int ring = 1; ring <= 4; ++ring) {
        const double polar = ring * 22.5 * mPI_DOUBLE / 180.0;
        const double r = std::sin(polar);
        // The computed cosine of 90 degrees is a tiny non-zero number; writing 0.0 keeps the rim
        // exactly in the plane z = 0.
        const double z = ring == 4 ? 0.0 : std::cos(polar);
        for (int k = 0; k < 16; ++k) {
            // Each ring starts at (0, r) and turns toward -x.
            const double a = (90.0 + k * 22.5) * mPI_DOUBLE / 180.0;
            // Slot 0 is the pole, so ring 3, k = 5 goes to 1 + 32 + 5 = 38. Because of the
            // quarter-turn start, point k lies at the angle of cylinder point (k + 4) % 16.
            SetPoint(eGeomHelper::s_capsuleCapVerts[1 + 16 * (ring - 1) + k], r * std::cos(a), r * std::sin(a), z);
        }
    }
    int n = 0;
    for (int k = 0; k < 16; ++k) {
        Tri(eGeomHelper::s_capsuleCapIndices, n, 0, 1 + k, 1 + (k + 1) % 16);
    }
    for (int ring = 1; ring < 4; ++ring) {
        const int upper = 1 + 16 * (ring - 1);
        const int lower = upper + 16;
        for (int k = 0; k < 16; ++k) {
            const int k1 = (k + 1) % 16;
            Tri(eGeomHelper::s_capsuleCapIndices, n, upper + k, lower + k, lower + k1);
            Tri(eGeomHelper::s_capsuleCapIndices, n, upper + k, lower + k1, upper + k1);
        }
    }
}

} // namespace

void eGeomHelper::InitShapeTables()
{
    // A function-local static is initialised once, so the builders run on the first call and later
    // calls change nothing.
    static const bool built = [] {
        BuildSphere();
        BuildCylinders();
        BuildCap();
        return true;
    }();
    (void)built;
}

namespace {
// The tables exist before main, like the rest of the engine's constant data.
const bool s_shapeTablesBuilt = (eGeomHelper::InitShapeTables(), true);
} // namespace
