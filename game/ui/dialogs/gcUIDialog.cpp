// The dialog's data: construction, its record, copying, the control table, reference handling and
// destruction. Spawned instances, the pause rule and the saved state are in gcUIDialogInstances.cpp.

#include "game/ui/dialogs/gcUIDialog.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "math/mOCS.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/managers/gcUI.h"

GC_DEFINE_GAME_TYPE(gcUIDialog, 129)

gcUIDialog* gcUIDialog::s_pCurDialog = nullptr;

gcUIDialog::gcUIDialog(cBase* owner)
    : cObject(owner), m_durationValue(this), m_handlers(this), m_pHandlers(&m_handlers), m_root(this)
{
}

gcUIDialog::~gcUIDialog()
{
    if (m_pUI != nullptr && !IsSpawnedInstance()) {
        gcUI* saved = gcUI::s_pCurUI;
        gcUI::s_pCurUI = m_pUI;
        // A template stands for its open instance.
        gcUIDialog* open = IsSpawnable() ? gcUI::GetActiveSpawnedDialog(this) : this;
        if (open != nullptr) {
            open->OnClosed(nullptr, nullptr, false);
        }
        // A template open itself (spawn limit 0) must not stay on a stack either.
        if (open != this && m_pUI != nullptr) {
            OnClosed(nullptr, nullptr, false);
        }
        gcUI::s_pCurUI = saved;
    }
    // A spawned instance destroyed while a manager still lists it is dropped there unannounced.
    if (m_pUI != nullptr) {
        m_pUI->ForgetDialog(this);
    }
    if (m_pFreeQueueUI != nullptr) {
        m_pFreeQueueUI->ForgetDialog(this);
    }
    if (s_pCurDialog == this) {
        s_pCurDialog = nullptr;
    }
    m_root.DeleteAllWidgets(false);
    FreeControls();
    // The root outlives this body as a member; it must not reach back into the dialog then.
    m_root.m_pDialog = nullptr;
}

gcUIDialog* gcUIDialog::FromHandle(const cHandle& handle)
{
    return dcast<gcUIDialog*>(static_cast<cBase*>(handle.Get()));
}

// ---- Record ----
//
// One block, versions 7 to 10: the object part; flags; spawn limit (10); control-table size; first
// control; the root group's record; background rows and columns (8 bits each); background sprites;
// border sprites (only with flag 0x800); frame sprites; anchor; position; size; backdrop; backdrop
// opacity; message handlers; transition kind, duration value (a nested block), slide start and end
// (8); fade material (9); instance block size.
bool gcUIDialog::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 10);
    if (!block.CheckVersion<cObject>(this, pool, 7, 10)) {
        return false;
    }
    auto fail = [&block]() {
        block.Skip();
        return false;
    };
    const unsigned int version = block.GetVersion();
    m_root.DeleteAllWidgets(false);
    FreeControls();

    block.Read(m_nFlags);
    if (version >= 10) {
        block.Read(m_nSpawnLimit);
    }
    int controls = 0;
    block.Read(controls);
    if (controls < 0 || !SetNumControls(controls)) {
        return fail();
    }
    unsigned int first = 0;
    block.Read(first);
    m_firstControl = cSubHandleT<gcUIWidget>(first);
    // A root whose record is refused has been skipped whole; the dialog reads on without its tree.
    m_root.Read(file, pool);
    m_root.SetWidgetFlag(gcUIWidget::kFlagShown, false);
    m_root.m_handle = cSubHandleT<gcUIWidget>();
    block.Read(m_nBackgroundRows);
    block.Read(m_nBackgroundCols);
    if (!m_backgroundSprites.Read(block)) {
        return fail();
    }
    if ((m_nFlags & kFlagBorder) != 0 && !m_borderSprites.Read(block)) {
        return fail();
    }
    if (!m_frameSprites.Read(block)) {
        return fail();
    }
    block.Read(m_anchor);
    block.Read(m_pos.x);
    block.Read(m_pos.y);
    block.Read(m_size.x);
    block.Read(m_size.y);
    m_backdrop.Read(block, pool);
    block.Read(m_backdropOpacity);
    // A refused handler costs only itself; a count the block cannot hold leaves the rest out of step.
    if (!m_handlers.ReadEach(block)) {
        return fail();
    }
    if (version >= 8) {
        block.Read(m_nTransitionKind);
        m_durationValue.Read(block);
        block.Read(m_slideStart.x);
        block.Read(m_slideStart.y);
        block.Read(m_slideEnd.x);
        block.Read(m_slideEnd.y);
    }
    if (version >= 9) {
        m_fadeMaterial.Read(block, pool);
    }
    block.Read(m_nInstanceBlockSize);
    if (file.GetCurrentPos() > block.GetEnd()) {
        return fail();
    }
    return block.Finish();
}

void gcUIDialog::Reset(cMemPool*, bool) {}

// ---- Copy ----

gcUIDialog& gcUIDialog::operator=(const gcUIDialog& source)
{
    if (&source == this) {
        return *this;
    }
    cObject::operator=(source);
    // The tree's copies take the source's slots in a table of the source's size.
    FreeControls();
    SetNumControls(source.GetNumControls());
    m_nInstanceBlockSize = source.m_nInstanceBlockSize;
    m_nFlags = source.m_nFlags;
    m_nSpawnLimit = source.m_nSpawnLimit;
    m_opacity = source.m_opacity;
    m_anchor = source.m_anchor;
    m_pos = source.m_pos;
    m_size = source.m_size;
    m_nBackgroundRows = source.m_nBackgroundRows;
    m_nBackgroundCols = source.m_nBackgroundCols;
    m_backgroundSprites = source.m_backgroundSprites;
    m_borderSprites = source.m_borderSprites;
    m_frameSprites = source.m_frameSprites;
    m_root = source.m_root;
    m_firstControl = source.m_firstControl;
    m_focusedControl = source.m_focusedControl;
    m_backdrop = source.m_backdrop;
    m_backdropOpacity = source.m_backdropOpacity;
    m_nTransitionKind = source.m_nTransitionKind;
    m_slideStart = source.m_slideStart;
    m_slideEnd = source.m_slideEnd;
    m_durationValue = source.m_durationValue;
    m_fadeMaterial = source.m_fadeMaterial;
    if (IsSpawnedInstance()) {
        m_pHandlers = source.m_pHandlers;
        // An instance is never a template itself.
        m_nFlags &= ~kFlagSpawnable;
    } else {
        m_handlers = source.m_handlers;
        m_pHandlers = &m_handlers;
    }
    return *this;
}

void gcUIDialog::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

// ---- Controls ----

int gcUIDialog::GetNumControls() const
{
    return cArrayBlock::GetCount(m_ppControls);
}

gcUIWidget* gcUIDialog::GetControlInSlot(int slot) const
{
    return slot >= 0 && slot < GetNumControls() ? m_ppControls[slot] : nullptr;
}

gcUIWidget* gcUIDialog::GetControl(cSubHandleT<gcUIWidget> handle, int offset) const
{
    if (handle.GetWord() == 0) {
        return nullptr;
    }
    // Wide, and bounded below as well: an offset may lead before the first slot.
    const long long slot = static_cast<long long>(handle.GetIndex()) + offset;
    if (slot < 0 || slot >= GetNumControls()) {
        return nullptr;
    }
    gcUIWidget* control = m_ppControls[slot];
    if (control == nullptr || (offset == 0 && !(control->GetHandle() == handle))) {
        return nullptr;
    }
    return control;
}

bool gcUIDialog::SetNumControls(int n)
{
    if (n < 0) {
        n = 0;
    }
    const int count = GetNumControls();
    if (n == count) {
        return true;
    }
    // The widgets past the new end go while the table still holds them: a group takes its widgets with
    // it, and each widget empties its own slot as it goes.
    for (int i = n; i < count; ++i) {
        if (gcUIWidget* widget = m_ppControls[i]) {
            m_ppControls[i] = nullptr;
            delete widget;
        }
    }
    gcUIWidget** table = nullptr;
    if (n > 0) {
        table = static_cast<gcUIWidget**>(
            cArrayBlock::Allocate(this, n, sizeof(gcUIWidget*), alignof(gcUIWidget*), "gcUIDialog", __LINE__));
        if (table == nullptr) {
            return false;
        }
        for (int i = 0; i < n; ++i) {
            table[i] = i < count ? m_ppControls[i] : nullptr;
        }
    }
    if (m_ppControls != nullptr) {
        cArrayBlock::Release(m_ppControls);
    }
    m_ppControls = table;
    return true;
}

void gcUIDialog::FreeControls()
{
    SetNumControls(0);
}

void gcUIDialog::DestroyControl(cSubHandleT<gcUIWidget> handle)
{
    gcUIDialog* holder = GetActive();
    gcUIWidget* control = holder != nullptr ? holder->GetControl(handle, 0) : nullptr;
    if (control == nullptr) {
        return;
    }
    control->Detach();
    if (m_focusedControl == handle) {
        m_focusedControl = cSubHandleT<gcUIWidget>();
    }
    holder->m_ppControls[handle.GetIndex()] = nullptr;
    if (auto* group = dcast<gcUIWidgetGroup*>(control)) {
        group->DeleteAllWidgets(true);
    }
    delete control;
    int used = holder->GetNumControls();
    while (used > 0 && holder->m_ppControls[used - 1] == nullptr) {
        --used;
    }
    holder->SetNumControls(used);
}

gcUIDialog* gcUIDialog::GetActive()
{
    return IsSpawnable() ? gcUI::GetActiveSpawnedDialog(this) : this;
}

gcUIDialog* gcUIDialog::GetTemplate() const
{
    return IsSpawnedInstance() ? dcast<gcUIDialog*>(GetOwner()) : nullptr;
}

gcUIDialog::gcPointer* gcUIDialog::GetPointer(int pointer)
{
    return pointer >= -1 && pointer < kNumPointers - 1 ? &m_pointers[pointer + 1] : nullptr;
}

const gcUIDialog::gcPointer* gcUIDialog::GetPointer(int pointer) const
{
    return pointer >= -1 && pointer < kNumPointers - 1 ? &m_pointers[pointer + 1] : nullptr;
}

// ---- References ----

void gcUIDialog::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    auto forget = [pool, mask](auto*& object) {
        if (cObject::WillBeDeleted(object, pool, mask)) {
            object = nullptr;
        }
    };
    forget(m_pOpeningAction);
    forget(m_pClosingAction);
    forget(m_pShownEvent);
    forget(m_pHiddenEvent);
    forget(m_pClosingHiddenEvent);
}

void gcUIDialog::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    for (const SpriteArray* sprites : {&m_backgroundSprites, &m_borderSprites, &m_frameSprites}) {
        for (int i = 0; i < sprites->GetSize(); ++i) {
            gcVisitChild((*sprites)[i].Get(), flags, this, visit, context, mode);
        }
    }
    for (int i = 0; i < m_handlers.GetSize(); ++i) {
        gcVisitChild(m_handlers[i], flags, this, visit, context, mode);
    }
    m_root.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(m_backdrop.Get(), flags, this, visit, context, mode);
    m_durationValue.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(m_fadeMaterial.Get(), flags, this, visit, context, mode);
}
