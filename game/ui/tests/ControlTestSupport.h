#pragma once
// The controls' tests: the interface fixture with the graphics stand-in running, sprites whose
// materials log each draw by tag, a fixed-advance font, controls placed in a dialog's tree, and
// control records read back from the chunked-format writer.

#include "core/objects/cManager.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/tests/SpriteMtlDouble.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/controls/gcUIControl.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A sprite material that logs its tag at every draw.
class tTaggedMtl : public tSpriteMtl
{
public:
    tTaggedMtl(int tag, std::vector<int>* log) : m_tag(tag), m_log(log) {}
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, eColor tint, float opacity) const override
    {
        m_log->push_back(m_tag);
        tSpriteMtl::ApplyDynamic(camera, placement, tint, opacity);
    }
    int m_tag;
    std::vector<int>* m_log;
};

// Whether v is (x, y), shown on failure.
inline ::testing::AssertionResult Is(const mVec2& v, float x, float y)
{
    if (v.x == x && v.y == y) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ") is not (" << x << ", " << y << ")";
}

// A control's text for comparing; "<null>" for none.
inline std::u16string Str(const char16_t* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string(u"<null>");
}

// The extent of one quad drawn.
class gcStringTable;

struct tQuad
{
    float width;
    float height;
};

// One case of a control record with sprite references: its version, how many references it holds,
// the count it gives for them (none: the number held) and whether the read succeeds.
struct tSpriteRecordCase
{
    const char* what;
    uint32_t version;
    int refs;
    std::optional<int32_t> count;
    bool ok;
};

// Starts the video for drawing tests: the graphics stand-in and settings reset, display lists of
// listCapacity, a 640x480 full-screen viewport and a registered white texture.
void StartUIVideo(std::unique_ptr<ScopedDisplayLists>& lists, unsigned int listCapacity,
                  std::unique_ptr<tWhiteTexture>& texture);

class ControlTest : public UITest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A sprite of w x h whose draws log tag.
    cHandleT<eSprite> Sprite(int tag, float w = 16.0f, float h = 16.0f);
    // The tag a font's page logs when text is drawn.
    static constexpr int kTextTag = 100;
    // A font of one page: letters and digits advance 7, '*' 10, space 4.
    cHandleT<eFont> Font();
    // A control of class T in cell index of the dialog's root (a new dialog when null), effectively
    // shown and enabled.
    template <class T> T* Add(gcUIDialog* dialog = nullptr, int index = 0)
    {
        if (dialog == nullptr) {
            dialog = m_dialog;
        }
        gcUIWidgetGroup& root = dialog->GetRoot();
        if (root.GetNumCells() <= index) {
            EXPECT_TRUE(root.SetDimensions(1, index + 1));
        }
        auto* control = new (&m_pool) T(dialog);
        root.InsertInDrawOrder(index, control, nullptr);
        control->InsertIntoDialog(dialog);
        control->SetWidgetFlag(gcUIWidget::kFlagEffectivelyShown | gcUIWidget::kFlagEffectivelyEnabled, true);
        return control;
    }
    // Draws control over the whole screen; the tags drawn, in order.
    std::vector<int> Draw(gcUIControl* control, unsigned int options = 0, float angle = 0.0f);
    // Every quad the last Draw wrote.
    std::vector<tQuad> Quads() const;
    // A managed string table in the script pool holding "zero" to "three"; the caller removes and
    // deletes it.
    gcStringTable* NumberTable();
    // Reads record into a widget of the dialog (made, or read over when given); the read's result.
    // Checks that the reader ends where the record ends.
    bool ReadRecord(const snowtools::FieldWriter& record, gcUIWidget** widget);

    gcUIDialog* m_dialog = nullptr;
    std::vector<int> m_log;
    eCamera m_screen;
    eRect m_rect{0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<ScopedDisplayLists> m_lists;
    std::unique_ptr<tWhiteTexture> m_texture;
    std::vector<std::unique_ptr<tSpriteMtl>> m_materials;
    std::vector<std::unique_ptr<eSprite>> m_sprites;
    std::vector<std::unique_ptr<eFont>> m_fonts;
    std::size_t m_listStart = 0;
};
