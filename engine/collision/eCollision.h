#pragma once
// The collision system's table of contact functions, one per pair of shape kinds. The narrow form: every
// pair answers no contact until the shape tests are built.

class eShape;
class mOCS;

class eCollision
{
public:
    // Sphere, box, capsule, cylinder, mesh, compound, convex hull, multi-sphere, triangle, heightmap.
    static constexpr int kNumShapeKinds = 10;

    // Contacts between shape a at frame fa and shape b at frame fb, at most maxContacts written to contacts;
    // the number written.
    using ContactFunc = int (*)(const eShape& a, const mOCS& fa, const eShape& b, const mOCS& fb, void* contacts,
                                int maxContacts);

    // Fills the table for every pair of shape kinds (engine start-up).
    static void InitContactFunctions();
    // The function for the pair; null before the table is filled or for kinds outside the table.
    static ContactFunc GetContactFunc(int kindA, int kindB);

private:
    static ContactFunc s_contactFuncs[kNumShapeKinds][kNumShapeKinds];
};
