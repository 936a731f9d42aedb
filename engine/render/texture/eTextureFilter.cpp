#include "engine/render/texture/eTextureFilter.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_ABSTRACT_TYPE(eTextureFilter, cBase, 315)
SNOW_DEFINE_TYPE(eBlurFilter, eTextureFilter, 317)

eTextureFilter& eTextureFilter::operator=(const eTextureFilter& other)
{
    m_source = other.m_source;
    m_defaultTarget = other.m_defaultTarget;
    return *this;
}

bool eTextureFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1) {
        block.Skip();
        return false;
    }
    m_source = cHandleT<eTexture>();
    m_source.Read(block, pool);
    m_defaultTarget = cHandleT<eRenderTarget>();
    m_defaultTarget.Read(block, pool);
    return true;
}

void eTextureFilter::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    eVisitHandle(m_source, flags, this, visit, context, mode);
    eVisitHandle(m_defaultTarget, flags, this, visit, context, mode);
}

eRenderTarget* eTextureFilter::ChooseTarget(const cHandleT<eTexture>& target) const
{
    if (eRenderTarget* given = dcast<eRenderTarget*>(static_cast<cBase*>(target.Get()))) {
        return given;
    }
    return m_defaultTarget.Get();
}

eBlurFilter::eBlurFilter(cBase* owner)
    : eTextureFilter(owner), m_fSpread(0.5f), m_fStrength(1.0f), m_nValue(0xFFFFFFFFu)
{
}

bool eBlurFilter::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    float spread = 0.0f;
    float strength = 0.0f;
    unsigned int value = 0;
    if (block.GetVersion() != 3 || !eTextureFilter::Read(file, pool) || !block.Read(spread) || !block.Read(strength) ||
        !block.Read(value)) {
        block.Skip();
        return false;
    }
    m_fSpread = spread;
    m_fStrength = strength;
    m_nValue = value;
    return true;
}

void eBlurFilter::AssignCopy(const cBase* source)
{
    if (const eBlurFilter* other = dcast<const eBlurFilter*>(source)) {
        eTextureFilter::operator=(*other);
        m_fSpread = other->m_fSpread;
        m_fStrength = other->m_fStrength;
        m_nValue = other->m_nValue;
    }
}

void eBlurFilter::Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const
{
    eRenderTarget* out = ChooseTarget(target);
    const eTexture* source = m_source.Get();
    if (out == nullptr || source == nullptr) {
        return;
    }
    eVideo::SetFogInfo(nullptr);
    float grey = 0.25f * m_fStrength * 255.0f;
    if (grey > 255.0f) {
        grey = 255.0f;
    }
    const unsigned int g = static_cast<unsigned int>(cSaturateCast<int>(grey)) & 0xFFu;
    const eColor colour(0xFF000000u | (g << 16) | (g << 8) | g);
    const float stepX = 1.0f / static_cast<float>(out->m_nWidth);
    const float stepY = 1.0f / static_cast<float>(out->m_nHeight);
    // Slot 0 takes texture coordinate 0 through the identity matrix.
    eVideoPlatform::SetTextureMatrixType(0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    eVideoPlatform::SetTextures(source, nullptr, camera, world);
    out->Select(cHandleT<eTexture>(out), true, false, 0xFF000000u, nullptr);
    // Selecting moved the frame around: the source is bound afresh.
    eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
    eVideoPlatform::SetTextures(source, nullptr, camera, world);
    GXSetDither(GX_FALSE);
    eVideoPlatform::DrawBlurSprites(colour, stepX, stepY, m_fSpread);
    GXSetDither(GX_TRUE);
    out->Unselect();
    eVideoPlatform::SetCopyFilterNormal();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    eVideoPlatform::SetCopyFilterNormal();
    eVideo::SetFogInfo(camera);
    eCameraBins::s_nLastSortFlags = 0xFFFF;
}
