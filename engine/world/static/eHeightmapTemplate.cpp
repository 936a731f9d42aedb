/*
 * Loads, copies and destroys the data that heightmaps of one kind share, and reports what it
 * refers to. Read parses its own fields into locals, checks that the tiles form a full square
 * grid, and only then stores them. It next makes sure there is a collision shape with heights,
 * through CreateColData if needed, links that shape back to the template, and reads the platform
 * block last. That order matters, because CreateColData sizes the heights from the stored sample
 * count.
 */
#include "engine/world/static/eHeightmapTemplate.h"

#include "core/files/cFilename.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/static/eHeightmap.h"

#include <climits>

SNOW_DEFINE_TYPE(eHeightmapTemplate, eStaticGeomTemplate, 84)

namespace {

// Bytes left in the block from the current position.
unsigned long long Room(cReadBlock& block)
{
    // Both values are unsigned, so a position past the end must give 0; the plain difference would
    // wrap to a huge size.
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// The tiles: a count, then per tile its height range, material, surface and value. Kept tiles stay, new ones
// start zero. A tile takes at least its three words and two reference words.
bool ReadTiles(cReadBlock& block, cMemPool* pool, cArray<eHeightmapTile>& tiles)
{
    unsigned int count = 0;
    // The count is checked before the array grows, so a corrupt count cannot ask for a huge
    // allocation: with 100 bytes left, at most 5 tiles pass.
    if (!block.Read(count) || count > Room(block) / 20 || !tiles.SetSize(static_cast<int>(count), eHeightmapTile())) {
        return false;
    }
    for (int i = 0; i < tiles.GetSize(); ++i) {
        eHeightmapTile& tile = tiles[i];
        // The handle reads give no result to test, so the room for a reference word is checked
        // ahead of each.
        if (!block.Read(tile.m_fMinHeight) || !block.Read(tile.m_fMaxHeight) || Room(block) < 4) {
            return false;
        }
        tile.m_material = cHandleT<eMaterial>();
        tile.m_material.Read(block, pool);
        if (Room(block) < 4) {
            return false;
        }
        // Collision hands the tile's surface on as one: data naming another class reads as none.
        cHandleT<eSurface> surface;
        surface.Read(block, pool);
        tile.m_surface = surface;
        if (!block.Read(tile.m_nValue)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The defaults agree with each other: 65 samples make 64 quads, or 16 tiles of 4. The tile array
// starts empty all the same, so an index from GetTileIndex needs a check against its size.
eHeightmapTemplate::eHeightmapTemplate(cBase* owner)
    : eStaticGeomTemplate(owner), m_nSource{0, 0}, m_nSpare(0), m_nSamplesPerSide(65), m_nTilesPerRow(16),
      m_fSpacing(4.0f), m_fMaxHeight(0.0f), m_fMinHeight(0.0f), m_pPlatformMarker(nullptr), m_pCollision(nullptr)
{
}

eHeightmapTemplate::~eHeightmapTemplate()
{
    PlatformFree();
    // The template owns the shape, whether it was read from the file or made by CreateColData.
    delete m_pCollision;
    m_pCollision = nullptr;
    m_tiles.RemoveAll();
}

bool eHeightmapTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    const unsigned int version = block.GetVersion();
    if (version < 5 || version > 6 || !eStaticGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    cName name;
    unsigned int source[2] = {0, 0};
    unsigned int samples = 0;
    unsigned int tilesPerRow = 0;
    float spacing = 0.0f;
    // The chain stops at the first failure. The locals keep a bad block from overwriting the
    // template's own grid fields.
    bool ok = name.Read(block) && block.Read(source[0]) && block.Read(source[1]) && block.Read(samples) &&
              block.Read(tilesPerRow) && block.Read(spacing) && Room(block) >= 4;
    cHandleT<eTexture> texture;
    if (ok) {
        texture.Read(block, pool);
    }
    cArray<eHeightmapTile> tiles = m_tiles;
    float maxHeight = 0.0f;
    float minHeight = 0.0f;
    ok = ok && ReadTiles(block, pool, tiles) && block.Read(maxHeight) && block.Read(minHeight);
    // Culling and drawing index tiles by the row length: the grid must be whole, and its indices must stay
    // clear of the triangle-list bit.
    const int t = static_cast<int>(tilesPerRow);
    // At most 181 tiles per row pass: 181 x 181 is 32761, while 182 x 182 is 33124. A stored value
    // too large for an int turns negative and fails the first test.
    ok = ok && t >= 1 && static_cast<long long>(t) * t < kMaxTiles && tiles.GetSize() == t * t;
    if (ok && version >= 6 && !block.ReadBase(pool, this, m_pCollision)) {
        // A refused shape has been skipped whole: the template makes its own, as for none.
        delete m_pCollision;
        m_pCollision = nullptr;
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_heightName = name;
    m_nSource[0] = source[0];
    m_nSource[1] = source[1];
    m_nSamplesPerSide = static_cast<int>(samples);
    m_nTilesPerRow = t;
    m_fSpacing = spacing;
    m_texture = texture;
    m_tiles = tiles;
    m_fMaxHeight = maxHeight;
    m_fMinHeight = minHeight;
    // Version 5 data brings no shape, so this is where a newly built template gets one, flat at
    // height zero.
    if ((m_pCollision == nullptr || m_pCollision->m_heights.GetSize() == 0) && !CreateColData()) {
        block.Skip();
        return false;
    }
    // Set for a loaded shape as well as a new one, so both lead back to this template.
    m_pCollision->m_template = GetHandle();
    if (!PlatformRead(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool eHeightmapTemplate::PlatformRead(cFile& file, cMemPool* pool)
{
    return eGraphicsData::ReadPlatformBlock(file, pool, [&](cReadBlock&, cMemPool* graphics) {
        // Nothing is read into this byte; the pointer being non-null is the whole information.
        void* marker = eGraphicsData::Alloc(graphics, 1, "eHeightmapTemplate.cpp", __LINE__);
        if (marker == nullptr) {
            return false;
        }
        m_pPlatformMarker = marker;
        return true;
    });
}

bool eHeightmapTemplate::CreateColData()
{
    if (m_pCollision == nullptr) {
        // The shape lives with the template.
        cMemPool* pool = cMemPool::GetPoolFromPtr(this);
        m_pCollision = pool != nullptr ? new (pool, "eHeightmapTemplate.cpp", __LINE__) eHeightmapShape(this)
                                       : new eHeightmapShape(this);
        if (m_pCollision == nullptr) {
            return false;
        }
        m_pCollision->m_fBoundingRadius = -1.0f;
    }
    // 65 samples give 16 tiles a side, and 16 x 16 x 25 = 6400 heights. Neighbouring tiles do not
    // share their edge samples. A remainder is dropped, so 67 samples also give 16; one sample or
    // fewer gives no heights.
    const long long s = m_nSamplesPerSide > 1 ? (m_nSamplesPerSide - 1) / 4 : 0;
    const long long count = s * s * 25;
    // The product is formed in 64 bits, where even the largest int sample count fits, and is then
    // held to what SetSize can take.
    if (count > INT_MAX) {
        return false;
    }
    // Emptied first because SetSize keeps existing elements; otherwise old heights would survive
    // instead of becoming zero.
    m_pCollision->m_heights.RemoveAll();
    return m_pCollision->m_heights.SetSize(static_cast<int>(count), 0.0f);
}

void eHeightmapTemplate::AssignCopy(const cBase* source)
{
    const eHeightmapTemplate* other = dcast<const eHeightmapTemplate*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    // The shape is not taken over: each template's destructor deletes its own, so a shared pointer
    // would be deleted twice.
    cObject::operator=(*other);
    m_heightName = other->m_heightName;
    m_nSource[0] = other->m_nSource[0];
    m_nSource[1] = other->m_nSource[1];
    m_nSpare = other->m_nSpare;
    m_nSamplesPerSide = other->m_nSamplesPerSide;
    m_nTilesPerRow = other->m_nTilesPerRow;
    m_fSpacing = other->m_fSpacing;
    m_fMaxHeight = other->m_fMaxHeight;
    m_fMinHeight = other->m_fMinHeight;
    m_tiles = other->m_tiles;
    m_texture = other->m_texture;
}

void eHeightmapTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_tiles.GetSize(); ++i) {
        // The template passes itself as the referrer here, since it is the one holding these
        // handles.
        eVisitHandle(m_tiles[i].m_material, flags, this, visit, context, mode);
        eVisitHandle(m_tiles[i].m_surface, flags, this, visit, context, mode);
    }
    eVisitHandle(m_texture, flags, this, visit, context, mode);
}

void eHeightmapTemplate::GetExternalDependency(int, cFilename* out) const
{
    if (m_heightName.IsEmpty()) {
        *out = cFilename();
        return;
    }
    *out = cFilename("%s/%s.raw", "Heightmaps", m_heightName.Get());
}

int eHeightmapTemplate::GetNumExternalDependencies() const
{
    // Must agree with GetExternalDependency, which ignores its index because there is at most one
    // file.
    return m_heightName.IsEmpty() ? 0 : 1;
}

const cType* eHeightmapTemplate::GetInstanceType() const
{
    return eHeightmap::Type();
}
