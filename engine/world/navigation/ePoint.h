#pragma once
// A named locator placed in the data: a frame and one 32-bit value.

#include "core/objects/cObject.h"
#include "math/mOCS.h"

class ePoint : public cObject
{
    SNOW_TYPE(ePoint)
public:
    static constexpr unsigned int kDefaultValue = 0xFF4000;

    // The identity frame at the origin and the default value.
    explicit ePoint(cBase* owner);

    // cBase: block version 2: the object part, position, right, forward and up rows, the value. Another
    // version is skipped and leaves the point as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, the frame and the value.
    void AssignCopy(const cBase* source) override;

    const mOCS& GetFrame() const { return m_frame; }

    mOCS m_frame;
    // Stored and copied as read; this engine gives it no meaning.
    unsigned int m_nValue;
};
