#pragma once
// The interface's tests: a widget of the tests' own that stands for controls, and a fixture with a
// pool for dialogs, the game's "Dynamic Instances" pool, an interface manager, and helpers that read
// dialog records written with the chunked-format writer.

#include "core/memory/cMemPool.h"
#include "game/script/core/gcAction.h"
#include "core/tests/DataFileFixture.h"
#include "engine/render/video/eRect.h"
#include "game/core/gcGame.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

#include <functional>
#include <vector>

// A plain widget (type snowtools::kTestWidgetTypeId): its record is one block of version 1 around the
// widget part. Counts the live ones, so that tests see every widget go.
class tWidget : public gcUIWidget
{
    SNOW_TYPE(tWidget)
public:
    explicit tWidget(cBase* owner) : gcUIWidget(owner) { ++s_live; }
    ~tWidget() override { --s_live; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    // Records the call and runs the pointer test over the widget's place in rect, as a control does.
    void Draw(const eCamera& camera, const eRect& rect, const eRect& clip, float opacity, float scale, float angle,
              unsigned int options) override;
    // Adds m_content to both sizes, as a control adds its sprite and text.
    void OnGetSize(mVec2* size, mVec2* content, unsigned int options) const override;

    mVec2 m_content{0.0f, 0.0f};
    // What each Draw was given: the rectangle, opacity, scale and angle.
    struct tDraw
    {
        eRect rect;
        float opacity;
        float scale;
        float angle;
    };
    std::vector<tDraw> m_draws;
    static int s_live;
};

// What a tNote statement saw when it ran.
struct tNoteEntry
{
    int tag;
    // Object 0 of the event parameters, and float argument 0.
    cBase* receiver;
    float arg0;
    gcUIDialog* curDialog;
    gcUI* curUI;
    // Objects 2 and 3 of the event parameters.
    cBase* object2 = nullptr;
    cBase* object3 = nullptr;
    // Float arguments 1 and 2.
    float arg1 = 0.0f;
    float arg2 = 0.0f;
};

// A statement of the tests' handlers (built by code, never read): logs what it saw; optionally returns
// a result and clears the handled flag.
class tNote : public gcAction
{
    SNOW_TYPE(tNote)
public:
    explicit tNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override;

    int m_tag = 0;
    bool m_return = false;
    float m_result = 0.0f;
    bool m_clearHandled = false;
    // Run after logging, when set.
    std::function<void()> m_do;
    static std::vector<tNoteEntry> s_log;
};

class UITest : public DataFileTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A dialog in the test's pool with a handle; destroyed at the end of the test unless Destroy
    // took it first.
    gcUIDialog* MakeDialog(const char* name = "Dialog", const cGUID& guid = cGUID());
    void Destroy(gcUIDialog* dialog);
    // Reads what body writes (a dialog block) into dialog; the read's result. Checks that the file is
    // left at the end of what was written.
    bool ReadDialog(gcUIDialog* dialog, const std::function<void(snowtools::ChunkFileWriter&)>& body);
    bool ReadDialog(gcUIDialog* dialog, const snowtools::DialogData& data);
    // A dialog read from data; null when the read fails (the dialog is still destroyed at the end).
    gcUIDialog* LoadDialog(const snowtools::DialogData& data);
    // A test widget of dialog's tree: appended to cell index of group (the root when null), with a
    // slot in the dialog's table.
    tWidget* AddWidget(gcUIDialog* dialog, int index = 0, gcUIWidgetGroup* group = nullptr);
    // A group of rows x cols in cell index of into, with a slot in the dialog's table, enabled and shown.
    gcUIWidgetGroup* AddGroup(gcUIDialog* dialog, int rows, int cols, int index = 0, gcUIWidgetGroup* into = nullptr);

    // A handler of system message n appended to handlers (a widget's or a dialog's own), of kind, with
    // an empty statement list.
    gcMessageHandler* On(gcUIWidget::HandlerArray& handlers, int n, int kind = 0);
    // A logging statement with tag appended to handler's statements; returns a result when given one.
    tNote* Note(gcMessageHandler* handler, int tag);
    tNote* Note(gcMessageHandler* handler, int tag, float result, bool clearHandled = false);
    // The tags the notes logged since the last call, in order; the log is emptied.
    std::vector<int> Tags();

    // The game's system-message enumeration (indexed, 64 entries).
    gcEnumeration* m_system = nullptr;

    cDynamicMemPool m_pool{"UI", 0x100000, 0};
    cDynamicMemPool m_instancePool{"Dynamic Instances", 0x40000, 0};
    cDynamicMemPool m_scriptPool{"Scripts", 0x10000, 0};
    gcGame m_game;
    gcUI m_ui{nullptr, 0};
    std::vector<gcUIDialog*> m_dialogs;
    gcUI* m_savedUI = nullptr;
    unsigned int m_instanceUsed = 0;
};

// Records the tests write, built from the writer's defaults.
namespace uiWrite {

// A test widget with sub-handle handle.
inline snowtools::FieldWriter Widget(uint32_t handle, const char* name = "Widget")
{
    return snowtools::TestWidget(handle, name);
}
// A group of rows x cols whose cells hold the given records.
inline snowtools::WidgetGroupData Group(int32_t rows, int32_t cols,
                                        std::vector<std::vector<snowtools::FieldWriter>> cells, uint32_t handle = 0)
{
    return snowtools::MakeWidgetGroup(rows, cols, std::move(cells), handle);
}
// A kind-2 handler of message entry.
snowtools::MessageHandlerData Handler(uint32_t entry);

} // namespace uiWrite
