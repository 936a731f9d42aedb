#include "engine/render/text/eFont.h"

#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_TYPE(eFont, cObject, 64, "Fonts", "fnt", 5)

eFont::eFont(cBase* owner) : cObject(owner) {}

eFont::~eFont()
{
    m_pageInfo.RemoveAll();
    m_chars.RemoveAll();
    m_pageMaterials.RemoveAll();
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
    for (int i = 0; i < m_pageMaterials.GetSize(); ++i) {
        eVisitHandle(m_pageMaterials[i], flags, this, visit, context, mode);
    }
}
