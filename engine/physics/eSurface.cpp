/*
 * Copies, loads and traverses a collision surface. The reader accepts block versions 6 to 14 and
 * takes the fields in file order, each group guarded by the versions that carry it. The property
 * table is held by handle, and reference visits pass through the surface to that table.
 */
#include "engine/physics/eSurface.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(eSurface, cObject, 57, "Surfaces", "srf", 0x05)

eSurface& eSurface::operator=(const eSurface& other)
{
    if (this == &other) {
        return *this;
    }
    cObject::operator=(other);
    m_nCollisionMask = other.m_nCollisionMask;
    m_nFlags = other.m_nFlags;
    m_hPropertyTable = other.m_hPropertyTable;
    m_nPropertyIndex = other.m_nPropertyIndex;
    m_fSlideGravityScale = other.m_fSlideGravityScale;
    m_fSlideMinSpeed = other.m_fSlideMinSpeed;
    m_bGeometrySpaceConveyor = other.m_bGeometrySpaceConveyor;
    m_fConveyorHeading = other.m_fConveyorHeading;
    m_fConveyorSpeed = other.m_fConveyorSpeed;
    m_nColour = other.m_nColour;
    return *this;
}

bool eSurface::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 14);
    const unsigned int version = block.GetVersion();
    // The base part is read only once the version is accepted. Either failure skips the block, so
    // the file is left past it.
    if (version < 6 || version > 14 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    unsigned int ignored = 0;
    file.Read(m_nCollisionMask);
    file.Read(m_nFlags);
    if (version == 6) {
        // These words have no field here but must be consumed, or the colour would be read from
        // the wrong place.
        for (int i = 0; i < 4; ++i) {
            file.Read(ignored);
        }
    }
    file.Read(m_nColour);
    if (version == 10 || version == 11) {
        for (int i = 0; i < 3; ++i) {
            file.Read(ignored);
        }
    }
    // Older versions leave the table handle and index as they were. Version 11, for example,
    // passes over three words, then goes straight to the slide and conveyor values.
    if (version >= 12) {
        m_hPropertyTable = cHandle();
        m_hPropertyTable.Read(block, cMemPool::GetPoolFromPtr(this));
        file.Read(m_nPropertyIndex);
    }
    if (version >= 11) {
        file.Read(m_fSlideGravityScale);
        file.Read(m_fSlideMinSpeed);
        file.Read(m_fConveyorHeading);
        file.Read(m_fConveyorSpeed);
    }
    if (version == 13) {
        unsigned char geometrySpace = 0;
        file.Read(geometrySpace);
        m_bGeometrySpaceConveyor = geometrySpace != 0;
        if (m_bGeometrySpaceConveyor) {
            // The flag is added to the word read earlier from the same block, so the other bits
            // survive.
            m_nFlags |= kGeometrySpaceConveyor;
        }
    }
    return true;
}

void eSurface::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    cObject* table = m_hPropertyTable.Get();
    if (table == nullptr) {
        return;
    }
    // A table already visited under these flags is reported to the callback but not entered again,
    // which keeps shared tables from being walked twice.
    if (table->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(this, table, context);
        }
    } else {
        table->VisitReferences(flags, this, visit, context, mode);
    }
}
