/*
 * Computes impulses that hold a body's pivot near a stored world point and stop one body axis from
 * tilting further out of a cone. Initialize finds the controller's state and masses and sets the
 * anchor. Apply then reads the body's current frame and velocity, works out the pin before the
 * cone, and hands both corrections to the controller.
 */
#include "engine/physics/constraints/eBodyWorldConstraint.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eBodyWorldConstraintConfig.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "math/mMath.h"
#include "math/mVec3Cross.h"

#include <cmath>

SNOW_DEFINE_TYPE(eBodyWorldConstraint, eSimulatedConstraint, 607)

namespace {

// How far from the pivot the cone's lever point lies.
constexpr float kConeLever = 100.0f;

mVec3 ToWorld(const mVec3& v, const mOCS& frame)
{
    mVec3 out;
    out.XformVec(v, frame);
    return out;
}

mVec3 ToBody(const mVec3& v, const mOCS& frame)
{
    return mVec3(v.Dot(frame.right), v.Dot(frame.forward), v.Dot(frame.up));
}

mVec3 Mul(const mVec3& a, const mVec3& b)
{
    return mVec3(a.x * b.x, a.y * b.y, a.z * b.z);
}

mVec3 Scaled(const mVec3& v, float s)
{
    return mVec3(v.x * s, v.y * s, v.z * s);
}

} // namespace

eBodyWorldConstraint::eBodyWorldConstraint(cBase* owner)
    : eSimulatedConstraint(owner), m_pConfig(nullptr), m_pController(nullptr), m_pState(nullptr), m_fInvMass(0.0f),
      m_invInertia(0.0f, 0.0f, 0.0f), m_anchor(0.0f, 0.0f, 0.0f)
{
}

bool eBodyWorldConstraint::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !eSimulatedConstraint::Read(file, pool) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eBodyWorldConstraint::AssignCopy(const cBase* source)
{
    // The copy shares the source's configuration, controller and state pointers. A source of
    // another type changes nothing.
    if (const auto* other = dcast<const eBodyWorldConstraint*>(source)) {
        m_pConfig = other->m_pConfig;
        m_pController = other->m_pController;
        m_pState = other->m_pState;
        m_fInvMass = other->m_fInvMass;
        m_invInertia = other->m_invInertia;
        m_anchor = other->m_anchor;
    }
}

eRigidBodyState* eBodyWorldConstraint::GetBody() const
{
    return m_pConfig != nullptr && m_pState != nullptr ? m_pState->m_pBody : nullptr;
}

void eBodyWorldConstraint::Initialize(ePhysicsConstraintConfig* config, eSimulatedController* controller)
{
    m_pConfig = dcast<const eBodyWorldConstraintConfig*>(config);
    m_pController = controller;
    m_pState = m_pConfig != nullptr && controller != nullptr ? controller->GetState(m_pConfig->m_nBodyIndex) : nullptr;
    // Must follow the assignment of m_pState, through which it finds the body. With no body the
    // anchor keeps its former value.
    OnPositionChanged();
    m_fInvMass = 0.0f;
    m_invInertia.Set(0.0f, 0.0f, 0.0f);
    if (m_pState != nullptr) {
        controller->GetInvMass(m_pConfig->m_nBodyIndex, &m_fInvMass, &m_invInertia);
    }
}

void eBodyWorldConstraint::OnPositionChanged()
{
    const eRigidBodyState* body = GetBody();
    if (body == nullptr) {
        return;
    }
    m_anchor.AddScaled(body->GetPosition(), ToWorld(m_pConfig->m_pivot, body->m_localToWorld), 1.0f);
}

bool eBodyWorldConstraint::Apply(float h)
{
    const eRigidBodyState* body = GetBody();
    if (body == nullptr) {
        return true;
    }
    if (body->HasFlags(eRigidBodyState::kFlagAsleep)) {
        return false;
    }
    const int index = m_pConfig->m_nBodyIndex;
    const mOCS& frame = body->m_localToWorld;
    const mVec3& pivot = m_pConfig->m_pivot;
    mVec3 p;
    p.AddScaled(body->GetPosition(), ToWorld(pivot, frame), 1.0f);

    if (m_pConfig->m_bPin) {
        mVec3 e;
        e.Sub(p, m_anchor);
        // Slack comes off the error on each world axis by itself: with slack 0.2, an error of 0.5
        // becomes 0.3, -0.5 becomes -0.3 and 0.1 becomes 0.
        for (int k = 0; k < 3; ++k) {
            const float s = m_pConfig->m_slack[k];
            float& ek = e[k];
            if (std::fabs(ek) < s) {
                ek = 0.0f;
            } else if (ek > 0.0f) {
                ek -= s;
            } else {
                ek += s;
            }
        }
        if (e.Dot(e) > 0.0f) {
            mVec3 v;
            m_pController->GetVelocity(index, p, &v);
            // The pivot's velocity relative to the one that removes the error in this sub-step.
            mVec3 d;
            // An error of 0.3 with h = 0.01 asks for 30 units per second against it, so h must not
            // be 0.
            d.AddScaled(v, e, 1.0f / h);
            const float length = std::sqrt(d.Dot(d));
            if (length != 0.0f) {
                const mVec3 n = Scaled(d, 1.0f / length);
                const mVec3 nb = ToBody(n, frame);
                // Velocity change along n per unit of impulse at the pivot: the inverse mass plus
                // the turning part, worked in body axes where the inverse inertia is a plain
                // vector.
                const float k = m_fInvMass + nb.Dot(mCross(Mul(m_invInertia, mCross(pivot, nb)), pivot));
                // A body that cannot move takes no impulse.
                if (k > 0.0f) {
                    // With length 2 and k 0.5, lambda is -4, and -4 times 0.5 takes away exactly
                    // the 2. The controller receives velocity changes, already multiplied by
                    // inverse mass and inertia.
                    const float lambda = -length / k;
                    m_pController->ApplyImpulse(index, Scaled(n, lambda * m_fInvMass),
                                                Mul(m_invInertia, mCross(pivot, Scaled(nb, lambda))));
                }
            }
        }
    }

    if (m_pConfig->m_bCone) {
        const mVec3& a = m_pConfig->m_axis;
        const mVec3 aw = ToWorld(a, frame);
        // The same coordinates serve as body axis and as world direction, so c is the cosine of
        // the tilt when m_axis has unit length.
        float c = a.Dot(aw);
        // Rounding can carry c just past 1, where acos would give NaN.
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        const float angle = std::acos(c) * mRAD_TO_DEG;
        const float limit = m_pConfig->m_fConeLimit;
        if (angle >= -limit && angle <= limit) {
            return true;
        }
        // Towards the cone's axis, across the body's axis.
        mVec3 u = mCross(mCross(aw, a), aw);
        u.Normalize();
        mVec3 q = p;
        // So far out, motion along aw mostly shows the axis tilting: it is positive when the axis
        // swings away from the cone's axis.
        q.AddScaled(u, kConeLever);
        mVec3 vq;
        m_pController->GetVelocity(index, q, &vq);
        mVec3 offset;
        offset.Sub(q, body->GetPosition());
        const mVec3 rq = ToBody(offset, frame);
        const mVec3 ab = ToBody(aw, frame);
        const float k = m_fInvMass + ab.Dot(mCross(Mul(m_invInertia, mCross(rq, ab)), rq));
        if (!(k > 0.0f)) {
            return true;
        }
        const float lambda = -vq.Dot(aw) / k;
        // Only an axis still swinging outwards (negative lambda) is countered. One that is at rest
        // or coming back is left alone.
        if (lambda >= 0.0f) {
            return true;
        }
        m_pController->ApplyImpulse(index, Scaled(aw, lambda * m_fInvMass),
                                    Mul(m_invInertia, mCross(rq, Scaled(ab, lambda))));
    }
    return true;
}
