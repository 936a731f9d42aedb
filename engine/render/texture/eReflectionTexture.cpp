/*
 * Renders a mirrored view of the world into a render target and binds that target as a texture.
 * Apply is the entry point: it asks the target whether its content is still current and calls
 * Render only when it is not. Render reflects the camera in the stored plane, collects the visible
 * world into bins, draws them into the target and gives the video layer its original camera back.
 * The world is culled through a replaceable function pointer.
 */
#include "engine/render/texture/eReflectionTexture.h"

#include "core/files/cReadBlock.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eWorld.h"
#include "math/mPlane.h"

SNOW_DEFINE_TYPE(eReflectionTexture, eVirtualTexture, 288)

namespace {

void CullThroughWorld(const eWorld& world, const eCamera& camera, const mFrustum& frustum, const mVec3& eye,
                      eCameraBins* bins, int overrideCount, const cHandleT<eMaterial>* overrides, float opacity)
{
    world.Cull(camera, frustum, eye, bins, overrideCount, overrides, opacity);
}

} // namespace

eReflectionTexture::CullFunc eReflectionTexture::s_cullWorld = &CullThroughWorld;

eReflectionTexture::eReflectionTexture(cBase* owner)
    : eVirtualTexture(owner), m_normal(0.0f, 0.0f, 1.0f), m_fDistance(0.0f), m_clearColor(0x00000001u)
{
}

bool eReflectionTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !eVirtualTexture::Read(file, pool)) {
        block.Skip();
        return false;
    }
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float distance = 0.0f;
    // Starts from the present colour, so a version 1 block, which stores none, leaves it
    // unchanged.
    unsigned int colour = m_clearColor.GetColor();
    if (!block.Read(x) || !block.Read(y) || !block.Read(z) || !block.Read(distance) ||
        (version == 2 && !block.Read(colour))) {
        block.Skip();
        return false;
    }
    m_normal.Set(x, y, z);
    m_fDistance = distance;
    m_clearColor = eColor(colour);
    return block.Finish();
}

void eReflectionTexture::AssignCopy(const cBase* source)
{
    if (const eReflectionTexture* other = dcast<const eReflectionTexture*>(source)) {
        eVirtualTexture::operator=(*other);
        m_normal = other->m_normal;
        m_fDistance = other->m_fDistance;
        m_clearColor = other->m_clearColor;
    }
}

void eReflectionTexture::Apply(int stage, const eCamera* camera, const eWorld* world) const
{
    // No target comes back while it is being drawn into, so a surface inside the mirror view that
    // uses this texture does not start another render.
    eRenderTarget* target = GetUsableTarget();
    if (target == nullptr) {
        return;
    }
    if (camera != nullptr && target->NeedsRefresh(GetSelfHandle())) {
        Render(target, *camera, world);
    }
    target->Apply(stage, camera, world);
}

void eReflectionTexture::Render(eRenderTarget* target, const eCamera& camera, const eWorld* world) const
{
    mOCS mirror;
    mPlane(m_normal, m_fDistance).GetMirrorMatrix(&mirror);
    // The reflected camera sits as far behind the plane as the real one is in front: with normal
    // (0, 0, 1) and distance 2, a camera at z = 5 moves to z = -1.
    mOCS mirrored;
    mirrored.Xform(camera.m_cameraToWorld, mirror);

    eCamera view;
    // The viewport covers the target's size, not the screen's, while the frustum is the original
    // camera's.
    eViewport viewport{0, 0, target->m_nWidth, target->m_nHeight};
    view.SetViewport(&viewport, true);
    view.SetFrustum(camera.m_frustum);
    view.m_pWorld = camera.m_pWorld;
    view.m_pRoom = camera.m_pRoom;
    view.SetCameraToWorld(mirrored, true);
    eVideo::SetCamera(view);

    eCameraBins bins(kBinsCullFlags, world);
    if (world != nullptr && s_cullWorld != nullptr) {
        s_cullWorld(*world, view, view.m_worldFrustum, view.m_cameraToWorld.origin, &bins, 0, nullptr, 1.0f);
    }
    target->Select(GetSelfHandle(), true, true, m_clearColor.GetColor(), nullptr);
    if (!target->IsSelected()) {
        // Refused (its saves do not fit): the mirror view would land in the frame itself.
        eVideo::SetCamera(camera);
        return;
    }
    // The mirror turns every face around.
    eVideo::SetFlippedBFCMode(true);
    // The flipped mode is on only around this draw; left on, it would turn the culling of later,
    // unmirrored draws around.
    bins.Draw(true);
    eVideo::SetFlippedBFCMode(false);
    target->Unselect();
    eVideo::SetCamera(camera);
    // The next draw-bin entry re-applies the render state its flags select.
    eCameraBins::s_nLastSortFlags = 0xFFFF;
}
