// Skies: the block versions, the geoms Reset makes from templates and entries, the bins' forced-bin
// switch around the background cull, deep copies, and the rooms' hook that culls a sky once per pass.

#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eSky.h"
#include "engine/world/scene/eSkyGeomTemplate.h"
#include "engine/world/tests/GeomTestClasses.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mFrustum.h"

#include <memory>
#include <vector>

using snowtools::ChunkFileWriter;

// A geometry that counts frame changes and records the bins' forced-bin state when culled.
class tSkyGeom : public eGeom
{
    SNOW_TYPE(tSkyGeom)
public:
    explicit tSkyGeom(cBase* owner) : eGeom(owner) {}
    // A source of another type makes dcast return null and leaves this geom untouched. The apply
    // count is not copied, so it stays this geom's own.
    void AssignCopy(const cBase* source) override
    {
        if (const tSkyGeom* other = dcast<const tSkyGeom*>(source)) {
            eGeom::operator=(*other);
            m_nTag = other->m_nTag;
        }
    }
    // Counts the call and still lets eGeom do the work, so tests can check both the resulting
    // frame and whether Reset placed the geom again.
    void ApplyLocalToWorld(const mOCS& frame) override
    {
        ++m_nApplies;
        eGeom::ApplyLocalToWorld(frame);
    }
    // Stores the bins' switch by value at the moment of the call, since the sky changes it between
    // its background and its entries. Nothing is passed on to eGeom, so no real culling happens.
    void Cull(unsigned int cullId, const eCamera&, const mFrustum&, eCameraBins* bins, unsigned int clipMask, int,
              const cHandleT<eMaterial>*, float opacity) const override
    {
        s_culls.push_back({this, cullId, bins->m_bForceLayer, bins->m_nForcedLayer, clipMask, opacity});
    }
    void Draw(const eDrawInfo&) const override {}

    struct CullRecord
    {
        const eGeom* geom;
        unsigned int cullId;
        bool forced;
        int forcedBin;
        unsigned int clipMask;
        float opacity;
    };
    int m_nApplies = 0;
    int m_nTag = 0;
    // One list for all geoms keeps the order of culls across them. It outlives each test, so it
    // has to be cleared before a count is checked.
    static std::vector<CullRecord> s_culls;
};
SNOW_DEFINE_TYPE(tSkyGeom, eGeom, 742)
std::vector<tSkyGeom::CullRecord> tSkyGeom::s_culls;

class tSkyTemplate : public eGeomTemplate
{
    SNOW_TYPE(tSkyTemplate)
public:
    explicit tSkyTemplate(cBase* owner) : eGeomTemplate(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const tSkyTemplate* other = dcast<const tSkyTemplate*>(source)) {
            cObject::operator=(*other);
        }
    }
    // Reset makes its geoms of this type, which is how the recording tSkyGeom gets into a sky
    // without the test creating it.
    const cType* GetInstanceType() const override { return tSkyGeom::Type(); }
};
SNOW_DEFINE_TYPE(tSkyTemplate, eGeomTemplate, 700)

namespace {

constexpr unsigned int kMarker = 0x5CA1AB1Eu;
// Three bits, 0x20, 0x40 and 0x80. The tests compare the masked flags with the whole mask, because
// a mere non-zero check would pass with one bit set.
constexpr unsigned int kScaleAxes = 0xE0;

// An empty reference is just these two shorts, with no id or name after them. It still counts as
// an element of the array it is written in.
void NullReference(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

class SkyTest : public WorldDataTest
{
protected:
    void SetUp() override
    {
        WorldDataTest::SetUp();
        tSkyGeom::s_culls.clear();
        // Handles to the templates resolve only while these are registered; one test removes a
        // template to see its geoms go.
        for (auto& t : m_templates) {
            t = std::make_unique<tSkyTemplate>(nullptr);
            ASSERT_TRUE(cManager::Add(t.get()));
        }
    }

    cHandleT<eGeomTemplate> Template(int i) const { return cHandleT<eGeomTemplate>(m_templates[i].get()); }

    // Reads the writer's sky block into sky, followed by a marker block; the result of Read and whether
    // the marker follows.
    bool ReadSky(ChunkFileWriter& w, eSky* sky, bool* inStep)
    {
        // The caller must already have ended the sky's block, so that this marker block is its
        // neighbour and not part of it.
        w.BeginBlock(7);
        w.U32(kMarker);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        const bool ok = sky->Read(file, nullptr);
        // Opening the marker consumes its header, so this has to come after the sky's Read. Had
        // Read stopped early or late, the version or the word would not match.
        cReadBlock marker(file, 7);
        unsigned int word = 0;
        *inStep = marker.GetVersion() == 7 && file.Read(word) && word == kMarker;
        return ok;
    }

    // A sky of one background template and the given sky entries.
    static eSkyGeomTemplate* Entry(eSky* sky, cHandleT<eGeomTemplate> geomTemplate, float scale, bool placed)
    {
        // The sky is only named as owner here. The caller has to store the pointer in
        // m_skyGeomEntries for Reset to find it.
        auto* entry = new eSkyGeomTemplate(sky);
        entry->m_template = geomTemplate;
        entry->m_fScale = scale;
        entry->m_bPlaced = placed;
        return entry;
    }

    std::unique_ptr<tSkyTemplate> m_templates[4];
};

} // namespace

TEST_F(SkyTest, VersionFourMakesCameraCentredEntriesOfItsScale)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(4);
    WriteObjectPart(w, "sky");
    // Version 4 has a single scale for the whole sky, followed by two counted lists of references.
    // Reading spreads it out: each of the three entries gets 2.5.
    w.F32(2.5f);
    w.U32(1);
    NullReference(w);
    w.U32(3);
    for (int i = 0; i < 3; ++i) {
        NullReference(w);
    }
    w.EndBlock();
    eSky sky(nullptr);
    bool inStep = false;
    ASSERT_TRUE(ReadSky(w, &sky, &inStep));
    EXPECT_TRUE(inStep);
    EXPECT_EQ(sky.m_backgroundTemplates.GetSize(), 1);
    ASSERT_EQ(sky.m_skyGeomEntries.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const eSkyGeomTemplate* entry = sky.m_skyGeomEntries[i];
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetOwner(), &sky);
        EXPECT_FLOAT_EQ(entry->m_fScale, 2.5f);
        EXPECT_FALSE(entry->m_bPlaced);
        EXPECT_FLOAT_EQ(entry->m_fHeading, 0.0f);
        EXPECT_FLOAT_EQ(entry->m_fPitch, 0.0f);
    }
    // The references were empty: no geoms, but every slot is there.
    EXPECT_EQ(sky.m_skyGeoms.GetSize(), 3);
    EXPECT_EQ(sky.m_skyGeoms[0], nullptr);

    // With the references resolving, Reset makes three camera-centred geoms of scale 2.5.
    for (int i = 0; i < 3; ++i) {
        sky.m_skyGeomEntries[i]->m_template = Template(i);
    }
    // The entries were changed after Read, so the geoms have to be made again. The slots, null
    // until now, are filled in place.
    sky.Reset(nullptr, false);
    for (int i = 0; i < 3; ++i) {
        const eGeom* geom = sky.m_skyGeoms[i];
        ASSERT_NE(geom, nullptr);
        EXPECT_EQ(geom->GetType(), tSkyGeom::Type());
        EXPECT_EQ(geom->GetOwner(), &sky);
        EXPECT_FLOAT_EQ(geom->m_fScale, 2.5f);
        EXPECT_NE(geom->GetGeomFlags() & eGeom::kGeomCameraCentred, 0u);
        EXPECT_EQ(geom->GetGeomFlags() & kScaleAxes, kScaleAxes);
    }
}

TEST_F(SkyTest, VersionsFiveAndThreeReadTheirPartsAndOthersAreSkipped)
{
    {
        // Version 5: templates, then the entries as a base array.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(5);
        WriteObjectPart(w, "sky5");
        w.U32(0);
        w.U32(2);
        // Each element of a base array starts with its type id, followed by the object's own
        // block.
        w.S32(static_cast<int>(eSkyGeomTemplate::Type()->GetTypeId()));
        w.BeginBlock(1);
        NullReference(w);
        w.U8(7); // any non-zero byte is true
        w.F32(1.0f);
        w.F32(2.0f);
        w.F32(3.0f);
        w.F32(90.0f);
        w.F32(10.0f);
        // The scale comes last, after heading and pitch, and belongs to this entry alone, unlike
        // the shared one of version 4.
        w.F32(4.0f);
        w.EndBlock();
        // A type id of -1 stands for a null entry and has no block after it. The slot is kept, so
        // the array still has size 2.
        w.S32(-1);
        w.EndBlock();
        eSky sky(nullptr);
        bool inStep = false;
        ASSERT_TRUE(ReadSky(w, &sky, &inStep));
        EXPECT_TRUE(inStep);
        ASSERT_EQ(sky.m_skyGeomEntries.GetSize(), 2);
        const eSkyGeomTemplate* entry = sky.m_skyGeomEntries[0];
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->m_bPlaced);
        EXPECT_FLOAT_EQ(entry->m_position.z, 3.0f);
        EXPECT_FLOAT_EQ(entry->m_fHeading, 90.0f);
        EXPECT_FLOAT_EQ(entry->m_fPitch, 10.0f);
        EXPECT_FLOAT_EQ(entry->m_fScale, 4.0f);
        EXPECT_EQ(sky.m_skyGeomEntries[1], nullptr);
    }
    {
        // Version 3: the first word is not used; the background geoms follow the templates.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(3);
        WriteObjectPart(w, "sky3");
        // Taken as a count, this would ask for over four billion elements, so a reader that used
        // the word could not get through the block.
        w.U32(0xFFFFFFFFu);
        w.U32(1);
        NullReference(w);
        w.U32(1);
        w.S32(static_cast<int>(tSkyGeom::Type()->GetTypeId()));
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        eSky sky(nullptr);
        bool inStep = false;
        ASSERT_TRUE(ReadSky(w, &sky, &inStep));
        EXPECT_TRUE(inStep);
        // The geom read takes the (empty) template, so Reset leaves its slot empty.
        ASSERT_EQ(sky.m_backgroundGeoms.GetSize(), 1);
        EXPECT_EQ(sky.m_backgroundGeoms[0], nullptr);
    }
    // These lie just outside the accepted versions 3 to 5. The body is shaped like version 4, so
    // the number alone causes the refusal.
    for (unsigned int version : {2u, 6u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        WriteObjectPart(w, "bad");
        w.F32(2.5f);
        w.U32(0);
        w.U32(0);
        w.EndBlock();
        eSky sky(nullptr);
        // The sky gets a template and a geom before the read, so that a refused block has
        // something it could wrongly clear.
        sky.m_backgroundTemplates.SetSize(1, Template(0));
        sky.Reset(nullptr, false);
        bool inStep = false;
        EXPECT_FALSE(ReadSky(w, &sky, &inStep)) << version;
        EXPECT_TRUE(inStep);
        // The sky keeps what it had.
        EXPECT_EQ(sky.m_backgroundTemplates.GetSize(), 1);
        EXPECT_NE(sky.m_backgroundGeoms[0], nullptr);
    }
}

TEST_F(SkyTest, ResetPlacesEntriesAndRaisesTinyScales)
{
    eSky sky(nullptr);
    // Both slots get the same template, so removing that one template further down empties both
    // background geoms.
    ASSERT_TRUE(sky.m_backgroundTemplates.SetSize(2, Template(0)));
    ASSERT_TRUE(sky.m_skyGeomEntries.SetSize(4));
    // Zero here and -3 in the next entry are both below the minimum, and both geoms must come out
    // at exactly kMinScale.
    sky.m_skyGeomEntries[0] = Entry(&sky, Template(1), 0.0f, false);
    sky.m_skyGeomEntries[1] = Entry(&sky, Template(2), -3.0f, false);
    sky.m_skyGeomEntries[2] = Entry(&sky, Template(3), 0.5f, true);
    sky.m_skyGeomEntries[2]->m_position = mVec3(10.0f, 20.0f, 30.0f);
    sky.m_skyGeomEntries[2]->m_fHeading = 90.0f;
    sky.m_skyGeomEntries[3] = nullptr;
    sky.Reset(nullptr, false);

    for (int i = 0; i < 2; ++i) {
        const eGeom* geom = sky.m_backgroundGeoms[i];
        ASSERT_NE(geom, nullptr);
        EXPECT_FLOAT_EQ(geom->m_fScale, 1.0f);
        EXPECT_NE(geom->GetGeomFlags() & eGeom::kGeomCameraCentred, 0u);
        EXPECT_EQ(geom->GetGeomFlags() & kScaleAxes, kScaleAxes);
    }
    EXPECT_EQ(sky.m_skyGeoms[0]->m_fScale, eSkyGeomTemplate::kMinScale);
    EXPECT_EQ(sky.m_skyGeoms[1]->m_fScale, eSkyGeomTemplate::kMinScale);
    EXPECT_EQ(sky.m_skyGeoms[3], nullptr);

    // The pointer is kept through the later Resets: they must reuse this geom, not replace it, or
    // its count would start again.
    auto* placed = static_cast<tSkyGeom*>(sky.m_skyGeoms[2]);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetGeomFlags() & eGeom::kGeomCameraCentred, 0u);
    EXPECT_FLOAT_EQ(placed->m_fScale, 0.5f);
    EXPECT_EQ(placed->m_nApplies, 1);
    EXPECT_FLOAT_EQ(placed->m_localToWorld.origin.y, 20.0f);
    // Heading 90 turns forward to -x.
    EXPECT_NEAR(placed->m_localToWorld.forward.x, -1.0f, 1e-6f);

    // The same frame again: no new placement, unless the geom waits for its frame.
    placed->UpdateLocalToWorld();
    // If the flag were still set, the next Reset would place the geom for that reason, and the
    // count of 1 would say nothing about equal frames.
    ASSERT_EQ(placed->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    sky.Reset(nullptr, false);
    EXPECT_EQ(placed->m_nApplies, 1);
    EXPECT_EQ(sky.m_skyGeoms[2], placed);
    placed->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    sky.Reset(nullptr, false);
    EXPECT_EQ(placed->m_nApplies, 2);
    // A moved entry moves the geom.
    placed->UpdateLocalToWorld();
    // The update just before cleared the flag again, so only the move from x 10 to 11 can raise
    // the count from 2 to 3.
    sky.m_skyGeomEntries[2]->m_position.x = 11.0f;
    sky.Reset(nullptr, false);
    EXPECT_EQ(placed->m_nApplies, 3);

    // A null entry deletes its geom; a template that no longer resolves empties only its slot.
    delete sky.m_skyGeomEntries[0];
    // The slot is a plain pointer and does not notice the delete; left as it was, Reset would read
    // a freed entry.
    sky.m_skyGeomEntries[0] = nullptr;
    cManager::Remove(m_templates[0].get());
    sky.Reset(nullptr, false);
    EXPECT_EQ(sky.m_skyGeoms[0], nullptr);
    EXPECT_EQ(sky.m_backgroundGeoms[0], nullptr);
    EXPECT_EQ(sky.m_backgroundGeoms[1], nullptr);
    // This entry uses template 2, which is still registered, so the emptied slots around it do not
    // affect it.
    EXPECT_NE(sky.m_skyGeoms[1], nullptr);
}

TEST_F(SkyTest, CullForcesBackgroundIntoBinZeroAndLeavesTheSwitchOff)
{
    eSky sky(nullptr);
    ASSERT_TRUE(sky.m_backgroundTemplates.SetSize(2, Template(0)));
    ASSERT_TRUE(sky.m_skyGeomEntries.SetSize(1));
    sky.m_skyGeomEntries[0] = Entry(&sky, Template(1), 1.0f, false);
    sky.Reset(nullptr, false);

    eCamera camera;
    camera.Reset();
    mFrustum frustum;
    auto bins = std::make_unique<eCameraBins>(0xFF, nullptr);
    // Starts once with the switch on at bin 4 and once with it off at bin 1, to show that the
    // outcome does not depend on the earlier state.
    for (const auto& before : {std::pair{true, 4}, std::pair{false, 1}}) {
        tSkyGeom::s_culls.clear();
        bins->m_bForceLayer = before.first;
        bins->m_nForcedLayer = before.second;
        sky.Cull(9, camera, frustum, bins.get());
        // Two background geoms and one entry. The background comes first, and the switch is
        // already off when the entry is culled.
        ASSERT_EQ(tSkyGeom::s_culls.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(tSkyGeom::s_culls[i].geom, sky.m_backgroundGeoms[i]);
            EXPECT_TRUE(tSkyGeom::s_culls[i].forced);
            EXPECT_EQ(tSkyGeom::s_culls[i].forcedBin, 0);
        }
        EXPECT_EQ(tSkyGeom::s_culls[2].geom, sky.m_skyGeoms[0]);
        EXPECT_FALSE(tSkyGeom::s_culls[2].forced);
        for (const auto& c : tSkyGeom::s_culls) {
            EXPECT_EQ(c.cullId, 9u);
            EXPECT_EQ(c.clipMask, 0x40u);
            EXPECT_FLOAT_EQ(c.opacity, 1.0f);
        }
        // The earlier state is not restored: a caller that came in with bin 4 forced leaves with
        // the switch off and 2 stored, and must set its own again.
        EXPECT_FALSE(bins->m_bForceLayer);
        EXPECT_EQ(bins->m_nForcedLayer, 2);
    }
    // The rooms' hook reaches skies, and nothing else.
    EXPECT_EQ(eRoom::s_pSkyCull, &eSky::CullFromRoom);
    tSkyGeom::s_culls.clear();
    eRoom::s_pSkyCull(&sky, 10, camera, frustum, bins.get());
    EXPECT_EQ(tSkyGeom::s_culls.size(), 3u);
    tSkyGeom::s_culls.clear();
    // A template is not a sky, so the hook must ignore it. The id 11 has not been used before, so
    // a repeated pass cannot be why the list stays empty.
    eRoom::s_pSkyCull(m_templates[0].get(), 11, camera, frustum, bins.get());
    EXPECT_TRUE(tSkyGeom::s_culls.empty());
}

TEST_F(SkyTest, CopiesAreDeepAndOwnedByTheCopy)
{
    eSky sky(nullptr);
    ASSERT_TRUE(sky.m_backgroundTemplates.SetSize(1, Template(0)));
    ASSERT_TRUE(sky.m_skyGeomEntries.SetSize(1));
    sky.m_skyGeomEntries[0] = Entry(&sky, Template(1), 3.0f, true);
    sky.Reset(nullptr, false);

    eSky copy(nullptr);
    // No Reset is called on the copy, so the geoms checked below must come from AssignCopy itself.
    copy.AssignCopy(&sky);
    EXPECT_EQ(copy.m_backgroundTemplates.GetSize(), 1);
    // Template handles are shared between the two skies; the entries and geoms are separate
    // objects with the copy as owner.
    EXPECT_EQ(copy.m_backgroundTemplates[0], Template(0));
    ASSERT_NE(copy.m_skyGeomEntries[0], nullptr);
    EXPECT_NE(copy.m_skyGeomEntries[0], sky.m_skyGeomEntries[0]);
    EXPECT_EQ(copy.m_skyGeomEntries[0]->GetOwner(), &copy);
    EXPECT_FLOAT_EQ(copy.m_skyGeomEntries[0]->m_fScale, 3.0f);
    EXPECT_TRUE(copy.m_skyGeomEntries[0]->m_bPlaced);
    ASSERT_NE(copy.m_backgroundGeoms[0], nullptr);
    EXPECT_NE(copy.m_backgroundGeoms[0], sky.m_backgroundGeoms[0]);
    EXPECT_EQ(copy.m_backgroundGeoms[0]->GetOwner(), &copy);
    ASSERT_NE(copy.m_skyGeoms[0], nullptr);
    EXPECT_FLOAT_EQ(copy.m_skyGeoms[0]->m_fScale, 3.0f);
    // Deleting the source leaves the copy whole.
    sky.m_skyGeomEntries.RemoveAll();
    // With shared pointers this would read an entry that the source has already let go.
    EXPECT_FLOAT_EQ(copy.m_skyGeomEntries[0]->m_fScale, 3.0f);
}
