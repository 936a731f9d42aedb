#pragma once
// The camera statements' and values' tests and those of the trigger, portal and viewport statements: the
// entity-action scene, the five viewports' cameras and the viewport globals reset before and put back after
// each test, and records written with the camera-action writer.

#include "game/cinematic/gcCamera.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"
#include "tools/testsupport/CameraActionWriter.h"

// A relationship that hands out its target whatever class was asked for: the selectors must test the class.
class tLooseRelationship : public tRelationship
{
public:
    using tRelationship::tRelationship;
    cBase* Get(bool, const cType*) const override { return s_target; }
};

class CameraActionTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        m_curConfig = gcViewport::s_curConfig;
        m_prevConfig = gcViewport::s_prevConfig;
        m_bFullscreen = gcViewport::s_bFullscreen;
        ResetViewports();
    }
    void TearDown() override
    {
        ResetViewports();
        gcViewport::s_curConfig = m_curConfig;
        gcViewport::s_prevConfig = m_prevConfig;
        gcViewport::s_bFullscreen = m_bFullscreen;
        gcCamera::s_pCurCamera = nullptr;
        EntityActionTest::TearDown();
    }

    // Viewport i's gameplay camera.
    static gcCamera& Camera(int i) { return gcViewport::s_viewports[i].m_gameCamera; }
    // A camera selector of viewport 0's camera (kind 1).
    static snowtools::CameraSelectorData FirstViewport()
    {
        snowtools::CameraSelectorData d;
        d.kind = 1;
        return d;
    }
    // A prop entity placed in the map at (x, y, z).
    gcEntity* Prop(float x = 0.0f, float y = 0.0f, float z = 0.0f)
    {
        return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(x, y, z), 0);
    }
    // Evaluates e in a running event whose initiator is initiator and whose second object is second.
    static float Run(const gcExpression* e, cBase* initiator = nullptr, cBase* second = nullptr)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = initiator;
        run.params.pObject[1] = second;
        return e->Evaluate();
    }

private:
    static void ResetViewports()
    {
        for (gcViewport& viewport : gcViewport::s_viewports) {
            viewport.m_gameCamera = gcCamera();
            viewport.m_bActive = false;
            viewport.m_bDrawWorld = true;
            viewport.m_bListener = true;
            viewport.GetCamera().m_renderTarget = cHandle();
        }
        gcUI::s_fullscreenUI.GetLetterboxFader().Reset();
        gcUI::s_fullscreenUI.GetScreenFader().Reset();
    }

    int m_curConfig = 0;
    int m_prevConfig = 0;
    bool m_bFullscreen = true;
};
