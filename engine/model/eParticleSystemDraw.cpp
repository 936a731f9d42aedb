// Culling and drawing of particle systems: one draw record per cull pass, one chunk of quads per draw.

#include "core/system/cSaturate.h"
#include "math/mMath.h"
#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"

#include <algorithm>
#include <cmath>

namespace {

// Draw-record flag of particle systems.
constexpr unsigned short kDrawFlags = 0x80;

// The row vector v times the basis.
mVec3 Turn(const mVec3& v, const mBasis& b)
{
    // Each component of v weighs one axis of the basis, so (1, 0, 0) gives b.right and (0, 0, 1)
    // gives b.up.
    return mVec3(v.x * b.right.x + v.y * b.forward.x + v.z * b.up.x, v.x * b.right.y + v.y * b.forward.y + v.z * b.up.y,
                 v.x * b.right.z + v.y * b.forward.z + v.z * b.up.z);
}

// p + b x v + a x u, in that order.
mVec3 Corner(const mVec3& p, float a, const mVec3& u, float b, const mVec3& v)
{
    // The caller passes u and v already scaled or of unit length, so a and b count in multiples of
    // those vectors, not in world units as such.
    return mVec3(p.x + b * v.x + a * u.x, p.y + b * v.y + a * u.y, p.z + b * v.z + a * u.z);
}

// The facing basis of an orientation: the quad's horizontal axis, the axis quads turn about, its vertical axis.
mBasis FacingBasis(int orientation, const eCamera* camera, const mOCS& frame)
{
    // Without a camera the world axes stand in for the view, so every orientation still gets a
    // basis.
    const mBasis& view = camera != nullptr ? static_cast<const mBasis&>(camera->m_cameraToWorld) : mBasis::Identity();
    switch (orientation) {
    case eParticleSystemTemplate::kHorizontal:
        // Quads lie flat in the XY plane whatever the camera does, and turn about the vertical.
        return mBasis(mVec3(1.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, -1.0f), mVec3(0.0f, 1.0f, 0.0f));
    case eParticleSystemTemplate::kUpright:
        // The turning axis is the camera's right vector rotated a quarter turn about Z: right (1,
        // 0, 0) gives (0, 1, 0). Quads stand upright along Z and follow only the camera's heading.
        return mBasis(view.right, mVec3(-view.right.y, view.right.x, 0.0f), mVec3(0.0f, 0.0f, 1.0f));
    case eParticleSystemTemplate::kSystemAxes:
        return static_cast<const mBasis&>(frame);
    default:
        // Stretched quads land here too: they take the view axes and replace the horizontal and
        // vertical ones per particle.
        return view;
    }
}

} // namespace

void eParticleSystem::Cull(unsigned int cullId, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int,
                           int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    // Filed once per pass however many rooms hold it.
    if (!TakeCull(cullId)) {
        return;
    }
    const eParticleSystemTemplate* t = GetParticleTemplate();
    // Projector and other override passes do not show particles.
    if (m_fOpacity == 0.0f || overrideCount != 0 || overrides != nullptr || t == nullptr) {
        return;
    }
    const eGeomMtl* material = dcast<const eGeomMtl*>(t->m_material.Get());
    if (material == nullptr) {
        return;
    }
    float o = GetOpacity(camera, opacity);
    if (o == 0.0f) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    // An orthographic camera counts as distance 0, so a positive near distance hides the system
    // there unless the camera carries kFlagNoCullDistance.
    const float d = camera.IsOrtho() ? 0.0f : camera.m_cameraToWorld.origin.Distance(frame.origin);
    if (t->m_fNearDistance != 0.0f && (camera.m_nFlags & eCamera::kFlagNoCullDistance) == 0) {
        if (d < t->m_fNearDistance) {
            return;
        }
        const float worldRadius = GetRadius();
        if (d < t->m_fNearDistance + worldRadius) {
            // With a near distance of 10 and a radius of 4, a camera 11 away gives (11 - 10) / 4,
            // a quarter of the opacity. The division cannot meet a radius of 0: d is at least the
            // near distance here, so the test above would have failed.
            o = o * (d - t->m_fNearDistance) / worldRadius;
        }
    }
    bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nPassMask, kDrawFlags, &camera, this, 0, d, o,
                      1.0f);
}

// The chunk is filled before the material is applied, so a set with nothing to show returns
// without touching render state.
void eParticleSystem::Draw(const eDrawInfo& info) const
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    if (t == nullptr) {
        return;
    }
    // Attached to a parent that samples the light grid, particles take its colour.
    eColor tint(0xFFFFFFFFu);
    const eDynamicGeom* parent = GetParent();
    if (parent != nullptr && (parent->GetDynamicGeomFlags() & kDynLightGrid) != 0) {
        tint = parent->m_lightColor;
    }
    eDynamicVertChunk chunk;
    if (!FillVertChunk(&chunk, info, t, GetParticles(), GetUpdateInfo(), tint)) {
        return;
    }
    // Local-space quads are written about the origin: the placement moves them to the system.
    mOCS placement(mVec3(0.0f, 0.0f, 0.0f), mBasis::Identity());
    // Only the origin is moved, because FillVertChunk has already turned local positions and
    // velocities by the system's axes; putting the axes in the placement as well would turn them
    // twice. World-space quads keep the zero placement.
    if (t->m_bLocalSpace) {
        placement.origin = GetLocalToWorld().origin;
    }
    if (const eParticleSystemMtl* material = dcast<const eParticleSystemMtl*>(info.m_pMaterial)) {
        if (info.m_pCamera != nullptr) {
            material->ApplyDynamic(*info.m_pCamera, placement, m_fScale, 1.0f);
        }
    }
    chunk.Draw();
}

bool eParticleSystem::FillVertChunk(eDynamicVertChunk* chunk, const eDrawInfo& info, const eParticleSystemTemplate* t,
                                    const cArrayBase<eParticle>* particles, const eParticleSystemUpdateInfo* setInfo,
                                    eColor tint) const
{
    // A count past the array (a copy whose storage could not be had) draws what the array holds.
    const int count = std::min(setInfo->m_nCount, particles->GetSize());
    if (count <= 0) {
        return false;
    }
    const mOCS& frame = GetLocalToWorld();
    const int orientation = t->m_nOrientation;
    const bool stretched = orientation == eParticleSystemTemplate::kStretched;
    const mBasis basis = FacingBasis(orientation, info.m_pCamera, frame);
    const mVec3& r0 = basis.right;
    const mVec3& r1 = basis.forward;
    const mVec3& r2 = basis.up;
    const bool local = t->m_bLocalSpace;
    const mVec3 centre = local ? mVec3(0.0f, 0.0f, 0.0f) : frame.origin;
    // Centre and radius bound the quads in the space they are written in: about zero for local
    // space, about the system otherwise. A refusal returns before any vertex is added.
    if (!chunk->BeginQuads(count, GetRadius(), centre)) {
        return false;
    }
    // An atlas of fewer than one column or row would divide by zero: it counts as one.
    const int columns = std::max(t->m_nAtlasColumns, 1);
    const int rows = std::max(t->m_nAtlasRows, 1);
    const bool animated = t->m_bTextureAnimation;
    // An atlas of 4 columns gives cells 0.25 wide; without texture animation one cell is the whole
    // texture.
    const float cellWidth = animated ? 1.0f / static_cast<float>(columns) : 1.0f;
    const float cellHeight = animated ? 1.0f / static_cast<float>(rows) : 1.0f;
    // Squared limits let the loop compare squared lengths and take a square root only for vectors
    // that need rescaling.
    const float minStretch2 = t->m_fMinStretch * t->m_fMinStretch;
    const float maxStretch2 = t->m_fMaxStretch * t->m_fMaxStretch;
    // The frames may be given in either order: 7 and 4 give lo 4, hi 7 and 4 frames. The count is
    // at least 1, so the modulo below never divides by zero, and the wide type keeps the
    // subtraction from overflowing.
    const long long lo = std::min(t->m_nFirstFrame, t->m_nLastFrame);
    const long long hi = std::max(t->m_nFirstFrame, t->m_nLastFrame);
    const long long frames = hi - lo + 1;
    const float opacity = info.m_fOpacity;

    for (int i = 0; i < count; ++i) {
        const eParticle& p = (*particles)[i];
        mVec3 velocity = p.m_velocity;
        if (local) {
            // The facing axes are in world orientation, so a local velocity has to be turned
            // before it is measured against them.
            velocity.XformVec(p.m_velocity, frame);
        }

        mVec3 u = r0;
        mVec3 v = r2;
        if (!stretched) {
            const float angle =
                t->m_bAlignToVelocity ? std::atan2(velocity.Dot(r0), velocity.Dot(r2)) * mRAD_TO_DEG : p.m_fAngle;
            if (t->m_bAlignToVelocity || angle != 0.0f) {
                mBasis rotation;
                rotation.SetAxisAngle(r1, angle);
                u = Turn(r0, rotation);
                v = Turn(r2, rotation);
            }
        } else {
            u = velocity;
            u.Scale(t->m_fStretchScale);
            const float length2 = u.Dot(u);
            // A resting particle has no direction to rescale, so it takes the horizontal axis at
            // unit length; the limits do not apply to it.
            if (length2 == 0.0f) {
                u = r0;
            } else if (length2 < minStretch2) {
                u.Scale(t->m_fMinStretch / std::sqrt(length2));
            } else if (length2 > maxStretch2) {
                // With a maximum of 10, a stretch vector 25 long is scaled by 10 / 25 = 0.4,
                // keeping its direction.
                u.Scale(t->m_fMaxStretch / std::sqrt(length2));
            }
            // This axis is perpendicular to both the view axis and the stretch. Normalizing it
            // keeps the quad's thickness a matter of particle size, not of speed.
            v.Cross(r1, u);
            v.Normalize();
        }

        float ua = 0.0f;
        float va = 0.0f;
        if (animated) {
            // The cast saturates, so a very old particle or a huge frame rate cannot overflow the
            // int.
            const long long a =
                cSaturateCast<int>(static_cast<double>(static_cast<float>(t->m_nFrameRate) * p.m_age.GetSeconds()));
            const long long k = p.m_nStartFrame + a - lo;
            // For frames 4 to 7, a start frame of 4 and 6 frames of age, k is 6, 6 % 4 is 2 and
            // the cell is 6. In an atlas of 4 columns and 2 rows that is column 2, row 1: ua 0.5,
            // va 0.5.
            const long long cell = lo + k % frames;
            ua = static_cast<float>(cell % columns) / static_cast<float>(columns);
            va = static_cast<float>(cell / columns) / static_cast<float>(rows);
        }
        const float ub = ua + cellWidth;
        const float vb = va + cellHeight;

        const float h = 0.5f * p.m_fSize;
        // A stretched quad runs from the particle along the stretch vector, by half the size as a
        // fraction of it and never beyond its end: size 1 covers half, size 4 all of it. Other
        // quads are centred: size 2 with aspect 1.5 is 3 wide and 2 high.
        const float left = stretched ? std::min(h, 1.0f) : -h * t->m_fAspect;
        const float right = stretched ? 0.0f : h * t->m_fAspect;

        // A white tint leaves the channel exact, since c * 255 / 255 is c. The tint's alpha plays
        // no part.
        const unsigned int red = p.m_color.GetR() * tint.GetR() / 255u;
        const unsigned int green = p.m_color.GetG() * tint.GetG() / 255u;
        const unsigned int blue = p.m_color.GetB() * tint.GetB() / 255u;
        const unsigned int alpha = cSaturateCast<unsigned char>(
            static_cast<double>(255.0f * (static_cast<float>(p.m_color.GetA()) / 255.0f) * opacity));
        // The vertex word has red in the top byte and alpha in the lowest, so opaque red is
        // 0xFF0000FF.
        const std::uint32_t rgba = (red << 24) | (green << 16) | (blue << 8) | alpha;

        mVec3 centreOfQuad = p.m_position;
        if (local) {
            centreOfQuad.XformVec(p.m_position, frame);
        }
        // Corners go lower left, lower right, upper right, upper left. The lower pair takes vb, as
        // the texture's v grows downwards.
        const mVec3 c0 = Corner(centreOfQuad, left, u, -h, v);
        const mVec3 c1 = Corner(centreOfQuad, right, u, -h, v);
        const mVec3 c2 = Corner(centreOfQuad, right, u, h, v);
        const mVec3 c3 = Corner(centreOfQuad, left, u, h, v);
        chunk->AddVertex(c0.x, c0.y, c0.z, rgba, ua, vb);
        chunk->AddVertex(c1.x, c1.y, c1.z, rgba, ub, vb);
        chunk->AddVertex(c2.x, c2.y, c2.z, rgba, ub, va);
        chunk->AddVertex(c3.x, c3.y, c3.z, rgba, ua, va);
    }
    chunk->End(nullptr);
    return true;
}
