#pragma once
// The pixel model's test fixture: a pixel-space set-up, a display-list writer and small helpers that the
// pixel-model tests share.

#include "platform/gx/GX.h"
#include "platform/gx/GXControl.h"
#include "platform/gx/MTX.h"
#include "tools/testsupport/Digest.h"
#include "tools/testsupport/GXPixelSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace gx = platform::gx;

// Builds display lists of vertex format 2 (position f32, colour RGBA8, texture f32; big-endian).
class ListWriter
{
public:
    void Begin(_GXPrimitive primitive, int count)
    {
        m_bytes.push_back(0x00);
        m_bytes.push_back(static_cast<std::uint8_t>(static_cast<int>(primitive) | static_cast<int>(GX_VTXFMT2)));
        m_bytes.push_back(static_cast<std::uint8_t>(count >> 8));
        m_bytes.push_back(static_cast<std::uint8_t>(count));
    }
    void Vertex(float x, float y, float z, GXColor c, float s = 0.0f, float t = 0.0f)
    {
        Float(x);
        Float(y);
        Float(z);
        m_bytes.insert(m_bytes.end(), {c.r, c.g, c.b, c.a});
        Float(s);
        Float(t);
    }
    // A screen rectangle at depth d: corners (x0, y0) top left to (x1, y1), texture (0, 0) to (1, 1).
    void Rect(float x0, float y0, float x1, float y1, float d, GXColor c)
    {
        Begin(GX_QUADS, 4);
        Vertex(x0, y0, -d, c, 0, 0);
        Vertex(x1, y0, -d, c, 1, 0);
        Vertex(x1, y1, -d, c, 1, 1);
        Vertex(x0, y1, -d, c, 0, 1);
    }
    void Call()
    {
        while (m_bytes.size() % 32 != 0) {
            m_bytes.push_back(0);
        }
        GXCallDisplayList(m_bytes.data(), static_cast<std::uint32_t>(m_bytes.size()));
        m_bytes.clear();
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    void Float(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    std::vector<std::uint8_t> m_bytes;
};

inline bool Same(GXColor a, GXColor b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline std::string Text(GXColor c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%u, %u, %u, %u)", c.r, c.g, c.b, c.a);
    return text;
}

// Pixel space: x and y are frame-buffer pixels (y down), depth d is given as z = -d.
class GXPixelModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gx::Reset();
        snowtools::SetUpPixelSpace();
    }
    void TearDown() override { gx::Reset(); }

    // Stage 0 = rasterised colour x texture, alpha alike, from texture map 0 on coordinate 0.
    void ModulateTexture(GXTexObj* tex)
    {
        GXLoadTexObj(tex, GX_TEXMAP0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    }

    ListWriter list;
};

// The reference tests keep their expected images and textures as digests.
class Digest : public snowtools::Digest
{
public:
    using snowtools::Digest::Add;
    void Add(GXColor c) { Add(&c, sizeof c); }
};

// The digest of the whole frame buffer: colour with alpha as the current pixel format reads it, and depth.
inline std::uint64_t FrameDigest()
{
    Digest d;
    for (int y = 0; y < gx::kEfbHeight; ++y) {
        for (int x = 0; x < gx::kEfbWidth; ++x) {
            d.Add(gx::ReadColor(x, y));
            d.Add(gx::ReadDepth(x, y));
        }
    }
    return d.Value();
}
