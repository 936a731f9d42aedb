/*
 * Loads, copies and walks the references of one set of fog, sky and weather settings. Loading
 * gathers the values in locals and stores them together at the end; copying takes them from
 * another object of the same type. The sky is the one object referenced here, so the reference
 * walk has a single step after the base class part.
 */
#include "engine/world/scene/eRoomEnvironment.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eRoomEnvironment, cObject, 565, "RoomEnvironments", "re", 0)

eRoomEnvironment::eRoomEnvironment(cBase* owner) : cObject(owner) {}

eRoomEnvironment::~eRoomEnvironment() = default;

bool eRoomEnvironment::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<cObject>(this, pool, 2)) {
        return false;
    }
    bool fogOn = false;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    unsigned int colour = 0;
    if (!block.Read(fogOn) || !block.Read(fogStart) || !block.Read(fogEnd) || !block.Read(colour)) {
        block.Skip();
        return false;
    }
    cHandle sky;
    sky.Read(block, pool);
    bool weatherOn = false;
    int ticks = 0;
    if (!block.Read(weatherOn) || !block.Read(ticks)) {
        block.Skip();
        return false;
    }
    // These fields change only from here on, so a read that fails earlier leaves them at their
    // previous values.
    m_bFogOn = fogOn;
    m_fFogStart = fogStart;
    m_fFogEnd = fogEnd;
    m_fogColor = eColor(colour);
    m_sky = sky;
    m_bWeatherOn = weatherOn;
    m_transitionTime = cTimeValue(ticks);
    return block.Finish();
}

void eRoomEnvironment::AssignCopy(const cBase* source)
{
    // A source of another type gives null here and nothing is copied.
    if (const eRoomEnvironment* other = dcast<const eRoomEnvironment*>(source)) {
        cObject::operator=(*other);
        m_transitionTime = other->m_transitionTime;
        m_bFogOn = other->m_bFogOn;
        m_fFogStart = other->m_fFogStart;
        m_fFogEnd = other->m_fFogEnd;
        m_fogColor = other->m_fogColor;
        m_sky = other->m_sky;
        m_bWeatherOn = other->m_bWeatherOn;
        m_nLastCullId = other->m_nLastCullId;
    }
}

void eRoomEnvironment::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    cObject* sky = m_sky.Get();
    if (sky == nullptr) {
        return;
    }
    // A sky already visited is only reported to the callback, with this object as referrer, and
    // not walked into again.
    if (sky->WasReferenceVisited(flags & cObject::kVisitMask)) {
        if (visit != nullptr) {
            visit(this, sky, context);
        }
    } else {
        sky->VisitReferences(flags, this, visit, context, mode);
    }
}
