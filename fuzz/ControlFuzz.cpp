// Reads arbitrary bytes as the record of a control, a text control, a button, a check box, an edit box or a
// marquee, then sizes and draws it and works its text: wide texts and string-table entries into its buffer and
// parameters, text values, checking, editing, the pressed test, a copy into a second control of its class; every
// text buffer must stay terminated, an edit never changes the buffer's capacity and keeps the cursor inside the
// text, and the control, its copy and every byte of the pool must go.
//
// Input: a mode byte (low two bits the class: 0 control, 1 text control, 2 button, 3 check box, or with bit 5
// 0 an edit box and 1 a marquee; bit 2: the record is read twice; bit 3: sizing and drawing with layout option
// 0x2; bit 4: the harness font is given),
// then the record, whose first 16 bits (big-endian) give its size, then at most 24 operations, each a byte whose
// low three bits choose it and whose high bits are its operand: 0 a wide text of operand & 7 letters into
// target (operand >> 3) - 1; 1 the harness table's entry 0 moved on by operand & 7 into target (operand >> 3) - 1;
// 2 a text value; 3 Check(operand & 1), an edit (operand & 3: an insertion of ((operand >> 2) & 3) + 1 letters,
// a deletion of ((operand >> 2) & 3) characters, a cursor move by ((operand >> 2) & 7) - 3, a focused update
// with the keyboard's key and character from a table; in each the top bit picks the cursor or position 1), or
// a marquee's update of operand ticks; 4 the pressed test with remote operand & 3 holding; 5 sizing and
// drawing; 6 a copy into the second control; 7 a change of the measuring options.
// The harness writes the record into a data file after its header.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/render/text/eFont.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzReader.h"
#include "game/core/gcGame.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/ui/controls/gcUIButton.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/controls/gcUIMarqueeControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "ControlFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Require(condition) CheckAt((condition), __LINE__)

constexpr int kMaxOperations = 24;

// A text value whose entry is the harness table's entry and whose text is fixed.
class fValue : public gcStringValue
{
public:
    explicit fValue(const gcStringEntry& entry) : gcStringValue(nullptr), m_entry(entry) {}
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override
    {
        const char16_t text[] = u"value text";
        for (int i = 0; i < capacity; ++i) {
            buffer[i] = i < capacity - 1 && i < 10 ? text[i] : 0;
        }
    }
    void Get(gcStringEntry* out) const override { *out = m_entry; }
    gcStringEntry m_entry;
};

gcUIControl* Make(int kind, cMemPool* pool, gcUIDialog* dialog)
{
    switch (kind) {
    case 4:
        return new (pool) gcUIEditBox(dialog);
    case 5:
        return new (pool) gcUIMarqueeControl(dialog);
    case 0:
        return new (pool) gcUIControl(dialog);
    case 1:
        return new (pool) gcUITextControl(dialog);
    case 2:
        return new (pool) gcUIButton(dialog);
    default:
        return new (pool) gcUICheckBox(dialog);
    }
}

bool Terminated(const cArray<char16_t>& buffer)
{
    return buffer.GetSize() == 0 || buffer[buffer.GetSize() - 1] == 0;
}

void CheckText(const gcUIControl* control)
{
    const auto* text = dcast<const gcUITextControl*>(control);
    if (text == nullptr) {
        return;
    }
    Require(Terminated(text->GetTextBuffer()));
    for (int i = 0; i < text->GetNumTextParams(); ++i) {
        Require(Terminated(text->GetTextParam(i)));
    }
}

void SizeAndDraw(gcUIControl* control, unsigned int options)
{
    eCamera camera;
    const eRect rect(-320.0f, -240.0f, 640.0f, 480.0f);
    mVec2 size;
    mVec2 content;
    control->GetSize(&size, &content, options);
    // Measured with the harness font; the drawing itself leaves text to the font's own target.
    auto* text = dcast<gcUITextControl*>(control);
    cHandleT<eFont> font;
    if (text != nullptr) {
        font = text->m_font;
        text->m_font = cHandleT<eFont>();
    }
    control->Draw(camera, rect, rect, 1.0f, 1.0f, 0.0f, options);
    if (text != nullptr) {
        text->m_font = font;
    }
}

// Keys an edit box reads, with the character typed in the same frame.
constexpr struct
{
    int key;
    char typed;
} kKeys[] = {{53, 0}, {54, 0}, {81, 0}, {85, 0}, {87, 0}, {79, 0}, {82, 0}, {0, 'q'}};

void Edit(gcUIEditBox* edit, int operand)
{
    const int capacity = edit->GetTextBuffer().GetSize();
    const int position = (operand & 0x10) != 0 ? 1 : -1;
    switch (operand & 3) {
    case 0: {
        char16_t letters[5] = {};
        for (int i = 0; i <= ((operand >> 2) & 3); ++i) {
            letters[i] = static_cast<char16_t>(u'k' + i);
        }
        edit->InsertString(letters, position);
        break;
    }
    case 1:
        edit->DeleteString((operand >> 2) & 3, position);
        break;
    case 2:
        edit->DeltaCursorPos(((operand >> 2) & 7) - 3);
        break;
    default: {
        const auto& key = kKeys[(operand >> 2) & 7];
        eInputKeyboard::s_state.Reset();
        eInputKeyboard::s_state.m_present = true;
        eInputKeyboard::s_state.m_keys[key.key].m_pressed = (operand & 0x10) == 0;
        eInputKeyboard::s_state.m_keys[key.key].m_repeated = (operand & 0x10) != 0;
        eInputKeyboard::s_state.m_typedChar = key.typed;
        edit->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
        edit->Focus(true, false);
        edit->Update(cTimeValue(10), gcEventStackData());
        edit->UpdateUI(cTimeValue(10), gcEventStackData());
        eInputKeyboard::s_state.Reset();
        break;
    }
    }
    Require(edit->GetTextBuffer().GetSize() == capacity);
    Require(edit->GetCursorPos() >= 0 && edit->GetCursorPos() <= edit->GetTextLength());
}

void Drive(FuzzByteReader& in, gcUIControl* control, gcUIControl* copy, const gcStringTable& table,
           unsigned int options)
{
    const gcUITextControl::TextRef entry(cHandleT<gcStringTable>(&table), table.GetString(0)->GetHandle());
    auto* text = dcast<gcUITextControl*>(control);
    for (int n = 0; n < kMaxOperations && in.Has(1); ++n) {
        const uint8_t op = in.Byte();
        const int operand = op >> 3;
        const int target = (operand >> 3) - 1;
        switch (op & 7) {
        case 0:
            if (text != nullptr) {
                char16_t letters[8] = {};
                for (int i = 0; i < (operand & 7); ++i) {
                    letters[i] = static_cast<char16_t>(u'a' + (i % 2 == 0 ? i : 30));
                }
                text->SetText(letters, target);
            }
            break;
        case 1:
            if (text != nullptr) {
                text->SetText(entry, operand & 7, target);
            }
            break;
        case 2:
            if (text != nullptr) {
                const fValue value((operand & 1) != 0 ? entry : gcStringValue::gcStringEntry());
                text->SetText(&value, target);
            }
            break;
        case 3:
            if (auto* box = dcast<gcUICheckBox*>(control)) {
                box->Check((operand & 1) != 0);
            } else if (auto* edit = dcast<gcUIEditBox*>(control)) {
                Edit(edit, operand);
            } else if (auto* marquee = dcast<gcUIMarqueeControl*>(control)) {
                marquee->UpdateUI(cTimeValue(operand), gcEventStackData());
            }
            break;
        case 4: {
            eInputJoystick::eInputState& remote = eInputJoystick::s_state[operand & 3];
            remote.m_present = true;
            remote.m_pointerEnabled = true;
            remote.m_buttons[30].m_value = 1.0f;
            if (gcUIDialog* dialog = control->GetDialog()) {
                dialog->GetPointer(operand & 3)->pPressed = control;
            }
            control->SetWidgetFlag(gcUIWidget::kFlagPointedAt, (operand & 4) != 0);
            control->UpdateUI(cTimeValue(), gcEventStackData());
            remote.Reset();
            break;
        }
        case 5:
            SizeAndDraw(control, options);
            break;
        case 6:
            copy->AssignCopy(control);
            CheckText(copy);
            SizeAndDraw(copy, options);
            break;
        default:
            options ^= static_cast<unsigned int>(operand & 0xF);
            break;
        }
        CheckText(control);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("control");
    static cDynamicMemPool pool("ControlFuzz", 0x200000, 0);
    static cDynamicMemPool texts("ControlFuzzTexts", 0x10000, 0);
    static gcGame game;
    static gcStringTable* table = [] {
        auto* made = new (&texts) gcStringTable(nullptr);
        Require(cManager::Add(made) && made->m_strings.SetSize(4));
        const char16_t* lines[] = {u"zero", u"one ~ tagged", u"two", u"three"};
        for (int i = 0; i < 4; ++i) {
            made->Set(i, lines[i]);
        }
        return made;
    }();
    // A font of one page whose letters advance 7: enough for measuring.
    static eFont* font = [] {
        auto* made = new (&texts) eFont(nullptr);
        Require(made->m_pageMaterials.SetSize(1, cHandleT<eMaterial>()) && made->m_chars.SetSize(26, eFontCharKern{}));
        for (int i = 0; i < 26; ++i) {
            made->m_chars[i] = eFontCharKern{static_cast<std::uint16_t>(u'a' + i), 0, 0, 6, 12, 0, 0, 7, 0, 0};
        }
        Require(cManager::Add(made));
        return made;
    }();
    static const bool registered = gcUIButton::Type() != nullptr && gcUICheckBox::Type() != nullptr &&
                                   gcUIEditBox::Type() != nullptr && gcUIMarqueeControl::Type() != nullptr;
    Require(registered && table != nullptr && font != nullptr);
    const FuzzInput scope;
    if (size < 3) {
        return 0;
    }
    FuzzByteReader in{data, size};
    const uint8_t mode = in.Byte();
    if (!FuzzTakeDataFile(in, disc, "/Dialogs/control.dlg")) {
        return 0;
    }

    gcGame::s_pGame = &game;
    gcUI ui(nullptr, 0);
    gcUI::s_pCurUI = &ui;
    const unsigned int poolUsed = pool.GetAllocator()->GetUsedSize();
    {
        auto* dialog = new (&pool) gcUIDialog(nullptr);
        Require(dialog != nullptr && dialog->GetRoot().SetDimensions(1, 2));
        const int kind = (mode & 0x20) != 0 ? 4 + (mode & 1) : mode & 3;
        gcUIControl* control = Make(kind, &pool, dialog);
        gcUIControl* copy = Make(kind, &pool, dialog);
        Require(control != nullptr && copy != nullptr);
        dialog->GetRoot().InsertInDrawOrder(0, control, nullptr);
        dialog->GetRoot().InsertInDrawOrder(1, copy, nullptr);
        control->InsertIntoDialog(dialog);
        copy->InsertIntoDialog(dialog);
        for (int pass = 0; pass < ((mode & 4) != 0 ? 2 : 1); ++pass) {
            cFile file;
            Require(file.Open("/Dialogs/control.dlg"));
            control->Read(file, &pool);
            Require(file.GetCurrentPos() <= file.GetSize());
            file.Close(false);
            CheckText(control);
        }
        control->SetWidgetFlag(gcUIWidget::kFlagEffectivelyShown | gcUIWidget::kFlagEffectivelyEnabled, true);
        if (auto* text = dcast<gcUITextControl*>(control); text != nullptr && (mode & 0x10) != 0) {
            text->m_font = cHandleT<eFont>(font);
        }
        unsigned int options =
            gcUIWidget::kLayoutMeasureText | ((mode & 8) != 0 ? gcUIWidget::kLayoutIgnoreRunTime : 0);
        SizeAndDraw(control, options);
        Drive(in, control, copy, *table, options);
        delete dialog;
    }
    Require(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), poolUsed));
    gcUI::s_pCurUI = nullptr;
    gcUIDialog::s_pCurDialog = nullptr;
    gcGame::s_pGame = nullptr;
    return 0;
}
