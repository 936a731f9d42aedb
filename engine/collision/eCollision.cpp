/*
 * Keeps a table of contact functions indexed by an ordered pair of shape kinds; start-up points
 * each entry at one stub that reports zero contacts, so later lookups of valid kinds yield
 * something callable.
 */
#include "engine/collision/eCollision.h"

eCollision::ContactFunc eCollision::s_contactFuncs[eCollision::kNumShapeKinds][eCollision::kNumShapeKinds] = {};

namespace {

int NoContact(const eShape&, const mOCS&, const eShape&, const mOCS&, void*, int)
{
    return 0;
}

} // namespace

void eCollision::InitContactFunctions()
{
    for (auto& row : s_contactFuncs) {
        for (ContactFunc& func : row) {
            func = &NoContact;
        }
    }
}

eCollision::ContactFunc eCollision::GetContactFunc(int kindA, int kindB)
{
    if (kindA < 0 || kindA >= kNumShapeKinds || kindB < 0 || kindB >= kNumShapeKinds) {
        return nullptr;
    }
    return s_contactFuncs[kindA][kindB];
}
