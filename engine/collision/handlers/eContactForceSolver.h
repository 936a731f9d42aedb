#pragma once
// The slide of a blocked mover: non-negative contact forces f such that the velocity v + sum f_i n_i moves into
// none of the contact normals n_i, with a force only where the result just touches (a small linear
// complementarity problem). One contact is a projection; several are solved by driving one violated contact at
// a time to zero while the others stay feasible, pivoting contacts between the clamped set (held at zero normal
// velocity) and the free set (held at zero force). A plain working record on the caller's stack.

class eContact;
class mVec3;

class eContactForceSolver
{
public:
    static constexpr int kMaxContacts = 32;
    // A pass drives every violated contact; the solve gives up after this many.
    static constexpr int kMaxPasses = 16;
    // Pivot steps one drive may take before the solve fails.
    static constexpr int kMaxSteps = 22;

    // Replaces *velocity by the slide velocity for the normals of the first count contacts. A solve that fails
    // (a singular clamped system, a drive nothing limits or one that does not end) stops the mover: zero
    // velocity.
    void ComputeForces(mVec3* velocity, const eContact* contacts, int count);
    // Raises the force of contact d until its normal velocity reaches zero, pivoting as needed.
    void DriveToZero(int d, int count);
    // The force direction for driving contact d: 1 for d, what keeps the clamped contacts at zero for them.
    void FDirection(int d, int count);
    // The largest step along the direction that keeps every constraint, and the contact that limits it (-1 for
    // none); the first of equal steps wins.
    void MaxStep(int d, float* step, int* blocking, int count);
    // Solves the k x k system in the first k rows and columns of matrix for b by scaled, partially pivoting
    // elimination; matrix and b are worked in place. False when it is singular.
    bool GaussianElimination(float matrix[][kMaxContacts], float* x, float* b, int k);

    // Fields, in order.
    float force[kMaxContacts];
    float forceStep[kMaxContacts];
    // A[i][j] = n_i . n_j.
    float matrix[kMaxContacts][kMaxContacts];
    // The normal velocity of the result at each contact: A f + b, with b_i = n_i . v.
    float accel[kMaxContacts];
    float accelStep[kMaxContacts];
    bool clamped[kMaxContacts];
    bool notClamped[kMaxContacts];
    bool failed;
};
