// eCamera: projection and view matrices, world and screen conversions, projector texture matrices.

#include "engine/world/camera/eCamera.h"

#include "engine/render/video/eVideo.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The rows are the images of the camera's x, y and z axes. A point 5 units ahead, (0, 5, 0),
// becomes (0, 0, -5).
mOCS MakeCameraToAPI()
{
    mOCS f;
    f.right.Set(1.0f, 0.0f, 0.0f);
    f.forward.Set(0.0f, 0.0f, -1.0f);
    f.up.Set(0.0f, 1.0f, 0.0f);
    f.origin.Set(0.0f, 0.0f, 0.0f);
    f.right.w = f.forward.w = f.up.w = f.origin.w = 0.0f;
    return f;
}

// The matrix builders below write only their nonzero elements and rely on this for the rest.
void Zero(mMatrix4* m)
{
    for (auto& row : m->m) {
        for (float& e : row) {
            e = 0.0f;
        }
    }
}

// The inverse of a rigid frame: transposed basis, origin (-o.r0, -o.r1, -o.r2).
void InvertFrame(const mOCS& f, mBasis* basis, mVec3* origin)
{
    // Transposing inverts the basis only while its rows are perpendicular and of unit length; a
    // scaled frame would come out wrong.
    basis->right.Set(f.right.x, f.forward.x, f.up.x);
    basis->forward.Set(f.right.y, f.forward.y, f.up.y);
    basis->up.Set(f.right.z, f.forward.z, f.up.z);
    // The translation has to be expressed in the frame's own axes. With unrotated axes and an
    // origin at (10, 0, 0) it is (-10, 0, 0).
    origin->Set(-f.origin.Dot(f.right), -f.origin.Dot(f.forward), -f.origin.Dot(f.up));
}

// v x b for a row vector and a basis.
mVec3 RowTimesBasis(const mVec3& v, const mBasis& b)
{
    // Vectors are rows multiplied from the left throughout, so a chain of transforms reads from
    // left to right.
    return mVec3(v.x * b.right.x + v.y * b.forward.x + v.z * b.up.x, v.x * b.right.y + v.y * b.forward.y + v.z * b.up.y,
                 v.x * b.right.z + v.y * b.forward.z + v.z * b.up.z);
}

// The inverse of frame followed by the rotation a, as a 4x4 matrix with rows (basis row, 0), (origin, 1).
void InverseFrameThen(const mOCS& frame, const mBasis& a, mMatrix4* m)
{
    mBasis inverse;
    mVec3 origin;
    InvertFrame(frame, &inverse, &origin);
    // The inverse origin is rotated along with the basis rows, because the rotation applies after
    // the whole inverse. The last column then carries w through unchanged.
    const mVec3 rows[4] = {RowTimesBasis(inverse.right, a), RowTimesBasis(inverse.forward, a),
                           RowTimesBasis(inverse.up, a), RowTimesBasis(origin, a)};
    for (int i = 0; i < 4; ++i) {
        m->m[i][0] = rows[i].x;
        m->m[i][1] = rows[i].y;
        m->m[i][2] = rows[i].z;
        m->m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
}

} // namespace

// Filled during static initialisation, so static objects in other source files must not build
// camera matrices in their constructors.
const mOCS eCamera::s_cameraToAPI = MakeCameraToAPI();

void eCamera::UpdateWorldToProj() const
{
    // The far plane is changed on a copy, so m_frustum keeps its cull distance.
    mFrustum copy = m_frustum;
    // Perspective views project out to the projection far distance; culling keeps the frustum's own.
    if (!IsOrtho(copy)) {
        // The far plane stores its distance negated: a projection far of 2048 is set as -2048.
        copy.planes[mFrustum::kFar].SetD(-m_fProjectionFar);
    }
    // The projection comes first because the next call multiplies it into m_worldToProj.
    GetProjection(copy, &m_projection);
    CalculateWorldToCamera(m_cameraToWorld, m_projection, &m_worldToProj, &m_worldToCamera);
    // From here on the matrices are reused until the flag is set again. Code that writes the
    // frustum or the frame directly must set it, or XformWorldToScreen and GetVideoInfo go on
    // using the old matrices.
    m_nFlags &= ~static_cast<unsigned int>(kFlagMatricesDirty);
}

void eCamera::CalculateWorldToCamera(const mOCS& cameraToWorld, const mMatrix4& projection, mMatrix4* worldToProj,
                                     mMatrix4* worldToCamera)
{
    InverseFrameThen(cameraToWorld, s_cameraToAPI, worldToCamera);
    worldToProj->Xform(*worldToCamera, projection);
}

// Opposite sides must differ, and so must near and far, since their differences are divisors.
void eCamera::GetProjection(const mFrustum& frustum, mMatrix4* m)
{
    Zero(m);
    float n;
    float f;
    float l;
    float r;
    float t;
    float b;
    if (IsOrtho(frustum)) {
        frustum.GetOrtho(&n, &f, &l, &r, &t, &b);
        m->m[0][0] = 2.0f / (r - l);
        m->m[1][1] = 2.0f / (t - b);
        m->m[2][2] = -1.0f / (f - n);
        // Shifts an off-centre box to the middle. For left 0 and right 4 the scale is 0.5 and the
        // offset -1, so x 0 lands on -1 and x 4 on 1.
        m->m[3][0] = -(r + l) / (r - l);
        m->m[3][1] = -(t + b) / (t - b);
        // With near 1 and far 5 both depth terms are -0.25. Distance d is z = -d, so d = 1 gives
        // 0.25 - 0.25 = 0 and d = 5 gives 1.25 - 0.25 = 1.
        m->m[3][2] = n * m->m[2][2];
        m->m[3][3] = 1.0f;
    } else {
        frustum.GetPerspective(&n, &f, &l, &r, &t, &b);
        m->m[0][0] = 2.0f * n / (r - l);
        m->m[1][1] = 2.0f * n / (t - b);
        m->m[2][0] = (r + l) / (r - l);
        m->m[2][1] = (t + b) / (t - b);
        m->m[2][2] = -f / (f - n);
        // Puts the distance ahead of the camera into w, which the later division uses. With near 1
        // and far 5 both depth terms are -1.25: distance 5 gives 6.25 - 1.25 = 5, and divided by w
        // = 5 that is depth 1.
        m->m[2][3] = -1.0f;
        m->m[3][2] = n * m->m[2][2];
    }
}

bool eCamera::XformWorldToScreen(const mVec3& world, mVec3* screen, int width, int height) const
{
    if ((m_nFlags & kFlagMatricesDirty) != 0) {
        UpdateWorldToProj();
    }
    const mMatrix4& m = m_worldToProj;
    float c[4];
    for (int j = 0; j < 4; ++j) {
        c[j] = world.x * m.m[0][j] + world.y * m.m[1][j] + world.z * m.m[2][j] + m.m[3][j];
    }
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    if (width < 0 || height < 0) {
        // The 2D units of the orthographic camera made for the same viewport.
        eCamera ortho;
        // The temporary camera starts as a copy of this one, so it is laid out for the same
        // viewport.
        ortho.MakeOrtho(this);
        const mFrustum& o = ortho.m_frustum;
        // Right and top are stored negated, left and bottom as they are. For a box from -640 to
        // 640 both distances are -640, and 640 + 640 gives the width 1280.
        w = std::fabs(-o.planes[mFrustum::kRight].GetD() - o.planes[mFrustum::kLeft].GetD());
        h = std::fabs(-o.planes[mFrustum::kTop].GetD() - o.planes[mFrustum::kBottom].GetD());
    }
    // A point in the plane of a perspective camera has w = 0. The scale is then infinite, and the
    // range test at the end refuses the infinite or NaN position.
    const float s = 1.0f / c[3];
    // Clip space runs from -1 to 1, hence the half size: 0.5 on a width of 1280 is 320 right of
    // the centre.
    screen->x = (0.5f * w) * (s * c[0]);
    screen->y = (0.5f * h) * (s * c[1]);
    screen->z = c[2];
    // Tested after the outputs are written. In a perspective view w is the distance ahead, so a
    // negative scale means the point lies behind and its position is mirrored.
    if (s < 0.0f) {
        return false;
    }
    // Points exactly on the border count as inside. Depth is not compared with near or far.
    return -w / 2.0f <= screen->x && screen->x <= w / 2.0f && -h / 2.0f <= screen->y && screen->y <= h / 2.0f;
}

void eCamera::XformScreenToWorld(const mVec2& screen, mVec3* world) const
{
    const mOCS& f = m_cameraToWorld;
    const float vpW = static_cast<float>(m_viewport.width);
    const float vpH = static_cast<float>(m_viewport.height);
    float n;
    float sx;
    float sy;
    if (IsOrtho()) {
        const float l = m_frustum.planes[mFrustum::kLeft].GetD();
        const float r = -m_frustum.planes[mFrustum::kRight].GetD();
        const float t = -m_frustum.planes[mFrustum::kTop].GetD();
        const float b = m_frustum.planes[mFrustum::kBottom].GetD();
        n = m_frustum.planes[mFrustum::kNear].GetD();
        // Scales pixels to the width of the box, measured from the view axis: 320 pixels in a 1280
        // wide viewport over 2560 units give 640. The frustum is taken as centred.
        sx = screen.x * (r - l) / vpW;
        sy = screen.y * (t - b) / vpH;
    } else {
        float fa;
        float l;
        float r;
        float t;
        float b;
        m_frustum.GetPerspective(&n, &fa, &l, &r, &t, &b);
        // Half sizes in whole pixels: a 641-pixel viewport uses 320.
        const float hw = static_cast<float>(m_viewport.width / 2);
        const float hh = static_cast<float>(m_viewport.height / 2);
        // Half the near window times the fraction of the half viewport. A window 2 units wide,
        // seen in a 1280 wide viewport, puts pixel 320 at 0.5 * 2 * 320 / 640 = 0.5. Either
        // viewport size below 2 would make its divisor zero.
        sx = 0.5f * (r - l) * screen.x / hw;
        sy = 0.5f * (t - b) * screen.y / hh;
    }
    mVec3 p = f.origin;
    p.AddScaled(f.right, sx);
    p.AddScaled(f.up, sy);
    p.AddScaled(f.forward, n);
    world->Set(p.x, p.y, p.z);
}

void eCamera::MakeTextureProjectionMatrix(mMatrix4* textureProjection, mMatrix4* projection, const mOCS&,
                                          const mOCS& projectorFrame, const mFrustum& frustum, bool ortho)
{
    // Into the projector's graphics-style space: x right, y up, looking down -z.
    mBasis toGraphics;
    toGraphics.SetHP(0.0f, -90.0f);
    mMatrix4 m;
    InverseFrameThen(projectorFrame, toGraphics, &m);

    Zero(projection);
    float n;
    float f;
    float l;
    float r;
    float t;
    float b;
    // Only the widths enter: the frustum is taken as centred, the depth column as the plain negated depth.
    if (ortho) {
        frustum.GetOrtho(&n, &f, &l, &r, &t, &b);
        projection->m[0][0] = 2.0f / (r - l);
        projection->m[1][1] = 2.0f / (t - b);
        projection->m[2][2] = -1.0f;
        projection->m[3][2] = 0.0f;
        projection->m[3][3] = 1.0f;
    } else {
        frustum.GetPerspective(&n, &f, &l, &r, &t, &b);
        projection->m[0][0] = 2.0f * n / (r - l);
        projection->m[1][1] = 2.0f * n / (t - b);
        // This column and the next both receive the distance in front of the projector, so the
        // third texture coordinate can serve as the divisor q.
        projection->m[2][2] = -1.0f;
        projection->m[2][3] = -1.0f;
        projection->m[3][2] = 0.0f;
    }
    mMatrix4 projected;
    projected.Xform(m, *projection);

    mMatrix4 bias;
    Zero(&bias);
    // Maps -1 to 1 onto 0 to 1 and turns the vertical axis over: after the division by q, x = -1
    // gives s = 0 and y = 1 gives t = 0, the top row. The offsets sit in the last row, so they are
    // scaled by w and survive that division.
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[2][2] = 1.0f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    bias.m[3][3] = 1.0f;
    textureProjection->Xform(projected, bias);
    if (ortho) {
        // A box projector has no perspective, so q becomes the constant 1 in place of the
        // distance.
        textureProjection->m[0][2] = 0.0f;
        textureProjection->m[1][2] = 0.0f;
        textureProjection->m[2][2] = 0.0f;
        textureProjection->m[3][2] = 1.0f;
    }
}

void eCamera::MakeClipMatrix(mMatrix4* clip, const mOCS&, const mOCS& projectorFrame, const mFrustum& frustum,
                             float nearDist, float farDist)
{
    // 16/15 in single precision, so that the ramp spans the centres of a 16-texel texture's end texels.
    const float kRampScale = std::bit_cast<float>(std::uint32_t{0x3F888889u});
    const float kRampOffset = 0.03125f;

    mMatrix4 local;
    // The identity rotation keeps the projector's own axes, with y as the distance ahead.
    InverseFrameThen(projectorFrame, mBasis::Identity(), &local);
    const mVec3& forward = frustum.planes[mFrustum::kNear].normal;
    // Moves the zero point to farDist along the near plane's normal. With the normal (0, 1, 0), y
    // becomes the distance minus farDist.
    local.m[3][0] -= farDist * forward.x;
    local.m[3][1] -= farDist * forward.y;
    local.m[3][2] -= farDist * forward.z;

    mMatrix4 ramp;
    Zero(&ramp);
    ramp.m[0][0] = 1.0f;
    // At nearDist the difference cancels and leaves 15/16 = 0.9375, plus the offset 0.96875; at
    // farDist only the offset 0.03125 remains. The two distances must differ, or this divides by
    // zero.
    ramp.m[1][1] = 1.0f / (kRampScale * (nearDist - farDist));
    ramp.m[2][2] = 1.0f;
    ramp.m[3][1] = kRampOffset;
    ramp.m[3][3] = 1.0f;
    clip->Xform(local, ramp);
    for (int i = 0; i < 4; ++i) {
        clip->m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    // The third coordinate becomes the constant 1, so dividing by it leaves the ramp coordinate as
    // it is.
    for (int i = 0; i < 4; ++i) {
        clip->m[i][2] = i == 3 ? 1.0f : 0.0f;
    }
}

bool eCamera::GetVideoInfo(const eCamera& camera, eVideoCameraInfo* info)
{
    // The view matrix copied below comes from the cache, so a pending change of frame has to be
    // worked in first.
    if ((camera.m_nFlags & kFlagMatricesDirty) != 0) {
        camera.UpdateWorldToProj();
    }
    const mFrustum& f = camera.m_frustum;
    info->leftNormal = f.planes[mFrustum::kLeft].normal;
    info->rightNormal = f.planes[mFrustum::kRight].normal;
    // Filled for both kinds of view, unlike the perspective window below.
    f.GetOrtho(&info->ortho[0], &info->ortho[1], &info->ortho[2], &info->ortho[3], &info->ortho[4], &info->ortho[5]);
    if (IsOrtho(f)) {
        // The perspective window means nothing for a box; keep it defined.
        for (float& v : info->perspective) {
            v = 0.0f;
        }
    } else {
        f.GetPerspective(&info->perspective[0], &info->perspective[1], &info->perspective[2], &info->perspective[3],
                         &info->perspective[4], &info->perspective[5]);
    }
    // Kept apart from farDist, which is the cull distance; for a perspective view the two can
    // differ.
    info->projectionFar = camera.m_fProjectionFar;
    info->worldToView = camera.m_worldToCamera;
    info->fog = (camera.m_nFlags & kFlagFog) != 0;
    info->fogStart = camera.m_fFogStart;
    info->fogEnd = camera.m_fFogEnd;
    info->nearDist = f.planes[mFrustum::kNear].GetD();
    // The sign is turned because the far plane stores its distance negated: -600 is reported as
    // 600.
    info->farDist = -f.planes[mFrustum::kFar].GetD();
    info->fogColor = camera.m_fogColor;
    return true;
}
