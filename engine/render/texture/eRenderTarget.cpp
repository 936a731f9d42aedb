#include "engine/render/texture/eRenderTarget.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eRenderTarget, eTexture, 13)

unsigned int eRenderTarget::s_nMagicNum = 1;

namespace {

// The wrap modes of an addressing mode, s first.
void WrapModes(signed char addressMode, _GXTexWrapMode* s, _GXTexWrapMode* t)
{
    *s = (addressMode == 1 || addressMode == 2) ? GX_CLAMP : GX_REPEAT;
    *t = (addressMode == 1 || addressMode == 3) ? GX_CLAMP : GX_REPEAT;
}

} // namespace

eRenderTarget::eRenderTarget(cBase* owner)
    : eTexture(owner), m_bFlag1(false), m_bStencil(false), m_bAlpha(false), m_bSelected(false), m_pData(nullptr),
      m_nStamp(0)
{
}

eRenderTarget::~eRenderTarget()
{
    PlatformFree();
}

bool eRenderTarget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 3 || !eTexture::Read(file, pool)) {
        block.Skip();
        return false;
    }
    bool flag1 = false;
    bool stencil = false;
    bool alpha = false;
    if (!block.Read(flag1) || (version >= 2 && !block.Read(stencil)) || (version >= 3 && !block.Read(alpha))) {
        block.Skip();
        return false;
    }
    m_bFlag1 = flag1;
    m_bStencil = stencil;
    m_bAlpha = alpha;
    // Read again over a target that had data: the new block decides.
    PlatformFree();
    PlatformRead(file, pool);
    CreateData();
    return true;
}

void eRenderTarget::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1);
    const unsigned int version = block.GetVersion();
    // Nothing inside the block is read on this console; a version of 0 (or a damaged block) means no data.
    block.Skip();
    if (version < 1 || !block.IsValid()) {
        return;
    }
    cMemPool* where = pool != nullptr ? pool : cMemPool::GetPoolFromPtr(this);
    m_pData = where != nullptr ? new (where, "eRenderTarget.cpp", __LINE__) eRenderTargetData : new eRenderTargetData;
    if (m_pData == nullptr || m_bStencil) {
        return;
    }
    if (m_nWidth > kMaxSize) {
        m_nWidth = kMaxSize;
    }
    if (m_nHeight > kMaxSize) {
        m_nHeight = kMaxSize;
    }
    _GXTexWrapMode wrapS = GX_REPEAT;
    _GXTexWrapMode wrapT = GX_REPEAT;
    WrapModes(m_nAddressMode, &wrapS, &wrapT);
    const std::uint16_t width = static_cast<std::uint16_t>(m_nWidth > 0 ? m_nWidth : 0);
    const std::uint16_t height = static_cast<std::uint16_t>(m_nHeight > 0 ? m_nHeight : 0);
    GXInitTexObj(&m_pData->m_texObj, m_pData->m_pImage, width, height, GX_TF_RGBA8, wrapS, wrapT, GX_FALSE);
    const _GXTexFilter filter = m_nFilter == 1 ? GX_LINEAR : GX_NEAR;
    GXInitTexObjLOD(&m_pData->m_texObj, filter, filter, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
}

void eRenderTarget::CreateData() {}

void eRenderTarget::PlatformFree()
{
    delete m_pData;
    m_pData = nullptr;
}

void eRenderTarget::AssignCopy(const cBase* source)
{
    const eRenderTarget* other = dcast<const eRenderTarget*>(source);
    if (other == nullptr) {
        return;
    }
    eTexture::operator=(*other);
    m_bFlag1 = other->m_bFlag1;
    m_bStencil = other->m_bStencil;
    m_bAlpha = other->m_bAlpha;
    m_bSelected = other->m_bSelected;
    m_nStamp = other->m_nStamp;
    m_owner = other->m_owner;
}

void eRenderTarget::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                    unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_owner, flags, this, visit, context, mode);
}

void eRenderTarget::Apply(int stage, const eCamera*, const eWorld*) const
{
    if (m_pData == nullptr) {
        return;
    }
    if (m_bStencil) {
        eVideoPlatform::ApplyStencilTexture(stage);
        return;
    }
    eVideoPlatform::SetTevStages(stage, &m_pData->m_texObj, true);
}

void eRenderTarget::Select(cHandleT<eTexture> owner, bool, bool, unsigned int, eViewport*)
{
    if (m_pData == nullptr) {
        return;
    }
    m_bSelected = true;
    SetRefreshed(owner);
}

void eRenderTarget::Unselect()
{
    m_bSelected = false;
}

void eRenderTarget::Flip()
{
    ++s_nMagicNum;
}
