// The manager's drawing, read back from the graphics stand-in's pixels: the passes and the covering rule,
// the letterbox bars and the screen overlay, a manager with nothing to draw; and where pointers land on a
// surface in the world.

#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/tests/SpriteMtlDouble.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/ui/managers/gcUIStackDialog.h"
#include "game/ui/tests/ControlTestSupport.h"
#include "game/ui/tests/UITestSupport.h"
#include "math/mOCS.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace gx = platform::gx;

namespace {

class gcUIDrawTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUIVideo(m_lists, 4000, m_texture));
        Clear();
    }
    void TearDown() override
    {
        m_lists.reset();
        eVideoPlatform::Uninitialize();
        eVideoPlatform::s_pRenderMode = nullptr;
        gx::Reset();
        eInputMouse::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        m_materials.clear();
        UITest::TearDown();
    }
    static void Clear() { gx::FillColor(0, 0, gx::kEfbWidth, gx::kEfbHeight, GXColor{0, 0, 0, 255}); }
    // An alpha-blended material of one colour (0xRRGGBB, opaque).
    cHandleT<eMaterial> Material(unsigned int rgb)
    {
        auto* material = new tSpriteMtl();
        material->m_blendMode = eMaterial::kBlendModeAlpha2;
        material->m_textures[0] = cHandleT<eTexture>(m_texture.get());
        material->m_color = eColor(0xFF000000u | rgb);
        EXPECT_TRUE(cManager::Add(material));
        m_materials.emplace_back(material);
        return cHandleT<eMaterial>(material);
    }
    // A dialog drawn as its backdrop alone, over the whole surface at the given strength.
    gcUIDialog* Backdrop(const char* name, unsigned int rgb, float opacity, unsigned int flags = 0)
    {
        gcUIDialog* dialog = MakeDialog(name);
        dialog->m_nFlags = gcUIDialog::kDefaultFlags | gcUIDialog::kFlagBackdrop | flags;
        dialog->m_backdrop = Material(rgb);
        dialog->m_backdropOpacity = opacity;
        return dialog;
    }
    gcUIDialog* Open(gcUIDialog* dialog) { return m_ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0); }
    // The whole 640 x 480 screen made current, and its rectangle.
    static void Screen(eCamera* screen, eRect* rect)
    {
        screen->MakeOrtho(nullptr);
        eVideo::SetViewport(nullptr);
        eVideo::SetCamera(*screen);
        screen->GetOrthoRect(rect);
    }
    // The manager drawn over the whole screen.
    void Draw()
    {
        eCamera screen;
        eRect rect;
        Screen(&screen, &rect);
        m_ui.Draw(screen, mOCS::Identity(), 1.0f, rect);
    }
    // How many graphics calls the manager's draw made.
    std::size_t DrawCalls()
    {
        eCamera screen;
        eRect rect;
        Screen(&screen, &rect);
        const std::size_t before = gx::Log().size();
        m_ui.Draw(screen, mOCS::Identity(), 1.0f, rect);
        return gx::Log().size() - before;
    }
    // The colour at the screen's centre.
    static GXColor Centre() { return gx::ReadColor(320, 240); }

    std::unique_ptr<ScopedDisplayLists> m_lists;
    std::unique_ptr<tWhiteTexture> m_texture;
    std::vector<std::unique_ptr<tSpriteMtl>> m_materials;
};

TEST_F(gcUIDrawTest, ACoveringDialogHidesOnlyTheOneDirectlyBelowAndNotALateDrawOne)
{
    // Half-strength red, green and blue, bottom to top: each channel tells whether its dialog was drawn.
    gcUIDialog* red = Backdrop("Red", 0xFF0000, 0.5f);
    gcUIDialog* green = Backdrop("Green", 0x00FF00, 0.5f);
    gcUIDialog* blue = Backdrop("Blue", 0x0000FF, 0.5f, gcUIDialog::kFlagCoversBelow);
    for (gcUIDialog* d : {red, green, blue}) {
        ASSERT_EQ(Open(d), d);
    }
    Draw();
    GXColor c = Centre();
    EXPECT_NEAR(c.r, 64, 2) << "red is drawn";
    EXPECT_EQ(c.g, 0) << "green lies directly below the covering blue";
    EXPECT_NEAR(c.b, 127, 2);
    EXPECT_EQ(green->m_nDraws, 0);

    // A late-draw dialog beneath the cover is drawn, after the others.
    green->m_nFlags |= gcUIDialog::kFlagLateDraw;
    Clear();
    Draw();
    c = Centre();
    EXPECT_NEAR(c.r, 32, 2);
    EXPECT_NEAR(c.g, 127, 2) << "drawn late, over blue";
    EXPECT_NEAR(c.b, 64, 2);
}

TEST_F(gcUIDrawTest, TheScreenOverlayLiesOverTheFirstPassesAndUnderAboveFadeDialogs)
{
    gcUIDialog* below = Backdrop("Below", 0xFF0000, 1.0f);
    gcUIDialog* above = Backdrop("Above", 0x0000FF, 0.5f, gcUIDialog::kFlagAboveFader);
    ASSERT_EQ(Open(below), below);
    ASSERT_EQ(Open(above), above);
    gcUIFader& fader = m_ui.GetScreenFader();
    fader.Fade(true, true, Material(0x00FF00), 0.0f, 100, nullptr, cHandle(), 0.0f);
    fader.m_level = 0.5f;
    Draw();
    const GXColor c = Centre();
    EXPECT_NEAR(c.r, 64, 2) << "red, half covered by the overlay, then half by blue";
    EXPECT_NEAR(c.g, 64, 2);
    EXPECT_NEAR(c.b, 127, 2) << "the above-fade dialog is drawn over the overlay";

    // Without a running fade an above-fade dialog draws in the first pass, under nothing.
    fader.Reset();
    Clear();
    Draw();
    EXPECT_EQ(Centre().g, 0);
}

TEST_F(gcUIDrawTest, LetterboxBarsTakeATenthOfTheHeightOrTheirSizeUpToTheWholeHeight)
{
    gcUIFader& bars = m_ui.GetLetterboxFader();
    struct Case
    {
        float size;
        int height;
    };
    for (const Case& c : {Case{0.0f, 48}, Case{-5.0f, 48}, Case{100.0f, 100}, Case{1000.0f, 480}}) {
        SCOPED_TRACE(c.size);
        bars.Fade(true, true, Material(0xFFFFFF), c.size, 100, nullptr, cHandle(), 0.0f);
        bars.m_level = 1.0f;
        Clear();
        Draw();
        // The frame buffer is 528 rows for the screen's 480.
        const float rows = static_cast<float>(gx::kEfbHeight) / 480.0f;
        int top = 0;
        while (top < gx::kEfbHeight && gx::ReadColor(320, top).r > 128) {
            ++top;
        }
        int bottom = 0;
        while (bottom < gx::kEfbHeight && gx::ReadColor(320, gx::kEfbHeight - 1 - bottom).r > 128) {
            ++bottom;
        }
        EXPECT_NEAR(top, c.height * rows, 1.0f);
        EXPECT_NEAR(bottom, c.height * rows, 1.0f);
        EXPECT_EQ(gx::ReadColor(5, gx::kEfbHeight / 2).r, c.height * 2 >= 480 ? 255 : 0) << "the middle stays clear";
    }
}

TEST_F(gcUIDrawTest, NothingVisibleDrawsNothingAndLeavesThePointersWhereTheyWere)
{
    gcUIDialog* empty = MakeDialog("Empty");
    gcUIDialog* fading = Backdrop("Fading", 0xFFFFFF, 1.0f, gcUIDialog::kFlagHidden);
    ASSERT_EQ(Open(empty), empty);
    ASSERT_EQ(Open(fading), fading);
    fading->m_nFlags |= gcUIDialog::kFlagHidden;
    eInputMouse::s_state.m_present = true;
    eInputMouse::s_state.m_posX = 40;
    eInputMouse::s_state.m_posY = -30;
    m_ui.GetMouseAvailable();
    EXPECT_EQ(DrawCalls(), 0u) << "no drawing at all";
    EXPECT_EQ(empty->m_nDraws + fading->m_nDraws, 0);
    EXPECT_EQ(m_ui.GetMousePos().x, 0.0f) << "not refreshed";

    // Something to draw: the pointers are placed as well.
    fading->m_nFlags &= ~gcUIDialog::kFlagHidden;
    Draw();
    EXPECT_EQ(m_ui.GetMousePos().x, 40.0f);
    EXPECT_EQ(m_ui.GetMousePos().y, -30.0f);
    EXPECT_EQ(fading->m_nDraws, 1);
    EXPECT_EQ(empty->m_nDraws, 0);
    EXPECT_EQ(Centre().r, 255);
}

TEST_F(gcUIDrawTest, ThePointerIsAvailableFromTheMouseOrARemoteWithItsPointerOn)
{
    for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        remote.m_present = false;
    }
    struct Case
    {
        bool mouse;
        bool dragging;
        bool remote;
        bool pointer;
        bool available;
    };
    const Case kCases[] = {
        {true, false, false, false, true}, {true, true, false, false, false}, {false, false, true, false, false},
        {false, false, true, true, true},  {true, true, true, true, true},    {false, false, false, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.mouse << c.dragging << c.remote << c.pointer);
        eInputMouse::s_state.m_present = c.mouse;
        eInputMouse::s_state.m_dragging = c.dragging;
        eInputJoystick::s_state[2].m_present = c.remote;
        eInputJoystick::s_state[2].m_pointerEnabled = c.pointer;
        m_ui.GetMouseAvailable();
        EXPECT_EQ((m_ui.GetFlags() & gcUI::kFlagPointerAvailable) != 0, c.available);
    }
}

TEST_F(gcUIDrawTest, APointerOnASurfaceInTheWorldMeetsItsPlaneOverItsScale)
{
    // A camera 10 units before the origin looking along +y at the frame's x-z plane.
    eCamera camera;
    camera.SetFOV(90.0f, 1.0f, 100.0f);
    mOCS view = mOCS::Identity();
    view.origin = mVec3(0.0f, -10.0f, 0.0f);
    camera.SetCameraToWorld(view, true);
    mVec3 corner;
    camera.XformScreenToWorld(mVec2(100.0f, 50.0f), &corner);
    // The near-plane point lies 1 unit out: the ray reaches the plane 10 times as far across.
    const float x = 10.0f * corner.x;
    const float z = 10.0f * corner.z;

    mVec2 out(-1.0f, -1.0f);
    ASSERT_TRUE(gcUI::CalcMousePos(mVec2(100.0f, 50.0f), camera, mOCS::Identity(), 1.0f, &out));
    EXPECT_NEAR(out.x, x, 1e-3f);
    EXPECT_NEAR(out.y, z, 1e-3f);
    ASSERT_TRUE(gcUI::CalcMousePos(mVec2(100.0f, 50.0f), camera, mOCS::Identity(), 4.0f, &out));
    EXPECT_NEAR(out.x, x / 4.0f, 1e-3f);
    EXPECT_NEAR(out.y, z / 4.0f, 1e-3f);

    // A frame moved along x by 2 and facing the same way: the same ray in its coordinates.
    mOCS moved = mOCS::Identity();
    moved.origin = mVec3(2.0f, 0.0f, 0.0f);
    ASSERT_TRUE(gcUI::CalcMousePos(mVec2(100.0f, 50.0f), camera, moved, 1.0f, &out));
    EXPECT_NEAR(out.x, x - 2.0f, 1e-3f);

    // Misses leave the point: a plane behind the eye, and one the view runs along.
    mOCS behind = mOCS::Identity();
    behind.origin = mVec3(0.0f, -20.0f, 0.0f);
    mVec2 kept(7.0f, 8.0f);
    EXPECT_FALSE(gcUI::CalcMousePos(mVec2(100.0f, 50.0f), camera, behind, 1.0f, &kept));
    EXPECT_EQ(kept.x, 7.0f);
    EXPECT_EQ(kept.y, 8.0f);
    mOCS along = mOCS::Identity();
    along.origin = mVec3(0.0f, 0.0f, 0.0f);
    std::swap(along.forward, along.up);
    EXPECT_FALSE(gcUI::CalcMousePos(mVec2(0.0f, 0.0f), camera, along, 1.0f, &kept));
    EXPECT_EQ(kept.x, 7.0f);

    // A manager in the world places its pointers through it; a miss keeps the screen position.
    gcUI world(nullptr, gcUI::kFlagWorldSpace);
    eInputMouse::s_state.m_present = true;
    eInputMouse::s_state.m_posX = 100;
    eInputMouse::s_state.m_posY = 50;
    eInputJoystick::s_state[1].m_present = true;
    eInputJoystick::s_state[1].m_pointerEnabled = true;
    eInputJoystick::s_state[1].m_buttons[eInputJoystick::kPointerScreenX].m_value = 3.0f;
    eInputJoystick::s_state[1].m_buttons[eInputJoystick::kPointerScreenY].m_value = 4.0f;
    world.GetMouseAvailable();
    world.GetMousePositions(camera, mOCS::Identity(), 1.0f);
    EXPECT_NEAR(world.GetMousePos().x, x, 1e-3f);
    EXPECT_NEAR(world.GetMousePos().y, z, 1e-3f);
    world.GetMousePositions(camera, behind, 1.0f);
    EXPECT_EQ(world.GetMousePos().x, 100.0f);
    EXPECT_EQ(world.GetPointerPos(1).x, 3.0f);
    EXPECT_EQ(world.GetPointerPos(0).x, 0.0f) << "an absent remote";
}

} // namespace

namespace {

TEST_F(gcUIDrawTest, AResizableFrameLaysItsRowsFromTheBottomAndTurnsAboutItsCentre)
{
    // Corners of 20 x 20: red top left, green top right, blue bottom left, white bottom right; a grey
    // centre.
    std::vector<std::unique_ptr<eSprite>> sprites;
    gcUIWidget::SpriteArray set;
    ASSERT_TRUE(set.SetSize(9, cHandleT<eSprite>()));
    auto piece = [&](int index, unsigned int rgb) {
        auto sprite = std::make_unique<eSprite>(nullptr);
        sprite->m_size = mVec2(20.0f, 20.0f);
        sprite->m_material = Material(rgb);
        ASSERT_TRUE(cManager::Add(sprite.get()));
        set[index] = cHandleT<eSprite>(sprite.get());
        sprites.push_back(std::move(sprite));
    };
    piece(0, 0xFF0000);
    piece(2, 0x00FF00);
    piece(6, 0x0000FF);
    piece(8, 0xFFFFFF);
    piece(4, 0x808080);
    eCamera screen;
    eRect rect;
    Screen(&screen, &rect);
    // Interface units from the screen's centre, y up, to frame-buffer pixels.
    auto at = [](float x, float y) {
        return gx::ReadColor(static_cast<int>(320.0f + x),
                             static_cast<int>((240.0f - y) * static_cast<float>(gx::kEfbHeight) / 480.0f));
    };
    auto rgb = [](GXColor c) { return (unsigned(c.r) << 16) | (unsigned(c.g) << 8) | unsigned(c.b); };
    const eRect outer(-100.0f, -50.0f, 200.0f, 100.0f);
    const eRect inner(-80.0f, -30.0f, 160.0f, 60.0f);

    struct Case
    {
        const char* what;
        float scale;
        float angle;
        // Where the red and white corners end up, and a point the frame leaves clear.
        mVec2 red;
        mVec2 white;
        mVec2 clear;
    };
    const Case cases[] = {
        {"as laid", 1.0f, 0.0f, {-90, 40}, {90, -40}, {0, 45}},
        {"turned half round", 1.0f, 180.0f, {90, -40}, {-90, 40}, {0, 45}},
        {"at half size", 0.5f, 0.0f, {-45, 20}, {45, -20}, {-90, 40}},
    };
    for (const Case& c : cases) {
        Clear();
        gcUIWidget::DrawResizable(screen, outer, inner, set, 1.0f, c.scale, c.angle, false);
        EXPECT_EQ(rgb(at(c.red.x, c.red.y)), 0xFF0000u) << c.what;
        EXPECT_EQ(rgb(at(c.white.x, c.white.y)), 0xFFFFFFu) << c.what;
        EXPECT_EQ(rgb(at(0.0f, 0.0f)), 0x808080u) << c.what << ": the centre fills the inner rectangle";
        EXPECT_EQ(rgb(at(c.clear.x, c.clear.y)), 0u) << c.what << ": no edge pieces";
    }
    // The green and blue corners sit on the other diagonal, rows counted from the bottom. Tiling needs
    // the texture's size.
    m_texture->m_nWidth = 16;
    m_texture->m_nHeight = 16;
    Clear();
    gcUIWidget::DrawResizable(screen, outer, inner, set, 1.0f, 1.0f, 0.0f, true);
    EXPECT_EQ(rgb(at(90.0f, 40.0f)), 0x00FF00u);
    EXPECT_EQ(rgb(at(-90.0f, -40.0f)), 0x0000FFu);
    EXPECT_EQ(rgb(at(70.0f, 20.0f)), 0x808080u) << "the tiled centre reaches its corner";

    // An empty set draws nothing.
    Clear();
    const std::size_t before = gx::Log().size();
    gcUIWidget::DrawResizable(screen, outer, inner, gcUIWidget::SpriteArray(), 1.0f, 1.0f, 0.0f, false);
    EXPECT_EQ(gx::Log().size(), before);
}

} // namespace

namespace {

// A dialog's own drawing: the fades that draw nothing, its layout in the safe area, the background grid
// and the tree culled against the rectangle.
class gcUIDialogDrawTest : public gcUIDrawTest
{
protected:
    void TearDown() override
    {
        platform::settings::SetAspectRatio(SC_ASPECT_RATIO_4x3);
        m_sprites.clear();
        gcUIDrawTest::TearDown();
    }
    cHandleT<eSprite> SpriteOf(unsigned int rgb)
    {
        auto sprite = std::make_unique<eSprite>(nullptr);
        sprite->m_size = mVec2(20.0f, 20.0f);
        sprite->m_material = Material(rgb);
        EXPECT_TRUE(cManager::Add(sprite.get()));
        m_sprites.push_back(std::move(sprite));
        return cHandleT<eSprite>(m_sprites.back().get());
    }
    // The graphics calls of the dialog drawn alone over the whole screen.
    static std::size_t CallsOf(gcUIDialog* dialog)
    {
        eCamera screen;
        eRect rect;
        Screen(&screen, &rect);
        const std::size_t before = gx::Log().size();
        dialog->Draw(screen, rect, 0);
        return gx::Log().size() - before;
    }
    static unsigned int Rgb(int x, int y)
    {
        const GXColor c = gx::ReadColor(x, y * gx::kEfbHeight / 480);
        return (unsigned(c.r) << 16) | (unsigned(c.g) << 8) | unsigned(c.b);
    }
    std::vector<std::unique_ptr<eSprite>> m_sprites;
};

TEST_F(gcUIDialogDrawTest, HiddenOrFadedOutDrawsNothingNotEvenTheBackdrop)
{
    gcUIDialog* dialog = Backdrop("Faded", 0xFFFFFF, 1.0f);
    struct Case
    {
        const char* what;
        unsigned int flags;
        float opacity;
        unsigned char kind;
        float progress;
        bool drawn;
    };
    const Case cases[] = {
        {"shown", 0, 1.0f, gcUIDialog::kTransitionNone, 0.0f, true},
        {"hidden", gcUIDialog::kFlagHidden, 1.0f, gcUIDialog::kTransitionNone, 1.0f, false},
        {"opacity 0", 0, 0.0f, gcUIDialog::kTransitionNone, 1.0f, false},
        {"opacity transition at 0", 0, 1.0f, gcUIDialog::kTransitionOpacity, 0.0f, false},
        {"scale transition at 0", 0, 1.0f, gcUIDialog::kTransitionScale, 0.0f, false},
        {"the backdrop fades with any transition", 0, 1.0f, gcUIDialog::kTransitionSlide, 0.0f, false},
    };
    for (const Case& c : cases) {
        dialog->m_nFlags = gcUIDialog::kDefaultFlags | gcUIDialog::kFlagBackdrop | c.flags;
        dialog->m_opacity = c.opacity;
        dialog->m_nTransitionKindInUse = c.kind;
        dialog->m_progress = c.progress;
        Clear();
        EXPECT_EQ(CallsOf(dialog) > 0, c.drawn) << c.what;
        EXPECT_EQ(Centre().r, c.drawn && c.kind == gcUIDialog::kTransitionNone ? 255 : 0) << c.what;
    }
}

TEST_F(gcUIDialogDrawTest, ContentOutsideTheRectangleLeavesOnlyTheTreeUndrawn)
{
    gcUIDialog* dialog = Backdrop("Away", 0x0000FF, 1.0f);
    tWidget* widget = AddWidget(dialog);
    widget->m_content = mVec2(40.0f, 20.0f);
    ASSERT_EQ(Open(dialog), dialog);
    ASSERT_TRUE(widget->GetWidgetFlag(gcUIWidget::kFlagEffectivelyShown));
    dialog->m_nFlags = gcUIDialog::kFlagBackdrop | gcUIDialog::kFlagBorder | gcUIDialog::kFlagIgnoresSafeArea;
    ASSERT_TRUE(dialog->m_borderSprites.SetSize(9, cHandleT<eSprite>()));
    dialog->m_borderSprites[0] = SpriteOf(0xFF0000);
    dialog->m_nBackgroundRows = 1;
    dialog->m_nBackgroundCols = 1;
    ASSERT_TRUE(dialog->m_backgroundSprites.SetSize(1, SpriteOf(0x00FF00)));

    // In place: the tree is drawn.
    dialog->Draw(0);
    EXPECT_EQ(widget->m_draws.size(), 1u);
    const std::size_t inPlace = CallsOf(dialog);

    // Moved far right: backdrop, background and border still draw, the tree does not.
    widget->m_draws.clear();
    dialog->m_pos = mVec2(5000.0f, 0.0f);
    Clear();
    EXPECT_EQ(CallsOf(dialog), inPlace);
    EXPECT_TRUE(widget->m_draws.empty());
    EXPECT_EQ(Centre().b, 255) << "the backdrop ignores the layout";
}

TEST_F(gcUIDialogDrawTest, TheFrameFillsTheRectangleOrTakesTheDialogsSizeNeverBelowTheContent)
{
    eConfigBase config(nullptr);
    config.m_screenMarginX = 48;
    config.m_screenMarginY = 40;
    gcUIDialog* dialog = MakeDialog("Layout");
    tWidget* widget = AddWidget(dialog);
    ASSERT_EQ(Open(dialog), dialog);
    const eRect rect(-320.0f, -240.0f, 640.0f, 480.0f);
    struct Case
    {
        const char* what;
        unsigned int flags;
        int anchor;
        mVec2 content;
        bool wide;
        eRect frame;
        eRect inner;
    };
    const Case cases[] = {
        {"fills the rectangle",
         gcUIDialog::kFlagFillsRect,
         5,
         {100, 50},
         false,
         {-320, -240, 640, 480},
         {-272, -200, 544, 400}},
        {"the dialog's size", 0, 5, {100, 50}, false, {-100, -50, 200, 100}, {-100, -50, 200, 100}},
        {"content wider than the frame", 0, 5, {300, 50}, false, {-150, -50, 300, 100}, {-150, -50, 300, 100}},
        {"content wider than the rectangle",
         gcUIDialog::kFlagFillsRect,
         5,
         {700, 50},
         false,
         {-350, -240, 700, 480},
         {-350, -200, 700, 400}},
        {"top left in the safe area", 0, 1, {100, 50}, false, {-272, 100, 200, 100}, {-272, 100, 200, 100}},
        {"widescreen margins", 0, 1, {100, 50}, true, {-260, 100, 200, 100}, {-260, 100, 200, 100}},
        {"ignoring the safe area",
         gcUIDialog::kFlagIgnoresSafeArea,
         1,
         {100, 50},
         true,
         {-320, 140, 200, 100},
         {-320, 140, 200, 100}},
    };
    eCamera screen;
    eRect unused;
    Screen(&screen, &unused);
    auto same = [](const eRect& a, const eRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    for (const Case& c : cases) {
        platform::settings::SetAspectRatio(c.wide ? SC_ASPECT_RATIO_16x9 : SC_ASPECT_RATIO_4x3);
        dialog->m_nFlags = c.flags;
        dialog->m_anchor = c.anchor;
        dialog->m_size = mVec2(200.0f, 100.0f);
        widget->m_content = c.content;
        widget->SetSizeDirty();
        eRect frame;
        eRect inner;
        dialog->GetScreenPosAndSize(&screen, rect, gcUIWidget::kLayoutMeasureText, &frame, &inner);
        EXPECT_TRUE(same(frame, c.frame))
            << c.what << ": " << frame.x << " " << frame.y << " " << frame.width << " " << frame.height;
        EXPECT_TRUE(same(inner, c.inner))
            << c.what << ": " << inner.x << " " << inner.y << " " << inner.width << " " << inner.height;
    }

    // Half-way through a slide from (0, 0) to (100, -40), both rectangles move by the mean.
    dialog->m_nFlags = 0;
    dialog->m_anchor = 5;
    dialog->m_nTransitionKindInUse = gcUIDialog::kTransitionSlide;
    dialog->m_slideEnd = mVec2(100.0f, -40.0f);
    dialog->m_progress = 0.5f;
    eRect frame;
    eRect inner;
    dialog->GetScreenPosAndSize(&screen, rect, gcUIWidget::kLayoutMeasureText, &frame, &inner);
    EXPECT_EQ(frame.x, -50.0f);
    EXPECT_EQ(frame.y, -70.0f);
    EXPECT_EQ(inner.x, -50.0f);
}

TEST_F(gcUIDialogDrawTest, ABorderHoldsTheContentBetweenItsRowsLaidFromTheBottom)
{
    // The border's top row 10 high, its bottom row 30: the content sits on the bottom row and
    // reaches up to the top row, which the border draws at the frame's top.
    gcUIDialog* dialog = MakeDialog("Bordered");
    tWidget* widget = AddWidget(dialog);
    widget->m_content = mVec2(100.0f, 50.0f);
    ASSERT_EQ(Open(dialog), dialog);
    dialog->m_nFlags = gcUIDialog::kFlagBorder;
    ASSERT_TRUE(dialog->m_borderSprites.SetSize(9, cHandleT<eSprite>()));
    dialog->m_borderSprites[0] = SpriteOf(0xFF0000);
    m_sprites.back()->m_size = mVec2(20.0f, 10.0f);
    dialog->m_borderSprites[6] = SpriteOf(0x00FF00);
    m_sprites.back()->m_size = mVec2(20.0f, 30.0f);
    eCamera screen;
    eRect unused;
    Screen(&screen, &unused);
    eRect frame;
    eRect inner;
    dialog->GetScreenPosAndSize(&screen, eRect(-320.0f, -240.0f, 640.0f, 480.0f), gcUIWidget::kLayoutMeasureText,
                                &frame, &inner);
    EXPECT_EQ(frame.x, -60.0f);
    EXPECT_EQ(frame.y, -45.0f);
    EXPECT_EQ(frame.width, 120.0f);
    EXPECT_EQ(frame.height, 90.0f);
    EXPECT_EQ(inner.x, -40.0f);
    EXPECT_EQ(inner.y, -15.0f) << "above the bottom row";
    EXPECT_EQ(frame.y + frame.height - (inner.y + inner.height), 10.0f) << "below the top row";
}

TEST_F(gcUIDialogDrawTest, TheBackgroundGridPutsItsLastArrayRowAtTheBottom)
{
    gcUIDialog* dialog = MakeDialog("Grid");
    dialog->m_nFlags = gcUIDialog::kFlagFillsRect | gcUIDialog::kFlagIgnoresSafeArea;
    dialog->m_nBackgroundRows = 2;
    dialog->m_nBackgroundCols = 3;
    // Row 0: red, green, blue; row 1: white, an empty cell, grey. A seventh sprite lies past the grid.
    ASSERT_TRUE(dialog->m_backgroundSprites.SetSize(7, cHandleT<eSprite>()));
    const unsigned int colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x808080, 0xFFFF00};
    for (int i = 0; i < 7; ++i) {
        if (colours[i] != 0) {
            dialog->m_backgroundSprites[i] = SpriteOf(colours[i]);
        }
    }
    Clear();
    dialog->Draw(0);
    // Each cell is 213 x 240 pixels; y counts down from the top.
    EXPECT_EQ(Rgb(100, 120), 0xFF0000u);
    EXPECT_EQ(Rgb(320, 120), 0x00FF00u);
    EXPECT_EQ(Rgb(540, 120), 0x0000FFu);
    EXPECT_EQ(Rgb(100, 360), 0xFFFFFFu) << "array row 1 along the bottom";
    EXPECT_EQ(Rgb(320, 360), 0u) << "the empty cell stays empty";
    EXPECT_EQ(Rgb(540, 360), 0x808080u) << "and the cells after it keep their places";

    // No rows or no columns: nothing to divide, nothing drawn.
    for (const int rows : {0, 2}) {
        dialog->m_nBackgroundRows = static_cast<unsigned char>(rows);
        dialog->m_nBackgroundCols = static_cast<unsigned char>(rows == 0 ? 3 : 0);
        EXPECT_EQ(CallsOf(dialog), 0u) << rows;
    }
}

TEST_F(gcUIDialogDrawTest, AStackDialogDrawsTwoFramesAndClosesWithoutNotice)
{
    gcUIDialog* dialog = Backdrop("Notice", 0xFF0000, 1.0f);
    Note(On(dialog->GetOwnHandlers(), gcStateMessages::kUIHidden), 23);
    for (gcUIDialog* given : {dialog, static_cast<gcUIDialog*>(nullptr)}) {
        const int frame = eVideo::s_nCurFrame;
        {
            gcUIStackDialog stack(given);
            EXPECT_EQ(eVideo::s_nCurFrame, frame + 2) << "two frames before the constructor returns";
            EXPECT_EQ(stack.GetDialog(), given);
            if (given != nullptr) {
                EXPECT_TRUE(gcUI::s_fullscreenUI.IsDialogOpen(dialog));
                EXPECT_EQ(dialog->m_nDraws, 2);
            }
            Tags();
        }
        EXPECT_EQ(eVideo::s_nCurFrame, frame + 4) << "two cleared frames after";
        EXPECT_FALSE(gcUI::s_fullscreenUI.IsDialogOpen(dialog));
        EXPECT_TRUE(Tags().empty()) << "closed without the hidden message";
    }
}

// The map runs its updates between the notice's frames: a script there may close a spawned notice, and the
// full-screen manager frees it at the end of that update. The frames go on empty, and nothing is closed twice.
TEST_F(gcUIDialogDrawTest, AStackDialogWhoseSpawnedNoticeWasClosedAndFreedDrawsEmptyFrames)
{
    gcUIDialog* notice = Backdrop("Notice", 0xFF0000, 1.0f);
    notice->m_nFlags |= gcUIDialog::kFlagSpawnable;
    notice->m_nSpawnLimit = 1;
    const int frame = eVideo::s_nCurFrame;
    const int freed = gcUI::s_fullscreenUI.GetFreedCount();
    {
        gcUIStackDialog stack(notice);
        gcUIDialog* instance = stack.GetDialog();
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(instance, notice);
        ASSERT_TRUE(gcUI::s_fullscreenUI.IsDialogOpen(instance));
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcUI::s_fullscreenUI.Update(20);
        ASSERT_EQ(gcUI::s_fullscreenUI.GetFreedCount(), freed + 1);
        stack.Draw();
        EXPECT_EQ(stack.GetDialog(), nullptr);
        EXPECT_EQ(eVideo::s_nCurFrame, frame + 3);
    }
    EXPECT_EQ(eVideo::s_nCurFrame, frame + 5);
    EXPECT_EQ(gcUI::s_fullscreenUI.GetNumOpenDialogs(), 0);
}

} // namespace
