/*
 * Projects a point of an entity into a game camera's view and returns one quantity of the result.
 * Evaluate resolves the entity first, then the camera, then builds the point, and only then picks
 * the quantity; the radius needs no camera and leaves early. The point is either the node raised
 * by a height or the place where a projectile would meet it, which Intercept works out.
 */
#include "game/script/values/gcValEntityScreenValue.h"

#include "engine/world/camera/eCamera.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpressionFrame.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcValEntityScreenValue, 364)

namespace {

// Where a projectile at speed from the camera's position meets a target at at moving with velocity: the
// earliest time not in the past; the target itself when there is none.
mVec3 Intercept(const mVec3& at, const mVec3& velocity, float speed, const mVec3& from)
{
    // Solves |d + velocity * t| = speed * t, squared into a quadratic in t. For a target 30 away
    // that recedes at 5 and a speed of 20, it is -375t² + 300t + 900 = 0, with roots 2 and -1.2.
    // The meeting is at t = 2, 40 units out.
    mVec3 d;
    d.Sub(at, from);
    float r0 = 0.0f;
    float r1 = 0.0f;
    if (!mSolveQuadratic(velocity.Dot(velocity) - speed * speed, 2.0f * velocity.Dot(d), d.Dot(d), &r0, &r1)) {
        return at;
    }
    float t = 0.0f;
    // Roots may come in either order, and a negative one lies in the past, so the smaller root
    // that is not negative wins.
    if (r0 >= 0.0f && r1 >= 0.0f) {
        t = r0 < r1 ? r0 : r1;
    } else if (r0 >= 0.0f) {
        t = r0;
    } else if (r1 >= 0.0f) {
        t = r1;
    } else {
        return at;
    }
    mVec3 p = at;
    p.AddScaled(velocity, t);
    return p;
}

} // namespace

gcValEntityScreenValue::gcValEntityScreenValue(cBase* owner)
    : gcEntityValue(owner), camera(this), speed(this), reserved(this), height(this)
{
}

gcValEntityScreenValue& gcValEntityScreenValue::operator=(const gcValEntityScreenValue& source)
{
    if (this != &source) {
        gcEntityValue::operator=(source);
        node = source.node;
        camera = source.camera;
        nQuantity = source.nQuantity;
        nPosition = source.nPosition;
        speed = source.speed;
        reserved = source.reserved;
        height = source.height;
    }
    return *this;
}

bool gcValEntityScreenValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!ReadEntity(block, pool, kVersion)) {
        return false;
    }
    // These reads follow the stored order. The reserved value must be read although Evaluate
    // ignores it, because the height comes after it in the block.
    node.Read(block);
    camera.Read(block);
    block.Read(nQuantity);
    block.Read(nPosition);
    speed.Read(block);
    reserved.Read(block);
    height.Read(block);
    return block.Finish();
}

void gcValEntityScreenValue::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityScreenValue::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(&camera, flags, this, visit, context, mode);
    speed.VisitReferences(flags, this, visit, context, mode);
    reserved.VisitReferences(flags, this, visit, context, mode);
}

float gcValEntityScreenValue::Evaluate() const
{
    const gcEntity* source = entity.Get(true);
    if (source == nullptr) {
        return -1.0f;
    }
    const float radius = source->GetModel().GetRadius();
    if (nQuantity == kRadius) {
        return radius;
    }
    gcCamera* game = camera.Get(true);
    if (game == nullptr) {
        return -1.0f;
    }
    eCamera& view = *game->GetCamera();

    mVec3 p = gcEntityNodePosition(*source, node);
    if (nPosition == kNode) {
        // The height is added to z of the position itself, so a tilted entity does not tilt the
        // offset.
        p.z += gcExpressionFrame::Evaluate(height.Get());
    } else {
        const gcEntityControllerCommonState* common = source->GetCommonControllerState();
        // Without the common state the target counts as standing still, and the intercept then
        // falls on the node itself whatever the time found.
        const mVec3 velocity = common != nullptr ? common->m_velocity : mVec3(0.0f, 0.0f, 0.0f);
        const float s = gcExpressionFrame::Evaluate(speed.Get());
        p = Intercept(p, velocity, s, game->m_eyePosition);
    }

    switch (nQuantity) {
    case kScreenX:
    case kScreenY: {
        mVec3 out;
        view.XformWorldToScreen(p, &out, -1, -1);
        return nQuantity == kScreenX ? out.x : out.y;
    }
    case kWidth:
    case kHeight: {
        mVec3 offset;
        offset.Sub(p, view.m_cameraToWorld.origin);
        const float d = mSqrt(offset.Dot(offset));
        float hfov = 0.0f;
        float vfov = 0.0f;
        view.m_frustum.GetFOV(&hfov, &vfov);
        const float angle = nQuantity == kWidth ? hfov : vfov;
        const float pixels = static_cast<float>(nQuantity == kWidth ? view.m_viewport.width : view.m_viewport.height);
        // This is half the view's extent at the point's distance, so the quotient below covers the
        // model's diameter. With a 90 degree angle, distance 10, radius 1 and 1920 pixels, spread
        // is 10 and the result 192. The negated test below also catches a NaN.
        const float spread = d * std::tan(angle * mDEG_TO_RAD * 0.5f);
        // A point at the eye or a view without perspective has no size on screen.
        if (view.IsOrtho() || !(spread > 0.0f)) {
            return -1.0f;
        }
        return radius * pixels / spread;
    }
    case kProject: {
        mVec3 out;
        const bool visible = view.XformWorldToScreen(p, &out, -1, -1);
        // The slots are written even when the point is out of view. With no running event only the
        // visibility is returned.
        if (gcEventStackData* data = gcEvent::GetCurStackData()) {
            // Must come before m_fFOVScale is read below, so that the depth is scaled by the
            // refreshed factor.
            view.UpdateFOVScalar();
            data->fVar[0] = out.x;
            data->fVar[1] = out.y;
            data->fVar[2] = out.z * view.m_fFOVScale;
        }
        return visible ? 1.0f : 0.0f;
    }
    default:
        return -1.0f;
    }
}
