#include "engine/render/tests/MaterialTestSupport.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eVideoPlatform.h"

// tSurfaceSet takes id 59 because eSkin checks its surface-set entries against that id; with
// another, skins would drop them. The rest use 730 to 735.
SNOW_DEFINE_TYPE(tModelMtl, eModelMtl, 730)
SNOW_DEFINE_TYPE(tRenderFactory, cFactory, 731, "RenderTests", "rtf", cType::kFlagExternal)
SNOW_DEFINE_TYPE(tVirtualTexture, eVirtualTexture, 732)
SNOW_DEFINE_TYPE(tImageTexture, eTexture, 733)
SNOW_DEFINE_TYPE(tFilter, eTextureFilter, 734)
SNOW_DEFINE_TYPE(tSurfaceSet, cObject, 59, "SurfaceSets", "ss", 5)
SNOW_DEFINE_TYPE(tSurfaceSetGroup, cGroup, 735, nullptr, nullptr, cGroup::kGroupTypeFlags)

namespace {
// The lambda runs during static initialisation, so every type here has had its Type() called
// without a test having to do it.
const bool s_registered = [] {
    tModelMtl::Type();
    tRenderFactory::Type();
    tVirtualTexture::Type();
    tImageTexture::Type();
    tFilter::Type();
    tSurfaceSet::Type();
    tSurfaceSetGroup::Type();
    return true;
}();
} // namespace

std::vector<std::string>& RenderEvents()
{
    // Built on the first call, so it is ready whenever it is first used. It is shared by all the
    // recorders and keeps growing until a caller clears it.
    static std::vector<std::string> s_events;
    return s_events;
}

void tModelMtl::AssignCopy(const cBase* source)
{
    if (const tModelMtl* other = dcast<const tModelMtl*>(source)) {
        // Copies only the geometry-material part, so the copy keeps its own tag and recorded
        // pointers. A source of another type is ignored.
        eGeomMtl::operator=(*other);
    }
}

void tModelMtl::Apply(const eCamera* camera, const eWorld* world) const
{
    m_pAppliedCamera = camera;
    m_pAppliedWorld = world;
    RenderEvents().push_back(m_tag + ".apply");
}

void tModelMtl::Unapply() const
{
    RenderEvents().push_back(m_tag + ".unapply");
}

void tModelMtl::ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const
{
    RenderEvents().push_back(m_tag + ".dynamic");
}

void tVirtualTexture::Apply(int, const eCamera* camera, const eWorld*) const
{
    m_pCamera = camera;
    RenderEvents().push_back(m_tag + ".render");
}

void tImageTexture::Apply(int, const eCamera*, const eWorld*) const
{
    RenderEvents().push_back(m_tag + ".bind");
}

void tFilter::Apply(cHandleT<eTexture> target, const eCamera*, const eWorld*) const
{
    const eTexture* texture = target.Get();
    // A filter tagged "blur" on a texture named "glow" records "blur.filter:glow"; a handle that
    // yields no texture records "none" in place of the name.
    RenderEvents().push_back(m_tag + ".filter:" + (texture != nullptr ? texture->GetName().Get() : "none"));
}

bool tSurfaceSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<cObject>(this, pool, 1);
}

tRenderFactory::tRenderFactory(cBase* owner) : cFactory(owner)
{
    cMemPool* pool = GetPool();
    m_groups[0] = static_cast<cGroup*>(eTextureGroup::New(pool, this));
    m_groups[1] = static_cast<cGroup*>(eMaterialGroup::New(pool, this));
    m_groups[2] = static_cast<cGroup*>(eMaterialSetGroup::New(pool, this));
    m_groups[3] = static_cast<cGroup*>(eSkinGroup::New(pool, this));
    m_groups[4] = static_cast<cGroup*>(tSurfaceSetGroup::New(pool, this));
}

tRenderFactory::~tRenderFactory()
{
    // Has to happen in this destructor, while m_groups can still be used.
    DeleteGroups();
}

cGroup** tRenderFactory::GetGroups(int* count)
{
    *count = kGroups;
    return m_groups;
}

namespace rdata {

void ObjectPart(ChunkFileWriter& w, const std::string& name, uint16_t flags)
{
    // Two nested blocks: the inner one, version 1, holds just the name, and the flags follow it in
    // the outer one, version 2.
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(flags);
    w.EndBlock();
}

void Ref(ChunkFileWriter& w, int16_t typeId, const cGUID& guid, const std::string& name, bool load)
{
    w.S16(typeId);
    w.S16(1);
    // A negative type id stands for an empty reference, which ends after the two 16-bit values; a
    // reader would take anything more for the next field.
    if (typeId < 0) {
        return;
    }
    w.Guid(guid.m_high, guid.m_low);
    w.U32(0);
    w.Name(name);
    w.Bool(load);
}

void Texture(ChunkFileWriter& w, const std::string& name, int16_t width, int16_t height, uint8_t addressMode,
             uint8_t filter, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, name);
    w.U8(7);
    w.U8(addressMode);
    w.U8(filter);
    w.S16(width);
    w.S16(height);
    w.EndBlock();
}

void VirtualTexture(ChunkFileWriter& w, const std::string& name, int16_t targetType, const cGUID& target,
                    const std::string& targetName)
{
    w.BeginBlock(1);
    // The whole texture record, with its own block, sits inside this one with a size of 0 by 0;
    // the target reference follows it.
    Texture(w, name, 0, 0);
    Ref(w, targetType, target, targetName);
    w.EndBlock();
}

void RenderTarget(ChunkFileWriter& w, const std::string& name, int16_t width, int16_t height, bool stencil, bool alpha,
                  uint32_t platformVersion)
{
    w.BeginBlock(3);
    Texture(w, name, width, height);
    w.Bool(true);
    w.Bool(stencil);
    w.Bool(alpha);
    // The platform block is empty and carries only its version, so a test can vary that alone.
    w.BeginBlock(platformVersion);
    w.EndBlock();
    w.EndBlock();
}

void Material(ChunkFileWriter& w, const std::string& name, int32_t blendMode)
{
    w.BeginBlock(1);
    ObjectPart(w, name);
    w.S32(blendMode);
    w.EndBlock();
}

} // namespace rdata

tPoolSqueeze::tPoolSqueeze(cMemPool* pool, unsigned int keep) : m_pAllocator(pool->GetAllocator())
{
    // Set aside first and given back last, so that about this many bytes are free once everything
    // else is taken.
    void* hole = keep > 0 ? m_pAllocator->Malloc(keep, kMemMinAlignment, "squeeze", __LINE__) : nullptr;
    // The largest block that can still be had, again and again, until not even a byte can.
    for (;;) {
        // Binary search for the largest block: lo is 0 or a size that worked, and sizes above hi
        // are ruled out. Rounding the middle up keeps it moving: with lo 4 and hi 5 it tries 5,
        // whereas rounding down would try 4 forever.
        unsigned int lo = 0;
        unsigned int hi = m_pAllocator->GetActualSize();
        while (lo < hi) {
            const unsigned int size = lo + (hi - lo + 1) / 2;
            if (void* probe = m_pAllocator->Malloc(size, kMemMinAlignment, "squeeze", __LINE__)) {
                // Freed at once, so that each probe meets the same free memory.
                m_pAllocator->Free(probe);
                lo = size;
            } else {
                hi = size - 1;
            }
        }
        void* taken = lo > 0 ? m_pAllocator->Malloc(lo, kMemMinAlignment, "squeeze", __LINE__) : nullptr;
        // Nothing more can be had, not even one byte, so the pool is full apart from the hole.
        if (taken == nullptr) {
            break;
        }
        m_taken.push_back(taken);
    }
    m_pAllocator->Free(hole);
}

tPoolSqueeze::~tPoolSqueeze()
{
    // Gives back every block taken, which means the pool has to outlive this object.
    for (void* p : m_taken) {
        m_pAllocator->Free(p);
    }
}
