/*
 * Computes the matrix that moves a texture's coordinates at a given time. Read fills a temporary
 * generator and assigns it as a whole. GetTextureMatrix then branches on the mode: the flip-book
 * turns time into a frame number and that into a grid cell, while the waves mode evaluates five
 * waves and builds a scale, a turn and a shift around the texture's centre. Nothing is stored
 * between calls, so callers may ask for times in any order.
 */
#include "engine/render/texture/eTexCoordGen.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "math/mBasis.h"
#include "math/mMatrix4.h"

SNOW_DEFINE_TYPE(eTexCoordGen, cBase, 71)

namespace {

// Base 0 and amplitude 1 suit both constant types used by the constructor: the type alone decides
// whether the wave stays at 1, for the scales, or at 0, for the offsets and the rotation.
mWaveGen MakeWave(int type)
{
    mWaveGen wave;
    wave.base = 0.0f;
    wave.amplitude = 1.0f;
    wave.phase = 0.0f;
    wave.frequency = 1.0f;
    wave.type = type;
    return wave;
}

// A wave record: the type first in the file, then the four values.
bool ReadWave(cReadBlock& block, mWaveGen* wave)
{
    unsigned int type = 0;
    // A short read leaves the wave partly filled. Read passes the waves of its temporary, which it
    // then drops.
    if (!block.Read(type) || !block.Read(wave->base) || !block.Read(wave->amplitude) || !block.Read(wave->phase) ||
        !block.Read(wave->frequency)) {
        return false;
    }
    wave->type = static_cast<int>(type);
    return true;
}

} // namespace

eTexCoordGen::eTexCoordGen(cBase* owner)
    : cBase(owner), m_nMode(kModeWaves), m_nColumns(1), m_nRows(1), m_nFirstFrame(0), m_nLastFrame(0), m_nFrameRate(1),
      m_scaleU(MakeWave(mWaveGen::kConstantPeak)), m_scaleV(MakeWave(mWaveGen::kConstantPeak)),
      m_offsetU(MakeWave(mWaveGen::kConstant)), m_offsetV(MakeWave(mWaveGen::kConstant)),
      m_rotation(MakeWave(mWaveGen::kConstant))
{
}

eTexCoordGen& eTexCoordGen::operator=(const eTexCoordGen& other)
{
    // The cBase part is not assigned, so the owner stays as it is. Read relies on this, because
    // its temporary has a null owner.
    m_nMode = other.m_nMode;
    m_nColumns = other.m_nColumns;
    m_nRows = other.m_nRows;
    m_nFirstFrame = other.m_nFirstFrame;
    m_nLastFrame = other.m_nLastFrame;
    m_nFrameRate = other.m_nFrameRate;
    m_scaleU = other.m_scaleU;
    m_scaleV = other.m_scaleV;
    m_offsetU = other.m_offsetU;
    m_offsetV = other.m_offsetV;
    m_rotation = other.m_rotation;
    return *this;
}

bool eTexCoordGen::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    eTexCoordGen read(nullptr);
    if (!block.Read(read.m_nMode) || !block.Read(read.m_nColumns) || !block.Read(read.m_nRows) ||
        !block.Read(read.m_nFirstFrame) || !block.Read(read.m_nLastFrame) || !block.Read(read.m_nFrameRate) ||
        !ReadWave(block, &read.m_scaleU) || !ReadWave(block, &read.m_scaleV) || !ReadWave(block, &read.m_offsetU) ||
        !ReadWave(block, &read.m_offsetV) || !ReadWave(block, &read.m_rotation)) {
        block.Skip();
        return false;
    }
    // The flip-book divides by both.
    if (read.m_nColumns == 0) {
        read.m_nColumns = 1;
    }
    if (read.m_nRows == 0) {
        read.m_nRows = 1;
    }
    *this = read;
    return block.Finish();
}

void eTexCoordGen::AssignCopy(const cBase* source)
{
    if (const eTexCoordGen* other = dcast<const eTexCoordGen*>(source)) {
        *this = *other;
    }
}

void eTexCoordGen::GetTextureMatrix(cTimeValue time, mMatrix4* out) const
{
    const float t = time.GetSeconds();
    if (m_nMode == kModeFlipBook) {
        // A generator assigned in code may still hold a zero grid size.
        const int columns = m_nColumns > 0 ? m_nColumns : 1;
        const int rows = m_nRows > 0 ? m_nRows : 1;
        // Saturated because rate times time can exceed an int. With rate 10, time 1.5 s and frames
        // 2 to 9: 15 frames have passed, the cycle is 8 long, 15 % 8 = 7, and the frame shown is
        // 9.
        const int frames = cSaturateCast<int>(static_cast<float>(m_nFrameRate) * t);
        const int count = static_cast<int>(m_nLastFrame) - static_cast<int>(m_nFirstFrame) + 1;
        // A last frame below the first leaves no cycle: the first frame stays.
        const int frame = m_nFirstFrame + (count > 0 ? frames % count : 0);
        // Frames past the end of the grid start over: on a 4 x 4 grid frame 17 shows cell 1. Cells
        // run along a row first, so cell 9 is row 2, column 1.
        const int cell = frame % (columns * rows);
        const int row = cell / columns;
        const int column = cell % columns;
        *out = mMatrix4::Identity();
        // Shrinks the 0 to 1 range to one cell, and the last matrix row moves it there. Cell 9 of
        // a 4 x 4 grid gives scales of 0.25 and a shift of (0.25, 0.5).
        out->m[0][0] = 1.0f / static_cast<float>(columns);
        out->m[1][1] = 1.0f / static_cast<float>(rows);
        out->m[3][0] = static_cast<float>(column) / static_cast<float>(columns);
        out->m[3][1] = static_cast<float>(row) / static_cast<float>(rows);
        // With the next line this makes the third output 1 for a coordinate (u, v, 0, 1), the same
        // as in the waves branch.
        out->m[2][2] = 0.0f;
        out->m[3][2] = 1.0f;
        return;
    }
    if (m_nMode != kModeWaves) {
        return;
    }
    const float su = m_scaleU.Calculate(t);
    const float sv = m_scaleV.Calculate(t);
    const float ou = m_offsetU.Calculate(t);
    const float ov = m_offsetV.Calculate(t);
    const float r = m_rotation.Calculate(t);
    mBasis b;
    // The wave counts turns and SetH takes degrees: 0.25 becomes 90.
    b.SetH(360.0f * r);
    out->m[0][0] = b.right.x * su;
    out->m[0][1] = b.right.y * su;
    // This branch writes all sixteen elements, so nothing the caller had in the matrix remains.
    out->m[0][2] = 0.0f;
    out->m[0][3] = 0.0f;
    out->m[1][0] = b.forward.x * sv;
    out->m[1][1] = b.forward.y * sv;
    out->m[1][2] = 0.0f;
    out->m[1][3] = 0.0f;
    out->m[2][0] = b.up.x;
    out->m[2][1] = b.up.y;
    out->m[2][2] = 0.0f;
    out->m[2][3] = 0.0f;
    // The texture's centre (0.5, 0.5) stays put under the scale and rotation, then moves by the offsets.
    out->m[3][0] = 0.5f + ou - 0.5f * (su * b.right.x + sv * b.forward.x);
    // With sv 2, no turn and ov 0 this is 0.5 - 0.5 x 2 = -0.5. A v from 0 to 1 then maps to -0.5
    // to 1.5, and 0.5 stays at 0.5.
    out->m[3][1] = 0.5f + ov - 0.5f * (su * b.right.y + sv * b.forward.y);
    out->m[3][2] = 1.0f;
    out->m[3][3] = 1.0f;
}
