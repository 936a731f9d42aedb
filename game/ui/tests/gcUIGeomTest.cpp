// Interfaces in the world: the template's record and copy, the radius and pixel scale, the distance fade and
// the one record per cull stamp, the event that opens dialogs on the geometry's own manager, drawing, and
// the dialogs closed with the geometry.

#include "core/files/cFile.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/text/eSprite.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/managers/gcUIGeom.h"
#include "game/ui/tests/UITestSupport.h"
#include "tools/testsupport/ShowDialogWriter.h"
#include "tools/testsupport/UIGeomWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using snowtools::ChunkFileWriter;

// What a geometry belongs to (an entity in the game).
class tGeomOwner : public cBase
{
public:
    void AssignCopy(const cBase*) override {}
};

// Walks the event's intrusive statement list from head to end, so an event without statements
// gives 0.
int CountStatements(const gcEvent& event)
{
    int n = 0;
    for (const gcExpression* s = event.GetStatements().GetHead(); s != nullptr; s = s->GetNext()) {
        ++n;
    }
    return n;
}

class gcUIGeomTest : public UITest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the rest of the tests lean on its pools, manager
        // and dialogs; the display lists then have to exist before a test culls or draws.
        UITest::SetUp();
        m_lists = std::make_unique<ScopedDisplayLists>(4000);
        ASSERT_TRUE(m_lists->Ok());
        // With an identity camera at the origin, a geometry's y coordinate is also its distance
        // from the camera.
        m_camera.SetCameraToWorld(mOCS::Identity(), true);
    }
    void TearDown() override
    {
        // The geometries go first: each holds a raw pointer to m_template, and its manager may
        // still have dialogs open that the base fixture made.
        m_geoms.clear();
        // The statements were placed in m_pool, so they are deleted here, before the base
        // tear-down. Leaving them to m_template's destructor would be too late, since members are
        // destroyed only after TearDown has returned.
        m_template.m_event.GetStatements().DeleteExpressions();
        m_lists.reset();
        UITest::TearDown();
    }

    // A geometry of m_template placed at distance along y from the camera, reset.
    gcUIGeom* Geom(float distance = 10.0f)
    {
        m_geoms.push_back(std::make_unique<gcUIGeom>(&m_owner));
        gcUIGeom* geom = m_geoms.back().get();
        // The template has to be set before Reset, which works out the radius from it and leaves
        // the radius alone when there is none.
        geom->m_pTemplate = &m_template;
        geom->Reset(&m_pool, false);
        mOCS frame = mOCS::Identity();
        frame.origin.Set(0.0f, distance, 0.0f);
        geom->ApplyLocalToWorld(frame);
        return geom;
    }
    // Culls geom once into fresh bins; the bins for reading back.
    std::unique_ptr<eCameraBins> Cull(const gcUIGeom* geom, unsigned int stamp, int intValue = 0,
                                      const cHandleT<eMaterial>* overrides = nullptr, float opacity = 1.0f)
    {
        auto bins = std::make_unique<eCameraBins>(0x01, nullptr);
        // The geometry remembers the stamp even though it is const here. A caller that expects a
        // record must pass a stamp this geometry has not just seen; fresh bins alone are not
        // enough.
        geom->Cull(stamp, m_camera, m_camera.m_frustum, bins.get(), 0, intValue, overrides, opacity);
        return bins;
    }
    bool ReadTemplate(gcUIGeomTemplate* t, const snowtools::UIGeomTemplateData& d)
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteUIGeomTemplate(w, d);
        // The marker follows the template block directly, so reading it back shows whether the
        // reader stopped exactly at the block's end.
        w.U32(kMarker);
        cFile file;
        EXPECT_TRUE(file.Open(Put("Geoms/panel.geo", w).c_str()));
        // The result is kept rather than returned at once, so that the position check below also
        // covers reads that fail.
        const bool ok = t->Read(file, &m_pool);
        uint32_t marker = 0;
        EXPECT_TRUE(file.Read(marker));
        EXPECT_EQ(marker, kMarker) << "the file is left at the block's end";
        file.Close(true);
        return ok;
    }
    // A show-dialog statement made by code naming dialog, appended to the template's event.
    gcDoUIShowDialog* ShowOnOpen(gcUIDialog* dialog, unsigned int flags = gcDoUIShowDialog::kDefaultFlags)
    {
        // The statement lives in m_pool and is deleted with the event's list in TearDown; the
        // caller must not delete the returned pointer.
        auto* action = new (&m_pool) gcDoUIShowDialog(&m_template.m_event);
        action->nFlags = flags;
        // The record is set to go by handle, so the handle on the next line is what names the
        // dialog.
        action->dialog.m_record.nPrimary = gcDesiredObjectHelper::kHandle;
        action->dialog.m_record.hObject = cHandle(dialog);
        m_template.m_event.GetStatements().Append(action);
        return action;
    }
    tNote* NoteOnOpen(int tag)
    {
        auto* note = new (&m_pool) tNote(&m_template.m_event);
        note->m_tag = tag;
        // Statements run in list order, so a note appended before a show-dialog statement is
        // logged before that dialog opens.
        m_template.m_event.GetStatements().Append(note);
        return note;
    }

    static constexpr uint32_t kMarker = 0x5EA1F00Du;
    std::unique_ptr<ScopedDisplayLists> m_lists;
    gcUIGeomTemplate m_template{nullptr};
    tGeomOwner m_owner;
    eCamera m_camera;
    // Declared last and so destroyed first, which keeps the template, owner and camera alive for
    // as long as a geometry may point to them.
    std::vector<std::unique_ptr<gcUIGeom>> m_geoms;
};

TEST_F(gcUIGeomTest, TheTemplateReadsVersionOneOnlyAndCopiesItsEventDeeply)
{
    gcUIGeomTemplate t(nullptr);
    EXPECT_EQ(t.m_nWidth, 640);
    EXPECT_EQ(t.m_nHeight, 480);
    EXPECT_EQ(t.m_fSize, 1.0f);
    EXPECT_EQ(t.m_fFadeDistance, 1000.0f);
    EXPECT_EQ(t.GetInstanceType(), gcUIGeom::Type());

    snowtools::UIGeomTemplateData d;
    d.base.fade = 30.0f;
    d.width = 320;
    d.height = 200;
    d.size = 2.5f;
    // One statement is enough to show that the event is read and, further down, that the copy gets
    // a statement object of its own.
    d.event = {snowtools::ShowDialogObject({.events = false})};
    ASSERT_TRUE(ReadTemplate(&t, d));
    EXPECT_EQ(t.m_fFadeDistance, 30.0f);
    EXPECT_EQ(t.m_nWidth, 320);
    EXPECT_EQ(t.m_nHeight, 200);
    EXPECT_EQ(t.m_fSize, 2.5f);
    EXPECT_EQ(CountStatements(t.m_event), 1);

    gcUIGeomTemplate copy(nullptr);
    copy.AssignCopy(&t);
    EXPECT_EQ(copy.m_nWidth, 320);
    EXPECT_EQ(copy.m_fFadeDistance, 30.0f);
    ASSERT_EQ(CountStatements(copy.m_event), 1);
    EXPECT_NE(copy.m_event.GetStatements().GetHead(), t.m_event.GetStatements().GetHead()) << "a deep copy";

    // Another version, or a broken template block, fails and keeps the fields.
    for (const uint32_t version : {0u, 2u}) {
        snowtools::UIGeomTemplateData other;
        other.version = version;
        // The 17 is a tell-tale: t still holds 320 from the good read, so a reader that stored
        // fields before refusing the record would be caught by the width check at the end.
        other.width = 17;
        EXPECT_FALSE(ReadTemplate(&t, other)) << version;
    }
    snowtools::UIGeomTemplateData badBase;
    // Here the geometry's own version is good and only the nested base block is refused, which
    // must fail the whole read.
    badBase.base.version = 3;
    badBase.width = 17;
    EXPECT_FALSE(ReadTemplate(&t, badBase));
    EXPECT_EQ(t.m_nWidth, 320);
}

TEST_F(gcUIGeomTest, AnEventRunningPastTheTemplatesBlockFailsTheReadAndLeavesTheFileAtItsEnd)
{
    ChunkFileWriter w;
    w.Header();
    snowtools::WriteUIGeomTemplate(w, snowtools::UIGeomTemplateData{});
    const std::size_t event = w.ClosedBlock(1);
    w.U32(kMarker);
    // The event's false end lies 32 bytes before the end of these 64 zeros, well beyond the
    // marker. A reader that followed it would then read 0 instead of the marker.
    w.Zeros(64);
    // The event: a version its reader refuses and an end inside the bytes after the template.
    w.Runaway(event, static_cast<uint32_t>(w.Position() - 32));
    cFile file;
    ASSERT_TRUE(file.Open(Put("Geoms/panel.geo", w).c_str()));
    gcUIGeomTemplate t(nullptr);
    EXPECT_FALSE(t.Read(file, &m_pool));
    uint32_t marker = 0;
    EXPECT_TRUE(file.Read(marker));
    EXPECT_EQ(marker, kMarker) << "the file is left at the block's end";
    file.Close(true);
}

TEST_F(gcUIGeomTest, TheDefaultTemplateScalesToOneSixHundredFortiethAndBoundsHalfTheDiagonal)
{
    EXPECT_FLOAT_EQ(m_template.GetScale(), 1.0f / 640.0f);
    gcUIGeom* geom = Geom();
    // Half the diagonal of a square with side m_fSize: for size 1 that is sqrt(2) / 2 = 0.7071.
    // The 640 by 480 shape does not enter into it, as it would give 0.625.
    EXPECT_NEAR(geom->GetRadius(), 0.70710678f, 1e-6f);
    EXPECT_EQ(geom->GetUI().GetFlags() & gcUI::kFlagWorldSpace, gcUI::kFlagWorldSpace);
    // The world walks only geometry whose passes meet the bins': a panel in none was never drawn.
    const eCameraBins firstPass(0x01, nullptr);
    EXPECT_NE(geom->m_nCullFlags & firstPass.GetGeomCullFlags(), 0);

    m_template.m_fSize = 4.0f;
    // Changing the template does not reach the geometry by itself; Reset takes the new size over.
    // For size 4 the radius is 4 * sqrt(2) / 2 = 2.828.
    geom->Reset(&m_pool, false);
    EXPECT_NEAR(geom->GetRadius(), 2.0f * std::sqrt(2.0f), 1e-5f);

    // Without a template the radius stays.
    geom->m_pTemplate = nullptr;
    geom->Reset(&m_pool, false);
    EXPECT_NEAR(geom->GetRadius(), 2.0f * std::sqrt(2.0f), 1e-5f);
}

TEST_F(gcUIGeomTest, DistanceFadesPastTheFadeDistanceButNeverUnderAnOrthographicCamera)
{
    struct Case
    {
        float distance;
        bool ortho;
        int records;
        float opacity;
    };
    // D = 1000 + 1: full up to D, half at D + 1, gone from D + 2.
    for (const Case c : {Case{10.0f, false, 1, 1.0f}, Case{1001.0f, false, 1, 1.0f}, Case{1002.0f, false, 1, 0.5f},
                         Case{1003.0f, false, 0, 0.0f}, Case{5000.0f, false, 0, 0.0f}, Case{5000.0f, true, 1, 1.0f}}) {
        // Nothing switches the camera back, so the orthographic case has to stay last in the list;
        // the assertion below fails if a perspective case is put after it.
        if (c.ortho) {
            m_camera.SetOrtho(10.0f);
        }
        ASSERT_EQ(m_camera.IsOrtho(), c.ortho);
        // Each case gets a new geometry, so stamp 1 can be used every time: the stamp is
        // remembered per geometry, not globally.
        const gcUIGeom* geom = Geom(c.distance);
        auto bins = Cull(geom, 1);
        ASSERT_EQ(bins->GetCount(), c.records) << c.distance;
        if (c.records == 0) {
            // A faded-out geometry leaves no record at all, so there is no index 0 to look at.
            continue;
        }
        const eDrawInfo& info = bins->GetDrawInfo(0);
        // Between D and D + 2 the opacity falls in a straight line: at 1002 it is (1003 - 1002) /
        // 2 = 0.5.
        EXPECT_FLOAT_EQ(info.m_fOpacity, c.opacity) << c.distance;
        EXPECT_EQ(info.m_pGeom, geom);
        EXPECT_EQ(info.m_pCamera, &m_camera);
        EXPECT_EQ((info.m_nFlags & eDrawInfo::kFlagTranslucent) != 0, c.opacity < 1.0f) << c.distance;
        // The key is five times the distance cut to an integer, so 10 gives 50 and 1002 gives
        // 5010; an orthographic camera leaves it at 0.
        EXPECT_EQ(info.m_nDepthKey, c.ortho ? 0 : static_cast<int>(5.0f * c.distance)) << c.distance;
    }
}

TEST_F(gcUIGeomTest, OneRecordPerStampAndNoneForOverridesAnIntValueOrNoOpacity)
{
    gcUIGeom* geom = Geom();
    // At distance 10 there is no fade, so the record carries just the 0.5 handed to the cull.
    EXPECT_EQ(Cull(geom, 7, 0, nullptr, 0.5f)->GetDrawInfo(0).m_fOpacity, 0.5f);
    // The helper makes new bins for each call, so the empty result can only come from the stamp
    // the geometry has kept.
    EXPECT_EQ(Cull(geom, 7)->GetCount(), 0) << "the same stamp again";
    EXPECT_EQ(Cull(geom, 8)->GetCount(), 1);

    // The handle is empty on purpose: passing an override array is enough to be refused, whatever
    // it holds.
    const cHandleT<eMaterial> override;
    // Every refusal from here on uses a new stamp, so that none of them passes merely because the
    // stamp was seen before.
    EXPECT_EQ(Cull(geom, 9, 1)->GetCount(), 0);
    EXPECT_EQ(Cull(geom, 10, 0, &override)->GetCount(), 0);
    geom->m_fOpacity = 0.0f;
    EXPECT_EQ(Cull(geom, 11)->GetCount(), 0);
    // Opacity is put back so that the missing template is the only reason left for the next empty
    // result.
    geom->m_fOpacity = 1.0f;
    geom->m_pTemplate = nullptr;
    EXPECT_EQ(Cull(geom, 12)->GetCount(), 0);

    // Bins that take no layer get nothing.
    geom->m_pTemplate = &m_template;
    // The helper's bins use mask 0x01, so this case builds its own with mask 0 and calls Cull
    // directly.
    eCameraBins none(0, nullptr);
    geom->Cull(13, m_camera, m_camera.m_frustum, &none, 0, 0, nullptr, 1.0f);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(gcUIGeomTest, EnteringTheWorldRunsTheEventWithTheGeometrysManagerCurrent)
{
    gcUIDialog* dialog = MakeDialog("Panel");
    // The note comes before the show statement and records which manager and receiver were current
    // while the event ran.
    NoteOnOpen(1);
    ShowOnOpen(dialog);
    gcUIGeom* geom = Geom();

    geom->OnAddedToWorld();
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].curUI, &geom->GetUI());
    EXPECT_EQ(tNote::s_log[0].receiver, &m_owner) << "the geometry's owner is the first object";
    EXPECT_EQ(gcUI::s_pCurUI, &m_ui) << "restored";
    EXPECT_TRUE(geom->GetUI().IsDialogOpen(dialog));
    EXPECT_FALSE(m_ui.IsDialogOpen(dialog));

    // With script events held off nothing runs.
    geom->GetUI().CloseAllDialogs();
    tNote::s_log.clear();
    // The counter is static and outlives this test, so the decrement must be paired with the
    // increment before anything can leave the function.
    --gcEvent::s_nEnableEvents;
    geom->OnAddedToWorld();
    ++gcEvent::s_nEnableEvents;
    EXPECT_TRUE(tNote::s_log.empty());
    EXPECT_FALSE(geom->GetUI().IsDialogOpen(dialog));

    // Without a template nothing runs either.
    geom->m_pTemplate = nullptr;
    geom->OnAddedToWorld();
    EXPECT_TRUE(tNote::s_log.empty());
}

TEST_F(gcUIGeomTest, DrawingPlacesTheDialogsOnTheRectangleUnlessTheTemplateHasNoWidth)
{
    gcUIDialog* dialog = MakeDialog("Panel");
    tWidget* widget = AddWidget(dialog);
    widget->m_content = mVec2(40.0f, 20.0f);
    ShowOnOpen(dialog);
    gcUIGeom* geom = Geom();
    geom->OnAddedToWorld();
    geom->Update(cTimeValue(10));
    ASSERT_TRUE(geom->GetUI().IsDialogOpen(dialog));

    auto bins = Cull(geom, 1);
    ASSERT_EQ(bins->GetCount(), 1);
    // Taken by value, since the static itself changes during the draw. A transform left behind
    // would shift sprites drawn later by others.
    const mOCS before = eSprite::s_extraTransform;
    geom->Draw(bins->GetDrawInfo(0));
    EXPECT_EQ(widget->m_draws.size(), 1u);
    EXPECT_EQ(geom->GetDrawCount(), 1);
    EXPECT_EQ(eSprite::s_extraTransform, before) << "the sprite transform is put back";

    // A template 0 or fewer pixels wide draws nothing and tests no pointer.
    for (const int width : {0, -640}) {
        widget->m_draws.clear();
        // The record culled at width 640 is used again, which shows that Draw looks at the
        // template's width when it draws and not when it was culled.
        m_template.m_nWidth = width;
        // The scale is size over width, so a width of 0 needs its own answer instead of a
        // division; negative widths get the same 0.
        EXPECT_EQ(m_template.GetScale(), 0.0f);
        geom->Draw(bins->GetDrawInfo(0));
        EXPECT_TRUE(widget->m_draws.empty()) << width;
        // The count stays at 1 from the first draw, so a refused draw is not counted either.
        EXPECT_EQ(geom->GetDrawCount(), 1);
    }
}

TEST_F(gcUIGeomTest, DestroyingTheGeometryClosesItsDialogsAndFreesItsInstances)
{
    gcUIDialog* dialog = MakeDialog("Panel");
    gcUIDialog* spawnable = MakeDialog("Spawned");
    // Opening a spawnable dialog puts an instance from the instance pool on the stack, so this
    // test covers one plain dialog and one pooled instance.
    spawnable->m_nFlags |= gcUIDialog::kFlagSpawnable;
    ShowOnOpen(dialog);
    ShowOnOpen(spawnable);
    gcUIGeom* geom = Geom();
    geom->OnAddedToWorld();
    ASSERT_TRUE(geom->GetUI().IsDialogOpen(dialog));
    ASSERT_EQ(geom->GetUI().GetNumOpenDialogs(), 2);
    m_geoms.clear();
    // The plain dialog is only detached: it belongs to the fixture and outlives the geometry, so
    // it can still be read here.
    EXPECT_EQ(dialog->m_pUI, nullptr);
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), m_instanceUsed) << "the spawned instance is freed";
}

} // namespace

namespace {

TEST_F(gcUIGeomTest, ACopyTakesTheManagersSettingsButTheDialogsStayWithTheSource)
{
    gcUIDialog* dialog = MakeDialog("Panel");
    gcUIDialog* spawnable = MakeDialog("Spawned");
    spawnable->m_nFlags |= gcUIDialog::kFlagSpawnable;
    ShowOnOpen(dialog);
    gcDoUIShowDialog* spawn = ShowOnOpen(spawnable);
    gcUIGeom* source = Geom();
    source->OnAddedToWorld();
    ASSERT_EQ(source->GetUI().GetNumOpenDialogs(), 2);
    // The spawned instance closes into the queue, to be freed by the next update.
    gcUIDialog* instance = source->GetUI().GetDialog(1);
    ASSERT_NE(instance, spawnable);
    // Closing without notice moves the instance from the stack to the queue. No update runs in
    // this test, so it is still waiting there when the geometry is copied.
    ASSERT_TRUE(source->GetUI().CloseDialog(instance, spawn, nullptr, false));
    ASSERT_EQ(source->GetUI().GetNumQueuedDialogs(), 1);

    gcUIGeom* copy = Geom(5.0f);
    gcUIDialog* own = MakeDialog("Own");
    // The copy gets an open dialog of its own, to show that assignment closes what the target had
    // before taking the settings.
    copy->GetUI().OpenDialog(own, nullptr, cHandle(), cHandle(), 0, 0, 0);
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetUI().GetFlags(), source->GetUI().GetFlags());
    // A dialog has a single m_pUI, so it can stand on one manager only. Copying the stack or the
    // queue would leave two managers closing or freeing the same dialog.
    EXPECT_EQ(copy->GetUI().GetNumOpenDialogs(), 0);
    EXPECT_EQ(copy->GetUI().GetNumQueuedDialogs(), 0);
    EXPECT_EQ(own->m_pUI, nullptr) << "the copy's own dialog was closed first";
    EXPECT_EQ(dialog->m_pUI, &source->GetUI());
    EXPECT_NEAR(copy->GetRadius(), source->GetRadius(), 1e-6f);

    // Both go without freeing the queued instance twice.
    m_geoms.clear();
    EXPECT_EQ(dialog->m_pUI, nullptr);
    // No update has freed the queued instance, so the pool returns to its starting size only if
    // the source's destruction empties the queue.
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), m_instanceUsed);
}

} // namespace
