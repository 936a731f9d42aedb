#include "game/ui/tests/UITestSupport.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"

#include <algorithm>

SNOW_DEFINE_TYPE(tWidget, gcUIWidget, 736)

int tWidget::s_live = 0;

bool tWidget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcUIWidget>(this, pool, 1);
}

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
    gcGame::s_pGame = &m_game;
    m_game.m_pDynamicInstancesPool = &m_instancePool;
    m_instanceUsed = m_instancePool.GetAllocator()->GetUsedSize();
    m_savedUI = gcUI::s_pCurUI;
    gcUI::s_pCurUI = &m_ui;
}

void UITest::TearDown()
{
    m_ui.CloseAll();
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
        delete *it;
    }
    m_dialogs.clear();
    EXPECT_EQ(tWidget::s_live, 0) << "a widget was not deleted";
    EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), m_instanceUsed) << "an instance was not freed";
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u) << "the dialogs left memory behind";
    tWidget::s_live = 0;
    gcUI::s_pCurUI = m_savedUI;
    gcUIDialog::s_pCurDialog = nullptr;
    gcGame::s_pGame = nullptr;
}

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

gcUIDialog* UITest::LoadDialog(const snowtools::DialogData& data)
{
    gcUIDialog* dialog = MakeDialog(data.name.c_str());
    return ReadDialog(dialog, data) ? dialog : nullptr;
}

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

namespace uiWrite {

snowtools::MessageHandlerData Handler(uint32_t entry)
{
    snowtools::MessageHandlerData h;
    h.entry = entry;
    h.kind = 2;
    return h;
}

} // namespace uiWrite
