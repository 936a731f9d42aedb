#pragma once
// Animates a texture's coordinates over time: either a flip-book stepping through the cells of a texture laid
// out as a grid of frames, or a continuous transform whose scale, offset and rotation each follow a wave.
// Materials hold one by value or as an owned sub-object read from their file.

#include "core/objects/cBase.h"
#include "core/system/cTimeValue.h"
#include "math/mWaveGen.h"

class mMatrix4;

class eTexCoordGen : public cBase
{
    SNOW_TYPE(eTexCoordGen)
public:
    enum eMode : signed char
    {
        kModeFlipBook = 0,
        kModeWaves = 1,
    };

    // Waves, one cell (1 x 1), frames 0 to 0 at 1 per second; scales 1, offsets and rotation 0: the identity.
    explicit eTexCoordGen(cBase* owner);
    // The six bytes and the five waves.
    eTexCoordGen& operator=(const eTexCoordGen& other);

    // cBase: block version 2: mode, columns, rows, first frame, last frame, frame rate (a byte each), then the
    // five waves, each its type followed by base, amplitude, phase and frequency. Columns and rows of 0 read
    // as 1. A refused or short block leaves the generator as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;

    // The texture matrix at time (row vectors: a coordinate (u, v, 0, 1) times the matrix). A mode other than
    // flip-book or waves leaves out as it is, so callers pass it filled (the identity).
    void GetTextureMatrix(cTimeValue time, mMatrix4* out) const;

    // Fields, in order.
    signed char m_nMode;
    unsigned char m_nColumns;
    unsigned char m_nRows;
    unsigned char m_nFirstFrame;
    unsigned char m_nLastFrame;
    // Cells per second.
    unsigned char m_nFrameRate;
    mWaveGen m_scaleU;
    mWaveGen m_scaleV;
    mWaveGen m_offsetU;
    mWaveGen m_offsetV;
    // In turns: 1 is a full turn.
    mWaveGen m_rotation;
};
