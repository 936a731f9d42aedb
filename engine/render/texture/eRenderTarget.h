#pragma once
// A texture the frame is redirected into. It remembers which texture last produced its content (its refresh
// owner) and at which frame stamp, so that a target shared by several run-time textures is rendered at most
// once per stamp for each of them.

#include "core/memory/cPoolObject.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eViewport.h"
#include "platform/gx/GX.h"

// The back-end's record of a target: made when the target's platform block is read. A target without one
// ignores selection and binds nothing. The record comes from the graphics-data pool, the texture memory from
// the video device's pool; the save areas lie on the save stack while the target is selected.
struct eRenderTargetData : public cPoolObject
{
    // width x height texels of 32-bit colour with alpha, or null (a stencil target).
    void* m_pImage = nullptr;
    GXTexObj m_texObj{};
    // Where Select saved the frame buffer's colour and depth under the target's area.
    void* m_pColorSave = nullptr;
    GXTexObj m_colorSaveObj{};
    void* m_pDepthSave = nullptr;
    GXTexObj m_depthSaveObj{};
    // The viewport and scissor in force before Select.
    eViewport m_savedViewport{};
    eViewport m_savedScissor{};

    // Bytes of the save stack in use by open selections. The stack is the area at eVideoPlatform::s_pStencil,
    // which also holds the stencil texture from its start: selecting a target overwrites that texture.
    static unsigned int s_nOffset;
    static constexpr unsigned int kSaveStackSize = 1048576;
};

class eRenderTarget : public eTexture
{
    SNOW_TYPE(eRenderTarget)
public:
    // Largest width and height of a target with an image of its own.
    static constexpr short kMaxSize = 256;

    // All flags clear, no back-end data, stamp 0, no owner.
    explicit eRenderTarget(cBase* owner);
    // Frees the back-end data first.
    ~eRenderTarget() override;

    // cBase: block versions 1 to 3: the texture block, flag 1, from version 2 the stencil flag, from version 3
    // the alpha flag; then the back-end's block. False as well when the back-end's data cannot be made.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part, the four flags, the stamp and the owner. The copy gets no back-end data: the
    // source's record must not end up owned twice.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the refresh owner.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eTexture: nothing without back-end data; a stencil target binds the stencil texture, any other its own.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;

    // Opens the back-end's block (nothing inside is read; a version below 1 leaves the target without data)
    // and makes its record in the graphics-data pool that pool names. A target without the stencil flag is
    // cut to at most 256 x 256 and gets texture memory; one whose width or height is below 1 gets no data.
    // False when the block is damaged, no graphics-data pool is named or memory runs out (no data then).
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Nothing to make on this console beyond PlatformRead's record.
    void CreateData();
    // Frees the texture memory and the record through the pools that own them.
    void PlatformFree();

    // Begins drawing into the target's corner of the frame buffer: marks it selected and records owner and
    // the current frame stamp as whose content it holds and from when; then (not for a stencil target) saves
    // the frame buffer's colour and depth under the target on the save stack, clears the area to the clear
    // colour (0xAARRGGBB) and the farthest depth, and sets the target's full viewport, then viewport when
    // given. The two flags are not used on this console. Nothing happens without back-end data, for a
    // target already selected, or when the save areas would not fit the save stack.
    void Select(cHandleT<eTexture> owner, bool, bool, unsigned int clearColour, eViewport* viewport);
    // Ends the most recent open selection: copies the area into the target's texture memory, draws the saved
    // colour and depth back, and restores the viewport and scissor of before. Nothing for a target that is not
    // selected.
    void Unselect();

    // Whether the content must be produced again for texture: another texture produced it last, or it is
    // from an earlier stamp.
    bool NeedsRefresh(const cHandleT<eTexture>& texture) const
    {
        return !(m_owner == texture) || m_nStamp != s_nMagicNum;
    }
    // Records texture and the current stamp as the content's producer.
    void SetRefreshed(const cHandleT<eTexture>& texture)
    {
        m_owner = texture;
        m_nStamp = s_nMagicNum;
    }
    bool IsSelected() const { return m_bSelected; }

    // Adds 1 to the frame stamp (wrapping at 2^32), so that targets drawn earlier are drawn again.
    static void Flip();

    // Fields, in order.
    // Read and kept; no effect on this console.
    bool m_bFlag1;
    // The target stands for the screen's stencil texture and owns no image.
    bool m_bStencil;
    // Cleared to transparent black, alpha writes kept on while drawn into.
    bool m_bAlpha;
    // True between Select and Unselect.
    bool m_bSelected;
    eRenderTargetData* m_pData;
    // The frame stamp at which the content was last produced, and by which texture.
    unsigned int m_nStamp;
    cHandleT<eTexture> m_owner;

    // The frame stamp: starts at 1, advanced at every video flip and by Flip.
    static unsigned int s_nMagicNum;
};
