/*
 * Keeps the settings that textures share, reads and copies them, and translates the address mode
 * for the graphics library. A derived type reads this part first and builds its texture object
 * from it afterwards, as eRenderTarget does with the size, the filter and GetWrapModes.
 */
#include "engine/render/texture/eTexture.h"

#include "core/files/cReadBlock.h"
#include "math/mVec4.h"

SNOW_DEFINE_ABSTRACT_TYPE(eTexture, cObject, 10, "Textures", "txr", 5)

eTexture::eTexture(cBase* owner)
    : cObject(owner), m_nOption(1), m_nAddressMode(0), m_nFilter(1), m_nVirtual(0), m_nWidth(0), m_nHeight(0)
{
}

eTexture& eTexture::operator=(const eTexture& other)
{
    cObject::operator=(other);
    m_nOption = other.m_nOption;
    m_nAddressMode = other.m_nAddressMode;
    m_nFilter = other.m_nFilter;
    m_nVirtual = other.m_nVirtual;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    return *this;
}

bool eTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<cObject>(this, pool, 2)) {
        return false;
    }
    // Locals first, so that a short block leaves the five old values. The virtual flag is not in
    // the block and keeps its value.
    unsigned char option = 0;
    signed char addressMode = 0;
    signed char filter = 0;
    short width = 0;
    short height = 0;
    if (!block.Read(option) || !block.Read(addressMode) || !block.Read(filter) || !block.Read(width) ||
        !block.Read(height)) {
        block.Skip();
        return false;
    }
    m_nOption = option;
    m_nAddressMode = addressMode;
    m_nFilter = filter;
    m_nWidth = width;
    m_nHeight = height;
    return block.Finish();
}

void eTexture::GetFullTexCoords(mVec4* out) const
{
    out->v[0] = 0.0f;
    out->v[1] = 0.0f;
    out->v[2] = 1.0f;
    out->v[3] = 1.0f;
}

// A mode outside 1 to 3 repeats in both directions, so unexpected data still gives two valid wrap
// modes.
void eTexture::GetWrapModes(_GXTexWrapMode* s, _GXTexWrapMode* t) const
{
    *s = (m_nAddressMode == 1 || m_nAddressMode == 2) ? GX_CLAMP : GX_REPEAT;
    *t = (m_nAddressMode == 1 || m_nAddressMode == 3) ? GX_CLAMP : GX_REPEAT;
}
