// Display lists in the pixel model: the sizes of the vertex formats' attributes, the reading of direct and
// indexed vertices (indices into the arrays checked against the console's memory), and the decoding of a list.

#include "platform/gx/GXPixelLists.h"

#include "platform/gx/GXPixelGeometry.h"
#include "platform/gx/GXPixelQueue.h"
#include "platform/gx/GXPixelShared.h"

#include "platform/os/MEMPoison.h"
#include "platform/os/OS.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace platform::gx::pixel {
namespace {

int ComponentSize(int type)
{
    switch (type) {
    case GX_U8:
    case GX_S8:
        return 1;
    case GX_U16:
    case GX_S16:
        return 2;
    default:
        return 4;
    }
}

class Reader
{
public:
    Reader(const std::uint8_t* p, std::uint32_t size) : m_p(p), m_end(p + size) {}
    bool Has(std::size_t n) const { return static_cast<std::size_t>(m_end - m_p) >= n; }
    bool AtEnd() const { return m_p >= m_end; }
    std::uint8_t U8() { return *m_p++; }
    std::uint16_t U16()
    {
        const std::uint16_t v = Be16(m_p);
        m_p += 2;
        return v;
    }
    void Skip(std::size_t n) { m_p += n; }
    // One component of the given type, scaled by its fraction bits.
    float Component(int type, int fracBits)
    {
        float v = 0.0f;
        switch (type) {
        case GX_U8:
            v = static_cast<float>(m_p[0]);
            break;
        case GX_S8:
            v = static_cast<float>(static_cast<std::int8_t>(m_p[0]));
            break;
        case GX_U16:
            v = static_cast<float>(Be16(m_p));
            break;
        case GX_S16:
            v = static_cast<float>(static_cast<std::int16_t>(Be16(m_p)));
            break;
        default: {
            const std::uint32_t bits = Be32(m_p);
            std::memcpy(&v, &bits, sizeof v);
            m_p += 4;
            return v;
        }
        }
        m_p += ComponentSize(type);
        return std::ldexp(v, -Clamp(fracBits, 0, 31));
    }
    // A colour of the given direct format.
    void Color(int type, std::uint8_t out[4])
    {
        switch (type) {
        case GX_RGB565: {
            const std::uint16_t w = U16();
            out[0] = Expand(w >> 11, 5), out[1] = Expand((w >> 5) & 0x3F, 6), out[2] = Expand(w & 0x1F, 5);
            out[3] = 255;
            break;
        }
        case GX_RGB8:
        case GX_RGBX8:
            out[0] = m_p[0], out[1] = m_p[1], out[2] = m_p[2], out[3] = 255;
            m_p += type == GX_RGB8 ? 3 : 4;
            break;
        case GX_RGBA4: {
            const std::uint16_t w = U16();
            out[0] = Expand(w >> 12, 4), out[1] = Expand((w >> 8) & 0xF, 4), out[2] = Expand((w >> 4) & 0xF, 4);
            out[3] = Expand(w & 0xF, 4);
            break;
        }
        case GX_RGBA6: {
            const std::uint32_t w = (static_cast<std::uint32_t>(m_p[0]) << 16) | (m_p[1] << 8) | m_p[2];
            m_p += 3;
            out[0] = Expand((w >> 18) & 0x3F, 6), out[1] = Expand((w >> 12) & 0x3F, 6);
            out[2] = Expand((w >> 6) & 0x3F, 6), out[3] = Expand(w & 0x3F, 6);
            break;
        }
        default:
            out[0] = m_p[0], out[1] = m_p[1], out[2] = m_p[2], out[3] = m_p[3];
            m_p += 4;
            break;
        }
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

int ColorSize(int type)
{
    switch (type) {
    case GX_RGB565:
    case GX_RGBA4:
        return 2;
    case GX_RGB8:
    case GX_RGBA6:
        return 3;
    default:
        return 4;
    }
}

// Bytes one attribute's data takes, direct in the stream or as one entry of its array.
std::size_t AttributeSize(const State& s, int format, int attr)
{
    const AttrFmt& f = s.vtxAttrFmt[format][attr];
    if (attr <= GX_VA_TEX7MTXIDX) {
        return 1;
    }
    if (attr == GX_VA_POS) {
        return static_cast<std::size_t>(f.count == GX_POS_XY ? 2 : 3) * ComponentSize(f.type);
    }
    if (attr == GX_VA_NRM) {
        return static_cast<std::size_t>(f.count == GX_NRM_NBT ? 9 : 3) * ComponentSize(f.type);
    }
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        return ColorSize(f.type);
    }
    return static_cast<std::size_t>(f.count == GX_TEX_S ? 1 : 2) * ComponentSize(f.type);
}

// Decodes one attribute's data, direct in the stream or fetched from an array, into v.
void ReadAttribute(const State& s, int format, int attr, Reader& r, InVertex& v)
{
    const AttrFmt& f = s.vtxAttrFmt[format][attr];
    if (attr <= GX_VA_TEX7MTXIDX) {
        r.Skip(1);
    } else if (attr == GX_VA_POS) {
        const int n = f.count == GX_POS_XY ? 2 : 3;
        for (int k = 0; k < n; ++k) {
            v.pos[k] = r.Component(f.type, f.fracBits);
        }
    } else if (attr == GX_VA_NRM) {
        r.Skip(static_cast<std::size_t>(f.count == GX_NRM_NBT ? 9 : 3) * ComponentSize(f.type));
    } else if (attr == GX_VA_CLR0) {
        r.Color(f.type, v.color);
    } else if (attr == GX_VA_CLR1) {
        std::uint8_t unused[4];
        r.Color(f.type, unused);
    } else {
        const int t = attr - GX_VA_TEX0;
        const int n = f.count == GX_TEX_S ? 1 : 2;
        for (int k = 0; k < n; ++k) {
            v.tex[t][k] = r.Component(f.type, f.fracBits);
        }
    }
}

InVertex ReadVertex(const State& s, int format, Reader& r)
{
    InVertex v;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        if (s.vtxDesc[attr] == GX_DIRECT) {
            ReadAttribute(s, format, attr, r, v);
        }
    }
    return v;
}

// Whether bytes at p lie wholly in one of the console's memory arenas, where the program's arrays live.
bool InConsoleMemory(const std::uint8_t* p, std::size_t bytes)
{
    const std::uint32_t first = OSCachedToPhysical(p);
    return bytes > 0 && first != OS_PHYSICAL_INVALID &&
           OSCachedToPhysical(p + (bytes - 1)) == first + static_cast<std::uint32_t>(bytes - 1);
}

// A vertex whose attributes may also come through indices into the arrays. Normals (which nothing here uses) are
// not fetched. False when an index leads outside the console's memory: the array was never set, or the index
// runs past all memory, and the vertex cannot be drawn.
bool ReadIndexedVertex(const State& s, int format, Reader& r, InVertex* out)
{
    InVertex v;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        const int desc = s.vtxDesc[attr];
        if (desc == GX_DIRECT) {
            ReadAttribute(s, format, attr, r, v);
            continue;
        }
        if (desc != GX_INDEX8 && desc != GX_INDEX16) {
            continue;
        }
        const std::uint32_t index = desc == GX_INDEX8 ? r.U8() : r.U16();
        if (attr == GX_VA_NRM || attr <= GX_VA_TEX7MTXIDX) {
            continue;
        }
        const Array& array = s.arrays[attr];
        const std::size_t bytes = AttributeSize(s, format, attr);
        const auto* base = static_cast<const std::uint8_t*>(array.base);
        if (base == nullptr || array.stride < 0) {
            return false;
        }
        const std::uint8_t* p = base + static_cast<std::size_t>(index) * static_cast<std::size_t>(array.stride);
        if (!InConsoleMemory(p, bytes)) {
            return false;
        }
        // The processor fetches raw memory: an index past an array's end reads whatever lies beyond it,
        // also memory the program's pools have taken back.
        std::uint8_t raw[64];
        if (bytes > sizeof raw) {
            return false;
        }
        MEMPoison::CopyUnchecked(raw, p, static_cast<unsigned int>(bytes));
        Reader fetched(raw, static_cast<std::uint32_t>(bytes));
        ReadAttribute(s, format, attr, fetched, v);
    }
    *out = v;
    return true;
}

} // namespace

std::size_t VertexSize(const State& s, int format, bool* drawable)
{
    std::size_t size = 0;
    *drawable = true;
    for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
        const int desc = s.vtxDesc[attr];
        if (desc == GX_NONE) {
            continue;
        }
        if (desc == GX_INDEX8 || desc == GX_INDEX16) {
            size += desc == GX_INDEX8 ? 1 : 2;
            *drawable = false;
            continue;
        }
        size += AttributeSize(s, format, attr);
    }
    return size;
}

void DrawList(const State& s, const std::uint8_t* list, std::uint32_t size)
{
    Reader r(list, size);
    // Kept from list to list, like the clip vertices.
    static std::vector<InVertex> vertices;
    while (!r.AtEnd()) {
        const std::uint8_t command = r.U8();
        if (command == 0x00 || command == 0x48) {
            continue; // no-op; vertex-cache invalidation
        }
        if ((command & 0x80) == 0 || (command & 0xF8) == 0x88) {
            ++g_counts.stoppedLists;
            return;
        }
        const int primitive = command & 0xF8;
        const int format = command & 0x07;
        if (!r.Has(2)) {
            ++g_counts.stoppedLists;
            return;
        }
        const std::uint16_t count = r.U16();
        bool drawable = true;
        const std::size_t vertexSize = VertexSize(s, format, &drawable);
        if (!r.Has(vertexSize * count)) {
            ++g_counts.stoppedLists;
            return;
        }
        if (vertexSize == 0) {
            g_counts.skippedVertices += count;
            continue;
        }
        vertices.clear();
        bool fetched = true;
        for (int i = 0; i < count; ++i) {
            InVertex v;
            if (drawable) {
                v = ReadVertex(s, format, r);
            } else if (fetched) {
                fetched = ReadIndexedVertex(s, format, r, &v);
            } else {
                r.Skip(vertexSize);
            }
            vertices.push_back(v);
        }
        if (!fetched) {
            g_counts.skippedVertices += count;
            continue;
        }
        DrawPrimitive(s, primitive, vertices);
    }
}

} // namespace platform::gx::pixel
