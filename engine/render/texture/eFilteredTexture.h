#pragma once
// The output of a chain of screen filters, run into the target the first time a material binds the texture in a
// frame stamp.

#include "core/containers/cBaseArray.h"
#include "engine/render/texture/eTextureFilter.h"
#include "engine/render/texture/eVirtualTexture.h"

class eFilteredTexture : public eVirtualTexture
{
    SNOW_TYPE(eFilteredTexture)
public:
    // No filters.
    explicit eFilteredTexture(cBase* owner);
    // Deletes the filters.
    ~eFilteredTexture() override;

    // cBase: block version 1: the virtual-texture block and the filter array; then the target's size, when the
    // target resolves. Elements that are no filters are dropped.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part, the target, and a copy of every filter in this texture's pool.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part and the target, then each filter.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eTexture: when the target's content is not this texture's of this stamp, runs every filter in order
    // (empty slots skipped): the last slot draws into the target, every other into its own default target.
    // Then the target is stamped as this texture's and bound. A filter that reads this texture while its
    // chain runs gets nothing bound.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;
    // eTexture: the target's rectangle when it resolves, else the whole image.
    void GetFullTexCoords(mVec4* out) const override;

    cBaseArrayT<eTextureFilter*> m_filters;

private:
    // Set while the chain runs: a chain whose filters read this texture (directly or through other textures
    // sharing its target) would otherwise run again inside itself without end.
    mutable bool m_bRunning = false;
};
