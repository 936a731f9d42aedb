#pragma once
// A texture the frame is redirected into. It remembers which texture last produced its content (its refresh
// owner) and at which frame stamp, so that a target shared by several run-time textures is rendered at most
// once per stamp for each of them.

#include "core/memory/cPoolObject.h"
#include "engine/render/texture/eTexture.h"
#include "platform/gx/GX.h"

struct eViewport;

// The back-end's record of a target: made when the target's platform block is read. A target without one
// ignores selection and binds nothing. The image memory and the frame-buffer save areas join it with the
// full back-end; until then the texture object describes an image that is not there.
struct eRenderTargetData : public cPoolObject
{
    void* m_pImage = nullptr;
    GXTexObj m_texObj{};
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
    // the alpha flag; then the back-end's block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part, the four flags, the stamp and the owner. The copy gets no back-end data: the
    // source's record must not end up owned twice.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the refresh owner.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eTexture: nothing without back-end data; a stencil target binds the stencil texture, any other its own.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;

    // Opens the back-end's block (a version below 1 is skipped and leaves the target without data) and makes
    // its record; a target without the stencil flag is cut to at most 256 x 256.
    void PlatformRead(cFile& file, cMemPool* pool);
    // Nothing to make on this console beyond PlatformRead's record.
    void CreateData();
    // Releases the back-end record.
    void PlatformFree();

    // Begins drawing into the target: nothing without back-end data; otherwise marks it selected and records
    // owner and the current frame stamp as whose content it holds and from when. The two flags are not used
    // on this console; the clear colour is 0xAARRGGBB; a viewport, when given, is set after the target's own.
    void Select(cHandleT<eTexture> owner, bool, bool, unsigned int clearColour, eViewport* viewport);
    // Ends drawing into the target; the selected mark is cleared in every case.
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
