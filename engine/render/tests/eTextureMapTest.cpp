// Texture maps: the image block with its sizes and padding, graphics memory from the pool the loading pool
// names, the texture objects, the stages Apply builds, copies and the source file's name.

#include "engine/render/tests/MaterialTestSupport.h"

#include "core/objects/cPlatform.h"
#include "core/text/cLanguage.h"
#include "engine/render/texture/eTextureMap.h"
#include "platform/os/OSCacheControl.h"

#include <cstdint>
#include <optional>
#include <vector>

using snowtools::ChunkFileWriter;
namespace gx = platform::gx;

namespace {

std::vector<uint8_t> Bytes(std::size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// What one texture map's file holds.
struct MapData
{
    int16_t width = 16;
    int16_t height = 8;
    uint8_t addressMode = 0;
    uint8_t filter = 1;
    bool mipmapped = true;
    uint8_t option2 = 0x42;
    uint32_t version = 3;
    uint32_t platformVersion = 1;
    uint8_t hasImage = 1;
    int32_t levels = 4;
    // The sizes written; the images written are their given bytes (which may differ, to lie about sizes).
    int32_t colourSize = 0;
    int32_t alphaSize = 0;
    std::vector<uint8_t> colour;
    std::vector<uint8_t> alpha;
    // Written after the images inside the image block.
    std::size_t padding = 0;
};

void TextureMapBlock(ChunkFileWriter& w, const MapData& d)
{
    w.BeginBlock(d.version);
    rdata::Texture(w, "stone", d.width, d.height, d.addressMode, d.filter);
    w.Bool(d.mipmapped);
    w.U8(d.option2);
    w.BeginBlock(d.platformVersion);
    w.U8(d.hasImage);
    if (d.hasImage != 0) {
        w.S32(d.levels);
        w.S32(d.colourSize);
        w.S32(d.alphaSize);
        w.Bytes(d.colour.data(), d.colour.size());
        w.Bytes(d.alpha.data(), d.alpha.size());
        w.Zeros(d.padding);
    }
    w.EndBlock();
    w.EndBlock();
}

MapData WithImages(int32_t colourSize, int32_t alphaSize)
{
    MapData d;
    d.colourSize = colourSize;
    d.alphaSize = alphaSize;
    d.colour = Bytes(static_cast<std::size_t>(colourSize), 0x10);
    d.alpha = Bytes(static_cast<std::size_t>(alphaSize), 0x80);
    d.padding = (4 - (12 + d.colour.size() + d.alpha.size()) % 4) % 4;
    return d;
}

class TextureMapTest : public RenderDataTest
{
protected:
    void SetUp() override
    {
        RenderDataTest::SetUp();
        platform::os::ClearStoredRanges();
    }

    // Reads a texture map from d into a new object; the word after its block must be found next.
    eTextureMap* ReadMap(const MapData& d, bool expectOk, cMemPool* pool = nullptr)
    {
        ChunkFileWriter w;
        w.Header();
        TextureMapBlock(w, d);
        cFile file;
        OpenMarked(w, &file);
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_EQ(map->Read(file, pool != nullptr ? pool : &m_pool), expectOk);
        ExpectMarker(file);
        return map;
    }
    // Binds the texture alone on slot 0 and gives the stages it built.
    static int StagesOf(const eTexture* texture)
    {
        eVideoPlatform::SetTextures(texture, nullptr, nullptr, nullptr);
        const int stages = eVideoPlatform::s_rstate.numTevStages;
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
        return stages;
    }
};

} // namespace

TEST_F(TextureMapTest, ImagesAreReadIntoTheGraphicsPoolAlignedAndStoredFromTheCache)
{
    const unsigned int graphicsBefore = m_graphicsPool.GetAllocator()->GetUsedSize();
    const unsigned int poolBefore = m_pool.GetAllocator()->GetUsedSize();
    // Five colour bytes need three bytes of padding: 12 + 5 + 3 = 20.
    MapData d = WithImages(5, 0);
    EXPECT_EQ(d.padding, 3u);
    eTextureMap* map = ReadMap(d, true);
    EXPECT_EQ(map->m_nWidth, 16);
    EXPECT_TRUE(map->m_bMipmapped);
    EXPECT_EQ(map->m_nOption2, 0x42);
    ASSERT_NE(map->m_pData, nullptr);
    const eTextureMapData& data = *map->m_pData;
    ASSERT_NE(data.m_pColorImage, nullptr);
    EXPECT_EQ(data.m_pAlphaImage, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.m_pColorImage) % 32, 0u);
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<uint8_t*>(data.m_pColorImage), static_cast<uint8_t*>(data.m_pColorImage) + 5),
        d.colour);
    // The record and the image are graphics data; nothing of it stays in the loading pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&data), &m_graphicsPool);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(data.m_pColorImage), &m_graphicsPool);
    EXPECT_GT(m_graphicsPool.GetAllocator()->GetUsedSize(), graphicsBefore);
    const auto stored = platform::os::StoredRanges();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].start, data.m_pColorImage);
    // A 16 x 8 compressed image is two blocks of 32 bytes: the stored range is the area the object samples.
    EXPECT_EQ(stored[0].bytes, 64u);

    // Destroying the texture gives every byte back.
    delete map;
    m_made.erase(std::find(m_made.begin(), m_made.end(), map));
    EXPECT_EQ(m_graphicsPool.GetAllocator()->GetUsedSize(), graphicsBefore);
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), poolBefore);
}

TEST_F(TextureMapTest, AnImageShorterThanItsSizeGetsGraphicsMemoryForTheWholeFirstLevel)
{
    // 64 x 64 compressed texels sample 8 x 8 blocks of 32 bytes; the file gives 32 bytes of colour and of alpha.
    // Drawing reads every block the size names: the memory past the file's bytes must be the image's own.
    const unsigned int area = 8u * 8u * 32u;
    MapData d = WithImages(32, 32);
    d.width = 64;
    d.height = 64;
    const unsigned int before = m_graphicsPool.GetAllocator()->GetUsedSize();
    eTextureMap* map = ReadMap(d, true);
    ASSERT_NE(map->m_pData, nullptr);
    EXPECT_GE(m_graphicsPool.GetAllocator()->GetUsedSize() - before, 2u * area + sizeof(eTextureMapData));
    for (void* image : {map->m_pData->m_pColorImage, map->m_pData->m_pAlphaImage}) {
        ASSERT_NE(image, nullptr);
        const uint8_t* bytes = static_cast<const uint8_t*>(image);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 32), image == map->m_pData->m_pColorImage ? d.colour : d.alpha);
        EXPECT_EQ(std::vector<uint8_t>(bytes + 32, bytes + area), std::vector<uint8_t>(area - 32, 0));
    }
    // The file's bytes and the padding were read: the next record follows (ReadMap checks the marker).
    EXPECT_EQ(map->m_pData->m_colorObj.width, 64);
}

TEST_F(TextureMapTest, ApplyPassesEachPresentImageAsOneTexturesStages)
{
    // Without an image block's image, or with a block of version 0, nothing binds.
    MapData none;
    none.hasImage = 0;
    MapData old;
    old.platformVersion = 0;
    for (const MapData& d : {none, old}) {
        eTextureMap* map = ReadMap(d, true);
        EXPECT_EQ(map->m_pData, nullptr);
        EXPECT_EQ(StagesOf(map), 0);
    }
    EXPECT_EQ(platform::os::StoreCount(), 0u);

    // Alpha alone: the colour object is passed as null, the alpha object is read through swap table 1.
    eTextureMap* alphaOnly = ReadMap(WithImages(0, 8), true);
    ASSERT_NE(alphaOnly->m_pData, nullptr);
    EXPECT_EQ(alphaOnly->m_pData->m_pColorImage, nullptr);
    EXPECT_EQ(StagesOf(alphaOnly), 1);
    EXPECT_EQ(gx::GetState().texMaps[0].object, &alphaOnly->m_pData->m_alphaObj);
    EXPECT_EQ(gx::GetState().tev[0].texSwap, GX_TEV_SWAP1);

    eTextureMap* both = ReadMap(WithImages(8, 8), true);
    EXPECT_EQ(StagesOf(both), 2);
    EXPECT_EQ(gx::GetState().texMaps[0].object, &both->m_pData->m_colorObj);
    EXPECT_EQ(gx::GetState().texMaps[1].object, &both->m_pData->m_alphaObj);
    EXPECT_EQ(gx::GetState().tev[0].texSwap, GX_TEV_SWAP0);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(both->m_pData->m_pAlphaImage),
                                   static_cast<uint8_t*>(both->m_pData->m_pAlphaImage) + 8),
              Bytes(8, 0x80));
}

TEST_F(TextureMapTest, TextureObjectsFollowTheAddressingFilterAndLevelCount)
{
    const struct
    {
        uint8_t addressMode;
        uint8_t filter;
        bool mipmapped;
        int32_t levels;
        int wrapS, wrapT, minFilter, magFilter;
        float maxLod;
    } table[] = {
        {0, 1, true, 4, GX_REPEAT, GX_REPEAT, GX_LIN_MIP_LIN, GX_LINEAR, 3.0f},
        {1, 1, false, 4, GX_CLAMP, GX_CLAMP, GX_LINEAR, GX_LINEAR, 3.0f},
        {2, 0, true, 1, GX_CLAMP, GX_REPEAT, GX_NEAR_MIP_LIN, GX_NEAR, 0.0f},
        {3, 7, false, 2, GX_REPEAT, GX_CLAMP, GX_NEAR, GX_NEAR, 1.0f},
        // Modes the data does not define repeat both ways.
        {4, 1, true, 9, GX_REPEAT, GX_REPEAT, GX_LIN_MIP_LIN, GX_LINEAR, 8.0f},
        {0xFF, 1, true, 1, GX_REPEAT, GX_REPEAT, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f},
    };
    for (const auto& t : table) {
        MapData d = WithImages(8, 8);
        d.addressMode = t.addressMode;
        d.filter = t.filter;
        d.mipmapped = t.mipmapped;
        d.levels = t.levels;
        eTextureMap* map = ReadMap(d, true);
        ASSERT_NE(map->m_pData, nullptr);
        for (const GXTexObj* o : {&map->m_pData->m_colorObj, &map->m_pData->m_alphaObj}) {
            EXPECT_EQ(o->format, GX_TF_CMPR);
            EXPECT_EQ(o->width, 16);
            EXPECT_EQ(o->height, 8);
            EXPECT_EQ(o->wrapS, t.wrapS) << int(t.addressMode);
            EXPECT_EQ(o->wrapT, t.wrapT) << int(t.addressMode);
            EXPECT_EQ(o->mipmap != 0, t.mipmapped);
            EXPECT_EQ(o->minFilter, t.minFilter) << int(t.filter) << t.mipmapped;
            EXPECT_EQ(o->magFilter, t.magFilter);
            EXPECT_EQ(o->minLod, 0.0f);
            EXPECT_EQ(o->maxLod, t.maxLod);
            EXPECT_EQ(o->lodBias, 0.0f);
            EXPECT_EQ(o->maxAniso, GX_ANISO_1);
        }
    }
}

TEST_F(TextureMapTest, BadBlocksFailTheReadAndKeepNoImage)
{
    const unsigned int graphicsBefore = m_graphicsPool.GetAllocator()->GetUsedSize();
    std::vector<MapData> bad;
    MapData v2 = WithImages(8, 0);
    v2.version = 2;
    bad.push_back(v2);
    // Sizes that are negative or reach past the image block.
    MapData negativeColour = WithImages(8, 0);
    negativeColour.colourSize = -8;
    bad.push_back(negativeColour);
    MapData negativeAlpha = WithImages(0, 8);
    negativeAlpha.alphaSize = -1;
    bad.push_back(negativeAlpha);
    MapData longColour = WithImages(8, 0);
    longColour.colourSize = 100;
    bad.push_back(longColour);
    MapData longAlpha = WithImages(8, 8);
    longAlpha.alphaSize = 0x7FFFFFFF;
    bad.push_back(longAlpha);
    for (const MapData& d : bad) {
        eTextureMap* map = ReadMap(d, false);
        EXPECT_EQ(map->m_pData, nullptr) << d.colourSize << " " << d.alphaSize;
    }
    // The image block ends inside the sizes.
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(3);
    rdata::Texture(w, "stone", 16, 8);
    w.Bool(true);
    w.U8(0);
    w.BeginBlock(1);
    w.U8(1);
    w.S32(1);
    w.EndBlock();
    w.EndBlock();
    cFile file;
    OpenMarked(w, &file);
    eTextureMap* cut = Make<eTextureMap>();
    EXPECT_FALSE(cut->Read(file, &m_pool));
    ExpectMarker(file);
    EXPECT_EQ(cut->m_pData, nullptr);
    EXPECT_EQ(m_graphicsPool.GetAllocator()->GetUsedSize(), graphicsBefore);

    // A loading pool that names no graphics-data pool fails the read too, after the block.
    cDynamicMemPool bare("NoGraphics", 0x10000, 0);
    eTextureMap* map = ReadMap(WithImages(8, 0), false, &bare);
    EXPECT_EQ(map->m_pData, nullptr);
    // Without an image nothing is allocated, so no graphics pool is needed.
    MapData none;
    none.hasImage = 0;
    EXPECT_EQ(ReadMap(none, true, &bare)->m_pData, nullptr);
}

TEST_F(TextureMapTest, AGraphicsPoolThatRunsOutFailsTheReadAndKeepsNothingItMade)
{
    // Loads send their graphics data to a small pool of their own, which each case squeezes so that it runs
    // out at the record, the colour image or the alpha image.
    cDynamicMemPool graphics("SmallGraphics", 0x8000, 0);
    cDynamicMemPool loading("Loading", 0x1000, 0);
    loading.SetValue(eGraphicsData::kPoolKey, &graphics);
    const MapData d = WithImages(0x400, 0x400);
    const unsigned int record = sizeof(eTextureMapData);
    const struct
    {
        const char* what;
        unsigned int keep;
    } cases[] = {
        {"no room for the record", 0},
        {"room for the record only", record + 64},
        {"room for the record and the colour image", record + 0x400 + 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tPoolSqueeze squeeze(&graphics, c.keep);
        const unsigned int before = graphics.GetAllocator()->GetUsedSize();
        eTextureMap* map = ReadMap(d, false, &loading);
        EXPECT_EQ(map->m_pData, nullptr);
        EXPECT_EQ(graphics.GetAllocator()->GetUsedSize(), before);
        // Nothing of it is bound either.
        EXPECT_EQ(StagesOf(map), 0);
    }

    // A map that had its images and fails to read again keeps none: the old ones went first.
    const unsigned int graphicsBefore = m_graphicsPool.GetAllocator()->GetUsedSize();
    ChunkFileWriter w;
    w.Header();
    TextureMapBlock(w, d);
    TextureMapBlock(w, d);
    cFile file;
    OpenMarked(w, &file);
    eTextureMap* map = Make<eTextureMap>();
    ASSERT_TRUE(map->Read(file, &m_pool));
    ASSERT_NE(map->m_pData, nullptr);
    {
        tPoolSqueeze squeeze(&graphics, record + 64);
        EXPECT_FALSE(map->Read(file, &loading));
    }
    ExpectMarker(file);
    EXPECT_EQ(map->m_pData, nullptr);
    EXPECT_EQ(m_graphicsPool.GetAllocator()->GetUsedSize(), graphicsBefore);
    EXPECT_EQ(graphics.GetAllocator()->GetUsedSize(), 0u);

    // With room enough the same data reads.
    eTextureMap* fits = ReadMap(d, true, &loading);
    ASSERT_NE(fits->m_pData, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(fits->m_pData->m_pAlphaImage), &graphics);
    // Its images live in this case's own pool, which goes before the fixture's objects do.
    delete fits;
    m_made.erase(std::find(m_made.begin(), m_made.end(), fits));
}

TEST_F(TextureMapTest, ReadingAgainReplacesTheImage)
{
    const unsigned int graphicsBefore = m_graphicsPool.GetAllocator()->GetUsedSize();
    ChunkFileWriter w;
    w.Header();
    TextureMapBlock(w, WithImages(8, 8));
    MapData none;
    none.hasImage = 0;
    TextureMapBlock(w, none);
    cFile file;
    Open(w, &file);
    eTextureMap* map = Make<eTextureMap>();
    ASSERT_TRUE(map->Read(file, &m_pool));
    EXPECT_NE(map->m_pData, nullptr);
    ASSERT_TRUE(map->Read(file, &m_pool));
    EXPECT_EQ(map->m_pData, nullptr);
    EXPECT_EQ(m_graphicsPool.GetAllocator()->GetUsedSize(), graphicsBefore);
}

TEST_F(TextureMapTest, ACopyKeepsTheFieldsAndBindsNothing)
{
    MapData d = WithImages(8, 8);
    d.addressMode = 2;
    d.filter = 0;
    d.mipmapped = false;
    eTextureMap* map = ReadMap(d, true);
    map->AddFlags(cObject::kFlagProperty);
    eTextureMap* copy = Make<eTextureMap>();
    copy->AssignCopy(map);
    EXPECT_TRUE(copy->HasFlags(cObject::kFlagProperty));
    EXPECT_STREQ(copy->GetName().Get(), "stone");
    EXPECT_EQ(copy->m_nOption, 7);
    EXPECT_EQ(copy->m_nAddressMode, 2);
    EXPECT_EQ(copy->m_nFilter, 0);
    EXPECT_EQ(copy->m_nWidth, 16);
    EXPECT_EQ(copy->m_nHeight, 8);
    EXPECT_FALSE(copy->m_bMipmapped);
    EXPECT_EQ(copy->m_nOption2, 0x42);
    EXPECT_EQ(copy->m_pData, nullptr);
    EXPECT_EQ(StagesOf(copy), 0);
    EXPECT_EQ(StagesOf(map), 2);
    // Nothing but a texture map is copied in.
    tImageTexture* other = Make<tImageTexture>();
    other->m_nWidth = 99;
    copy->AssignCopy(other);
    EXPECT_EQ(copy->m_nWidth, 16);
}

TEST_F(TextureMapTest, TheSourceFileIsNamedByLanguageAndPlatform)
{
    eTextureMap* map = Make<eTextureMap>();
    map->SetName("stone");
    const struct
    {
        unsigned int platform;
        int language;
        const char* name;
    } table[] = {
        {8, 0, "???s/eng/wii/stone.???"}, {1, 2, "???s/fre/gc/stone.???"}, {9, 0, "???s/eng/stone.???"},
        {0, 12, "???s/pc/stone.???"},     {100, -1, "???s/stone.???"},
    };
    for (const auto& t : table) {
        EXPECT_STREQ(map->GetRelativeFilename(t.platform, static_cast<cLanguage::cLanguages>(t.language)).Get(), t.name)
            << t.platform << " " << t.language;
    }
    EXPECT_EQ(map->GetNumExternalDependencies(), 1);

    // The dependency takes the current language and platform only where the object's flags ask.
    const int language = cLanguage::s_languages[0];
    cLanguage::s_languages[0] = 3;
    cFilename out;
    map->GetExternalDependency(5, &out);
    EXPECT_STREQ(out.Get(), "???s/stone.???");
    map->AddFlags(cObject::kFlagDerived | cObject::kFlagPlatform);
    map->GetExternalDependency(0, &out);
    EXPECT_STREQ(out.Get(), (std::string("???s/") + cLanguage::GetLanguageShortName(3) + "/" +
                             cObject::GetPlatformName(cGetCurrentPlatform()) + "/stone.???")
                                .c_str());
    cLanguage::s_languages[0] = language;

    eTextureMap* unnamed = Make<eTextureMap>();
    EXPECT_EQ(unnamed->GetNumExternalDependencies(), 0);
    EXPECT_STREQ(unnamed->GetRelativeFilename(8, cLanguage::kEnglish).Get(), "");
}
