#pragma once
// Collision surfaces: the material a piece of geometry reports on its contacts. The class is
// abstract; the game's own surface class is what data files create.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

// A collision material resource ("Surfaces", "srf"); not created by itself.
class eSurface : public cObject
{
    SNOW_TYPE(eSurface)
public:
    enum eFlags : unsigned int
    {
        kNonSolid = 0x1,
        kSlide = 0x2,
        kConveyor = 0x8,
        kNoWallWalk = 0x10,
        kGeometrySpaceConveyor = 0x20,
    };

    explicit eSurface(cBase* owner) : cObject(owner) {}
    eSurface(const eSurface&) = delete;
    // The object part and every surface field, the table handle word as it is.
    eSurface& operator=(const eSurface& other);

    // cBase: a block of version 6 to 14: the object part, mask, flags, the colour and, by
    // version, the table reference, slide and conveyor fields. Fields a version does not carry keep
    // their values. Another version, or an object part that fails, leaves the file at the block's
    // end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the property table.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    unsigned int m_nCollisionMask = 1;
    unsigned int m_nFlags = 0;
    cHandle m_hPropertyTable;
    unsigned int m_nPropertyIndex = 0;
    float m_fSlideGravityScale = 1.0f;
    float m_fSlideMinSpeed = 5.0f;
    bool m_bGeometrySpaceConveyor = false;
    float m_fConveyorHeading = 0.0f;
    float m_fConveyorSpeed = 0.0f;
    unsigned int m_nColour = 0xFFA0A0A0u;
};
