/*
 * Draws into a texture by borrowing the top left corner of the frame buffer. Select copies the
 * corner's depth and colour onto a save stack and clears the corner; the caller then draws, and
 * Unselect copies the corner into the target's image, puts the saved pixels back and pops the
 * stack. The stack offset is one static shared by the targets, so nested selections must end in
 * reverse order. A stencil target has a record but no image, and selecting it moves no pixels. An
 * owner handle and a stamp record whose content a target holds and from when.
 */
#include "engine/render/texture/eRenderTarget.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_TYPE(eRenderTarget, eTexture, 13)

unsigned int eRenderTarget::s_nMagicNum = 1;
// Bytes of the save stack in use. Select adds a colour and a depth area, and Unselect takes the
// same amount off.
unsigned int eRenderTargetData::s_nOffset = 0;

namespace {

// The farthest depth, which a selection clears to.
constexpr std::uint32_t kFarDepth = 0x00FFFFFF;

// A texture object over a save area: clamped, no mipmaps, nearest, all levels 0.
void InitSaveObject(GXTexObj* object, void* area, std::uint16_t width, std::uint16_t height, _GXTexFmt format)
{
    GXInitTexObj(object, area, width, height, format, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(object, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
}

// Frees what a record holds, then the record.
void FreeData(eRenderTargetData* data)
{
    // Having no record is a normal state: before the first Read, and after reading a target with
    // no area.
    if (data == nullptr) {
        return;
    }
    // The image is a separate allocation, so it goes back while the record that points to it still
    // exists. A stencil target's record comes here with a null image.
    eGraphicsData::Free(data->m_pImage);
    data->m_pImage = nullptr;
    delete data;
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
    // The flags go into locals first, so a short block leaves the old flags and the old record in
    // place. The texture part has already been replaced by then.
    bool flag1 = false;
    bool stencil = false;
    bool alpha = false;
    if (!block.Read(flag1) || (version >= 2 && !block.Read(stencil)) || (version >= 3 && !block.Read(alpha))) {
        block.Skip();
        return false;
    }
    // These must be set before PlatformRead, which looks at the stencil flag to decide whether to
    // allocate an image.
    m_bFlag1 = flag1;
    m_bStencil = stencil;
    m_bAlpha = alpha;
    // Read again over a target that had data: the new block decides.
    PlatformFree();
    // After a failure here the target has no record, since the old one is already freed; Apply and
    // Select then do nothing.
    if (!PlatformRead(file, pool)) {
        block.Skip();
        return false;
    }
    CreateData();
    return block.Finish();
}

bool eRenderTarget::PlatformRead(cFile& file, cMemPool* pool)
{
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1);
    const unsigned int version = block.GetVersion();
    // Nothing inside the block is read on this console.
    block.Skip();
    if (!block.IsValid()) {
        return false;
    }
    if (version < 1) {
        return true;
    }
    cMemPool* graphics = eGraphicsData::GetPool(pool);
    if (graphics == nullptr) {
        return false;
    }
    // Size matters only where an image is allocated. Each side is cut on its own, so 512 x 128
    // becomes 256 x 128 and the proportions change.
    if (!m_bStencil) {
        if (m_nWidth > kMaxSize) {
            m_nWidth = kMaxSize;
        }
        if (m_nHeight > kMaxSize) {
            m_nHeight = kMaxSize;
        }
        // A target with no area has nothing to draw into or save.
        if (m_nWidth < 1 || m_nHeight < 1) {
            // The read still counts as a success; with m_pData null, later calls to Apply, Select
            // and Unselect return at once.
            return true;
        }
    }
    eRenderTargetData* data = new (graphics, "eRenderTarget.cpp", __LINE__) eRenderTargetData;
    if (data == nullptr) {
        return false;
    }
    if (m_bStencil) {
        m_pData = data;
        return true;
    }
    const std::uint16_t width = static_cast<std::uint16_t>(m_nWidth);
    const std::uint16_t height = static_cast<std::uint16_t>(m_nHeight);
    // RGBA8 takes four bytes a texel, so the largest image, 256 x 256, needs 262144 bytes.
    data->m_pImage =
        eGraphicsData::Alloc(eVideoPlatform::GetPool(), 4u * width * height, "eRenderTarget.cpp", __LINE__);
    // m_pData is assigned only when everything is in place, so a failed allocation leaves no
    // half-made record on the target.
    if (data->m_pImage == nullptr) {
        FreeData(data);
        return false;
    }
    _GXTexWrapMode wrapS = GX_REPEAT;
    _GXTexWrapMode wrapT = GX_REPEAT;
    GetWrapModes(&wrapS, &wrapT);
    GXInitTexObj(&data->m_texObj, data->m_pImage, width, height, GX_TF_RGBA8, wrapS, wrapT, GX_FALSE);
    const _GXTexFilter filter = m_nFilter == 1 ? GX_LINEAR : GX_NEAR;
    GXInitTexObjLOD(&data->m_texObj, filter, filter, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
    m_pData = data;
    return true;
}

void eRenderTarget::CreateData() {}

void eRenderTarget::PlatformFree()
{
    // The pointer is cleared after the free because Read and the destructor both come through
    // here; a second call then finds nothing to free.
    FreeData(m_pData);
    m_pData = nullptr;
}

void eRenderTarget::AssignCopy(const cBase* source)
{
    const eRenderTarget* other = dcast<const eRenderTarget*>(source);
    // A source of another type leaves this target untouched.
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

// Saves the frame's corner, clears it and sets a viewport over it. Nothing is returned, so a
// caller must ask IsSelected afterwards: if the saves do not fit, the target stays unselected and
// drawing would go to the frame itself.
void eRenderTarget::Select(cHandleT<eTexture> owner, bool, bool, unsigned int clearColour, eViewport* viewport)
{
    // A second Select before Unselect would push the save areas twice and pop them once.
    if (m_pData == nullptr || m_bSelected) {
        return;
    }
    // The size comes from the texture object, which was set up together with the image, and not
    // from m_nWidth and m_nHeight, which AssignCopy can change. The copy in Unselect therefore
    // matches the allocated image.
    const std::uint16_t width = m_pData->m_texObj.width;
    const std::uint16_t height = m_pData->m_texObj.height;
    // One save area, at four bytes a pixel. Colour and depth need one each, so a 256 x 256 target
    // takes 2 x 262144 = 524288 bytes of the stack.
    const unsigned int areaBytes = 4u * width * height;
    if (!m_bStencil) {
        // The save stack is a fixed area: a selection whose saves do not fit is refused whole.
        if (eVideoPlatform::s_pStencil == nullptr ||
            eRenderTargetData::s_nOffset + 2u * areaBytes > eRenderTargetData::kSaveStackSize) {
            return;
        }
    }
    // Marked only past the refusal tests: a refused selection keeps its old owner and stamp, so
    // NeedsRefresh goes on asking for content that was not drawn.
    m_bSelected = true;
    SetRefreshed(owner);
    if (m_bStencil) {
        return;
    }

    unsigned char* stack = static_cast<unsigned char*>(eVideoPlatform::s_pStencil);
    // Colour lies below depth. For a 256 x 256 target on an empty stack, colour starts at 0, depth
    // at 262144, and the offset ends at 524288.
    m_pData->m_pColorSave = stack + eRenderTargetData::s_nOffset;
    eRenderTargetData::s_nOffset += areaBytes;
    m_pData->m_pDepthSave = stack + eRenderTargetData::s_nOffset;
    eRenderTargetData::s_nOffset += areaBytes;
    InitSaveObject(&m_pData->m_colorSaveObj, m_pData->m_pColorSave, width, height, GX_TF_RGBA8);
    InitSaveObject(&m_pData->m_depthSaveObj, m_pData->m_pDepthSave, width, height, GX_TF_Z24X8);
    // Counts selections that occupy the frame buffer. Stencil targets return before this line and
    // before the matching decrement in Unselect.
    ++eVideoPlatform::s_nRenderTargetActive;

    // Both rectangles must be fetched before the target's own viewport is set, because Unselect
    // gives them back to the caller.
    eVideo::GetViewport(&m_pData->m_savedViewport);
    eVideo::GetScissor(&m_pData->m_savedScissor);
    const eViewport full{0, 0, width, height};
    eVideo::SetViewport(&full);
    // These values take effect in the copy that clears, which is the colour copy below.
    GXSetCopyClear(eVideoPlatform::ToGXColor(eColor(clearColour)), kFarDepth);
    eVideoPlatform::SetCopyFilterNone();

    // Depth first, as it is; then colour, clearing the area to the clear colour and the farthest depth.
    GXSetTexCopySrc(0, 0, width, height);
    GXSetTexCopyDst(width, height, GX_TF_Z24X8, GX_FALSE);
    // This copy does not clear. If the colour copy ran first, the depth saved here would be the
    // cleared depth and the frame's own would be lost.
    GXCopyTex(m_pData->m_pDepthSave, GX_FALSE);
    // Holds later pixel work back until this copy is through, so that the clearing copy cannot
    // overtake the depth save.
    GXPixModeSync();
    GXSetTexCopyDst(width, height, GX_TF_RGBA8, GX_FALSE);
    eVideo::SetAlphaWriteEnable(true);
    // A copy's clear reaches only what the write masks let through: depth writes on, as the frame's own
    // display copy has them, or the target would draw against the depth of the frame beneath it.
    eVideoPlatform::SetZMode(true, true, GX_LEQUAL);
    GXCopyTex(m_pData->m_pColorSave, GX_TRUE);
    GXPixModeSync();

    eVideoPlatform::SetCopyFilterNormal();
    if (viewport != nullptr) {
        eVideo::SetViewport(viewport);
    }
}

void eRenderTarget::Unselect()
{
    if (m_pData == nullptr || !m_bSelected) {
        return;
    }
    // A stencil selection pushed no saves and changed no viewport, so only the mark has to go.
    if (m_bStencil) {
        m_bSelected = false;
        return;
    }
    const std::uint16_t width = m_pData->m_texObj.width;
    const std::uint16_t height = m_pData->m_texObj.height;

    GXSetTexCopySrc(0, 0, width, height);
    GXSetTexCopyDst(width, height, GX_TF_RGBA8, GX_FALSE);
    eVideo::SetAlphaWriteEnable(true);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, kFarDepth);
    // The finished drawing goes into the image before the saved pixels overwrite the corner. No
    // clear is needed, as those pixels are put back next.
    GXCopyTex(m_pData->m_pImage, GX_FALSE);
    GXPixModeSync();
    // The copy wrote the image in memory behind the texture cache, which could still hold texels
    // of the earlier content.
    eVideo::InvalidateTextureCache();

    // The caller may have given Select a smaller viewport; putting the saved pixels back needs the
    // whole corner.
    const eViewport full{0, 0, width, height};
    eVideo::SetViewport(&full);
    --eVideoPlatform::s_nRenderTargetActive;
    eVideoPlatform::RestoreCopyBuffer(&m_pData->m_colorSaveObj, &m_pData->m_depthSaveObj);
    // Both save areas together, eight bytes a pixel. Stopping at 0 keeps the unsigned offset from
    // wrapping round to a huge value.
    const unsigned int saved = 8u * width * height;
    eRenderTargetData::s_nOffset = eRenderTargetData::s_nOffset >= saved ? eRenderTargetData::s_nOffset - saved : 0;

    eVideo::SetViewport(&m_pData->m_savedViewport);
    eVideo::SetScissor(&m_pData->m_savedScissor);
    m_bSelected = false;
}

void eRenderTarget::Flip()
{
    // Content stamped before this call now differs from the counter, so NeedsRefresh returns true
    // for it. As the counter starts at 1, a new target with stamp 0 is out of date from the
    // beginning.
    ++s_nMagicNum;
}
