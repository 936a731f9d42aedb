/*
 * Keeps a widget's ties to its dialog consistent while it is built, copied, read, inserted and
 * destroyed. The dialog's control table and the cell's drawing ring both point at a widget and are
 * maintained separately. The low half of m_handle names the table slot, so LeaveSlot has to run
 * while m_pDialog and m_handle still hold their old values. Neighbour links hold sub-handles, not
 * pointers, and GetNeighborWidget resolves them through the table at each call. The dialog, the
 * enclosing groups and the widget that takes focus are found by climbing the owner chain.
 */
#include "game/ui/widgets/gcUIWidget.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcUIWidget, 132)

gcUIWidget::gcUIWidget(cBase* owner)
    : cNamed(owner), m_pDialog(GetParentDialog()), m_handlers(this), m_pHandlers(&m_handlers)
{
    const cHandleT<gcUIDialog> dialog(m_pDialog);
    for (NeighborRef& neighbor : m_neighbors) {
        neighbor = NeighborRef(dialog, cSubHandleT<gcUIWidget>());
    }
}

gcUIWidget::~gcUIWidget()
{
    if (IsLinked()) {
        if (gcUIWidgetGroup* group = GetParentGroup()) {
            group->RemoveCellWidget(gcUICell(), this);
        }
    }
    if (m_pDialog != nullptr) {
        LeaveSlot();
        for (gcUIDialog::gcPointer& pointer : m_pDialog->m_pointers) {
            for (gcUIWidget** widget : {&pointer.pOver, &pointer.pNext, &pointer.pPressed}) {
                if (*widget == this) {
                    *widget = nullptr;
                }
            }
        }
    }
}

gcUIWidget& gcUIWidget::operator=(const gcUIWidget& source)
{
    if (&source == this) {
        return *this;
    }
    cNamed::operator=(source);
    // The flag word is copied whole, run-time marks included; effect state, cached sizes and ring
    // links stay as they are in the target.
    m_nFlags = source.m_nFlags;
    m_anchor = source.m_anchor;
    m_posX = source.m_posX;
    m_posY = source.m_posY;
    m_padLeft = source.m_padLeft;
    m_padTop = source.m_padTop;
    m_padRight = source.m_padRight;
    m_padBottom = source.m_padBottom;
    m_angle = source.m_angle;
    m_opacity = source.m_opacity;

    // Spawned instances answer with their template's handlers rather than copies of them.
    if (m_pDialog != nullptr && m_pDialog->IsSpawnedInstance()) {
        // Borrowed, not owned: the source widget has to outlive this one, and later changes to its
        // own handlers show here too.
        m_pHandlers = &source.m_handlers;
    } else {
        m_handlers = source.m_handlers;
        m_pHandlers = &m_handlers;
    }

    const bool sameDialog = m_pDialog == source.m_pDialog;
    // A sub-handle only has meaning in one dialog's table. Within one dialog the copy keeps its
    // own handle and takes the source's links. In another dialog the links are kept only if the
    // handle is taken over too: a source with handle 0x12350003 makes its copy claim slot 3 there,
    // so links between copied widgets still match. Otherwise the links are emptied.
    const bool takeIdentity = !sameDialog && GetParentGroup() != nullptr && source.m_handle.GetWord() != 0;
    if (takeIdentity) {
        TakeSlotOf(source.m_handle);
    }
    const cHandleT<gcUIDialog> dialog(m_pDialog);
    for (int i = 0; i < kNumNeighbors; ++i) {
        const cSubHandleT<gcUIWidget> sub =
            sameDialog || takeIdentity ? source.m_neighbors[i].GetSubHandle() : cSubHandleT<gcUIWidget>();
        m_neighbors[i] = NeighborRef(dialog, sub);
    }
    return *this;
}

bool gcUIWidget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    if (!block.CheckVersion<cNamed>(this, pool, 5, 6)) {
        return false;
    }
    block.Read(m_nFlags);
    unsigned int handle = 0;
    block.Read(handle);
    // Has to come before the new handle is stored, since LeaveSlot finds the table entry through
    // the old one. Read does not enter the widget in the table under the new handle.
    LeaveSlot();
    m_handle = cSubHandleT<gcUIWidget>(handle);
    // Neighbours always lie in the widget's own dialog: the stored dialog reference is read past.
    const cHandleT<gcUIDialog> dialog(m_pDialog);
    for (NeighborRef& neighbor : m_neighbors) {
        cHandle stored;
        stored.Read(block, pool);
        unsigned int sub = 0;
        block.Read(sub);
        neighbor = NeighborRef(dialog, cSubHandleT<gcUIWidget>(sub));
    }
    block.Read(m_anchor);
    for (short* value : {&m_posX, &m_posY, &m_padLeft, &m_padTop, &m_padRight, &m_padBottom}) {
        block.Read(*value);
    }
    // A version 5 block has no angle, so m_angle keeps the value it had.
    if (block.GetVersion() >= 6) {
        block.Read(m_angle);
    }
    // A refused handler costs only itself; a count the block cannot hold is damage.
    const bool handlersRead = m_handlers.ReadEach(block);
    if (!handlersRead || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // Focus is run-time state, so a focused bit found in the data is dropped.
    m_nFlags &= ~kFlagFocused;
    SetSizeDirty();
    m_nFlags |= kFlagInitialUpdateUIPending | kFlagInitialUpdatePending;
    return block.Finish();
}

void gcUIWidget::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cNamed::VisitReferences(flags, referrer, visit, context, mode);
    for (const NeighborRef& neighbor : m_neighbors) {
        gcVisitChild(neighbor.Get(), flags, this, visit, context, mode);
    }
    // Walks m_handlers, not m_pHandlers, so handlers borrowed from a template are not visited
    // through this widget.
    for (int i = 0; i < m_handlers.GetSize(); ++i) {
        gcVisitChild(m_handlers[i], flags, this, visit, context, mode);
    }
}

void gcUIWidget::InsertIntoDialog(gcUIDialog* dialog)
{
    LeaveSlot();
    m_pDialog = dialog;
    m_handle = cSubHandleT<gcUIWidget>();
    if (dialog == nullptr) {
        return;
    }
    const int count = dialog->GetNumControls();
    int slot = 0;
    while (slot < count && dialog->m_ppControls[slot] != nullptr) {
        ++slot;
    }
    // With every entry taken, slot equals count and the table grows by one: three full entries
    // lead to SetNumControls(4) and slot 3. If it cannot grow, the widget keeps its dialog but has
    // an empty handle and no slot.
    if (slot == count && (count >= gcUIDialog::kMaxControls || !dialog->SetNumControls(count + 1))) {
        return;
    }
    dialog->m_ppControls[slot] = this;
    // The forced low bit keeps the handle from being zero even in slot 0, because
    // GetNeighborWidget takes zero for no link. A random 0x1234 becomes serial 0x1235, and with
    // slot 3 the handle is 0x12350003.
    const unsigned int serial = (cIRand() & 0x7FFFu) | 1u;
    m_handle = cSubHandleT<gcUIWidget>(static_cast<unsigned int>(slot) + serial * 0x10000u);
}

const gcUIWidget::SpriteArray* gcUIWidget::GetResizableSprites() const
{
    return m_pDialog != nullptr ? &m_pDialog->m_frameSprites : nullptr;
}

// ---- The tree ----

gcUIDialog* gcUIWidget::GetParentDialog() const
{
    const cBase* owner = GetOwner();
    while (owner != nullptr && owner->IsA(gcUIWidgetGroup::Type())) {
        owner = owner->GetOwner();
    }
    return dcast<gcUIDialog*>(const_cast<cBase*>(owner));
}

gcUIWidgetGroup* gcUIWidget::GetParentGroup() const
{
    return dcast<gcUIWidgetGroup*>(GetOwner());
}

gcUIWidget* gcUIWidget::GetOuterMostFocusable(gcUIWidget* stop) const
{
    for (gcUIWidgetGroup* group = GetParentGroup(); group != nullptr; group = group->GetParentGroup()) {
        if (!group->GetWidgetFlag(kFlagFocusable)) {
            continue;
        }
        // If parent A and its group B are focusable and B's group C is not, A is passed over and B
        // is returned; with stop set to B, the answer is A.
        const gcUIWidgetGroup* outer = group->GetParentGroup();
        if (outer == nullptr || outer == stop || !outer->GetWidgetFlag(kFlagFocusable)) {
            return group;
        }
    }
    return GetWidgetFlag(kFlagFocusable) ? const_cast<gcUIWidget*>(this) : nullptr;
}

bool gcUIWidget::IsSelfOrAncestor(const gcUIWidget* group) const
{
    for (const cBase* at = this; at != nullptr; at = at->GetOwner()) {
        if (at == group) {
            return true;
        }
        if (!at->IsA(gcUIWidget::Type())) {
            return false;
        }
    }
    return false;
}

// ---- Neighbours ----

cSubHandleT<gcUIWidget> gcUIWidget::GetNeighbor(gcUINeighbor direction) const
{
    return m_neighbors[direction].GetSubHandle();
}

void gcUIWidget::SetNeighbor(gcUINeighbor direction, cSubHandleT<gcUIWidget> neighbor)
{
    m_neighbors[direction] = NeighborRef(m_neighbors[direction].GetOwnerHandle(), neighbor);
}

gcUIWidget* gcUIWidget::GetNeighborWidget(gcUINeighbor direction) const
{
    const NeighborRef& neighbor = m_neighbors[direction];
    gcUIDialog* dialog = neighbor.Get();
    // A spawned instance is copied before it is registered, so its links carry an empty dialog
    // handle; a link always names the widget's own dialog.
    if (dialog == nullptr && neighbor.GetOwnerHandle().IsNull()) {
        dialog = m_pDialog;
    }
    if (dialog == nullptr) {
        return nullptr;
    }
    dialog = dialog->GetActive();
    const cSubHandleT<gcUIWidget> sub = neighbor.GetSubHandle();
    if (dialog == nullptr || sub.GetWord() == 0) {
        return nullptr;
    }
    return dialog->GetControl(sub, 0);
}

void gcUIWidget::Detach()
{
    if (!IsLinked()) {
        return;
    }
    if (gcUIWidgetGroup* group = GetParentGroup()) {
        group->RemoveCellWidget(gcUICell(), this);
    }
    if (m_pDialog == nullptr) {
        return;
    }
    const int count = m_pDialog->GetNumControls();
    for (int i = 0; i < count; ++i) {
        gcUIWidget* other = m_pDialog->m_ppControls[i];
        if (other == nullptr || other == this) {
            continue;
        }
        for (int d = 0; d < kNumNeighbors; ++d) {
            const auto direction = static_cast<gcUINeighbor>(d);
            // Compares the widget the link resolves to, so this widget must still hold its table
            // slot; after LeaveSlot the links to it would go unrecognised and stay.
            if (other->GetNeighborWidget(direction) == this) {
                other->SetNeighbor(direction, cSubHandleT<gcUIWidget>());
            }
        }
    }
}

// ---- Slots ----

void gcUIWidget::LeaveSlot()
{
    if (m_pDialog == nullptr) {
        return;
    }
    const int slot = m_handle.GetIndex();
    // The handle alone does not prove possession: after Read, or when TakeSlotOf returns early, it
    // can name a slot held by another widget, whose entry must stay.
    if (slot < m_pDialog->GetNumControls() && m_pDialog->m_ppControls[slot] == this) {
        m_pDialog->m_ppControls[slot] = nullptr;
    }
}

void gcUIWidget::TakeSlotOf(cSubHandleT<gcUIWidget> handle)
{
    LeaveSlot();
    m_handle = handle;
    if (m_pDialog == nullptr || handle.GetIndex() >= m_pDialog->GetNumControls()) {
        return;
    }
    gcUIWidget*& slot = m_pDialog->m_ppControls[handle.GetIndex()];
    gcUIWidget* occupant = slot;
    if (occupant == this) {
        return;
    }
    if (occupant != nullptr) {
        // Data may give a widget its group's index: the group being copied stays, the copy goes
        // without a slot.
        if (IsSelfOrAncestor(occupant)) {
            return;
        }
        // Out of its cell and every link first (while the slot still finds it), so that no ring or
        // neighbour keeps the widget it displaces.
        occupant->Detach();
        // Emptied before the delete, so the table does not name the occupant while its destructor
        // runs.
        slot = nullptr;
        delete occupant;
    }
    m_pDialog->m_ppControls[handle.GetIndex()] = this;
}
