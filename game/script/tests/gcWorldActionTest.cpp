// The trigger, portal and viewport statements: their records, the trigger's network role, the class test of
// what their selectors find, and each viewport operation.

#include "core/objects/eConfigBase.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/world/scene/ePortal.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcMap.h"
#include "game/script/tests/CameraActionTest.h"
#include "game/script/world/gcDoTriggerActivate.h"
#include "game/script/world/gcDoViewportSetConfig.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

// Reads trigger, portal and viewport statements from written records, runs them, and checks both
// the number returned and the state left behind. Trigger, Portal and Viewport build the
// statements, while MakeTrigger and MakePortal supply objects to pass to Run. A trigger statement
// returns 0.0 when its role forbids it or no trigger is found; the portal and viewport statements
// run here return 1.0 even when they change nothing, so their tests must look at the state. Map
// flags, network flags and the relationship target are shared with other tests and are put back in
// TearDown.
class gcWorldActionTest : public CameraActionTest
{
protected:
    void SetUp() override
    {
        CameraActionTest::SetUp();
        // Saved after the base SetUp, which has to come first for the scene's map to be there, and
        // written back before the base TearDown.
        m_mapFlags = Scene().GetMap()->GetStateFlags();
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        Scene().GetMap()->SetStateFlags(m_mapFlags);
        // This static points at an object from the test's own scene, so it must not be left for
        // the next test.
        tRelationship::s_target = nullptr;
        CameraActionTest::TearDown();
    }

    // A switched-off box trigger at the origin.
    gcTrigger* MakeTrigger()
    {
        auto* t = Scene().Keep(static_cast<gcTrigger*>(gcTrigger::New(&Scene().GetPool(), nullptr)));
        t->volume.m_nShape = eVolume::kBox;
        t->volume.m_size = mVec3(2.0f, 2.0f, 2.0f);
        t->volume.m_fRadius = 1.8f;
        t->volume.m_localToWorld = mOCS::Identity();
        return t;
    }
    ePortal* MakePortal(bool active)
    {
        auto* portal = Scene().Keep(new (&Scene().GetPool()) ePortal(nullptr));
        // Called for false as well, so the starting state does not depend on what the constructor
        // leaves.
        portal->Activate(active);
        return portal;
    }
    // Switches the run's second object (primary 2).
    gcDoTriggerActivate* Trigger(bool on)
    {
        snowtools::TriggerActivateData d;
        d.trigger.primary = 2;
        d.activate = on ? 1 : 0;
        return Read<gcDoTriggerActivate>([&](ChunkFileWriter& w) { snowtools::WriteTriggerActivate(w, d); });
    }
    // Primary 2 is the second object given to Run. A test passes another primary when the selector
    // should find nothing.
    gcDoPortalActivate* Portal(bool on, uint32_t primary = 2)
    {
        snowtools::PortalActivateData d;
        d.activate = on ? 1 : 0;
        d.portal.primary = primary;
        return Read<gcDoPortalActivate>([&](ChunkFileWriter& w) { snowtools::WritePortalActivate(w, d); });
    }
    // With no index given, the per-viewport operations act on viewport 0.
    gcDoViewportSetConfig* Viewport(int operation, snowtools::ArgumentData index = {}, int configuration = 0)
    {
        snowtools::ViewportSetConfigData d;
        d.operation = operation;
        d.configuration = configuration;
        d.viewport = index;
        return Read<gcDoViewportSetConfig>([&](ChunkFileWriter& w) { snowtools::WriteViewportSetConfig(w, d); });
    }

    unsigned int m_mapFlags = 0;
};

TEST_F(gcWorldActionTest, RecordsKeepTheirOwnFieldOrderAndVersion)
{
    snowtools::TriggerActivateData trigger;
    trigger.trigger.primary = 3;
    trigger.activate = 0;
    auto* t = Read<gcDoTriggerActivate>([&](ChunkFileWriter& w) { snowtools::WriteTriggerActivate(w, trigger); });
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->trigger.m_record.nPrimary, 3);
    EXPECT_FALSE(t->bActivate);

    snowtools::PortalActivateData portal;
    portal.activate = 0;
    portal.portal.primary = 4;
    auto* p = Read<gcDoPortalActivate>([&](ChunkFileWriter& w) { snowtools::WritePortalActivate(w, portal); });
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->portal.m_record.nPrimary, 4);
    EXPECT_FALSE(p->bActivate);

    snowtools::ViewportSetConfigData viewport;
    viewport.operation = 4;
    viewport.configuration = 3;
    viewport.viewport = Arg(2.0f);
    auto* v = Read<gcDoViewportSetConfig>([&](ChunkFileWriter& w) { snowtools::WriteViewportSetConfig(w, viewport); });
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->nOperation, 4);
    EXPECT_EQ(v->nConfiguration, 3);
    // The argument 2.0 is resolved to an element of the static array, so the address itself can be
    // compared.
    EXPECT_EQ(v->GetViewport(), &gcViewport::s_viewports[2]);

    // The records are otherwise the ones accepted above, so the version alone can be the cause of
    // the refusal.
    trigger.version = 2;
    portal.version = 2;
    viewport.version = 2;
    bool ok = true;
    Read<gcAction>([&](ChunkFileWriter& w) { snowtools::WriteTriggerActivate(w, trigger); }, &ok);
    EXPECT_FALSE(ok);
    Read<gcAction>([&](ChunkFileWriter& w) { snowtools::WritePortalActivate(w, portal); }, &ok);
    EXPECT_FALSE(ok);
    Read<gcAction>([&](ChunkFileWriter& w) { snowtools::WriteViewportSetConfig(w, viewport); }, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(gcWorldActionTest, ATriggerSwitchesWhereThisMachineMayChangeTheWorld)
{
    gcTrigger* trigger = MakeTrigger();
    gcDoTriggerActivate* on = Trigger(true);
    gcDoTriggerActivate* off = Trigger(false);

    EXPECT_EQ(Run(on, nullptr, trigger), 1.0f);
    EXPECT_TRUE(trigger->IsOn());
    // Already on: done, nothing switched.
    const int switched = gcDoTriggerActivate::s_nSwitched;
    EXPECT_EQ(Run(on, nullptr, trigger), 1.0f);
    EXPECT_TRUE(trigger->IsOn());
    // The return value and IsOn are the same for both runs; the counter alone shows that the
    // second one switched nothing.
    EXPECT_EQ(gcDoTriggerActivate::s_nSwitched, switched);

    struct Role
    {
        const char* what;
        unsigned int net;
        unsigned int map;
        bool runs;
    };
    // A client may switch the trigger only during a full-screen cinematic, while a host or an
    // offline game may with no map flag set. The two cinematic rows share bit 0x4000 and differ in
    // 0x1000 against 0x2000, so being in a cinematic is not enough by itself.
    const Role kRoles[] = {
        {"client", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0u, false},
        {"client in a cinematic that only shows", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0x5000u, false},
        {"client in a full-screen cinematic", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 0x6000u, true},
        {"host", gcNetGame::kFlagActive | gcNetGame::kFlagServer, 0u, true},
        {"offline", 0u, 0u, true},
    };
    // Clears the three bits the rows choose from and keeps the others, so each row sees its own
    // bits and none left by the row before.
    const unsigned int rest = m_mapFlags & ~0x7000u;
    for (const Role& r : kRoles) {
        // Switched on directly and not through a statement, which the previous row's role could
        // still refuse. Each row then starts with a trigger that the off statement would visibly
        // change.
        trigger->Activate(true);
        gcNetGame::s_nFlags = r.net;
        Scene().GetMap()->SetStateFlags(rest | r.map);
        EXPECT_EQ(Run(off, nullptr, trigger), r.runs ? 1.0f : 0.0f) << r.what;
        EXPECT_EQ(trigger->IsOn(), !r.runs) << r.what;
    }
}

TEST_F(gcWorldActionTest, OnlyATriggerOrAPortalIsSwitched)
{
    gcTrigger* trigger = MakeTrigger();
    ePortal* portal = MakePortal(true);
    gcEntity* prop = Prop();

    // What the selector finds directly is class-tested...
    EXPECT_EQ(Run(Trigger(true), nullptr, prop), 0.0f);
    EXPECT_EQ(Run(Trigger(true), nullptr, portal), 0.0f);
    // Unlike the trigger statement, a portal statement that finds no portal still returns 1.0, so
    // only the portal's own state can tell whether anything was switched.
    EXPECT_EQ(Run(Portal(false), nullptr, prop), 1.0f);
    EXPECT_EQ(Run(Portal(false), nullptr, trigger), 1.0f);
    EXPECT_TRUE(portal->IsActive());

    // ...and so is what a relationship yields, whatever it hands out.
    gcDoTriggerActivate* related = Trigger(true);
    // The relationship is built on the selector it is attached to and yields whatever s_target
    // holds at the time of the run. That lets the test hand a portal to the trigger statement and
    // a trigger to the portal statement.
    related->trigger.SetRelationship(new (&m_actionPool) tLooseRelationship(&related->trigger));
    gcDoPortalActivate* relatedPortal = Portal(false);
    relatedPortal->portal.SetRelationship(new (&m_actionPool) tLooseRelationship(&relatedPortal->portal));
    tRelationship::s_target = portal;
    EXPECT_EQ(Run(related), 0.0f);
    tRelationship::s_target = trigger;
    EXPECT_EQ(Run(relatedPortal), 1.0f);
    EXPECT_FALSE(trigger->IsOn());
    EXPECT_TRUE(portal->IsActive());

    // The portal found is switched both ways; none found is still done.
    EXPECT_EQ(Run(Portal(false), nullptr, portal), 1.0f);
    EXPECT_FALSE(portal->IsActive());
    EXPECT_EQ(Run(Portal(true), nullptr, portal), 1.0f);
    EXPECT_TRUE(portal->IsActive());
    // This run has no objects and primary 7 finds nothing, so the portal keeps the active state
    // set just before although the statement asks for off.
    EXPECT_EQ(Run(Portal(false, 7)), 1.0f);
    EXPECT_TRUE(portal->IsActive());
}

TEST_F(gcWorldActionTest, FullScreenKeepsTheLayoutToComeBackTo)
{
    // Starts from side by side because full screen itself uses the single layout; coming back to
    // single would not show that the earlier layout was kept.
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kSetConfiguration, {}, gcViewport::kConfigSideBySide)), 1.0f);
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSideBySide);
    EXPECT_TRUE(gcViewport::s_viewports[1].m_bActive);
    EXPECT_FALSE(gcViewport::s_bFullscreen);

    gcUIFader& fader = gcUI::s_fullscreenUI.GetScreenFader();
    // The fader gets a level and a flag first, so that the zero level and inactive state below
    // show that going full screen resets it.
    fader.m_level = 0.7f;
    fader.m_nFlags = 1;
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kFullscreenOn)), 1.0f);
    // The current layout has to be noted before it is replaced by the single one; in the other
    // order single would be noted and side by side lost.
    EXPECT_EQ(gcViewport::s_prevConfig, gcViewport::kConfigSideBySide);
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle);
    EXPECT_FALSE(gcViewport::s_viewports[1].m_bActive);
    EXPECT_TRUE(gcViewport::s_bFullscreen);
    EXPECT_EQ(fader.m_level, 0.0f);
    EXPECT_FALSE(fader.IsActive());

    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kFullscreenOff)), 1.0f);
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSideBySide);
    EXPECT_TRUE(gcViewport::s_viewports[1].m_bActive);
    EXPECT_FALSE(gcViewport::s_bFullscreen);

    // Off again restores the same noted layout, and leaves full screen off even for a single view.
    gcViewport::s_prevConfig = gcViewport::kConfigSingle;
    // Full screen is already off and the noted layout was changed by hand, so the move from side
    // by side to single shows that this operation reads s_prevConfig each time it runs.
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kFullscreenOff)), 1.0f);
    EXPECT_EQ(gcViewport::s_curConfig, gcViewport::kConfigSingle);
    EXPECT_FALSE(gcViewport::s_bFullscreen);
}

TEST_F(gcWorldActionTest, TheFifthViewportIsActiveOnlyWithALiveRenderTarget)
{
    auto* target = Scene().Keep(new (&Scene().GetPool()) eRenderTarget(nullptr));
    gcViewport& fifth = gcViewport::s_viewports[gcViewport::kTargetViewport];

    gcDoViewportSetConfig* live = Viewport(gcDoViewportSetConfig::kRenderTarget);
    // The target is created by the test, so its handle is put into the statement after the record
    // has been read.
    live->renderTarget = target->GetHandle();
    EXPECT_EQ(Run(live), 1.0f);
    EXPECT_TRUE(fifth.m_bActive);
    EXPECT_TRUE(fifth.GetCamera().m_renderTarget == target->GetHandle());

    // A handle naming nothing (the record's target is not loaded) is stored and switches the viewport off.
    snowtools::ViewportSetConfigData d;
    d.operation = gcDoViewportSetConfig::kRenderTarget;
    d.renderTarget.type = snowtools::kRenderTargetTypeId;
    d.renderTarget.high = 0xDEAD;
    d.renderTarget.low = 1;
    auto* dead = Read<gcDoViewportSetConfig>([&](ChunkFileWriter& w) { snowtools::WriteViewportSetConfig(w, d); });
    // The viewport is still active from the live target, so this run has to switch it off and not
    // merely leave it off. The camera must also give up the live handle for the dead one.
    EXPECT_EQ(Run(dead), 1.0f);
    EXPECT_FALSE(fifth.m_bActive);
    EXPECT_TRUE(fifth.GetCamera().m_renderTarget == dead->renderTarget);
}

TEST_F(gcWorldActionTest, AViewportResetBringsBackTheWorldViewAScriptSwitchedOff)
{
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kWorldViewOff)), 1.0f);
    // Without this precondition the checks after ResetAll would also pass for a reset that did
    // nothing.
    ASSERT_FALSE(gcViewport::s_viewports[0].m_bDrawWorld);
    gcViewport::ResetAll();
    for (const gcViewport& viewport : gcViewport::s_viewports) {
        EXPECT_TRUE(viewport.m_bDrawWorld);
        EXPECT_TRUE(viewport.m_bListener);
    }
}

TEST_F(gcWorldActionTest, WorldViewAndProjectionActOnTheNamedViewportOnly)
{
    struct Case
    {
        snowtools::ArgumentData index;
        int viewport; // -1: none of the five
    };
    // The index is cut to a whole number, not rounded, so 2.9 names viewport 2. An empty argument
    // names viewport 0, 4.0 the last one, and 5.0 and -1.0 fall outside the array. For those the
    // expected viewport is -1, which equals no loop index, so every viewport must stay as it was.
    const Case kCases[] = {{Arg(2.9f), 2}, {{}, 0}, {Arg(4.0f), 4}, {Arg(5.0f), -1}, {Arg(-1.0f), -1}};
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kWorldViewOff, c.index)), 1.0f);
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            EXPECT_EQ(gcViewport::s_viewports[i].m_bDrawWorld, i != c.viewport) << c.viewport << " " << i;
            // Switching the world view off takes the listener with it, and switching it on must
            // give it back, since the next case expects it on every viewport but its own.
            EXPECT_EQ(gcViewport::s_viewports[i].m_bListener, i != c.viewport) << c.viewport << " " << i;
        }
        EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kWorldViewOn, c.index)), 1.0f);
        for (const gcViewport& viewport : gcViewport::s_viewports) {
            EXPECT_TRUE(viewport.m_bDrawWorld);
        }
        EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kOrthoOn, c.index)), 1.0f);
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            EXPECT_EQ(Camera(i).m_bOrtho, i == c.viewport) << c.viewport << " " << i;
        }
        // Undoes the projection as kWorldViewOn undid the world view, so each case starts with all
        // five viewports in the same state.
        EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kOrthoOff, c.index)), 1.0f);
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            EXPECT_FALSE(Camera(i).m_bOrtho);
        }
    }

    // Unknown operations do nothing.
    for (int code : {8, -1}) {
        // An unknown code also returns 1.0, so the unchanged counter is what shows that no
        // operation was carried out.
        const int done = gcDoViewportSetConfig::s_nOperations;
        EXPECT_EQ(Run(Viewport(code)), 1.0f);
        EXPECT_EQ(gcDoViewportSetConfig::s_nOperations, done);
    }
}

TEST_F(gcWorldActionTest, ProjectionSwitchesTouchTheFrustumOnlyWhenTheFlagChanges)
{
    gcCamera& camera = Camera(1);
    eCamera& view = *camera.GetCamera();
    const eConfigBase* config = eConfigBase::s_pInstance;
    // The expected far distance comes from the configuration if there is one and from the camera's
    // default otherwise, so the test holds in both setups.
    const float configuredFar = config != nullptr ? config->m_farPlane : eCamera::kDefaultFar;

    // Off while already off: the far clip a script set stays.
    mFrustum frustum = view.m_frustum;
    // The plane stores the distance negated, so -50 is a far clip of 50. The frustum is a copy and
    // takes effect only through SetFrustum.
    frustum.planes[mFrustum::kFar].SetD(-50.0f);
    view.SetFrustum(frustum);
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kOrthoOff, Arg(1.0f))), 1.0f);
    // Had the switch touched the frustum, the far plane would be back at -configuredFar, as it is
    // at the end of the test.
    EXPECT_EQ(view.m_frustum.planes[mFrustum::kFar].GetD(), -50.0f);

    // On twice: the second finds the flag set and leaves the frustum at the first size.
    camera.m_orthoSize.current = 3.0f;
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kOrthoOn, Arg(1.0f))), 1.0f);
    EXPECT_TRUE(view.IsOrtho());
    EXPECT_FLOAT_EQ(view.GetOrthoZoom(), 3.0f);
    camera.m_orthoSize.current = 9.0f;
    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kOrthoOn, Arg(1.0f))), 1.0f);
    // The size of 9.0 waiting in the camera is not picked up, because the flag was already set;
    // the zoom stays at the 3.0 taken by the first switch.
    EXPECT_FLOAT_EQ(view.GetOrthoZoom(), 3.0f);
    // The motions are left as they are.
    EXPECT_EQ(camera.m_orthoSize.current, 9.0f);

    EXPECT_EQ(Run(Viewport(gcDoViewportSetConfig::kOrthoOff, Arg(1.0f))), 1.0f);
    EXPECT_FALSE(view.IsOrtho());
    // This time the flag does change, so the frustum is rebuilt and the far clip of 50 set at the
    // start is replaced by the configured one.
    EXPECT_EQ(view.m_frustum.planes[mFrustum::kFar].GetD(), -configuredFar);
}

} // namespace
