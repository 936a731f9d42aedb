// The frustum's perspective extents and corners checked against GLM's OpenGL projection matrices. Our camera
// looks along +y with z up; GL's eye space looks along -z with y up, so a camera point (x, y, z) is the eye
// point (x, z, -y).

#include "math/mFrustum.h"
#include "math/mMath.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

// GLM indexes a matrix by column, then row. The allowed error is relative to the reference b for
// entries above 1 in size and absolute below that: an entry of -20 with relative 2e-5 may be off
// by 4e-4, an entry of 0 by 2e-5.
void ExpectMatrixNear(const glm::dmat4& a, const glm::dmat4& b, double relative)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const double scale = std::max(1.0, std::fabs(b[c][r]));
            EXPECT_NEAR(a[c][r], b[c][r], relative * scale) << "column " << c << " row " << r;
        }
    }
}

} // namespace

TEST(mFrustumGlm, PerspectiveExtentsBuildGlmsPerspectiveMatrix)
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> angle(5.0f, 170.0f);
    std::uniform_real_distribution<float> nearDist(0.05f, 10.0f);
    std::uniform_real_distribution<float> depth(1.0f, 5000.0f);
    for (int trial = 0; trial < 500; ++trial) {
        const float hfov = angle(rng);
        const float vfov = angle(rng);
        const float n = nearDist(rng);
        // The depth is at least 1, which keeps the matrices' far - near divisor away from zero.
        const float f = n + depth(rng);
        mFrustum fr;
        fr.SetFOV(hfov, vfov, n, f);
        float gn, gf, l, r, t, b;
        fr.GetPerspective(&gn, &gf, &l, &r, &t, &b);

        const double a = static_cast<double>(hfov) * 0.5 * kPi / 180.0;
        const double bv = static_cast<double>(vfov) * 0.5 * kPi / 180.0;
        const glm::dmat4 fromExtents = glm::frustum<double>(l, r, b, t, gn, gf);
        // GLM takes the full vertical angle and an aspect ratio, half-width over half-height: 90
        // by 60 degrees gives 1 / 0.57735 = 1.732.
        const glm::dmat4 fromAngles = glm::perspective<double>(2.0 * bv, std::tan(a) / std::tan(bv), n, f);
        ExpectMatrixNear(fromExtents, fromAngles, 2e-5);

        float gh, gv;
        fr.GetFOV(&gh, &gv);
        EXPECT_NEAR(gh, hfov, 2e-3f);
        EXPECT_NEAR(gv, vfov, 2e-3f);
    }
}

TEST(mFrustumGlm, CornersProjectOntoTheClipCube)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> angle(10.0f, 150.0f);
    std::uniform_real_distribution<float> nearDist(0.1f, 5.0f);
    std::uniform_real_distribution<float> depth(1.0f, 500.0f);
    for (int trial = 0; trial < 200; ++trial) {
        mFrustum fr;
        const float n = nearDist(rng);
        // C++ leaves the order of these draws open, which does no harm because the extents are
        // read back from the frustum.
        fr.SetFOV(angle(rng), angle(rng), n, n + depth(rng));
        float gn, gf, l, r, t, b;
        fr.GetPerspective(&gn, &gf, &l, &r, &t, &b);
        const glm::dmat4 proj = glm::frustum<double>(l, r, b, t, gn, gf);
        mVec3 corners[8];
        fr.GetCorners(corners);
        for (int i = 0; i < 8; ++i) {
            const glm::dvec4 clip = proj * glm::dvec4(corners[i].x, corners[i].z, -corners[i].y, 1.0);
            // clip.w is the corner's own y, its depth, so it is about 0.1 or more and the division
            // is defined.
            const glm::dvec3 ndc = glm::dvec3(clip) / clip.w;
            // Index bit 0 picks right over left, bit 1 top over bottom, bit 2 far over near:
            // corner 5 lands on (1, -1, 1).
            EXPECT_NEAR(ndc.x, (i & 1) != 0 ? 1.0 : -1.0, 1e-3) << "corner " << i;
            EXPECT_NEAR(ndc.y, (i & 2) != 0 ? 1.0 : -1.0, 1e-3) << "corner " << i;
            EXPECT_NEAR(ndc.z, (i & 4) != 0 ? 1.0 : -1.0, 1e-3) << "corner " << i;
        }
    }
}
