// Reads arbitrary bytes as a dialog record (its root group, nested groups, the harness's widgets and message
// handlers), then works the dialog read: copies it into a second dialog, spawns instances of it, destroys
// controls, moves widgets, resizes its control table, saves and restores its state, visits it, frees the
// instances and deletes everything, checking that every widget and every byte of both pools went.
//
// Input: a mode byte (bit 0: the record is read twice; bit 1: the dialog is made spawnable after reading; bit 2:
// the tree is made effectively enabled and shown and every operation is followed by a focus step),
// then the record, whose first 16 bits (big-endian) give its size, then at most 32 operations, each a byte
// whose low three bits choose it and whose high bits are its operand: 0 a copy into the second dialog, 1 a
// spawned instance (at most four), 2 DestroyControl of the control in the operand's slot (odd operand: a raw
// sub-handle), 3 deleting a cell's widgets of a group through the dialog, 4 moving a control into a cell of a
// group behind another, 5 resizing the control table, 6 the saved state round trip, 7 freeing an instance.
// A focus step is a byte: the low two bits a direction, the next three the step (0 the next control, 1 the
// nearest neighbour, 2 and 3 the first control unforced and forced, 4 focusing a control, 5 and 6 toggling a
// control's enabled and shown flags, 7 the next control from a given one), the top three bits pick the control.
// With mode bit 3 each operation is also followed by a pointer frame: a byte whose low three bits pick the
// pointer (mouse, remotes 0 to 3; 5 to 7 a draw of the root group, which lays out and culls the cells), bit 3
// presses and bit 4 releases its primary button, then a byte that picks the widget under it (odd: none).
// The harness writes the record into a data file after its header. A dialog whose control table holds more than
// 512 slots is only read and deleted.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzReader.h"
#include "game/core/gcGame.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "DialogFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

// The harness's control: a block of version 1 around the widget part (tools/testsupport/DialogWriter.h).
class fWidget : public gcUIWidget
{
    SNOW_TYPE(fWidget)
public:
    explicit fWidget(cBase* owner) : gcUIWidget(owner) { ++s_live; }
    ~fWidget() override { --s_live; }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        return block.CheckVersion<gcUIWidget>(this, pool, 1);
    }
    void AssignCopy(const cBase* source) override
    {
        if (const fWidget* other = cCopySource(this, source)) {
            gcUIWidget::operator=(*other);
        }
    }
    void Draw(const eCamera&, const eRect&, const eRect&, float, float, float, unsigned int) override {}

    static inline int s_live = 0;
};

SNOW_DEFINE_TYPE(fWidget, gcUIWidget, 736)

constexpr int kMaxOperations = 32;
constexpr int kMaxInstances = 4;
// A record may ask for a control table of any size its pool can hold; the operations copy and scan the
// whole table, so a dialog with a larger one is only read and deleted.
constexpr int kMaxDrivenControls = 512;

void ReadRecord(const char* path, gcUIDialog* dialog, cMemPool* pool, bool twice)
{
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        cFile file;
        Check(file.Open(path));
        dialog->Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
}

// The control in slot operand / 2 of dialog's table (odd operands: a raw sub-handle of that slot and serial 1).
cSubHandleT<gcUIWidget> PickControl(const gcUIDialog* dialog, uint8_t operand)
{
    const int slot = operand >> 1;
    if ((operand & 1) != 0 || dialog->GetNumControls() == 0) {
        return cSubHandleT<gcUIWidget>(0x10000u | static_cast<unsigned int>(slot));
    }
    const gcUIWidget* w = dialog->GetControlInSlot(slot % dialog->GetNumControls());
    return w != nullptr ? w->GetHandle() : cSubHandleT<gcUIWidget>();
}

// A group of the dialog: a control that is one, else the root.
gcUIWidgetGroup* PickGroup(gcUIDialog* dialog, uint8_t operand)
{
    const cSubHandleT<gcUIWidget> handle = PickControl(dialog, static_cast<uint8_t>(operand & ~1u));
    if (auto* group = dcast<gcUIWidgetGroup*>(dialog->GetControl(handle, 0))) {
        return group;
    }
    return &dialog->GetRoot();
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

// Every walk along the neighbour links has to end, whatever loops the record's links form.
void FocusStep(gcUIDialog* dialog, uint8_t step)
{
    const int direction = step & 3;
    const auto pick = static_cast<uint8_t>((step >> 5) << 1);
    gcUIWidget* control = dialog->GetControl(PickControl(dialog, pick), 0);
    switch ((step >> 2) & 7) {
    case 0:
        dialog->FocusNextControl(direction, nullptr);
        break;
    case 1:
        dialog->FocusNearestNeighbor(nullptr);
        break;
    case 2:
    case 3:
        dialog->FocusFirstControl((step & 4) != 0);
        break;
    case 4:
        dialog->FocusControl(PickControl(dialog, pick));
        break;
    case 5:
        if (control != nullptr) {
            control->Enable(!control->GetWidgetFlag(gcUIWidget::kFlagEnabled));
        }
        break;
    case 6:
        if (control != nullptr) {
            control->Show(!control->GetWidgetFlag(gcUIWidget::kFlagShown));
        }
        break;
    default:
        if (control != nullptr) {
            dialog->FocusNextControl(direction, control);
        }
        break;
    }
    const gcUIWidget* focused = dialog->GetFocusedControl();
    Check(focused == nullptr || focused->GetWidgetFlag(gcUIWidget::kFlagFocused));
}

// Pointer frames end with the record's next widget taken up, whatever widgets the operations destroyed.
void PointerFrame(gcUIDialog* dialog, uint8_t how, uint8_t at)
{
    const int choice = how & 7;
    if (choice > 4) {
        static const eCamera camera = [] {
            eCamera ortho;
            ortho.MakeOrtho(nullptr);
            return ortho;
        }();
        const eRect screen(-320.0f, -240.0f, 640.0f, 480.0f);
        dialog->GetRoot().Draw(camera, screen, screen, 1.0f, 1.0f, 0.0f, (at & 1) != 0 ? 0x6u : 0x0u);
        return;
    }
    const int pointer = choice - 1;
    eInput::eButtonState& primary =
        pointer < 0 ? eInputMouse::s_state.m_buttons[0] : eInputJoystick::s_state[pointer].m_buttons[30];
    primary.m_pressed = (how & 8) != 0;
    primary.m_released = (how & 16) != 0;
    primary.m_value = primary.m_pressed ? 1.0f : 0.0f;
    gcUIWidget* hit = (at & 1) != 0 ? nullptr : dialog->GetControl(PickControl(dialog, at), 0);
    dialog->GetPointer(pointer)->pNext = hit;
    if (hit != nullptr) {
        hit->SetWidgetFlag(gcUIWidget::kFlagPointedAt, (how & 32) != 0);
    }
    dialog->HandleMouse(pointer);
    Check(dialog->GetPointer(pointer)->pNext == nullptr);
    Check(dialog->GetPointer(pointer)->pOver == hit);
}

void Drive(FuzzByteReader& in, gcUIDialog* dialog, gcUIDialog* copy, gcUI& ui, bool focus, bool pointers)
{
    gcUIDialog* instances[kMaxInstances] = {};
    int spawned = 0;
    for (int n = 0; n < kMaxOperations && in.Has(1); ++n) {
        const uint8_t op = in.Byte();
        const auto operand = static_cast<uint8_t>(op >> 3);
        switch (op & 7) {
        case 0:
            *copy = *dialog;
            break;
        case 1:
            if (spawned < kMaxInstances) {
                // Keep the block inside the pool so that the spawn is tried.
                dialog->m_nInstanceBlockSize &= 0x7FFF;
                if (gcUIDialog* instance = dialog->CreateDynamicInstance(cGUID())) {
                    Check(instance->GetOwner() == dialog && !instance->IsSpawnable());
                    instances[spawned++] = instance;
                    if ((operand & 1) != 0) {
                        ui.OpenDialog(instance, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
                    }
                }
            }
            break;
        case 2:
            dialog->DestroyControl(PickControl(dialog, operand));
            break;
        case 3: {
            gcUIWidgetGroup* group = PickGroup(dialog, operand);
            const int cells = group->GetNumCells();
            if (cells > 0) {
                const int cols = group->GetNumCols();
                const int index = (operand >> 1) % cells;
                group->DeleteCellWidgets(gcUICell(index / cols, index % cols), true);
            }
            break;
        }
        case 4: {
            gcUIWidgetGroup* group = PickGroup(dialog, operand);
            const uint8_t next = in.Byte();
            const int cols = group->GetNumCols();
            group->InsertInDrawOrder(gcUICell(next & 3, cols > 0 ? (next >> 2) % cols : 0),
                                     PickControl(dialog, static_cast<uint8_t>(next >> 2)),
                                     PickControl(dialog, static_cast<uint8_t>(operand >> 1)));
            break;
        }
        case 5:
            dialog->SetNumControls(operand);
            break;
        case 6: {
            uint8_t buffer[128] = {};
            cOutStream out(buffer, sizeof(buffer));
            dialog->Write(out);
            cInStream back(buffer, sizeof(buffer));
            copy->Read(back);
            break;
        }
        default:
            if (spawned > 0) {
                gcUIDialog* instance = instances[--spawned];
                ui.CloseDialog(instance, nullptr, nullptr, false);
                gcUIDialog::FreeDynamicInstance(instance);
            }
            break;
        }
        if (focus && in.Has(1)) {
            FocusStep(dialog, in.Byte());
        }
        if (pointers && in.Has(2)) {
            const uint8_t how = in.Byte();
            PointerFrame(dialog, how, in.Byte());
        }
    }
    int visits = 0;
    dialog->VisitReferences(0x200, nullptr, &CountVisit, &visits, 0);
    dialog->ClearFlags(0x200);
    ui.CloseAllDialogs();
    while (spawned > 0) {
        gcUIDialog::FreeDynamicInstance(instances[--spawned]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("dialog");
    static cDynamicMemPool pool("DialogFuzz", 0x200000, 0);
    static cDynamicMemPool instances("Dynamic Instances", 0x80000, 0);
    static gcGame game;
    static const bool registered = fWidget::Type() != nullptr && gcUIDialog::Type() != nullptr;
    Check(registered);
    const FuzzInput scope;
    if (size < 3) {
        return 0;
    }
    FuzzByteReader in{data, size};
    const uint8_t mode = in.Byte();
    if (!FuzzTakeDataFile(in, disc, "/Dialogs/fuzz.dlg")) {
        return 0;
    }

    gcGame::s_pGame = &game;
    game.m_pDynamicInstancesPool = &instances;
    gcUI ui(nullptr, 0);
    gcUI::s_pCurUI = &ui;
    const unsigned int poolUsed = pool.GetAllocator()->GetUsedSize();
    const unsigned int instancesUsed = instances.GetAllocator()->GetUsedSize();
    {
        auto* dialog = new (&pool) gcUIDialog(nullptr);
        auto* copy = new (&pool) gcUIDialog(nullptr);
        Check(dialog != nullptr && copy != nullptr && cManager::Add(dialog));
        ReadRecord("/Dialogs/fuzz.dlg", dialog, &pool, (mode & 1) != 0);
        if ((mode & 2) != 0) {
            dialog->m_nFlags |= gcUIDialog::kFlagSpawnable;
        }
        const bool focus = (mode & 4) != 0;
        if (focus) {
            gcUIWidgetGroup& root = dialog->GetRoot();
            root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
            root.HandleEnable(true);
            root.HandleShow(true);
        }
        if (dialog->GetNumControls() <= kMaxDrivenControls) {
            Drive(in, dialog, copy, ui, focus, (mode & 8) != 0);
        }
        delete copy;
        delete dialog;
    }
    Check(fWidget::s_live == 0);
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), poolUsed));
    Check(FuzzPoolUseIsBack(instances.GetAllocator()->GetUsedSize(), instancesUsed));
    eInputMouse::s_state.Reset();
    for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        remote.Reset();
    }
    gcUI::s_pCurUI = nullptr;
    gcUIDialog::s_pCurDialog = nullptr;
    gcGame::s_pGame = nullptr;
    return 0;
}
