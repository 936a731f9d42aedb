#include "engine/render/text/eSprite.h"

#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_TYPE(eSprite, cObject, 61, "Sprites", "spr", 5)

eSprite::eSprite(cBase* owner)
    : cObject(owner), m_size(32.0f, 32.0f), m_texCoord1(0.0f, 0.0f), m_texCoord2(1.0f, 1.0f), m_offset(0.0f, 0.0f)
{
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
