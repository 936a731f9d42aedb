/*
 * Loads, copies and measures the sprite resource; its drawing is defined apart from this. Read
 * takes the fields in stored order and turns old texel regions into fractions through SetTexCoord1
 * and SetTexCoord2. Both depend on GetTextureSize, which follows the material handle to its first
 * texture, so the conversion works only once that chain resolves.
 */
#include "engine/render/text/eSprite.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eTexture.h"

SNOW_DEFINE_TYPE(eSprite, cObject, 61, "Sprites", "spr", 5)
SNOW_DEFINE_TYPE(eSpriteGroup, cGroup, 62, nullptr, nullptr, cGroup::kGroupTypeFlags)

eSprite::eSprite(cBase* owner)
    : cObject(owner), m_size(32.0f, 32.0f), m_texCoord1(0.0f, 0.0f), m_texCoord2(1.0f, 1.0f), m_offset(0.0f, 0.0f)
{
}

// Values go straight into the members, so a read that fails partway keeps the fields already
// taken.
bool eSprite::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if ((version != 3 && version != 4) || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    if (!block.Read(m_nOrientation) || !block.Read(m_size.x) || !block.Read(m_size.y)) {
        block.Skip();
        return false;
    }
    // The material must be read before the version 3 conversion below, which finds the texture
    // size through it.
    m_material.Read(block, pool);
    if (!block.Read(m_texCoord1.x) || !block.Read(m_texCoord1.y) || !block.Read(m_texCoord2.x) ||
        !block.Read(m_texCoord2.y) || !block.Read(m_offset.x) || !block.Read(m_offset.y)) {
        block.Skip();
        return false;
    }
    if (version == 3) {
        // The region was stored in texels; without a texture size it stays as read.
        SetTexCoord1(m_texCoord1);
        SetTexCoord2(m_texCoord2);
    }
    return block.Finish();
}

void eSprite::AssignCopy(const cBase* source)
{
    const eSprite* other = dcast<const eSprite*>(source);
    if (other == nullptr) {
        return;
    }
    cObject::operator=(*other);
    m_nOrientation = other->m_nOrientation;
    m_material = other->m_material;
    m_size = other->m_size;
    m_texCoord1 = other->m_texCoord1;
    m_texCoord2 = other->m_texCoord2;
    m_offset = other->m_offset;
}

void eSprite::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

// The output is zeroed before anything can fail; DrawTiled ignores the result and relies on that
// zero to draw nothing.
bool eSprite::GetTextureSize(mVec2* out) const
{
    *out = mVec2(0.0f, 0.0f);
    const eMaterial* material = m_material.Get();
    const eTexture* texture = material != nullptr ? material->m_textures[0].Get() : nullptr;
    if (texture == nullptr) {
        return false;
    }
    *out = mVec2(static_cast<float>(texture->m_nWidth), static_cast<float>(texture->m_nHeight));
    return true;
}

// Texel (64, 32) of a 256 x 128 texture becomes (0.25, 0.25).
bool eSprite::SetTexCoord1(mVec2 pixels)
{
    mVec2 size;
    if (!GetTextureSize(&size)) {
        return false;
    }
    m_texCoord1 = mVec2(pixels.x / size.x, pixels.y / size.y);
    return true;
}

bool eSprite::SetTexCoord2(mVec2 pixels)
{
    mVec2 size;
    if (!GetTextureSize(&size)) {
        return false;
    }
    m_texCoord2 = mVec2(pixels.x / size.x, pixels.y / size.y);
    return true;
}
