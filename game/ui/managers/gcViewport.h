#pragma once
// The game's five viewports, each with its own gameplay camera (whose engine camera the map culls through)
// and the camera's interface manager. Viewports 0 to 3 are laid out on the screen by a split-screen
// configuration; the fifth renders into its camera's render target. The static functions work on all
// five at once, with the full-screen interface manager: the frame's update and draw, the audio
// listeners, closing dialogs, the pausing dialog and the game-state capture.

#include "core/objects/cBase.h"
#include "core/system/cTimeValue.h"
#include "engine/world/camera/eCamera.h"
#include "game/cinematic/gcCamera.h"
#include "math/mOCS.h"

class cMemPool;
class eWorld;
class gcEntity;
class gcReplicationVisitor;
class gcUIDialog;

class gcViewport : public cBase
{
    SNOW_TYPE(gcViewport)
public:
    static constexpr int kNumViewports = 5;
    // Viewports 0 to 3 take part in the split-screen layouts.
    static constexpr int kNumLaidOut = 4;
    // The one that renders into a texture.
    static constexpr int kTargetViewport = 4;

    // Split-screen configurations.
    enum gcConfig : int
    {
        kConfigSingle = 0,
        kConfigStacked = 1,
        kConfigSideBySide = 2,
        kConfigQuarters = 3,
        kConfigOneAndThree = 4,
        kNumConfigs = 5,
    };

    // Inactive, a listener, its camera's manager owned by it.
    explicit gcViewport(cBase* owner = nullptr);
    gcViewport(const gcViewport&) = delete;
    // The camera (with its manager), the active and listener flags and the draw-the-world flag; the owner
    // stays.
    gcViewport& operator=(const gcViewport& other);

    // cBase: a block of version 1 with no fields; another version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;

    // ---- The five viewports ----
    // Makes the viewports new and resets them; once per program run. True.
    static bool Initialize();
    // Every camera reset and a listener, the fifth viewport inactive, the full-screen faders reset, the
    // configuration single after noting the present one.
    static void ResetAll();
    // Lays viewports 0 to 3 out: those the configuration uses become active, each camera takes its
    // rectangle; projected shadows only with one view outside a network game. A configuration outside
    // 0 to 4 activates none and leaves the rectangles as they were.
    static void SetConfiguration(int config);
    // The rectangle viewport index (0 to 3) gets under config on a screen of width x height; false for a
    // configuration outside 0 to 4.
    static bool GetConfigurationRect(int config, int index, int width, int height, eViewport* rect);
    // Each active viewport, when time passes: the pause free-look, or its camera's motion (not while the
    // map is paused), effects, projection, engine camera and interface; then the full-screen interface,
    // unless viewport 0's free-look drives the view.
    static void UpdateAll(cTimeValue time);
    // entity was teleported: the first active viewport whose camera follows it restarts the follow there.
    static void OnEntitySnapped(const gcEntity* entity);
    // Each active viewport's interface (over its view the running map's sun's lens flare), the full-screen
    // interface, then the pointers.
    static void Draw();
    // The mouse cursor and the remotes' pointers over the whole screen; the cursor shows while a focused
    // dialog wants the pointer.
    static void DrawMouse();
    // Clears the fifth viewport's render target, when it has one, and fits its camera to it.
    static void Clear();
    // The camera frames of the active listening viewports, at most max; their count.
    static int GetListeners(mOCS* frames, int max);
    // The first active viewport whose camera's newest state follows entity; null when none.
    static gcViewport* Get(const gcEntity* entity);
    // The viewport at index (0 to 4); null outside.
    static gcViewport* Get(int index);
    // The viewports look into world: their cameras start in no room and show the game's camera effects
    // (four at most).
    static void AddToWorld(eWorld* world);
    // The cameras looking into world forget it and its rooms: the world is being deleted.
    static void OnWorldDeleted(const eWorld* world);
    // Closes every dialog of every viewport's interface, then of the full-screen one.
    static void CloseAllDialogs();
    // The full-screen interface's pausing dialog, else the first of viewports 0 to 4; null when none.
    static gcUIDialog* GetPausingDialog();
    // Closes every dialog and destroys the queued spawned instances of every interface.
    static void OnMapEnded();
    // Forgets what goes away with pool: rooms of the cameras, and the interfaces' dialogs and events.
    static void OnMemPoolResetAll(const cMemPool* pool, unsigned int mask);
    // The spawned dialogs of every interface, before the players in a capture.
    static void MemoryCardReplicateDynamic(gcReplicationVisitor& visitor);
    // The full-screen interface's open dialogs, then each viewport's camera with its interface.
    static void MemCardReplicate(gcReplicationVisitor& visitor);

    // The camera the viewport looks through, its gameplay camera's; the map culls the world for it.
    eCamera& GetCamera() { return *m_gameCamera.GetCamera(); }
    const eCamera& GetCamera() const { return *m_gameCamera.GetCamera(); }
    gcUI& GetUI() { return m_gameCamera.GetUI(); }
    // The pause free-look drives this viewport's view.
    bool IsPaused() const { return m_gameCamera.m_bFreeLook; }

    // The gameplay camera that script statements and selectors switch and name.
    gcCamera m_gameCamera;
    // Laid out and in use.
    bool m_bActive = false;
    // Its camera counts as an audio listener.
    bool m_bListener = true;
    // The map culls and draws the world for it.
    bool m_bDrawWorld = false;

    // What the viewport did, for reports and tests.
    int m_nUpdates = 0;
    cTimeValue m_lastUpdateTime;
    int m_nDraws = 0;

    static gcViewport s_viewports[kNumViewports];
    static int s_curConfig;
    // The configuration when ResetAll last ran; scripts may keep one there too.
    static int s_prevConfig;
    // The screen shows at most one view: cinematic subtitles then go to the full-screen interface.
    static bool s_bFullscreen;
    static bool s_bInitialized;
    static int s_nResets;
    static int s_nMouseDraws;
    static int s_nClears;
    static int s_nMapEnds;
};
