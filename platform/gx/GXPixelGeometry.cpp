// The pixel model's vertices: transform and lighting into clip space, clipping against the near and far planes
// and a guard band, and the viewport mapping to fixed-point screen positions.

#include "platform/gx/GXPixelGeometry.h"

#include "platform/gx/GXPixelShared.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::gx::pixel {
namespace {

// The 3 x 4 matrix of an identifier (identity when the identifier names nothing loaded).
void MatrixRows(const Matrix* table, std::uint32_t id, std::uint32_t first, float out[3][4])
{
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(out, identity, sizeof identity);
    if (id < first || (id - first) % 3 != 0 || (id - first) / 3 >= 10) {
        return;
    }
    const Matrix& m = table[(id - first) / 3];
    if (m.loaded) {
        std::memcpy(out, m.m, sizeof m.m);
    }
}

// Colour channel output for one of colour / alpha: material x clamp(ambient + lights). Lights that need
// normals (diffuse or specular functions) contribute nothing: the direct formats here carry no normals.
int Channel(const State& s, const ChanCtrl& ctrl, int chan, int component, const std::uint8_t vertex[4])
{
    const GXColor& matReg = s.matColor[chan];
    const GXColor& ambReg = s.ambColor[chan];
    const std::uint8_t matRegC[4] = {matReg.r, matReg.g, matReg.b, matReg.a};
    const std::uint8_t ambRegC[4] = {ambReg.r, ambReg.g, ambReg.b, ambReg.a};
    const int mat = ctrl.matSrc == GX_SRC_VTX ? vertex[component] : matRegC[component];
    if (!ctrl.enable) {
        return mat;
    }
    int sum = ctrl.ambSrc == GX_SRC_VTX ? vertex[component] : ambRegC[component];
    if (ctrl.diffuse == GX_DF_NONE && ctrl.attenuation == GX_AF_NONE) {
        for (int i = 0; i < 8; ++i) {
            if ((ctrl.lightMask & (1u << i)) != 0) {
                const GXColor& lc = s.lights[i].color;
                const std::uint8_t l[4] = {lc.r, lc.g, lc.b, lc.a};
                sum += l[component];
            }
        }
    }
    return (mat * Clamp(sum, 0, 255) + 127) / 255;
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    ClipVertex r;
    const float* fa = &a.clip[0];
    const float* fb = &b.clip[0];
    float* fr = &r.clip[0];
    constexpr int n = sizeof(ClipVertex) / sizeof(float);
    static_assert(sizeof(ClipVertex) == n * sizeof(float), "a clip vertex is only floats");
    for (int i = 0; i < n; ++i) {
        fr[i] = fa[i] + (fb[i] - fa[i]) * t;
    }
    return r;
}

// Near, far and a guard band eight viewports wide each way: what lies beyond cannot be seen and would
// overflow the fixed-point screen coordinates.
constexpr float kGuard = 8.0f;

float PlaneDistance(const ClipVertex& v, int plane)
{
    const float* c = v.clip;
    switch (plane) {
    case 0:
        return c[2]; // z >= 0
    case 1:
        return c[3] - c[2]; // z <= w
    case 2:
        return c[0] + kGuard * c[3];
    case 3:
        return kGuard * c[3] - c[0];
    case 4:
        return c[1] + kGuard * c[3];
    default:
        return kGuard * c[3] - c[1];
    }
}

// Puts a vertex made by clipping exactly on its plane. Rounding in the intersection of far-off vertices can
// leave it well outside, where a later plane would throw away what the triangle covers.
void PutOnPlane(ClipVertex& v, int plane)
{
    float* c = v.clip;
    switch (plane) {
    case 0:
        c[2] = 0.0f;
        break;
    case 1:
        c[2] = c[3];
        break;
    case 2:
        c[0] = -kGuard * c[3];
        break;
    case 3:
        c[0] = kGuard * c[3];
        break;
    case 4:
        c[1] = -kGuard * c[3];
        break;
    default:
        c[1] = kGuard * c[3];
        break;
    }
}

// A vertex by the current position matrix and the projection, its colour channels lit and its texture
// coordinates generated.
ClipVertex Transform(const State& s, const InVertex& in)
{
    ClipVertex out{};
    float m[3][4];
    MatrixRows(s.posMtx, s.currentMtx, GX_PNMTX0, m);
    float v[3];
    for (int r = 0; r < 3; ++r) {
        v[r] = m[r][0] * in.pos[0] + m[r][1] * in.pos[1] + m[r][2] * in.pos[2] + m[r][3];
    }
    const float* p = s.projection;
    if (s.projectionType == GX_PERSPECTIVE) {
        out.clip[0] = p[0] * v[0] + p[1] * v[2];
        out.clip[1] = p[2] * v[1] + p[3] * v[2];
        out.clip[2] = p[4] * v[2] + p[5];
        out.clip[3] = -v[2];
    } else {
        out.clip[0] = p[0] * v[0] + p[1];
        out.clip[1] = p[2] * v[1] + p[3];
        out.clip[2] = p[4] * v[2] + p[5];
        out.clip[3] = 1.0f;
    }

    const ChanCtrl* colour[2] = {&s.color0, &s.color1};
    const ChanCtrl* alpha[2] = {&s.alpha0, &s.alpha1};
    for (int c = 0; c < 2; ++c) {
        if (c >= s.numChans) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            out.chan[c][k] = static_cast<float>(Channel(s, *colour[c], c, k, in.color));
        }
        out.chan[c][3] = static_cast<float>(Channel(s, *alpha[c], c, 3, in.color));
    }

    for (int g = 0; g < s.numTexGens && g < kTexCoords; ++g) {
        const TexGen& gen = s.texGens[g];
        float src[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (gen.source >= GX_TG_TEX0 && gen.source <= GX_TG_TEX7) {
            src[0] = in.tex[gen.source - GX_TG_TEX0][0];
            src[1] = in.tex[gen.source - GX_TG_TEX0][1];
        } else if (gen.source == GX_TG_POS) {
            src[0] = in.pos[0];
            src[1] = in.pos[1];
            src[2] = in.pos[2];
        }
        float tm[3][4];
        MatrixRows(s.texMtx, gen.matrix, GX_TEXMTX0, tm);
        if (gen.type == GX_TG_MTX2x4 || gen.type == GX_TG_MTX3x4) {
            for (int r = 0; r < 3; ++r) {
                out.tc[g][r] = tm[r][0] * src[0] + tm[r][1] * src[1] + tm[r][2] * src[2] + tm[r][3] * src[3];
            }
            if (gen.type == GX_TG_MTX2x4) {
                out.tc[g][2] = 1.0f;
            }
        } else {
            out.tc[g][0] = src[0];
            out.tc[g][1] = src[1];
            out.tc[g][2] = 1.0f;
        }
    }
    return out;
}

} // namespace

void TransformAll(const State& s, const InVertex* in, std::size_t n, ClipVertex* out)
{
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = Transform(s, in[i]);
    }
}

void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, ClippedPolygon& out)
{
    const ClipVertex** corner = out.corner;
    corner[0] = &a;
    corner[1] = &b;
    corner[2] = &c;
    std::size_t corners = 3;
    // Most triangles lie inside every plane and are drawn as they are.
    bool inside = true;
    for (int plane = 0; plane < 6 && inside; ++plane) {
        inside = PlaneDistance(a, plane) >= 0.0f && PlaneDistance(b, plane) >= 0.0f && PlaneDistance(c, plane) >= 0.0f;
    }
    ClipVertex* poly = out.room[0];
    ClipVertex* next = out.room[1];
    if (!inside) {
        poly[0] = a;
        poly[1] = b;
        poly[2] = c;
    }
    for (int plane = 0; plane < 6 && corners > 0 && !inside; ++plane) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < corners && kept + 2 <= kMaxCorners; ++i) {
            const ClipVertex& p = poly[i];
            const ClipVertex& q = poly[(i + 1) % corners];
            const float dp = PlaneDistance(p, plane);
            const float dq = PlaneDistance(q, plane);
            const bool pin = dp >= 0.0f;
            const bool qin = dq >= 0.0f;
            if (pin) {
                next[kept++] = p;
            }
            if (pin != qin) {
                next[kept] = Lerp(p, q, dp / (dp - dq));
                PutOnPlane(next[kept++], plane);
            }
        }
        std::swap(poly, next);
        corners = kept + 2 <= kMaxCorners ? kept : 0;
        for (std::size_t i = 0; i < corners; ++i) {
            corner[i] = &poly[i];
        }
    }
    out.corners = corners;
    out.inside = inside;
}

} // namespace platform::gx::pixel
