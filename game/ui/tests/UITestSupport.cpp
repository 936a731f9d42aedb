/*
 * Supplies the interface tests with a plain widget, a script statement that logs its own
 * execution, and a fixture that installs a game, a system-message enumeration and a current
 * interface in the globals. A test chains the helpers: On adds a handler with an empty event, Note
 * appends a logging statement to it, and Tags returns what ran and empties the log. MakeDialog
 * lists its dialogs in m_dialogs, from which TearDown deletes them before it checks the pools for
 * leftovers.
 */
#include "game/ui/tests/UITestSupport.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"

#include <algorithm>

SNOW_DEFINE_TYPE(tWidget, gcUIWidget, 736)
SNOW_DEFINE_TYPE(tNote, gcAction, 737)

int tWidget::s_live = 0;
// One log serves every note, so its order is the order in which notes ran across all handlers and
// dialogs.
std::vector<tNoteEntry> tNote::s_log;

// Adds to the sizes passed in instead of replacing them: with m_content (10, 6), an incoming size
// of (4, 4) becomes (14, 10).
void tWidget::OnGetSize(mVec2* size, mVec2* content, unsigned int) const
{
    size->x += m_content.x;
    size->y += m_content.y;
    content->x += m_content.x;
    content->y += m_content.y;
}

// A copied note keeps its source's tag, so Tags cannot tell the two apart. When cCopySource gives
// null, nothing changes.
void tNote::AssignCopy(const cBase* source)
{
    if (const tNote* other = cCopySource(this, source)) {
        gcAction::operator=(*other);
        m_tag = other->m_tag;
        m_return = other->m_return;
        m_result = other->m_result;
        m_clearHandled = other->m_clearHandled;
        m_do = other->m_do;
    }
}

// The float returned is 1 whatever m_result holds; a handler's result travels through the stack
// data instead. With no current parameters or stack data, the entry records nulls and zeros.
float tNote::Evaluate() const
{
    gcEventParams* params = gcEvent::GetCurParams();
    gcEventStackData* stack = gcEvent::GetCurStackData();
    // Logged before m_do runs, so the entry shows the state on arrival, and notes set off by m_do
    // come after this one.
    s_log.push_back({m_tag, params != nullptr ? params->pObject[0] : nullptr, stack != nullptr ? stack->fArg[0] : 0.0f,
                     gcUIDialog::s_pCurDialog, gcUI::s_pCurUI, params != nullptr ? params->pObject[2] : nullptr,
                     params != nullptr ? params->pObject[3] : nullptr, stack != nullptr ? stack->fArg[1] : 0.0f,
                     stack != nullptr ? stack->fArg[2] : 0.0f});
    if (m_do) {
        m_do();
    }
    // Done after m_do, so the cleared flag stands even if m_do set it.
    if (m_clearHandled && params != nullptr) {
        params->bHandled = false;
    }
    if (m_return && stack != nullptr) {
        stack->fResult = m_result;
        stack->nFlags |= gcEventStackData::kReturn;
    }
    return 1.0f;
}

// Emits no geometry: it records the placement for the test to inspect, then passes the same
// rectangle to MouseOverPlace.
void tWidget::Draw(const eCamera& camera, const eRect& rect, const eRect&, float opacity, float scale, float angle,
                   unsigned int options)
{
    m_draws.push_back({rect, opacity, scale, angle});
    MouseOverPlace(camera, rect, options);
}

// The block carries no fields of tWidget's own, so m_content is not restored by a read.
bool tWidget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcUIWidget>(this, pool, 1);
}

// Copies the gcUIWidget part alone; the target keeps its own m_content and recorded draws.
void tWidget::AssignCopy(const cBase* source)
{
    if (const tWidget* other = cCopySource(this, source)) {
        gcUIWidget::operator=(*other);
    }
}

void UITest::SetUp()
{
    DataFileTest::SetUp();
    tWidget::Type();
    tNote::Type();
    tNote::s_log.clear();
    gcGame::s_pGame = &m_game;
    m_system = new (&m_scriptPool) gcEnumeration(nullptr);
    m_system->SetGUID(cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
    EXPECT_TRUE(cManager::Add(m_system));
    m_system->nFlags = gcEnumeration::kFlagIndexed;
    m_system->nCount = 64;
    m_game.SetReference(gcGame::kRefSystemMessages, m_system);
    m_game.m_pDynamicInstancesPool = &m_instancePool;
    // A baseline, since the instance pool need not start out empty; TearDown compares against it,
    // while m_pool has to come back to exactly 0.
    m_instanceUsed = m_instancePool.GetAllocator()->GetUsedSize();
    m_savedUI = gcUI::s_pCurUI;
    gcUI::s_pCurUI = &m_ui;
}

// Open and queued dialogs are dealt with first, then the listed ones are deleted, and just then
// can the leak checks hold. The enumeration outlives the dialogs because their handlers refer to
// its messages.
void UITest::TearDown()
{
    m_ui.CloseAllDialogs();
    m_ui.FreeQueuedDialogs();
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
        delete *it;
    }
    m_dialogs.clear();
    EXPECT_EQ(tWidget::s_live, 0) << "a widget was not deleted";
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), m_instanceUsed) << "an instance was not freed";
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u) << "the dialogs left memory behind";
    // Zeroed after the check, so a leak in one test does not fail the next one too.
    tWidget::s_live = 0;
    m_game.SetReference(gcGame::kRefSystemMessages, nullptr);
    cManager::Remove(m_system);
    delete m_system;
    m_system = nullptr;
    tNote::s_log.clear();
    gcEvent::s_nEnableEvents = 1;
    gcUI::s_pCurUI = m_savedUI;
    gcUIDialog::s_pCurDialog = nullptr;
    gcGame::s_pGame = nullptr;
}

// The fixture owns the result; a test that wants it gone early must call Destroy, not delete it
// directly.
gcUIDialog* UITest::MakeDialog(const char* name, const cGUID& guid)
{
    auto* dialog = new (&m_pool) gcUIDialog(nullptr);
    // The manager files objects by the GUID they have when added.
    dialog->SetGUID(guid);
    EXPECT_TRUE(cManager::Add(dialog));
    dialog->SetName(name);
    m_dialogs.push_back(dialog);
    return dialog;
}

// Taken off the list before deletion, otherwise TearDown would delete it again.
void UITest::Destroy(gcUIDialog* dialog)
{
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
    delete dialog;
}

bool UITest::ReadDialog(gcUIDialog* dialog, const std::function<void(snowtools::ChunkFileWriter&)>& body)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    body(w);
    const std::size_t end = w.Position();
    w.EndFile();
    cFile file;
    EXPECT_TRUE(file.Open(Put("Dialogs/test.dlg", w).c_str()));
    bool ok = false;
    {
        // The inner scope ends the block's life before the file it reads from is closed.
        cReadBlock outer(file, 1);
        ok = dialog->Read(file, &m_pool);
        EXPECT_EQ(file.GetCurrentPos(), end) << "the reader is out of step";
    }
    file.Close(true);
    return ok;
}

bool UITest::ReadDialog(gcUIDialog* dialog, const snowtools::DialogData& data)
{
    return ReadDialog(dialog, [&data](snowtools::ChunkFileWriter& w) { snowtools::WriteDialogBlock(w, data); });
}

// On a failed read the caller gets null, but the dialog stays registered and listed until
// TearDown.
gcUIDialog* UITest::LoadDialog(const snowtools::DialogData& data)
{
    gcUIDialog* dialog = MakeDialog(data.name.c_str());
    return ReadDialog(dialog, data) ? dialog : nullptr;
}

// A group that is too small is reshaped to a single row: asking for index 4 in a 2 x 2 group makes
// it 1 x 5. Size the group first if its shape matters.
tWidget* UITest::AddWidget(gcUIDialog* dialog, int index, gcUIWidgetGroup* group)
{
    gcUIWidgetGroup& into = group != nullptr ? *group : dialog->GetRoot();
    if (into.GetNumCells() <= index) {
        EXPECT_TRUE(into.SetDimensions(1, index + 1));
    }
    auto* widget = new (&m_pool) tWidget(dialog);
    into.InsertInDrawOrder(index, widget, nullptr);
    widget->InsertIntoDialog(dialog);
    return widget;
}

// The new group gets its shape before it is inserted; 2 rows by 3 columns allow AddWidget indexes
// 0 to 5 without a reshape.
gcUIWidgetGroup* UITest::AddGroup(gcUIDialog* dialog, int rows, int cols, int index, gcUIWidgetGroup* into)
{
    gcUIWidgetGroup& parent = into != nullptr ? *into : dialog->GetRoot();
    if (parent.GetNumCells() <= index) {
        EXPECT_TRUE(parent.SetDimensions(1, index + 1));
    }
    auto* group = new (&m_pool) gcUIWidgetGroup(dialog);
    EXPECT_TRUE(group->SetDimensions(rows, cols));
    parent.InsertInDrawOrder(index, group, nullptr);
    group->InsertIntoDialog(dialog);
    return group;
}

// Appends, so existing handlers keep their places: with two present, the new one lands at index 2.
// Its event has no statements until Note adds some.
gcMessageHandler* UITest::On(gcUIWidget::HandlerArray& handlers, int n, int kind)
{
    auto* handler = new (&m_pool) gcMessageHandler(handlers.GetOwner());
    handler->message = gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(n));
    handler->nKind = kind;
    handler->pEvent.Store(new (&m_pool) gcEvent(handler));
    const int count = handlers.GetSize();
    EXPECT_TRUE(handlers.SetSize(count + 1));
    handlers[count] = handler;
    return handler;
}

tNote* UITest::Note(gcMessageHandler* handler, int tag)
{
    gcEvent* event = handler->pEvent;
    auto* note = new (&m_pool) tNote(event);
    note->m_tag = tag;
    event->GetStatements().Append(note);
    return note;
}

// Setting m_return makes even a result of 0 count as returned, which differs from a note that
// returns nothing.
tNote* UITest::Note(gcMessageHandler* handler, int tag, float result, bool clearHandled)
{
    tNote* note = Note(handler, tag);
    note->m_return = true;
    note->m_result = result;
    note->m_clearHandled = clearHandled;
    return note;
}

// Emptying the log means each call reports what ran since the last one; read tNote::s_log directly
// beforehand if the other recorded values are needed.
std::vector<int> UITest::Tags()
{
    std::vector<int> tags;
    for (const tNoteEntry& entry : tNote::s_log) {
        tags.push_back(entry.tag);
    }
    tNote::s_log.clear();
    return tags;
}

namespace uiWrite {

// Fills in the entry and kind alone; the remaining fields keep whatever MessageHandlerData starts
// with.
snowtools::MessageHandlerData Handler(uint32_t entry)
{
    snowtools::MessageHandlerData h;
    h.entry = entry;
    h.kind = 2;
    return h;
}

} // namespace uiWrite
