// Particle system templates from data: the defaults, every block version, the base blocks, the shared set that
// Reset prepares, copies, reference visits and the instances a template makes.

#include "core/files/cReadBlock.h"
#include "engine/init/eEngineTypes.h"
#include "engine/model/tests/ParticleTestSupport.h"
#include "tools/testsupport/ParticleSystemWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using snowtools::ChunkFileWriter;
using snowtools::ParticleSystemTemplateData;

namespace {

// Data makes the settings, ReadTemplate sends them through the writer and the reader, and the
// tests compare the template with both the written values and the defaults. That comparison shows
// whether a block was taken or refused.
class ParticleSystemTemplateTest : public ParticleFixture
{
protected:
    // Settings unlike every default, so that a field read shows.
    static ParticleSystemTemplateData Data(uint32_t version)
    {
        // Fields not assigned below, such as sharedSimulation and turbulenceEnabled, keep the
        // writer's own defaults. Tests that need them change the returned copy.
        ParticleSystemTemplateData d;
        d.version = version;
        d.fade = 45.0f;
        d.localSpace = 1;
        d.maxParticles = 7;
        // Times are in ticks of 1/600 second, so 900 is one and a half seconds.
        d.emissionDuration = 900;
        d.emissionBox = {1.0f, 2.0f, 3.0f};
        // This reference must resolve to the fixture's m_material; the tests compare the pointer.
        d.material = Ref(50, 0x77);
        d.textureAnimation = 1;
        d.atlasColumns = 4;
        d.atlasRows = 2;
        d.frameRate = 12;
        d.firstFrame = 1;
        d.lastFrame = 6;
        d.orientation = 3;
        d.reserved = 12.5f;
        d.stretchScale = 0.5f;
        d.lifetime = 300;
        d.emissionRate = 60;
        d.headingSpread = 20.0f;
        d.pitchSpread = 10.0f;
        d.gravityScale = 0.25f;
        d.windScale = 2.0f;
        d.startSpeed = 3.0f;
        d.endSpeed = 0.5f;
        d.maxSpeed = 4.0f;
        d.spinRate = 90.0f;
        d.spinDirection = 1;
        d.blinkPeriod = 60;
        d.blinkRamp = 30;
        d.startColour = 0x80FF0000u;
        d.endColour = 0x000000FFu;
        d.startSize = 0.25f;
        d.endSize = 2.0f;
        // This and nearDistance must stay unlike the defaults of 1 and 0, since the version test
        // tells from them which fields a block carried.
        d.aspect = 2.0f;
        d.fadeInTime = 120;
        d.fadeOutTime = 240;
        d.turbulence = {0.5f, 0.25f, 0.125f};
        d.turbulencePeriod = 30;
        d.attractorEnabled = 1;
        d.attractorRate = 0.75f;
        d.attractorPosition = {4.0f, 5.0f, 6.0f};
        d.nearDistance = 8.0f;
        return d;
    }

    // Reads the block (then a marker, which must follow) into t; the result of Read.
    bool ReadTemplate(const ParticleSystemTemplateData& d, eParticleSystemTemplate* t)
    {
        // The lambda drops the offset that the write function returns, which matters only to a
        // test that patches the block afterwards.
        return ReadRecord([](ChunkFileWriter& w, const auto& data) { snowtools::WriteParticleSystemTemplate(w, data); },
                          d, t);
    }
};

TEST_F(ParticleSystemTemplateTest, StartsWithEveryDefault)
{
    // These values are also what the refusal tests below look for: a template that took nothing
    // still has a capacity of 10, a rate of 30 and a fade distance of 300.
    const eParticleSystemTemplate* t = NewTemplate();
    EXPECT_EQ(t->m_fFadeDistance, 300.0f);
    EXPECT_EQ(t->m_fNearDistance, 0.0f);
    EXPECT_FALSE(t->m_bSharedSimulation);
    EXPECT_FALSE(t->m_bLocalSpace);
    EXPECT_EQ(t->m_nMaxParticles, 10);
    EXPECT_EQ(static_cast<int>(t->m_emissionDuration), 0);
    EXPECT_EQ(t->m_fGravityScale, 0.0f);
    EXPECT_EQ(t->m_fWindScale, 0.0f);
    EXPECT_EQ(t->m_material.Get(), nullptr);
    EXPECT_EQ(t->m_nAtlasColumns, 1);
    EXPECT_EQ(t->m_nAtlasRows, 1);
    EXPECT_EQ(t->m_nFrameRate, 1);
    EXPECT_EQ(t->m_nOrientation, 0);
    EXPECT_EQ(t->m_fReserved, 90.0f);
    EXPECT_EQ(t->m_fStretchScale, 1.0f);
    EXPECT_EQ(t->m_fMinStretch, 0.1f);
    EXPECT_EQ(t->m_fMaxStretch, 10.0f);
    EXPECT_EQ(static_cast<int>(t->m_lifetime), 1200);
    EXPECT_EQ(t->m_nEmissionRate, 30);
    EXPECT_EQ(t->m_fHeadingSpread, 180.0f);
    EXPECT_EQ(t->m_fPitchSpread, 90.0f);
    EXPECT_EQ(t->m_fStartSpeed, 1.0f);
    EXPECT_EQ(t->m_fEndSpeed, 1.0f);
    EXPECT_EQ(t->m_fMaxSpeed, 1.0f);
    EXPECT_EQ(t->m_nSpinDirection, 2);
    EXPECT_EQ(t->m_startColor.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(t->m_endColor.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(t->m_fStartSize, 1.0f);
    EXPECT_EQ(t->m_fEndSize, 1.0f);
    EXPECT_EQ(t->m_fAspect, 1.0f);
    // -1 stands for no extent, the same value the simulation returns for a set with nothing in it.
    EXPECT_EQ(t->m_fSharedRadius, -1.0f);
    EXPECT_EQ(t->m_nSharedUpdateFrame, 0u);
    EXPECT_EQ(t->m_sharedParticles.GetSize(), 0);
    // A template names the class of its instances, and NewSystem depends on that to make the right
    // object.
    EXPECT_EQ(t->GetInstanceType(), eParticleSystem::Type());
    EXPECT_EQ(eParticleSystem::Type()->GetParentType(), eDynamicGeom::Type());
}

TEST_F(ParticleSystemTemplateTest, ReadsEveryFieldOfVersion7)
{
    eParticleSystemTemplate* t = NewTemplate();
    // The read must succeed before the fields mean anything, hence the assertion rather than an
    // expectation.
    ASSERT_TRUE(ReadTemplate(Data(7), t));
    EXPECT_STREQ(t->GetName().Get(), "Particles");
    EXPECT_EQ(t->m_fFadeDistance, 45.0f);
    EXPECT_TRUE(t->m_bLocalSpace);
    EXPECT_EQ(t->m_nMaxParticles, 7);
    EXPECT_EQ(static_cast<int>(t->m_emissionDuration), 900);
    EXPECT_EQ(t->m_emissionBox.z, 3.0f);
    // The handle already points at the live material, so the reference was resolved as part of the
    // read.
    EXPECT_EQ(t->m_material.Get(), &m_material);
    EXPECT_TRUE(t->m_bTextureAnimation);
    EXPECT_EQ(t->m_nAtlasColumns, 4);
    EXPECT_EQ(t->m_nAtlasRows, 2);
    EXPECT_EQ(t->m_nFrameRate, 12);
    EXPECT_EQ(t->m_nLastFrame, 6);
    EXPECT_EQ(t->m_nOrientation, 3);
    EXPECT_EQ(t->m_fReserved, 12.5f);
    EXPECT_EQ(static_cast<int>(t->m_lifetime), 300);
    EXPECT_EQ(t->m_nEmissionRate, 60);
    EXPECT_EQ(t->m_fGravityScale, 0.25f);
    EXPECT_EQ(t->m_fWindScale, 2.0f);
    EXPECT_EQ(t->m_fStartSpeed, 3.0f);
    EXPECT_EQ(t->m_fEndSpeed, 0.5f);
    EXPECT_EQ(t->m_fMaxSpeed, 4.0f);
    EXPECT_EQ(t->m_nSpinDirection, 1);
    EXPECT_EQ(static_cast<int>(t->m_blinkRamp), 30);
    EXPECT_EQ(t->m_startColor.GetColor(), 0x80FF0000u);
    EXPECT_EQ(t->m_endColor.GetColor(), 0x000000FFu);
    EXPECT_EQ(t->m_fStartSize, 0.25f);
    EXPECT_EQ(t->m_fEndSize, 2.0f);
    EXPECT_EQ(t->m_fAspect, 2.0f);
    EXPECT_EQ(static_cast<int>(t->m_fadeOutTime), 240);
    EXPECT_EQ(t->m_turbulence.y, 0.25f);
    EXPECT_EQ(static_cast<int>(t->m_turbulencePeriod), 30);
    EXPECT_TRUE(t->m_bAttractorEnabled);
    EXPECT_EQ(t->m_fAttractorRate, 0.75f);
    EXPECT_EQ(t->m_attractorPosition.y, 5.0f);
    EXPECT_EQ(t->m_fNearDistance, 8.0f);
    // Reset ran: the bookkeeping's attractor is the template's.
    EXPECT_EQ(t->m_sharedInfo.m_attractor.x, 4.0f);
}

TEST_F(ParticleSystemTemplateTest, OlderVersionsKeepWhatTheyLackAndOthersAreSkipped)
{
    struct Case
    {
        uint32_t version;
        bool read;
        float aspect;
        float nearDistance;
    };
    // Version 5 has neither late field, 6 adds the aspect and 7 adds the near distance as well. 4
    // and 8 lie just outside the accepted range on either side.
    const Case cases[] = {
        {4, false, 1.0f, 0.0f}, {5, true, 1.0f, 0.0f},  {6, true, 2.0f, 0.0f},
        {7, true, 2.0f, 8.0f},  {8, false, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A new template for each case, so that a field missing from the block shows its default
        // and not the value of the case before.
        eParticleSystemTemplate* t = NewTemplate();
        // Shared simulation set by hand: a Reset would size the shared set.
        t->m_bSharedSimulation = true;
        ParticleSystemTemplateData d = Data(c.version);
        EXPECT_EQ(ReadTemplate(d, t), c.read);
        EXPECT_EQ(t->m_fAspect, c.aspect);
        EXPECT_EQ(t->m_fNearDistance, c.nearDistance);
        // An accepted block gives 7 and 60 whatever its version; a refused one leaves the defaults
        // 10 and 30.
        EXPECT_EQ(t->m_nMaxParticles, c.read ? 7 : 10);
        EXPECT_EQ(t->m_nEmissionRate, c.read ? 60 : 30);
        // The flag set by hand survives a refusal, as the block's own value would have replaced
        // it. With the flag on, a Reset would also have sized the shared set to 10, so a size of 0
        // shows that it did not run.
        if (!c.read) {
            EXPECT_TRUE(t->m_bSharedSimulation);
            EXPECT_EQ(t->m_sharedParticles.GetSize(), 0);
        }
    }
}

TEST_F(ParticleSystemTemplateTest, AnyNonZeroByteOfABoolIsTrue)
{
    eParticleSystemTemplate* t = NewTemplate();
    ParticleSystemTemplateData d = Data(7);
    // None of these four bytes equals 1, and 0x80 and 2 have the lowest bit clear. Comparing with
    // 1 or testing one bit would read some of them as false.
    d.localSpace = 0x7F;
    d.textureAnimation = 0x80;
    d.randomStartAngle = 2;
    d.turbulenceEnabled = 0xFF;
    ASSERT_TRUE(ReadTemplate(d, t));
    EXPECT_TRUE(t->m_bLocalSpace);
    EXPECT_TRUE(t->m_bTextureAnimation);
    EXPECT_TRUE(t->m_bRandomStartAngle);
    EXPECT_TRUE(t->m_bTurbulenceEnabled);
}

TEST_F(ParticleSystemTemplateTest, RefusedBaseOrShortBlocksAreSkipped)
{
    // The first number is the version of the base block and the second that of the geometry block
    // inside the template's. Either one being unknown must refuse the whole template.
    const uint32_t versions[][2] = {{3, 1}, {2, 2}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v[0] * 10 + v[1]);
        eParticleSystemTemplate* t = NewTemplate();
        ParticleSystemTemplateData d = Data(7);
        d.baseVersion = v[0];
        d.geomVersion = v[1];
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteParticleSystemTemplate(w, d);
        EXPECT_FALSE(ReadWritten(w, t));
        // The refusal comes before the settings are taken, so the capacity and the fade distance
        // are still the defaults.
        EXPECT_EQ(t->m_nMaxParticles, 10);
        EXPECT_EQ(t->m_fFadeDistance, 300.0f);
    }

    // A block that ends before its last settings: the reader stops at its end and refuses it.
    eParticleSystemTemplate* t = NewTemplate();
    ParticleSystemTemplateData d = Data(7);
    // Turned on so that a Reset after the failed read would show, by leaving seven shared
    // particles.
    d.sharedSimulation = 1;
    ChunkFileWriter w;
    w.Header();
    const std::size_t lead = snowtools::WriteParticleSystemTemplate(w, d);
    // The value stored at lead + 4 is set to 40 bytes short of what was written. The bytes are
    // still in the file, so the reader is stopped by the block's stated end and not by the end of
    // the data.
    w.PatchU32(lead + 4, static_cast<uint32_t>(w.Position() - 40));
    cFile file;
    Open(w, &file);
    // Read straight from the opened file, because ReadTemplate would write a new block without the
    // patch.
    EXPECT_FALSE(t->Read(file, &m_pool));
    EXPECT_EQ(t->m_sharedParticles.GetSize(), 0);
}

TEST_F(ParticleSystemTemplateTest, SharedSimulationOwnsTheOnlySet)
{
    eParticleSystemTemplate* t = NewTemplate();
    ParticleSystemTemplateData d = Data(7);
    d.sharedSimulation = 1;
    // The local space flag and the duration are written as the opposite of what must come out, so
    // the test sees them being overridden.
    d.localSpace = 0;
    d.emissionDuration = 600;
    ASSERT_TRUE(ReadTemplate(d, t));
    // A shared set emits for ever in the frame of whichever instance shows it.
    EXPECT_TRUE(t->m_bLocalSpace);
    EXPECT_EQ(static_cast<int>(t->m_emissionDuration), 0);
    ASSERT_EQ(t->m_sharedParticles.GetSize(), 7);
    // The last of the seven slots is looked at, to show that the cleared state reaches the end of
    // the set.
    EXPECT_EQ(t->m_sharedParticles[6].m_fSize, 0.0f);
    EXPECT_EQ(static_cast<int>(t->m_sharedParticles[6].m_lifetime), 0);
    EXPECT_EQ(t->m_sharedInfo.m_nCount, 0);

    // An instance of a shared template keeps no set of its own.
    eParticleSystem* system = NewSystem(t);
    ASSERT_NE(system, nullptr);
    // The instance holds no particles, and GetParticles hands out the address of the template's
    // set. Code that wants what an instance shows must go through GetParticles and not
    // m_particles.
    EXPECT_EQ(system->m_particles.GetSize(), 0);
    EXPECT_EQ(system->GetParticles(), &t->m_sharedParticles);

    t->m_bSharedSimulation = false;
    // Changing the flag does nothing to the set by itself; it is this Reset that lets the memory
    // go, down to a null data pointer.
    t->Reset(&m_pool, false);
    EXPECT_EQ(t->m_sharedParticles.GetSize(), 0);
    EXPECT_EQ(t->m_sharedParticles.GetData(), nullptr);
}

TEST_F(ParticleSystemTemplateTest, CopiesSettingsAndSharedState)
{
    eParticleSystemTemplate* source = NewTemplate();
    ParticleSystemTemplateData d = Data(7);
    d.sharedSimulation = 1;
    ASSERT_TRUE(ReadTemplate(d, source));
    // Reading leaves the shared set empty, so a running state is made by hand for the copy to
    // carry over.
    source->m_sharedInfo.m_nCount = 2;
    source->m_sharedParticles[1].m_fSize = 5.0f;
    source->m_fSharedRadius = 3.0f;
    source->m_nSharedUpdateFrame = 17;

    eParticleSystemTemplate* copy = NewTemplate();
    copy->AssignCopy(source);
    EXPECT_STREQ(copy->GetName().Get(), "Particles");
    EXPECT_EQ(copy->m_fFadeDistance, 45.0f);
    EXPECT_EQ(copy->m_material.Get(), &m_material);
    EXPECT_EQ(copy->m_fNearDistance, 8.0f);
    EXPECT_EQ(copy->m_turbulence.x, 0.5f);
    EXPECT_EQ(copy->m_fReserved, 12.5f);
    ASSERT_EQ(copy->m_sharedParticles.GetSize(), 7);
    // The copy has storage of its own with equal contents, so stepping or resetting one template
    // leaves the other's particles alone.
    EXPECT_NE(copy->m_sharedParticles.GetData(), source->m_sharedParticles.GetData());
    EXPECT_EQ(copy->m_sharedParticles[1].m_fSize, 5.0f);
    EXPECT_EQ(copy->m_sharedInfo.m_nCount, 2);
    EXPECT_EQ(copy->m_fSharedRadius, 3.0f);
    // The frame number is copied along with the particles, so the copy also remembers when its set
    // was last advanced.
    EXPECT_EQ(copy->m_nSharedUpdateFrame, 17u);
}

TEST_F(ParticleSystemTemplateTest, VisitsTheMaterial)
{
    eParticleSystemTemplate* t = NewTemplate();
    UseMaterial(t);
    std::vector<const cBase*> seen;
    // The visitor captures nothing, so it can be passed as a plain function; the list of objects
    // reaches it through the context pointer.
    const auto visit = [](cBase*, cBase* object, void* context) {
        static_cast<std::vector<const cBase*>*>(context)->push_back(object);
    };
    // A material already marked by the pass is reported to the visitor with the template as referrer.
    m_material.AddFlags(0x0200);
    t->VisitReferences(0x0200, nullptr, visit, &seen, 0);
    // The material belongs to the fixture and not to this template, so the mark is taken off again
    // once the visit is over.
    m_material.ClearFlags(0x0200);
    EXPECT_NE(std::find(seen.begin(), seen.end(), &m_material), seen.end());
}

TEST_F(ParticleSystemTemplateTest, MakesResetInstancesThroughTheTypeTable)
{
    eParticleSystemTemplate* t = NewTemplate();
    ParticleSystemTemplateData d = Data(7);
    ASSERT_TRUE(ReadTemplate(d, t));
    // The instance comes out already reset: its set has the template's capacity of 7 and its
    // attractor is the template's (4, 5, 6).
    eParticleSystem* system = NewSystem(t);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetTemplate(), t);
    EXPECT_EQ(system->m_particles.GetSize(), 7);
    EXPECT_EQ(system->m_info.m_attractor.z, 6.0f);
    // The layer mask is the material's.
    EXPECT_EQ(system->m_nCullFlags, 0x05);
    // The instance keeps its old mask when the template's material goes away. The mask is worked
    // out in Reset, which finds no material and leaves 0.
    t->m_material = cHandleT<eMaterial>();
    system->Reset(&m_pool, true);
    EXPECT_EQ(system->m_nCullFlags, 0);

    // Data naming either class makes one.
    EXPECT_NE(eParticleSystem::Type()->GetNewFunc(), nullptr);
    EXPECT_NE(eParticleSystemTemplate::Type()->GetNewFunc(), nullptr);
    EXPECT_EQ(eParticleSystemTemplate::Type()->GetParentType(), eDynamicGeomTemplate::Type());
}

TEST_F(ParticleSystemTemplateTest, InstanceBlockIsVersion1AroundTheGeometryBlocks)
{
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        // Made without a template, so the test covers the instance's own block and nothing that
        // comes from template settings.
        eParticleSystem system(nullptr);
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteParticleSystem(w, version);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        // Version 1 is the one accepted; version 2 must return false.
        EXPECT_EQ(system.Read(file, &m_pool), version == 1);
        uint32_t marker = 0;
        // The marker has to be readable in both cases. After a refusal too, the reader must leave
        // the file at the end of the block, or what follows in the file would be read from the
        // wrong place.
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, kMarker);
    }
}

} // namespace
