/*
 * Finds the contact forces that stop a velocity from driving into several contacts at once.
 * ComputeForces sets up the normal velocities and the matrix, then calls DriveToZero for each
 * violated contact; that repeats FDirection for a direction and MaxStep for its length until the
 * contact is at rest. All of them share the member arrays, so the helpers only work after that
 * setup. The velocity of a multi-contact solve is written at the end, from the summed forces or as
 * zero on failure.
 */
#include "engine/collision/handlers/eContactForceSolver.h"

#include "engine/collision/handlers/eContactCollector.h"
#include "math/mVec3.h"

#include <cfloat>
#include <cmath>

namespace {

// A driven contact ends at zero only up to rounding; without this margin the leftover would count
// as a new violation and cost further passes.
constexpr float kViolation = -0.00001f;
// Measured against rows whose largest entry was scaled to 1, so it is a relative limit.
constexpr float kMinPivot = 0.00001f;

} // namespace

void eContactForceSolver::ComputeForces(mVec3* velocity, const eContact* contacts, int count)
{
    failed = false;
    if (count <= 0) {
        return;
    }
    if (count > kMaxContacts) {
        count = kMaxContacts;
    }
    mVec3& v = *velocity;
    if (count == 1) {
        // The normal part goes, whatever its sign.
        const mVec3& n = contacts[0].normal;
        // With normal (0, 0, 1), velocity (3, 0, -2) becomes (3, 0, 0).
        v.AddScaled(n, -n.Dot(v));
        return;
    }
    for (int i = 0; i < count; ++i) {
        force[i] = 0.0f;
        clamped[i] = false;
        notClamped[i] = false;
        // With all forces at zero the normal velocity is just n . v; DriveToZero keeps it up to
        // date from here on.
        accel[i] = contacts[i].normal.Dot(v);
        for (int j = 0; j < count; ++j) {
            matrix[i][j] = contacts[i].normal.Dot(contacts[j].normal);
        }
    }
    // One pass may not do: a contact not yet driven is in neither set, so MaxStep does not watch
    // it and a drive for another contact can push it below zero.
    for (int pass = 0; pass < kMaxPasses && !failed; ++pass) {
        bool drove = false;
        for (int j = 0; j < count; ++j) {
            if (accel[j] < kViolation) {
                DriveToZero(j, count);
                drove = true;
                if (failed) {
                    break;
                }
            }
        }
        if (!drove) {
            break;
        }
    }
    if (failed) {
        v.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    // Also when the passes ran out with a contact still violated: the forces found so far apply.
    for (int i = 0; i < count; ++i) {
        v.AddScaled(contacts[i].normal, force[i]);
    }
}

// Take normals (1, 0, 0) and (0.6, 0.8, 0) and velocity (-0.5, -1, 0). Driving contact 0 gives it
// force 0.5. Driving contact 1 lowers that by 0.6 per unit, so it runs out at step 0.833, before
// the 1.25 contact 1 needs. Contact 0 goes free, a second step of 0.267 finishes, and forces 0 and
// 1.1 leave the velocity (0.16, -0.12, 0).
void eContactForceSolver::DriveToZero(int d, int count)
{
    for (int step = 0; step < kMaxSteps; ++step) {
        FDirection(d, count);
        if (failed) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (int j = 0; j < count; ++j) {
                sum += matrix[i][j] * forceStep[j];
            }
            accelStep[i] = sum;
        }
        float s = 0.0f;
        int blocking = -1;
        MaxStep(d, &s, &blocking, count);
        // Nothing limits the step, so more force would never bring the contact to rest.
        if (blocking == -1) {
            failed = true;
            return;
        }
        // Force and normal velocity move by the same step, which keeps accel equal to A f + b
        // without recomputing it.
        for (int i = 0; i < count; ++i) {
            force[i] += s * forceStep[i];
            accel[i] += s * accelStep[i];
        }
        if (clamped[blocking]) {
            clamped[blocking] = false;
            notClamped[blocking] = true;
        } else if (notClamped[blocking]) {
            notClamped[blocking] = false;
            clamped[blocking] = true;
        } else {
            // The driven contact reached zero.
            clamped[d] = true;
            return;
        }
    }
    failed = true;
}

void eContactForceSolver::FDirection(int d, int count)
{
    for (int i = 0; i < count; ++i) {
        forceStep[i] = 0.0f;
    }
    forceStep[d] = 1.0f;
    int members[kMaxContacts];
    int k = 0;
    // Packs the clamped contacts into a dense system; members maps its rows back to contact
    // indices.
    for (int i = 0; i < count; ++i) {
        if (clamped[i]) {
            members[k++] = i;
        }
    }
    if (k == 0) {
        return;
    }
    // The clamped contacts keep zero normal velocity: A_CC df_C = -A_Cd.
    float system[kMaxContacts][kMaxContacts];
    float rhs[kMaxContacts];
    float x[kMaxContacts];
    for (int r = 0; r < k; ++r) {
        for (int c = 0; c < k; ++c) {
            system[r][c] = matrix[members[r]][members[c]];
        }
        rhs[r] = -matrix[members[r]][d];
    }
    // The elimination overwrites its input, which is why it gets a copy and not the shared matrix.
    if (!GaussianElimination(system, x, rhs, k)) {
        failed = true;
        return;
    }
    for (int r = 0; r < k; ++r) {
        forceStep[members[r]] = x[r];
    }
}

void eContactForceSolver::MaxStep(int d, float* step, int* blocking, int count)
{
    float s = FLT_MAX;
    int j = -1;
    // The driven contact is considered first and the later tests are strict, so on a tie it wins
    // and the drive ends instead of pivoting once more.
    if (accelStep[d] > 0.0f) {
        s = -accel[d] / accelStep[d];
        j = d;
    }
    // A clamped contact's force must not turn negative.
    for (int c = 0; c < count; ++c) {
        if (clamped[c] && forceStep[c] < 0.0f) {
            const float t = -force[c] / forceStep[c];
            if (t < s) {
                s = t;
                j = c;
            }
        }
    }
    // A free contact must not start to be violated.
    for (int c = 0; c < count; ++c) {
        if (notClamped[c] && accelStep[c] < 0.0f) {
            const float t = -accel[c] / accelStep[c];
            if (t < s) {
                s = t;
                j = c;
            }
        }
    }
    *step = s;
    *blocking = j;
}

bool eContactForceSolver::GaussianElimination(float m[][kMaxContacts], float* x, float* b, int k)
{
    if (k <= 0 || k > kMaxContacts) {
        return false;
    }
    // Each row scaled by its largest entry; rows are addressed through a permutation.
    int row[kMaxContacts];
    // Scaling makes pivots comparable between rows; b is scaled alike, so the solution is
    // unchanged. A row of zeros means the system is singular.
    for (int r = 0; r < k; ++r) {
        row[r] = r;
        float largest = 0.0f;
        for (int c = 0; c < k; ++c) {
            const float a = std::fabs(m[r][c]);
            if (a > largest) {
                largest = a;
            }
        }
        if (largest == 0.0f) {
            return false;
        }
        const float scale = 1.0f / largest;
        for (int c = 0; c < k; ++c) {
            m[r][c] *= scale;
        }
        b[r] *= scale;
    }
    for (int j = 0; j + 1 < k; ++j) {
        int best = j;
        float largest = std::fabs(m[row[j]][j]);
        for (int p = j + 1; p < k; ++p) {
            const float a = std::fabs(m[row[p]][j]);
            if (a > largest) {
                largest = a;
                best = p;
            }
        }
        if (largest == 0.0f) {
            return false;
        }
        // Only the row indices are swapped. Columns keep their places, so x comes out in the
        // caller's order.
        const int pivotRow = row[best];
        row[best] = row[j];
        row[j] = pivotRow;
        const float pivot = m[pivotRow][j];
        for (int p = j + 1; p < k; ++p) {
            if (std::fabs(pivot) <= kMinPivot) {
                return false;
            }
            const int r = row[p];
            const float factor = m[r][j] / pivot;
            m[r][j] = 0.0f;
            for (int c = j + 1; c < k; ++c) {
                m[r][c] -= factor * m[pivotRow][c];
            }
            b[r] -= factor * b[pivotRow];
        }
    }
    // The last column has no rows below it, so the loop never tested its pivot, and the back
    // substitution divides by it.
    if (m[row[k - 1]][k - 1] == 0.0f) {
        return false;
    }
    // Runs from the last unknown upward, since each row needs the x values to its right.
    for (int i = k - 1; i >= 0; --i) {
        const int r = row[i];
        float sum = 0.0f;
        for (int c = i + 1; c < k; ++c) {
            sum += m[r][c] * x[c];
        }
        x[i] = (b[r] - sum) / m[r][i];
    }
    return true;
}
