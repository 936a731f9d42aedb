// The material kinds: their type records, defaults and blocks, the values fixed while reading (shadow volumes,
// silhouettes), owned and embedded generators through reading, copying and deletion, the platform block, and
// every kind loading through a factory.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/render/material/eDynamicLightModelMtl.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eMaterialRead.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/material/eProjectedModelMtl.h"
#include "engine/render/material/eReflectionModelMtl.h"
#include "engine/render/material/eShadowFillModelMtl.h"
#include "engine/render/material/eShadowVolumeModelMtl.h"
#include "engine/render/material/eSilhouetteModelMtl.h"
#include "engine/render/material/eStandardGeomTrailMtl.h"
#include "engine/render/material/eStandardHeightmapMtl.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/material/eStandardSpriteMtl.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/render/material/eTwoPassModelMtl.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;
using snowtools::MaterialKindData;

namespace {

class MaterialKindTest : public RenderDataTest
{
protected:
    // Reads a new object of type from a file holding the kind's block and a marker; checks the marker.
    template <class T> T* ReadKind(const MaterialKindData& d, bool expect = true)
    {
        // The writer is picked by T's type id, so the block and the object are of the same kind by
        // construction. The marker is checked for refused blocks too: a failed Read must still
        // leave the file just after the block.
        ChunkFileWriter w;
        w.Header();
        EXPECT_TRUE(snowtools::WriteMaterialKind(w, static_cast<int>(T::Type()->GetTypeId()), d));
        cFile file;
        OpenMarked(w, &file);
        T* m = Make<T>();
        EXPECT_EQ(m->Read(file, &m_pool), expect) << T::Type()->GetTypeId();
        ExpectMarker(file);
        return m;
    }
};

} // namespace

TEST_F(MaterialKindTest, TypeRecordsPlaceEveryKindUnderItsFamily)
{
    // The ids are spelled out as numbers so that renumbering a type fails here, and FromId must
    // lead back to the very same record, compared by pointer. Parents are the direct ones: the
    // light-emitting kind sits under the one-pass kind, the extruded volume under the plain
    // volume.
    const struct
    {
        const cType* type;
        unsigned int id;
        const cType* parent;
    } table[] = {
        {eOnePassModelMtl::Type(), 27, eModelMtl::Type()},
        {eLightEmitModelMtl::Type(), 83, eOnePassModelMtl::Type()},
        {eTwoPassModelMtl::Type(), 73, eModelMtl::Type()},
        {eReflectionModelMtl::Type(), 287, eModelMtl::Type()},
        {eRefractionModelMtl::Type(), 314, eModelMtl::Type()},
        {eProjectedModelMtl::Type(), 94, eModelMtl::Type()},
        {eShadowVolumeModelMtl::Type(), 531, eModelMtl::Type()},
        {eExtrudedShadowVolumeModelMtl::Type(), 92, eShadowVolumeModelMtl::Type()},
        {eShadowFillModelMtl::Type(), 298, eModelMtl::Type()},
        {eSilhouetteModelMtl::Type(), 128, eModelMtl::Type()},
        {eDynamicLightModelMtl::Type(), 96, eModelMtl::Type()},
        {eStandardHeightmapMtl::Type(), 82, eHeightmapMtl::Type()},
        {eProjectedHeightmapMtl::Type(), 95, eHeightmapMtl::Type()},
        {eDynamicLightHeightmapMtl::Type(), 9, eHeightmapMtl::Type()},
        {eStandardParticleSystemMtl::Type(), 51, eParticleSystemMtl::Type()},
        {eStandardGeomTrailMtl::Type(), 55, eGeomTrailMtl::Type()},
        {eStandardWeatherEffectMtl::Type(), 404, eWeatherEffectMtl::Type()},
        {eProjectedDynamicMtl::Type(), 588, eGeomMtl::Type()},
        {eStandardSpriteMtl::Type(), 66, eSpriteMtl::Type()},
    };
    for (const auto& t : table) {
        EXPECT_EQ(t.type->GetTypeId(), t.id);
        EXPECT_EQ(t.type->GetParentType(), t.parent) << t.id;
        EXPECT_NE(t.type->GetNewFunc(), nullptr) << t.id;
        EXPECT_STREQ(t.type->GetDataDirectory(), "Materials");
        EXPECT_EQ(cType::FromId(static_cast<int>(t.id)), t.type);
    }
    // Unlike the kinds in the table, the model family has no creation function: it is a parent and
    // cannot be made through its record.
    EXPECT_EQ(eModelMtl::Type()->GetNewFunc(), nullptr);
}

TEST_F(MaterialKindTest, NewKindsStartWithTheirDefaults)
{
    eOnePassModelMtl* one = Make<eOnePassModelMtl>();
    EXPECT_EQ(one->m_color.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(one->m_ambientColor.GetColor(), 0u);
    EXPECT_EQ(one->m_pTexCoordGen, nullptr);
    eLightEmitModelMtl* emit = Make<eLightEmitModelMtl>();
    EXPECT_EQ(emit->m_fEmission, 1.0f);
    EXPECT_EQ(emit->m_emissionColor, 0xFFFFFFFFu);
    eRefractionModelMtl* refraction = Make<eRefractionModelMtl>();
    EXPECT_EQ(refraction->m_nProjectedStage, 1u);
    EXPECT_EQ(refraction->m_fRefraction, 0.75f);
    EXPECT_EQ(refraction->m_color2.GetColor(), 0xFFFFFFFFu);
    // An embedded generator must point at the material that holds it, from construction on.
    EXPECT_EQ(refraction->m_texCoordGen.GetOwner(), refraction);
    eTwoPassModelMtl* two = Make<eTwoPassModelMtl>();
    EXPECT_EQ(two->m_texCoordGen[1].GetOwner(), two);
    eSilhouetteModelMtl* silhouette = Make<eSilhouetteModelMtl>();
    EXPECT_EQ(silhouette->m_fNearDistance, 0.5f);
    EXPECT_EQ(silhouette->m_fNearWidth, 0.002f);
    EXPECT_EQ(silhouette->m_fFarDistance, 5.0f);
    EXPECT_EQ(silhouette->m_fFarWidth, 0.015f);
    // The extruded kind is created but seen as its parent, so this also checks that deriving
    // leaves the parent's defaults alone.
    eShadowVolumeModelMtl* volume = Make<eExtrudedShadowVolumeModelMtl>();
    EXPECT_EQ(volume->m_nFlags, 0x4a);
    EXPECT_EQ(volume->m_nLayer, 4);
    EXPECT_TRUE(volume->m_bCullFront);
    EXPECT_TRUE(volume->m_bFirstLayer);

    // Blend mode and flags by kind; the rest keep the geometry material's.
    const struct
    {
        // Blend mode 2 is the additive one and flag 0x08 stops depth writes, so the two dynamic
        // light kinds add to what is already drawn without changing its depth.
        eMaterial* m;
        int blend;
        int flags;
    } starts[] = {
        {Make<eDynamicLightModelMtl>(), 2, 0x08},      {Make<eDynamicLightHeightmapMtl>(), 2, 0x08},
        {Make<eStandardParticleSystemMtl>(), 0, 0x08}, {Make<eStandardWeatherEffectMtl>(), 0, 0x08},
        {Make<eStandardSpriteMtl>(), 0, 0x18},         {Make<eStandardGeomTrailMtl>(), 0, 0},
        {Make<eProjectedDynamicMtl>(), 0, 0},          {Make<eStandardHeightmapMtl>(), 0, 0},
    };
    for (const auto& s : starts) {
        EXPECT_EQ(s.m->m_blendMode, s.blend) << s.m->GetType()->GetTypeId();
        // Sprites and geometry materials each have an m_nFlags of their own, so the cast must
        // match the kind: the wrong one would read some other member's bytes. The sprite is the
        // one entry treated apart.
        const unsigned int flags = s.m->GetType() == eStandardSpriteMtl::Type()
                                       ? static_cast<eSpriteMtl*>(s.m)->m_nFlags
                                       : static_cast<eGeomMtl*>(s.m)->m_nFlags;
        EXPECT_EQ(flags, static_cast<unsigned int>(s.flags)) << s.m->GetType()->GetTypeId();
    }
    EXPECT_EQ(Make<eStandardSpriteMtl>()->m_color.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Make<eProjectedDynamicMtl>()->m_color.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Make<eStandardGeomTrailMtl>()->m_color.GetColor(), 0xFFFFFFFFu);
}

TEST_F(MaterialKindTest, EveryKindReadsItsCurrentBlockAndRefusesOthers)
{
    for (const int id : snowtools::MaterialKindIds()) {
        const cType* type = cType::FromId(id);
        ASSERT_NE(type, nullptr) << id;
        // Each kind is tried with the writer's own version and with 9, which it must refuse. The
        // marker check in both rounds shows that a refused block is skipped whole.
        for (const bool good : {true, false}) {
            MaterialKindData d;
            // Appended rather than prefixed: GCC 12 reports a false -Wrestrict on a literal plus a string.
            d.name = "K";
            d.name += std::to_string(id);
            d.colour = 0x80402010u;
            d.flags = 0x01;
            if (!good) {
                d.version = 9;
            }
            ChunkFileWriter w;
            w.Header();
            ASSERT_TRUE(snowtools::WriteMaterialKind(w, id, d));
            cFile file;
            OpenMarked(w, &file);
            // Created through the type record, so the id is enough and no class has to be named.
            // The test owns the object and deletes it itself.
            cBase* object = type->GetNewFunc()(&m_pool, nullptr);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->Read(file, &m_pool), good) << id;
            ExpectMarker(file);
            if (good) {
                EXPECT_STREQ(static_cast<cObject*>(object)->GetName().Get(), d.name.c_str()) << id;
            }
            delete object;
        }
    }
}

// As an unsigned 32-bit value -4 is 0xFFFFFFFC, and adding it wraps, so a length of 40 would come
// out as 36. The last field then crosses the claimed end, and Read has to answer false although
// the bytes are in the file.
TEST_F(MaterialKindTest, EveryKindWhoseBlockEndsBeforeItsLastFieldFails)
{
    for (const int id : snowtools::MaterialKindIds()) {
        const cType* type = cType::FromId(id);
        ASSERT_NE(type, nullptr) << id;
        MaterialKindData d;
        ChunkFileWriter w;
        w.Header();
        // The kind's block claims four bytes less than it holds (the end moved back by wrapping).
        snowtools::WriteClaimingMore(
            w, [&](ChunkFileWriter& k) { ASSERT_TRUE(snowtools::WriteMaterialKind(k, id, d)); },
            static_cast<uint32_t>(-4));
        cFile file;
        OpenMarked(w, &file);
        cBase* object = type->GetNewFunc()(&m_pool, nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->Read(file, &m_pool)) << id;
        delete object;
    }
}

TEST_F(MaterialKindTest, FieldsComeInFileOrder)
{
    // Neighbouring fields get different values, so two that were read in the wrong order would
    // land in each other's member and show. One set of data serves all the kinds below, each of
    // which takes the part its own block holds.
    MaterialKindData d;
    d.colour = 0x11223344u;
    d.ambient = 0x55667788u;
    d.texCoordMode = 2;
    d.combineMode = 4;
    d.colour2 = 0x99AABBCCu;
    d.projectedStage = 0;
    d.refraction = 0.25f;
    d.emission = 3.5f;
    d.emissionColour = 0x0BADF00Du;
    d.nearWidth = 1.0f;
    d.nearDistance = 2.0f;
    d.farWidth = 3.0f;
    d.farDistance = 4.0f;
    d.generatorMode = 0;

    eTwoPassModelMtl* two = ReadKind<eTwoPassModelMtl>(d);
    EXPECT_EQ(two->m_color.GetColor(), 0x11223344u);
    EXPECT_EQ(two->m_ambientColor.GetColor(), 0x55667788u);
    EXPECT_EQ(two->m_nTexCoordMode, 2u);
    EXPECT_EQ(two->m_nCombineMode, 4u);
    EXPECT_EQ(two->m_color2.GetColor(), 0x99AABBCCu);
    // Both embedded generators are filled from the file: mode 0 was asked for above, and 4 columns
    // is what the writer puts in when nothing else is set, against 1 in a new generator.
    EXPECT_EQ(two->m_texCoordGen[0].m_nMode, 0);
    EXPECT_EQ(two->m_texCoordGen[1].m_nColumns, 4);

    eRefractionModelMtl* refraction = ReadKind<eRefractionModelMtl>(d);
    EXPECT_EQ(refraction->m_nProjectedStage, 0u);
    EXPECT_EQ(refraction->m_fRefraction, 0.25f);
    EXPECT_EQ(refraction->m_color2.GetColor(), 0x99AABBCCu);
    EXPECT_EQ(refraction->m_texCoordGen.m_nFrameRate, 8);
    eReflectionModelMtl* reflection = ReadKind<eReflectionModelMtl>(d);
    EXPECT_EQ(reflection->m_nCombineMode, 4u);
    EXPECT_EQ(reflection->m_color2.GetColor(), 0x99AABBCCu);

    // The light-emitting kind carries the one-pass fields as well as its own, so the inherited
    // coordinate mode is checked with them.
    eLightEmitModelMtl* emit = ReadKind<eLightEmitModelMtl>(d);
    EXPECT_EQ(emit->m_fEmission, 3.5f);
    EXPECT_EQ(emit->m_emissionColor, 0x0BADF00Du);
    EXPECT_EQ(emit->m_nTexCoordMode, 2u);

    // Each silhouette width comes before its distance.
    eSilhouetteModelMtl* silhouette = ReadKind<eSilhouetteModelMtl>(d);
    EXPECT_EQ(silhouette->m_fNearWidth, 1.0f);
    EXPECT_EQ(silhouette->m_fNearDistance, 2.0f);
    EXPECT_EQ(silhouette->m_fFarWidth, 3.0f);
    EXPECT_EQ(silhouette->m_fFarDistance, 4.0f);

    // Sprites have a flags and a colour entry of their own in the data. The general colour is
    // still 0x11223344 and must not turn up in the sprite, while the particle material after it
    // does take it.
    d.spriteFlags = 0x01;
    d.spriteColour = 0x12345678u;
    eStandardSpriteMtl* sprite = ReadKind<eStandardSpriteMtl>(d);
    EXPECT_EQ(sprite->m_nFlags, 0x01u);
    EXPECT_EQ(sprite->m_color.GetColor(), 0x12345678u);
    EXPECT_EQ(sprite->m_nTexCoordMode, 2u);
    EXPECT_EQ(ReadKind<eStandardParticleSystemMtl>(d)->m_color.GetColor(), 0x11223344u);
}

TEST_F(MaterialKindTest, ShadowVolumesFixTheirFlagsPassAndBinWhateverTheFileSays)
{
    // The file's mask is kept and 0x40 added: 0x01 gives 0x41, 0x81 gives 0xC1. The layer is 4 for
    // a first-layer volume and 5 otherwise, whatever number the file holds.
    const struct
    {
        bool firstLayer;
        uint8_t passMask;
        int layer;
        int pass;
    } cases[] = {{true, 0x01, 4, 0x41}, {false, 0x00, 5, 0x40}, {false, 0x81, 5, 0xC1}};
    for (const auto& c : cases) {
        MaterialKindData d;
        // Flags 0 and layer 1 are there to be overruled. cullFront is false against a default of
        // true, to show that this one is taken from the file.
        d.flags = 0;
        d.layer = 1;
        d.passMask = c.passMask;
        d.firstLayer = c.firstLayer;
        d.cullFront = false;
        // The braced list needs one type for both entries, hence the cast. Reading the extruded
        // kind too shows that it fixes the values as its parent does.
        for (eShadowVolumeModelMtl* m :
             {ReadKind<eShadowVolumeModelMtl>(d), static_cast<eShadowVolumeModelMtl*>(
                                                     ReadKind<eExtrudedShadowVolumeModelMtl>(d))}) {
            EXPECT_EQ(m->m_nFlags, 0x4a);
            EXPECT_EQ(m->m_nPassMask, c.pass);
            EXPECT_EQ(m->m_nLayer, c.layer);
            EXPECT_FALSE(m->m_bCullFront);
            EXPECT_EQ(m->m_bFirstLayer, c.firstLayer);
        }
    }
}

TEST_F(MaterialKindTest, PlatformBlocksAddTheSilhouettePassFromVersionOne)
{
    // From platform block version 1 on, reading sets 0x20 in the silhouette's mask and keeps the
    // other bits: 0x81 becomes 0xA1. With version 0 the mask stays as the file has it.
    const struct
    {
        uint32_t platformVersion;
        uint8_t passMask;
        int want;
    } cases[] = {{1, 0x00, 0x20}, {2, 0x81, 0xA1}, {0, 0x01, 0x01}};
    for (const auto& c : cases) {
        MaterialKindData d;
        d.platformVersion = c.platformVersion;
        d.passMask = c.passMask;
        EXPECT_EQ(ReadKind<eSilhouetteModelMtl>(d)->m_nPassMask, c.want) << c.platformVersion;
        // Any other kind keeps its mask with any platform block version.
        EXPECT_EQ(ReadKind<eShadowFillModelMtl>(d)->m_nPassMask, c.passMask);
    }
}

TEST_F(MaterialKindTest, ProjectedDynamicReadsItsColourOnlyInVersionTwo)
{
    MaterialKindData d;
    d.colour = 0x10203040u;
    // A version 1 block is accepted but gives no colour, so the white of a new material stays.
    // Version 3 is refused, and ReadKind still expects the marker right after the block.
    d.version = 1;
    EXPECT_EQ(ReadKind<eProjectedDynamicMtl>(d)->m_color.GetColor(), 0xFFFFFFFFu);
    d.version = 2;
    EXPECT_EQ(ReadKind<eProjectedDynamicMtl>(d)->m_color.GetColor(), 0x10203040u);
    d.version = 3;
    ReadKind<eProjectedDynamicMtl>(d, false);
}

TEST_F(MaterialKindTest, OwnedGeneratorsComeFromTheirTypedObject)
{
    MaterialKindData d;
    // -1: none, and an existing one goes.
    d.generatorId = -1;
    eOnePassModelMtl* none = ReadKind<eOnePassModelMtl>(d);
    EXPECT_EQ(none->m_pTexCoordGen, nullptr);

    // A generator block of another version: a generator with its defaults, the material still read.
    d.generatorId = 71;
    d.generatorVersion = 3;
    d.generatorMode = 0;
    // Mode 1 is the one that depends on a generator: without one it is reported as 0, so getting 1
    // back below confirms that a generator left at its defaults counts.
    d.texCoordMode = 1;
    eOnePassModelMtl* refused = ReadKind<eOnePassModelMtl>(d);
    ASSERT_NE(refused->m_pTexCoordGen, nullptr);
    // A new generator is in waves mode with 1 column, so neither the mode 0 set above nor the
    // file's column count was taken over.
    EXPECT_EQ(refused->m_pTexCoordGen->m_nMode, eTexCoordGen::kModeWaves);
    EXPECT_EQ(refused->m_pTexCoordGen->m_nColumns, 1);
    EXPECT_EQ(refused->GetTexCoordMode(), 1u);

    // Version 2 is accepted, so the same data now comes through: mode 0 is the flip-book. The
    // trail and sprite kinds read and own their generator as the one-pass kind does.
    d.generatorVersion = 2;
    eStandardGeomTrailMtl* trail = ReadKind<eStandardGeomTrailMtl>(d);
    ASSERT_NE(trail->m_pTexCoordGen, nullptr);
    EXPECT_EQ(trail->m_pTexCoordGen->m_nMode, eTexCoordGen::kModeFlipBook);
    EXPECT_EQ(trail->m_pTexCoordGen->GetOwner(), trail);
    eStandardSpriteMtl* sprite = ReadKind<eStandardSpriteMtl>(d);
    ASSERT_NE(sprite->m_pTexCoordGen, nullptr);
    EXPECT_EQ(sprite->m_pTexCoordGen->m_nRows, 2);
}

TEST_F(MaterialKindTest, ModeOneWithoutAGeneratorDrawsAsModeZero)
{
    eOnePassModelMtl* one = Make<eOnePassModelMtl>();
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    // Just mode 1 looks at the generator; the others come back as stored, even 7, which is not
    // checked against a range.
    const struct
    {
        unsigned int mode;
        bool generator;
        unsigned int want;
    } cases[] = {{1, false, 0}, {1, true, 1}, {2, false, 2}, {0, true, 0}, {7, false, 7}};
    for (const auto& c : cases) {
        eTexCoordGen* gen = c.generator ? new (&m_pool) eTexCoordGen(nullptr) : nullptr;
        one->m_nTexCoordMode = trail->m_nTexCoordMode = sprite->m_nTexCoordMode = c.mode;
        one->m_pTexCoordGen = gen;
        trail->m_pTexCoordGen = gen;
        sprite->m_pTexCoordGen = gen;
        EXPECT_EQ(one->GetTexCoordMode(), c.want);
        EXPECT_EQ(trail->GetTexCoordMode(), c.want);
        EXPECT_EQ(sprite->GetTexCoordMode(), c.want);
        // One generator was lent to all three materials, though each normally owns and deletes its
        // own. The pointers must be cleared before the delete, or the materials would free it
        // again when they die.
        one->m_pTexCoordGen = trail->m_pTexCoordGen = sprite->m_pTexCoordGen = nullptr;
        delete gen;
    }
}

TEST_F(MaterialKindTest, AssigningCopiesOrDropsTheOwnedGenerator)
{
    eOnePassModelMtl* with = Make<eOnePassModelMtl>();
    with->m_pTexCoordGen = new (&m_pool) eTexCoordGen(with);
    // 5 columns against a default of 1, so that a copied generator can be told from a freshly made
    // one.
    with->m_pTexCoordGen->m_nColumns = 5;
    with->m_nTexCoordMode = 1;
    with->m_color = eColor(0x01020304u);
    with->m_ambientColor = eColor(0x05060708u);
    eOnePassModelMtl* without = Make<eOnePassModelMtl>();

    // The material called on is the destination. It had no generator and must end up with a new
    // one in the pool, with itself as owner; sharing the source's would have both materials delete
    // the same object.
    without->AssignCopy(with);
    ASSERT_NE(without->m_pTexCoordGen, nullptr);
    EXPECT_NE(without->m_pTexCoordGen, with->m_pTexCoordGen);
    EXPECT_EQ(without->m_pTexCoordGen->m_nColumns, 5);
    EXPECT_EQ(without->m_pTexCoordGen->GetOwner(), without);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(without->m_pTexCoordGen), &m_pool);
    EXPECT_EQ(without->m_nTexCoordMode, 1u);
    EXPECT_EQ(without->m_color.GetColor(), 0x01020304u);
    EXPECT_EQ(without->m_ambientColor.GetColor(), 0x05060708u);

    // The reverse deletes the destination's own (ASan reports a leak or double delete otherwise).
    eOnePassModelMtl* empty = Make<eOnePassModelMtl>();
    with->AssignCopy(empty);
    EXPECT_EQ(with->m_pTexCoordGen, nullptr);

    // The same for the trail and sprite kinds, and the light-emitting kind's values.
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    sprite->m_pTexCoordGen = new (&m_pool) eTexCoordGen(sprite);
    sprite->m_color = eColor(0x11111111u);
    sprite->m_nFlags = 0x01;
    eStandardSpriteMtl* spriteCopy = Make<eStandardSpriteMtl>();
    spriteCopy->AssignCopy(sprite);
    ASSERT_NE(spriteCopy->m_pTexCoordGen, nullptr);
    EXPECT_EQ(spriteCopy->m_color.GetColor(), 0x11111111u);
    EXPECT_EQ(spriteCopy->m_nFlags, 0x01u);
    // Here the destination has the generator and the source has none, so it must be dropped; the
    // sprite pair above goes the other way.
    eStandardGeomTrailMtl* trail = Make<eStandardGeomTrailMtl>();
    trail->m_pTexCoordGen = new (&m_pool) eTexCoordGen(trail);
    trail->AssignCopy(Make<eStandardGeomTrailMtl>());
    EXPECT_EQ(trail->m_pTexCoordGen, nullptr);

    eLightEmitModelMtl* emit = Make<eLightEmitModelMtl>();
    emit->m_fEmission = 2.5f;
    emit->m_emissionColor = 0x12u;
    emit->m_pTexCoordGen = new (&m_pool) eTexCoordGen(emit);
    eLightEmitModelMtl* emitCopy = Make<eLightEmitModelMtl>();
    emitCopy->AssignCopy(emit);
    EXPECT_EQ(emitCopy->m_fEmission, 2.5f);
    EXPECT_EQ(emitCopy->m_emissionColor, 0x12u);
    EXPECT_NE(emitCopy->m_pTexCoordGen, nullptr);

    // Embedded generators and the kinds' own values copy field by field.
    eRefractionModelMtl* refraction = Make<eRefractionModelMtl>();
    refraction->m_fRefraction = 0.125f;
    // An embedded generator is copied in value but not in owner: the 9 rows come across, while the
    // owner stays the material that holds the copy.
    refraction->m_texCoordGen.m_nRows = 9;
    refraction->m_nProjectedStage = 0;
    eRefractionModelMtl* refractionCopy = Make<eRefractionModelMtl>();
    refractionCopy->AssignCopy(refraction);
    EXPECT_EQ(refractionCopy->m_fRefraction, 0.125f);
    EXPECT_EQ(refractionCopy->m_texCoordGen.m_nRows, 9);
    EXPECT_EQ(refractionCopy->m_texCoordGen.GetOwner(), refractionCopy);
    EXPECT_EQ(refractionCopy->m_nProjectedStage, 0u);
    eSilhouetteModelMtl* silhouette = Make<eSilhouetteModelMtl>();
    silhouette->m_fFarWidth = 9.0f;
    eSilhouetteModelMtl* silhouetteCopy = Make<eSilhouetteModelMtl>();
    silhouetteCopy->AssignCopy(silhouette);
    EXPECT_EQ(silhouetteCopy->m_fFarWidth, 9.0f);
    // A source of another kind changes nothing.
    silhouetteCopy->AssignCopy(refraction);
    EXPECT_EQ(silhouetteCopy->m_fFarWidth, 9.0f);
}

TEST_F(MaterialKindTest, VisitingReportsTheGeneratorAfterTheTextures)
{
    using Visit = std::pair<cBase*, cBase*>;
    std::vector<Visit> visits;
    // The visitor gets its state through a context pointer, so the lambda captures nothing and
    // finds the vector there.
    auto record = [](cBase* referrer, cBase* object, void* context) {
        static_cast<std::vector<Visit>*>(context)->push_back(Visit(referrer, object));
    };
    eStandardSpriteMtl* sprite = Make<eStandardSpriteMtl>();
    tImageTexture* texture = Make<tImageTexture>();
    sprite->m_textures[0] = cHandleT<eTexture>(cHandle(texture));
    sprite->m_pTexCoordGen = new (&m_pool) eTexCoordGen(sprite);
    // The expected order is the sprite itself, its texture, then the generator, the last reported
    // with the sprite as its referrer.
    sprite->VisitReferences(0x200, nullptr, record, &visits, 0);
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].second, sprite);
    EXPECT_EQ(visits[1].second, texture);
    EXPECT_EQ(visits[2], Visit(sprite, sprite->m_pTexCoordGen));
}

TEST_F(MaterialKindTest, EveryKindLoadsThroughAFactory)
{
    tRenderFactory* factory = new (&m_pool) tRenderFactory(nullptr);
    ASSERT_NE(factory, nullptr);
    // The factory owns the pool for the length of the test. The owner is cleared at the end
    // because the pool outlives the factory and would otherwise keep a dangling pointer.
    m_pool.SetOwner(factory);
    std::uint32_t low = 1;
    for (const int id : snowtools::MaterialKindIds()) {
        const cType* type = cType::FromId(id);
        const cGUID guid{0x4D7A, low++};
        MaterialKindData d;
        // 71 gives a generator to the kinds that own one, so loading and copying go through that
        // part as well.
        d.generatorId = 71;
        PutResource(type, guid, rdata::File("K", [&](ChunkFileWriter& w) { snowtools::WriteMaterialKind(w, id, d); }));
        cObject* object = factory->LoadObject(type, guid, 0, nullptr, false);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_FALSE(object->HasFlags(cObject::kFlagNotLoaded)) << id;
        EXPECT_EQ(object->GetType(), type);
        // Made current and copied as drawing and copying do.
        eMaterial::MakeCurrent(static_cast<eMaterial*>(object), nullptr, nullptr);
        eMaterial::Flip();
        // The copy belongs to this test, not to the factory, so it is deleted here, and a
        // generator of its own goes with it.
        delete object->Copy(&m_pool, nullptr);
    }
    delete factory;
    m_pool.SetOwner(nullptr);
}
