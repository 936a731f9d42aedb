#pragma once
// The game's five static viewports, each with its own gameplay camera, whose engine camera the map culls
// through, and the camera's interface layer. For now what the game loop and the waiting loops use of them:
// initialisation, reset, the per-frame update that drives the active cameras, the draw of all of them (counted
// until interfaces draw) and the pausing dialog of their interfaces; and the viewport whose camera follows an
// entity.

#include "core/system/cTimeValue.h"
#include "engine/world/camera/eCamera.h"
#include "game/cinematic/gcCamera.h"
#include "math/mOCS.h"

class cMemPool;
class eWorld;
class gcEntity;
class gcReplicationVisitor;
class gcUIDialog;

class gcViewport
{
public:
    static constexpr int kNumViewports = 5;

    // Creates the static viewports and resets them; once per program run.
    static void Initialize();
    // Resets every viewport's camera and split-screen configuration.
    static void ResetAll();
    // The first active viewport whose camera's newest state follows entity; null when none.
    static gcViewport* Get(const gcEntity* entity);
    // Updates every viewport: each active one with a positive time runs its camera's pause free-look, and when
    // that did not drive the view moves its camera and environment, its camera effects and projection, then
    // updates the engine camera and the interface layer and clears the camera's snap.
    static void UpdateAll(cTimeValue time);
    // entity was teleported: the first active viewport whose camera follows it restarts the follow there.
    static void OnEntitySnapped(const gcEntity* entity);
    // Draws every viewport's interface (over each active view the running map's sun's lens flare) and the
    // full-screen interface, then the mouse pointer.
    static void Draw();
    // Draws the controller and mouse pointers over the whole screen.
    static void DrawMouse();
    // The pausing dialog of the viewports' interfaces; null when none.
    static gcUIDialog* GetPausingDialog();

    bool m_bActive = false;
    bool m_bDrawWorld = false;
    bool m_bPaused = false;
    int m_nUpdates = 0;
    cTimeValue m_lastUpdateTime;
    int m_nDraws = 0;

    // ---- What the map asks of the viewports ----
    // The viewports look into world from now on: their cameras start in no room and show the game's
    // camera effects.
    static void AddToWorld(eWorld* world);
    // Drops what the viewports hold from pool; they hold nothing of another object yet.
    static void OnMemPoolResetAll(const cMemPool* pool, unsigned int mask);
    eWorld* m_pWorld = nullptr;

    // ---- The save capture's parts (recorded until dialogs spawn and keep state) ----
    // The viewports' spawned dialogs.
    static void MemoryCardReplicateDynamic(gcReplicationVisitor& visitor);
    // The viewports' own state.
    static void MemCardReplicate(gcReplicationVisitor& visitor);
    // Closes every open dialog of every viewport (recorded until viewports hold dialogs).
    static void CloseAllDialogs();

    // The gameplay camera that script statements and selectors switch and name.
    gcCamera m_gameCamera;

    // ---- What the map frame asks of the viewports ----
    // The camera the viewport looks through, its gameplay camera's; the map culls the world for it.
    eCamera& GetCamera() { return *m_gameCamera.GetCamera(); }
    const eCamera& GetCamera() const { return *m_gameCamera.GetCamera(); }
    // Clears the viewports' render targets before the world is drawn.
    static void Clear();
    // The listener frames of the active viewports, at most max; their count.
    static int GetListeners(mOCS* frames, int max);
    // Closes and drops the viewports' dialogs as a map ends.
    static void OnMapEnded();
    static int s_nClears;
    static int s_nMapEnds;

    static gcViewport s_viewports[kNumViewports];
    // The screen shows at most one view: cinematic subtitles then go to the full-screen interface.
    static bool s_bFullscreen;
    static bool s_bInitialized;
    static int s_nResets;
    static int s_nMouseDraws;
};
