#pragma once
// Test classes and data writers of the material and texture tests: a model material that records what the
// material switch calls, a texture that records its binds, a resource factory with the renderer's groups, and
// writers of the records the renderer's blocks share. Test classes take ids 730 to 739, which belong to game
// classes the renderer's tests never link; the surface set takes its own id, 59, which only physics defines.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "core/memory/cMemPool.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eResourceGroupT.h"
#include "engine/render/texture/eTextureFilter.h"
#include "engine/render/texture/eVirtualTexture.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/DiscFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class eCameraBins;
class eWorld;

// What the recording classes did, in order: "<name>.<call>".
std::vector<std::string>& RenderEvents();

// A model material that records Apply, Unapply and ApplyDynamic; its data is the geometry-material block.
class tModelMtl : public eModelMtl
{
    SNOW_TYPE(tModelMtl)
public:
    explicit tModelMtl(cBase* owner) : eModelMtl(owner) {}
    // The geometry-material block alone, without the model part.
    bool Read(cFile& file, cMemPool* pool) override { return eGeomMtl::Read(file, pool); }
    void AssignCopy(const cBase* source) override;
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const override;

    std::string m_tag = "m";
    mutable const eCamera* m_pAppliedCamera = nullptr;
    mutable const eWorld* m_pAppliedWorld = nullptr;
};

// A run-time texture that records when it is bound ("<tag>.render") and binds nothing.
class tVirtualTexture : public eVirtualTexture
{
    SNOW_TYPE(tVirtualTexture)
public:
    explicit tVirtualTexture(cBase* owner) : eVirtualTexture(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;

    std::string m_tag = "v";
    mutable const eCamera* m_pCamera = nullptr;
};

// An image texture that records its binds ("<tag>.bind").
class tImageTexture : public eTexture
{
    SNOW_TYPE(tImageTexture)
public:
    explicit tImageTexture(cBase* owner) : eTexture(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;

    std::string m_tag = "i";
};

// A filter that records the target it was given ("<tag>.filter:<target name or none>").
class tFilter : public eTextureFilter
{
    SNOW_TYPE(tFilter)
public:
    explicit tFilter(cBase* owner) : eTextureFilter(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const override;

    std::string m_tag = "f";
};

// The physics' surface set as far as skins see it: a resource in "SurfaceSets"/"ss".
class tSurfaceSet : public cObject
{
    SNOW_TYPE(tSurfaceSet)
public:
    explicit tSurfaceSet(cBase* owner) : cObject(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
};

class tSurfaceSetGroup : public eResourceGroupT<tSurfaceSet>
{
    SNOW_TYPE(tSurfaceSetGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

// A factory ("RenderTests"/"rtf") with the texture, material, material-set, skin and surface-set groups.
class tRenderFactory : public cFactory
{
    SNOW_TYPE(tRenderFactory)
public:
    static constexpr int kGroups = 5;

    explicit tRenderFactory(cBase* owner);
    ~tRenderFactory() override;
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override;

    cGroup* m_groups[kGroups] = {};
};

// Writers of the renderer's data, byte for byte as the readers expect.
namespace rdata {

using snowtools::ChunkFileWriter;

constexpr int16_t kModelMtlId = 730;
constexpr int16_t kSurfaceSetId = 59;

// The object part of a resource block: version 2 around the name block, then the flags word.
void ObjectPart(ChunkFileWriter& w, const std::string& name, uint16_t flags = 0);
// A reference record (record version 1) in an ordinary file; type id -1 writes the empty reference.
void Ref(ChunkFileWriter& w, int16_t typeId, const cGUID& guid = cGUID(), const std::string& name = "",
         bool load = true);
// The texture block: version 2 with the object part, the three bytes, width and height.
void Texture(ChunkFileWriter& w, const std::string& name, int16_t width, int16_t height, uint8_t addressMode = 0,
             uint8_t filter = 1, uint32_t version = 2);
// The virtual-texture block: version 1 with the texture block and the target reference.
void VirtualTexture(ChunkFileWriter& w, const std::string& name, int16_t targetType, const cGUID& target,
                    const std::string& targetName);
// A render target: version 3 with both flags and an empty platform block of the given version.
void RenderTarget(ChunkFileWriter& w, const std::string& name, int16_t width, int16_t height, bool stencil = false,
                  bool alpha = false, uint32_t platformVersion = 1);
// The material block: version 1 with the object part and the blend mode.
void Material(ChunkFileWriter& w, const std::string& name, int32_t blendMode);
// A whole object file: the header, then data written by body.
template <class F> ChunkFileWriter File(const std::string& name, F body)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.U32(0);
    w.U32(0x1234);
    w.U32(0xA);
    w.Name(name);
    w.U32(0xB);
    w.U32(0);
    w.EndBlock();
    body(w);
    w.EndFile();
    return w;
}

} // namespace rdata

// Ends what a test wrote with a word the next reader must find.
inline void Marker(snowtools::ChunkFileWriter& w)
{
    w.U32(0x600DF00Du);
}
inline void ExpectMarker(cFile& file)
{
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, 0x600DF00Du);
}

// A disc in a fresh temporary folder, a pool, and helpers that write a file and open it.
class RenderDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_disc.Mount());
        RenderEvents().clear();
        // The recorder and the render-state cache at their start, no material applied.
        platform::gx::Reset();
        eVideoPlatform::s_bFlipBFCMode = false;
        eVideoPlatform::s_nInsideApplyTex = 0;
        eVideoPlatform::s_nRenderTargetActive = 0;
        eVideoPlatform::ResetState();
        eMaterial::s_pLastMaterial = nullptr;
        eMaterial::s_pLastVirtualTextureCamera = nullptr;
        // Graphics data read into the test's pool goes where the game's pools send it.
        m_pool.SetValue(eGraphicsData::kPoolKey, &m_graphicsPool);
    }
    void TearDown() override
    {
        eMaterial::s_pLastMaterial = nullptr;
        // Draws handed to the pixel model still read the textures made here: they finish before those go.
        platform::gx::Reset();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            delete *it;
        }
        m_made.clear();
    }

    // Writes the writer's bytes as a file and opens it.
    void Open(const snowtools::ChunkFileWriter& writer, cFile* file) { ASSERT_TRUE(m_disc.Open(writer, file)); }
    // Ends what the writer holds with the marker, writes it as a file and opens it.
    void OpenMarked(snowtools::ChunkFileWriter& writer, cFile* file)
    {
        Marker(writer);
        Open(writer, file);
    }
    // Writes a resource's own file where its type's directory and extension put it.
    void PutResource(const cType* type, const cGUID& guid, const snowtools::ChunkFileWriter& writer)
    {
        char text[cGUID::kTextSize];
        guid.GetText(text);
        ASSERT_TRUE(
            m_disc.Write(std::string(type->GetDataDirectory()) + "/" + text + "." + type->GetFileExtension(), writer));
    }
    // A new object in the test's pool, entered in the instance table so handles reach it.
    template <class T> T* Make()
    {
        T* object = static_cast<T*>(T::New(&m_pool, nullptr));
        EXPECT_NE(object, nullptr);
        if (object != nullptr) {
            EXPECT_TRUE(cManager::Add(object));
            m_made.push_back(object);
        }
        return object;
    }

    std::vector<cBase*> m_made;
    snowtools::DiscFolder m_disc{"snow_render"};
    cDynamicMemPool m_graphicsPool{"RenderGraphics", 0x100000, 0};
    cDynamicMemPool m_pool{"RenderData", 0x40000, 0};
};

// Takes all of a pool's free memory but one block of about keep bytes (none for 0), so that the allocations
// that follow fail once that block is used up; gives everything back when destroyed.
class tPoolSqueeze
{
public:
    tPoolSqueeze(cMemPool* pool, unsigned int keep);
    ~tPoolSqueeze();
    tPoolSqueeze(const tPoolSqueeze&) = delete;
    tPoolSqueeze& operator=(const tPoolSqueeze&) = delete;

private:
    cMemAllocator* m_pAllocator;
    std::vector<void*> m_taken;
};
