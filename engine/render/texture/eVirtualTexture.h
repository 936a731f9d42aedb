#pragma once
// Textures whose image is produced while the frame is drawn. Each names a render target that holds its image
// (or, for the frame-buffer copy, only marks when the copy was made); the target's refresh owner and stamp make
// each image be produced at most once per frame stamp, the first time a material binds it.

#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTexture.h"

class eVirtualTexture : public eTexture
{
    SNOW_TYPE(eVirtualTexture)
public:
    // No target; the virtual flag set.
    explicit eVirtualTexture(cBase* owner);
    // The texture part and the target.
    eVirtualTexture& operator=(const eVirtualTexture& other);

    // cBase: block version 1: the texture block, then the target handle.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then the target.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // This texture's own handle, the owner it records on its target.
    cHandleT<eTexture> GetSelfHandle() const { return cHandleT<eTexture>(this); }
    // The target when it resolves and is not being drawn into: a texture never samples the target that is
    // being drawn into, nor draws into it again.
    eRenderTarget* GetUsableTarget() const;

    cHandleT<eRenderTarget> m_target;
};

// A half-size copy of the frame buffer, made at most once per stamp.
class eFrameBufferTexture : public eVirtualTexture
{
    SNOW_TYPE(eFrameBufferTexture)
public:
    // Opaque.
    explicit eFrameBufferTexture(cBase* owner);

    // cBase: block version 2: the virtual-texture block and the opaque flag; then the target's size, when the
    // target resolves.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part, the target and the opaque flag.
    void AssignCopy(const cBase* source) override;
    // eTexture: copies the frame buffer at half size into the copy buffer when the target's content is not this
    // texture's of this stamp, then binds the copy (its alpha unused when opaque).
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;

    bool m_bOpaque;

private:
    // The copy buffer as a texture, described afresh at every Apply.
    mutable GXTexObj m_copyObj{};
};

// The stencil shadow mask.
class eShadowVolumeTexture : public eVirtualTexture
{
    SNOW_TYPE(eShadowVolumeTexture)
public:
    explicit eShadowVolumeTexture(cBase* owner) : eVirtualTexture(owner) {}

    // cBase: block version 1 around the virtual-texture block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part and the target.
    void AssignCopy(const cBase* source) override;
    // eTexture: binds the stencil texture; the size becomes the frame buffer's.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;
};
