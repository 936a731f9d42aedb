/*
 * Sweeps a row of spheres along one shared move. The row and the move are set in world space,
 * SetLocalToWorld derives a local sphere and a local move for each member of the row, and
 * ProcessCollision passes both arrays to the piece's shape. When the base class resolves a pass it
 * calls MoveVolume, which shifts the world row so that the next pass starts from the new place.
 */
#include "engine/collision/handlers/eSweptMultiSphereCollisionHandler.h"

#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mOCS.h"

static_assert(eSweptMultiSphereCollisionHandler::kMaxSpheres == eMultiSphereShape::kMaxSpheres,
              "the handler holds every sphere of the row");

eSweptMultiSphereCollisionHandler::eSweptMultiSphereCollisionHandler()
    : m_nSphereCount(0), m_a(0.0f, 0.0f, 0.0f), m_b(0.0f, 0.0f, 0.0f), m_fRadius(0.0f)
{
    const mVec3 zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kMaxSpheres; ++i) {
        m_worldSpheres[i] = mSphere(zero, 0.0f);
        m_localSpheres[i] = m_worldSpheres[i];
        // The base constructor has already set m_worldMove to a zero move, so it can serve as the
        // empty value here.
        m_localMoves[i] = m_worldMove;
    }
}

void eSweptMultiSphereCollisionHandler::SetSegment(const mVec3& a, const mVec3& b, float radius)
{
    m_a = a;
    m_b = b;
    m_fRadius = radius;
    m_nSphereCount = eMultiSphereShape::BuildSpheres(a, b, radius, m_worldSpheres);
}

eSweptMultiSphereCollisionHandler* eSweptMultiSphereCollisionHandler::TakeUpright(const mCollideInfo& move,
                                                                                  float halfLength, float radius)
{
    if (IsRunning()) {
        return nullptr;
    }
    const mVec3& p = move.start;
    SetSegment(mVec3(p.x, p.y, p.z - halfLength), mVec3(p.x, p.y, p.z + halfLength), radius);
    SetMove(move);
    return this;
}

void eSweptMultiSphereCollisionHandler::SetMove(const mCollideInfo& move)
{
    m_worldMove = move;
    // Blocked sliding passes start again from this direction, so it has to be refreshed with each
    // new move.
    m_savedDirection = move.dir;
}

void eSweptMultiSphereCollisionHandler::ProcessCollision(const eCollisionInfo& info)
{
    if (info.m_pShape != nullptr) {
        info.m_pShape->GetSweptContacts(m_nSphereCount, m_localSpheres, m_localMoves, info, &m_collector);
    }
}

void eSweptMultiSphereCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    // Must come first: the base computes m_localMove, from which the step and the local moves
    // below are taken.
    eSweptVolumeCollisionHandler::SetLocalToWorld(frame);
    mVec3 step;
    step.Sub(m_localMove.end, m_localMove.start);
    for (int i = 0; i < m_nSphereCount; ++i) {
        mVec3 centre;
        centre.XformInv(m_worldSpheres[i].GetCenter(), frame);
        m_localSpheres[i] = mSphere(centre, m_worldSpheres[i].GetRadius());
        // A sweep starts at the sphere's own centre.
        m_localMoves[i] = m_localMove;
        m_localMoves[i].start = centre;
        // All spheres share the step but not the start: with a step of (3, 0, 0), a centre at (0,
        // 0, 1) ends at (3, 0, 1).
        m_localMoves[i].end.AddScaled(centre, step, 1.0f);
    }
}

// Only world data moves here. The local spheres are out of date until the next SetLocalToWorld,
// and the caller advances m_worldMove itself.
void eSweptMultiSphereCollisionHandler::MoveVolume(const mVec3& delta)
{
    m_a.AddScaled(delta, 1.0f);
    m_b.AddScaled(delta, 1.0f);
    for (int i = 0; i < m_nSphereCount; ++i) {
        mVec3 centre = m_worldSpheres[i].GetCenter();
        centre.AddScaled(delta, 1.0f);
        m_worldSpheres[i] = mSphere(centre, m_worldSpheres[i].GetRadius());
    }
}
