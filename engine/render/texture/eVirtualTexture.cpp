/*
 * Provides textures made from what has been rendered rather than from stored texels. The shared
 * base holds a handle to a render target; both concrete kinds take their size from the frame
 * buffer when they bind. The frame-buffer kind copies the screen at half size into a buffer that
 * eVideoPlatform holds, but only when its target asks for a refresh, and then binds that copy. The
 * shadow kind hands the binding to eVideoPlatform.
 */
#include "engine/render/texture/eVirtualTexture.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_ABSTRACT_TYPE(eVirtualTexture, eTexture, 309)
SNOW_DEFINE_TYPE(eFrameBufferTexture, eVirtualTexture, 313)
SNOW_DEFINE_TYPE(eShadowVolumeTexture, eVirtualTexture, 532)

eVirtualTexture::eVirtualTexture(cBase* owner) : eTexture(owner)
{
    m_nVirtual |= 1;
}

eVirtualTexture& eVirtualTexture::operator=(const eVirtualTexture& other)
{
    eTexture::operator=(other);
    m_target = other.m_target;
    return *this;
}

bool eVirtualTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eTexture>(this, pool, 1)) {
        return false;
    }
    // Starting from an empty handle keeps a repeated read from building on the earlier target.
    m_target = cHandleT<eRenderTarget>();
    m_target.Read(block, pool);
    return block.Finish();
}

void eVirtualTexture::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_target, flags, this, visit, context, mode);
}

eRenderTarget* eVirtualTexture::GetUsableTarget() const
{
    // A selected target is the one being drawn into, so it counts as unusable, just like a handle
    // that does not resolve.
    eRenderTarget* target = m_target.Get();
    return target != nullptr && !target->IsSelected() ? target : nullptr;
}

eFrameBufferTexture::eFrameBufferTexture(cBase* owner) : eVirtualTexture(owner), m_bOpaque(true) {}

bool eFrameBufferTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    bool opaque = false;
    // The order follows the file: the nested base block comes before the opaque byte. A failure
    // here leaves m_bOpaque as it was, though the base fields may already have changed.
    if (block.GetVersion() != 2 || !eVirtualTexture::Read(file, pool) || !block.Read(opaque)) {
        block.Skip();
        return false;
    }
    m_bOpaque = opaque;
    // Provisional size until Apply puts the frame buffer's in its place; without a target, the
    // size from the base block stays.
    if (const eRenderTarget* target = m_target.Get()) {
        m_nWidth = target->m_nWidth;
        m_nHeight = target->m_nHeight;
    }
    return block.Finish();
}

void eFrameBufferTexture::AssignCopy(const cBase* source)
{
    if (const eFrameBufferTexture* other = dcast<const eFrameBufferTexture*>(source)) {
        eVirtualTexture::operator=(*other);
        m_bOpaque = other->m_bOpaque;
    }
}

void eFrameBufferTexture::Apply(int stage, const eCamera*, const eWorld*) const
{
    eRenderTarget* target = GetUsableTarget();
    if (target == nullptr) {
        return;
    }
    int w = 0;
    int h = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&w, &h);
    m_nWidth = static_cast<short>(w);
    m_nHeight = static_cast<short>(h);
    // A 640 x 480 frame buffer gives a 320 x 240 copy, while m_nWidth and m_nHeight keep the full
    // size.
    const std::uint16_t copyW = static_cast<std::uint16_t>(w / 2);
    const std::uint16_t copyH = static_cast<std::uint16_t>(h / 2);
    GXInitTexObj(&m_copyObj, eVideoPlatform::s_pBufferCopy, copyW, copyH, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&m_copyObj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    const cHandleT<eTexture> self = GetSelfHandle();
    // The copy is made on the first bind after the target asks for a refresh; SetRefreshed records
    // it under this texture's handle, so later binds reuse the buffer.
    if (target->NeedsRefresh(self)) {
        // The halving copy's box filter makes the half-size image.
        GXSetTexCopySrc(0, 0, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        GXSetTexCopyDst(copyW, copyH, GX_TF_RGBA8, GX_TRUE);
        GXCopyTex(eVideoPlatform::s_pBufferCopy, GX_FALSE);
        // Makes later drawing wait for the copy, so that it does not sample a half-written buffer.
        GXPixModeSync();
        target->SetRefreshed(self);
    }
    eVideoPlatform::SetTevStages(stage, &m_copyObj, !m_bOpaque);
}

bool eShadowVolumeTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eVirtualTexture>(this, pool, 1) && block.Finish();
}

void eShadowVolumeTexture::AssignCopy(const cBase* source)
{
    if (const eShadowVolumeTexture* other = dcast<const eShadowVolumeTexture*>(source)) {
        eVirtualTexture::operator=(*other);
    }
}

void eShadowVolumeTexture::Apply(int stage, const eCamera*, const eWorld*) const
{
    // Unlike the frame-buffer kind, this binds without consulting m_target.
    eVideoPlatform::ApplyStencilTexture(stage);
    int w = 0;
    int h = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&w, &h);
    m_nWidth = static_cast<short>(w);
    m_nHeight = static_cast<short>(h);
}
