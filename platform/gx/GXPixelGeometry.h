#pragma once
// The pixel model's vertices (internal to platform/gx): vertices as the stream gives them, transformed and lit
// into clip space, triangles clipped against the near and far planes and a guard band, and their corners mapped
// to the screen.

#include "platform/gx/GXControl.h"
#include "platform/gx/GXPixelShared.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::gx::pixel {

constexpr int kTexCoords = 8;

// A vertex as the stream gives it.
struct InVertex
{
    float pos[3] = {0.0f, 0.0f, 0.0f};
    std::uint8_t color[4] = {255, 255, 255, 255};
    float tex[kTexCoords][2] = {};
};

// A vertex ready for clipping: clip position and every attribute interpolated across the primitive.
struct ClipVertex
{
    float clip[4];
    float chan[2][4];        // colour channels 0 and 1, red, green, blue, alpha on 0-255
    float tc[kTexCoords][3]; // generated s, t, q
};

// A clipped vertex on the screen.
struct ScreenVertex
{
    long long x, y; // sixteenths of a pixel
    double z;       // normalised depth 0-1
    double invW;
    const ClipVertex* v;
};

// A triangle ready to fill: its corners on the screen, turned so that twice its area is positive.
struct ScreenTriangle
{
    ScreenVertex a, b, c;
    long long area;
};

// Transforms n vertices into out by the current position matrix and the projection, lighting their colour
// channels and generating their texture coordinates. One call a primitive, not a vertex: the transform is
// inlined into the loop.
void TransformAll(const State& s, const InVertex* in, std::size_t n, ClipVertex* out);

// Each of the six planes adds at most one corner to a clipped triangle's convex polygon, so nine hold it. A
// polygon that rounding made to cross a plane more than twice and that would outgrow this room is dropped as
// clipped away.
constexpr std::size_t kMaxCorners = 16;

// A triangle clipped against the near and far planes and the guard band: its polygon's corners, the triangle's
// own where it lies inside every plane (most do), else corners made in the room here. Fewer than three corners:
// clipped away.
struct ClippedPolygon
{
    const ClipVertex* corner[kMaxCorners];
    std::size_t corners;
    bool inside;
    ClipVertex room[2][kMaxCorners];
};
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClippedPolygon& out);

// A clipped corner mapped through the viewport, in sixteenths of a pixel.
[[gnu::always_inline]] inline ScreenVertex ToScreen(const float viewport[6], const ClipVertex& p)
{
    const float* vp = viewport;
    const double w = p.clip[3] > 0.0f ? p.clip[3] : 1e-30;
    const double xn = p.clip[0] / w;
    const double yn = p.clip[1] / w;
    const double xw = vp[0] + (xn + 1.0) * 0.5 * vp[2];
    const double yw = vp[1] + (1.0 - yn) * 0.5 * vp[3];
    // Kept within a million pixels, so that the edge functions' products stay far inside 64 bits even
    // for absurd viewports.
    constexpr long long kLimit = 1LL << 24;
    return ScreenVertex{std::clamp(SafeFloor(xw * 16.0 + 0.5), -kLimit, kLimit),
                        std::clamp(SafeFloor(yw * 16.0 + 0.5), -kLimit, kLimit), p.clip[2] / w, 1.0 / w, &p};
}

// Twice the area of the fan of triangles from the first corner, positive where the polygon runs clockwise as
// seen (y down): a front face.
[[gnu::always_inline]] inline long long TwiceArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

} // namespace platform::gx::pixel
