#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/handlers/eContactForceSolver.h"
#include "engine/collision/tests/CullTestSupport.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<eContact> Contacts(const std::vector<mVec3>& normals)
{
    std::vector<eContact> out;
    for (const mVec3& n : normals) {
        eContact c{};
        c.normal = n;
        out.push_back(c);
    }
    return out;
}

mVec3 Solve(const std::vector<mVec3>& normals, const mVec3& velocity, eContactForceSolver* solver)
{
    const std::vector<eContact> contacts = Contacts(normals);
    mVec3 v = velocity;
    solver->ComputeForces(&v, contacts.data(), static_cast<int>(contacts.size()));
    return v;
}

mVec3 Unit(float x, float y, float z)
{
    mVec3 v = V(x, y, z);
    v.Normalize();
    return v;
}

// The slide velocity by enumeration: the one active set S whose forces A_SS f = -b_S are all non-negative and
// leave every other contact's normal velocity non-negative. Unique for independent normals.
bool Enumerate(const std::vector<mVec3>& normals, const mVec3& velocity, Eigen::Vector3d* out)
{
    const int n = static_cast<int>(normals.size());
    Eigen::MatrixXd N(3, n);
    for (int i = 0; i < n; ++i) {
        N.col(i) << normals[static_cast<std::size_t>(i)].x, normals[static_cast<std::size_t>(i)].y,
            normals[static_cast<std::size_t>(i)].z;
    }
    const Eigen::Vector3d v(velocity.x, velocity.y, velocity.z);
    const Eigen::MatrixXd A = N.transpose() * N;
    const Eigen::VectorXd b = N.transpose() * v;
    for (int mask = 0; mask < (1 << n); ++mask) {
        std::vector<int> active;
        for (int i = 0; i < n; ++i) {
            if ((mask >> i) & 1) {
                active.push_back(i);
            }
        }
        Eigen::VectorXd f = Eigen::VectorXd::Zero(n);
        if (!active.empty()) {
            const int k = static_cast<int>(active.size());
            Eigen::MatrixXd Ass(k, k);
            Eigen::VectorXd bs(k);
            for (int r = 0; r < k; ++r) {
                for (int c = 0; c < k; ++c) {
                    Ass(r, c) = A(active[static_cast<std::size_t>(r)], active[static_cast<std::size_t>(c)]);
                }
                bs(r) = -b(active[static_cast<std::size_t>(r)]);
            }
            const Eigen::VectorXd fs = Ass.ldlt().solve(bs);
            for (int r = 0; r < k; ++r) {
                f(active[static_cast<std::size_t>(r)]) = fs(r);
            }
        }
        const Eigen::VectorXd a = A * f + b;
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            ok = f(i) >= -1e-9 && a(i) >= -1e-9;
        }
        if (ok) {
            *out = v + N * f;
            return true;
        }
    }
    return false;
}

} // namespace

TEST(eContactForceSolver, SlidesAlongFloorsWallsAndCorners)
{
    const struct
    {
        std::vector<mVec3> normals;
        mVec3 velocity;
        mVec3 expected;
    } cases[] = {
        // One contact: the normal part goes whatever its sign.
        {{V(0, 0, 1)}, V(1, 0, -1), V(1, 0, 0)},
        {{V(0, 0, 1)}, V(1, 0, 2), V(1, 0, 0)},
        {{V(1, 0, 0), V(0, 1, 0)}, V(-1, -1, 0), V(0, 0, 0)},
        {{V(1, 0, 0), V(0, 1, 0)}, V(-1, -1, 1), V(0, 0, 1)},
        {{V(1, 0, 0), V(0, 0, 1)}, V(-1, 0, -1), V(0, 0, 0)},
        {{V(1, 0, 0), V(0, 0, 1)}, V(-1, 1, -1), V(0, 1, 0)},
        // Twin normals: the second is already at zero when the first is clamped.
        {{V(0, 0, 1), V(0, 0, 1)}, V(1, 2, -3), V(1, 2, 0)},
        // Leaving every contact: unchanged.
        {{V(1, 0, 0), V(0, 0, 1)}, V(1, 3, 0.5f), V(1, 3, 0.5f)},
        // Pushing into one wall of a crease and away from the other slides along the first only.
        {{V(1, 0, 0), V(0, 1, 0)}, V(-1, 1, 0), V(0, 1, 0)},
    };
    for (const auto& c : cases) {
        eContactForceSolver solver;
        const mVec3 v = Solve(c.normals, c.velocity, &solver);
        EXPECT_FALSE(solver.failed);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
        EXPECT_NEAR(v.z, c.expected.z, 1e-6f) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
    }
    eContactForceSolver walls;
    Solve({V(1, 0, 0), V(0, 1, 0)}, V(-1, -1, 0), &walls);
    EXPECT_FLOAT_EQ(walls.force[0], 1.0f);
    EXPECT_FLOAT_EQ(walls.force[1], 1.0f);
}

TEST(eContactForceSolver, EliminationScalesPivotsAndRefusesSingularSystems)
{
    eContactForceSolver solver;
    float m[eContactForceSolver::kMaxContacts][eContactForceSolver::kMaxContacts] = {};
    float x[eContactForceSolver::kMaxContacts] = {};
    // A first pivot of 0 needs the row exchange.
    m[0][0] = 0.0f;
    m[0][1] = 2.0f;
    m[1][0] = 4.0f;
    m[1][1] = 1.0f;
    float b[eContactForceSolver::kMaxContacts] = {2.0f, 9.0f};
    ASSERT_TRUE(solver.GaussianElimination(m, x, b, 2));
    EXPECT_NEAR(x[0], 2.0f, 1e-6f);
    EXPECT_NEAR(x[1], 1.0f, 1e-6f);

    const struct
    {
        float m[3][3];
        int k;
    } singular[] = {
        {{{1, 2, 0}, {0, 0, 0}, {0, 0, 1}}, 3},         // a zero row
        {{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 3},         // no pivot left in a column after elimination
        {{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}, 2},         // a zero last pivot
        {{{1, 1, 0}, {1, 1.000001f, 0}, {0, 0, 1}}, 3}, // a pivot at or below 0.00001
        {{{0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, 3},         // a zero pivot column
        {{{0}}, 1},
    };
    for (const auto& s : singular) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                m[r][c] = s.m[r][c];
            }
            b[r] = 1.0f;
        }
        EXPECT_FALSE(solver.GaussianElimination(m, x, b, s.k)) << s.m[0][0] << s.m[1][1];
    }

    // MaxStep: the first of equal steps wins.
    solver.accel[0] = -1.0f;
    solver.accelStep[0] = 1.0f;
    solver.forceStep[0] = 1.0f;
    solver.force[1] = 1.0f;
    solver.forceStep[1] = -1.0f;
    solver.clamped[0] = false;
    solver.notClamped[0] = false;
    solver.clamped[1] = true;
    solver.notClamped[1] = false;
    float step = 0.0f;
    int blocking = -2;
    solver.MaxStep(0, &step, &blocking, 2);
    EXPECT_EQ(step, 1.0f);
    EXPECT_EQ(blocking, 0);
    solver.accelStep[0] = 0.0f;
    solver.clamped[1] = false;
    solver.MaxStep(0, &step, &blocking, 2);
    EXPECT_EQ(blocking, -1);
}

TEST(eContactForceSolver, IndependentNormalsMatchAnEnumerationOfActiveSets)
{
    std::mt19937 random(560);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int checked = 0;
    int active = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 2 + trial % 2;
        std::vector<mVec3> normals;
        for (int i = 0; i < n; ++i) {
            normals.push_back(Unit(unit(random), unit(random), unit(random)));
        }
        // Independent with room to spare: the Gram determinant keeps away from 0.
        Eigen::MatrixXd N(3, n);
        for (int i = 0; i < n; ++i) {
            N.col(i) << normals[static_cast<std::size_t>(i)].x, normals[static_cast<std::size_t>(i)].y,
                normals[static_cast<std::size_t>(i)].z;
        }
        if ((N.transpose() * N).determinant() < 0.05) {
            continue;
        }
        const mVec3 velocity = V(unit(random), unit(random), unit(random));
        Eigen::Vector3d expected = Eigen::Vector3d::Zero();
        ASSERT_TRUE(Enumerate(normals, velocity, &expected));
        eContactForceSolver solver;
        const mVec3 v = Solve(normals, velocity, &solver);
        ASSERT_FALSE(solver.failed) << "trial " << trial;
        EXPECT_NEAR(v.x, expected.x(), 2e-4) << "trial " << trial;
        EXPECT_NEAR(v.y, expected.y(), 2e-4) << "trial " << trial;
        EXPECT_NEAR(v.z, expected.z(), 2e-4) << "trial " << trial;
        ++checked;
        active += (expected - Eigen::Vector3d(velocity.x, velocity.y, velocity.z)).norm() > 1e-3;
    }
    EXPECT_GT(checked, 1500);
    EXPECT_GT(active, checked / 2);
}

TEST(eContactForceSolver, LargerSetsMeetTheConditionsOrStop)
{
    // Up to 8 random normals, often more than three dependent ones. The forces stay non-negative, the result
    // moves into no contact and only touching contacts push; tolerances grow with the largest force, which
    // nearly flat cones of normals drive up in single precision. Where the normals surround the velocity the
    // clamped system degenerates and rounding may leave a force slightly wrong, but the mover then stops all
    // the same; a solve that fails stops it outright.
    std::mt19937 random(5600);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int solved = 0;
    int stopped = 0;
    for (int trial = 0; trial < 5000; ++trial) {
        const int n = 2 + trial % 7;
        std::vector<mVec3> normals;
        for (int i = 0; i < n; ++i) {
            normals.push_back(Unit(unit(random), unit(random), unit(random)));
        }
        const mVec3 velocity = V(unit(random), unit(random), unit(random));
        eContactForceSolver solver;
        const mVec3 v = Solve(normals, velocity, &solver);
        if (solver.failed) {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
            continue;
        }
        if (std::sqrt(v.Dot(v)) <= 1e-4f) {
            ++stopped;
            continue;
        }
        ++solved;
        float largest = 1.0f;
        for (int i = 0; i < n; ++i) {
            largest = std::max(largest, solver.force[i]);
        }
        const float tolerance = 1e-5f * largest;
        double sum[3] = {velocity.x, velocity.y, velocity.z};
        for (int i = 0; i < n; ++i) {
            const mVec3& normal = normals[static_cast<std::size_t>(i)];
            const float f = solver.force[i];
            const float a = normal.Dot(v);
            EXPECT_GE(f, -1e-5f) << "trial " << trial;
            EXPECT_GE(a, -tolerance) << "trial " << trial;
            EXPECT_LE(std::fabs(f * a), tolerance * std::max(1.0f, f)) << "trial " << trial;
            sum[0] += static_cast<double>(f) * normal.x;
            sum[1] += static_cast<double>(f) * normal.y;
            sum[2] += static_cast<double>(f) * normal.z;
        }
        EXPECT_NEAR(v.x, sum[0], tolerance) << "trial " << trial;
        EXPECT_NEAR(v.y, sum[1], tolerance) << "trial " << trial;
        EXPECT_NEAR(v.z, sum[2], tolerance) << "trial " << trial;
    }
    EXPECT_GT(solved, 2500);
    EXPECT_GT(stopped, 0);
}
