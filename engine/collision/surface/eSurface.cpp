/*
 * Copies a collision surface, loads it from a versioned block and reports the property table it
 * refers to. Read takes the object part first, then gathers the surface fields in locals that
 * start from the present values. It stores them together once the block has proved long enough, so
 * the order of the reads is the file layout and must not change. The table is held by handle and
 * looked up on each visit.
 */
#include "engine/collision/surface/eSurface.h"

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
    // The version is tested first, so a refused block has none of its object part read.
    if (version < 6 || version > 14 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The fields are read into locals and kept only when the whole block was there: a block cut short leaves
    // the surface as it was.
    unsigned int mask = m_nCollisionMask;
    unsigned int flags = m_nFlags;
    unsigned int colour = m_nColour;
    cHandle table = m_hPropertyTable;
    unsigned int propertyIndex = m_nPropertyIndex;
    float slideGravityScale = m_fSlideGravityScale;
    float slideMinSpeed = m_fSlideMinSpeed;
    float conveyorHeading = m_fConveyorHeading;
    float conveyorSpeed = m_fConveyorSpeed;
    bool geometrySpace = m_bGeometrySpaceConveyor;
    unsigned int ignored = 0;
    bool ok = block.Read(mask) && block.Read(flags);
    // Version 6 has four more words between the flags and the colour; they are read only to reach
    // the colour.
    for (int i = 0; ok && version == 6 && i < 4; ++i) {
        ok = block.Read(ignored);
    }
    ok = ok && block.Read(colour);
    // Versions 10 and 11 carry three words after the colour that are dropped. A version 11 block
    // thus runs mask, flags, colour, three dropped words, four floats, with no table reference.
    for (int i = 0; ok && (version == 10 || version == 11) && i < 3; ++i) {
        ok = block.Read(ignored);
    }
    if (ok && version >= 12) {
        // A reference takes at least its two type words.
        ok = file.GetCurrentPos() + 4 <= block.GetEnd();
        if (ok) {
            table = cHandle();
            table.Read(block, cMemPool::GetPoolFromPtr(this));
            ok = block.Read(propertyIndex);
        }
    }
    if (ok && version >= 11) {
        ok = block.Read(slideGravityScale) && block.Read(slideMinSpeed) && block.Read(conveyorHeading) &&
             block.Read(conveyorSpeed);
    }
    // Version 13 alone stores this switch as a byte of its own. A nonzero byte also sets the flag
    // bit, while a zero byte leaves the flags as read.
    if (ok && version == 13) {
        unsigned char byte = 0;
        ok = block.Read(byte);
        geometrySpace = byte != 0;
        if (geometrySpace) {
            flags |= kGeometrySpaceConveyor;
        }
    }
    // The result of the table reference's read is not tested above, so the position shows whether
    // it ran past the block's end.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_nCollisionMask = mask;
    m_nFlags = flags;
    m_nColour = colour;
    m_hPropertyTable = table;
    m_nPropertyIndex = propertyIndex;
    m_fSlideGravityScale = slideGravityScale;
    m_fSlideMinSpeed = slideMinSpeed;
    m_fConveyorHeading = conveyorHeading;
    m_fConveyorSpeed = conveyorSpeed;
    m_bGeometrySpaceConveyor = geometrySpace;
    return block.Finish();
}

void eSurface::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    cObject* table = m_hPropertyTable.Get();
    if (table == nullptr) {
        return;
    }
    // A table shared by several surfaces is walked once per pass; later surfaces only report their
    // link to it.
    if (table->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(this, table, context);
        }
    } else {
        table->VisitReferences(flags, this, visit, context, mode);
    }
}
