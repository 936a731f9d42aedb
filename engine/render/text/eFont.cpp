/*
 * Loads a bitmap font from its data file, derives per-page texture reciprocals and the ellipsis
 * width from it, and answers glyph lookups. Read fills the page materials, metrics and character
 * table and then runs Reset, which rebuilds the derived values from them. Those values go stale if
 * pages or characters change without another Reset. GetKern serves both Reset and the text layout,
 * and depends on the character table being in ascending code order.
 */
#include "engine/render/text/eFont.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eTexture.h"

SNOW_DEFINE_TYPE(eFont, cObject, 64, "Fonts", "fnt", 5)
SNOW_DEFINE_TYPE(eFontGroup, cGroup, 65, nullptr, nullptr, cGroup::kGroupTypeFlags)

bool eFontCharKern::Read(cReadBlock& block)
{
    std::uint16_t c = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t bytes[7] = {};
    // The whole record is read into locals before a member is assigned, so a failed read leaves
    // the record as it was.
    if (!block.Read(c) || !block.Read(x) || !block.Read(y)) {
        return false;
    }
    for (std::uint8_t& b : bytes) {
        if (!block.Read(b)) {
            return false;
        }
    }
    m_nChar = c;
    // The low 12 bits are kept and moved up by four: 0x0123 is stored as 0x1230, and GetPageX
    // shifts it back to 0x123.
    m_nPageX = static_cast<std::uint16_t>((x & 0x0FFFu) << 4);
    m_nPageY = static_cast<std::uint16_t>((y & 0x0FFFu) << 4);
    m_nWidth = bytes[0];
    m_nHeight = bytes[1];
    m_nYOffset = static_cast<std::int8_t>(bytes[2]);
    m_nLeftBearing = static_cast<std::int8_t>(bytes[3]);
    m_nAdvance = bytes[4];
    m_nRightBearing = static_cast<std::int8_t>(bytes[5]);
    m_nPage = bytes[6];
    return true;
}

eFont::eFont(cBase* owner) : cObject(owner) {}

eFont::~eFont()
{
    m_pageInfo.RemoveAll();
    m_chars.RemoveAll();
    m_pageMaterials.RemoveAll();
}

bool eFont::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 8);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so for an unsupported one the object part is not read at all.
    if (version < 5 || version > 8 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    bool ok = true;
    if (version == 8) {
        ok = m_pageMaterials.Read(block);
    } else if (m_pageMaterials.GetSize() == 1 || m_pageMaterials.SetSize(1, cHandleT<eMaterial>())) {
        m_pageMaterials[0].Read(block, pool);
    } else {
        ok = false;
    }
    ok = ok && block.Read(m_fScale) && block.Read(m_fNominalSize) && block.Read(m_fLineHeight) &&
         block.Read(m_nValueA) && block.Read(m_fBaselineOffset);
    if (ok && version == 8) {
        ok = m_chars.Read(block);
    } else if (ok) {
        // Older fonts carry no character table this reader uses.
        block.Skip();
    }
    if (!ok) {
        block.Skip();
    }
    // The page info follows the pages read, even from a damaged block.
    Reset(pool, false);
    const bool inside = block.Finish();
    return ok && inside;
}

void eFont::Reset(cMemPool*, bool)
{
    const int pages = m_pageMaterials.GetSize();
    // One entry per page. If the array cannot be sized it is emptied, the loop below does nothing
    // and GetPageInfo answers zeros.
    if (m_pageInfo.GetSize() != pages && !m_pageInfo.SetSize(pages, ePageInfo{0.0f, 0.0f})) {
        m_pageInfo.RemoveAll();
    }
    for (int i = 0; i < m_pageInfo.GetSize(); ++i) {
        // A page without a material or first texture keeps zeros, which puts all its texture
        // coordinates at 0.
        ePageInfo info{0.0f, 0.0f};
        const eMaterial* material = m_pageMaterials[i].Get();
        const eTexture* texture = material != nullptr ? material->m_textures[0].Get() : nullptr;
        if (texture != nullptr) {
            info.m_fInvWidth = 1.0f / static_cast<float>(texture->m_nWidth);
            info.m_fInvHeight = 1.0f / static_cast<float>(texture->m_nHeight);
        }
        m_pageInfo[i] = info;
    }
    m_fEllipsisWidth = 0.0f;
    // With an advance of 5 and bearings of 1 and 0 the room is 20 + 3 = 23 font units; a font
    // without a dot keeps 0.
    if (const eFontCharKern* dot = GetKern(u'.')) {
        // Four advances: the room the dots take and a margin after them.
        m_fEllipsisWidth = 4.0f * dot->m_nAdvance + 3.0f * (dot->m_nLeftBearing + dot->m_nRightBearing);
    }
}

void eFont::AssignCopy(const cBase* source)
{
    const eFont* other = dcast<const eFont*>(source);
    if (other == nullptr) {
        return;
    }
    cObject::operator=(*other);
    m_nValueA = other->m_nValueA;
    m_pageMaterials = other->m_pageMaterials;
    m_fScale = other->m_fScale;
    m_fNominalSize = other->m_fNominalSize;
    m_fLineHeight = other->m_fLineHeight;
    m_fBaselineOffset = other->m_fBaselineOffset;
    m_fEllipsisWidth = other->m_fEllipsisWidth;
    m_chars = other->m_chars;
    m_pageInfo = other->m_pageInfo;
}

void eFont::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_pageMaterials, flags, this, visit, context, mode);
}

const eFontCharKern* eFont::GetKern(char16_t c) const
{
    // Binary search: unsorted records would make characters that are present come back as null. An
    // empty table gives high = -1 and skips the loop.
    int low = 0;
    int high = m_chars.GetSize() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const eFontCharKern& kern = m_chars[middle];
        if (kern.m_nChar < c) {
            low = middle + 1;
        } else if (kern.m_nChar > c) {
            high = middle - 1;
        } else {
            return &kern;
        }
    }
    return nullptr;
}

eFont::ePageInfo eFont::GetPageInfo(int page) const
{
    if (page < 0 || page >= m_pageInfo.GetSize()) {
        return ePageInfo{0.0f, 0.0f};
    }
    return m_pageInfo[page];
}
