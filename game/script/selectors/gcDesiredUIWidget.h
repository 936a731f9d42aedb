#pragma once
// The UI selectors: the widget selector, whose record names a widget or the dialog around it (the
// running event's objects, the focused control, the control under the pointer, or a widget of a
// dialog chosen in data), and the dialog selector's record. Wherever a widget record arrives at a
// spawnable dialog it moves on to the dialog's active spawned copy.

#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class cReadBlock;
class gcUIDialog;
class gcUIWidget;

// Where a widget comes from. Not a cBase: embedded by value in statements, values and the widget
// selector.
struct gcDesiredUIWidgetHelper
{
    // Stored in script data by these numbers: 0 to 8 as the generic kinds, then the two interface
    // kinds interleaved with the later event object slots. Other values name nothing.
    enum gcPrimary : int
    {
        kNone = 0,
        kInitiator = 1,
        kParticipant1 = 2,
        kParticipant2 = 3,
        kParticipant3 = 4,
        kIterator = 5,
        kTempObject1 = 6,
        kHandle = 7,
        kTempObject2 = 8,
        kFocusedControl = 9,
        kTempObject3 = 10,
        kTempObject4 = 11,
        kTempObject5 = 12,
        kMouseOverControl = 13,
        kTempObject6 = 14,
        kTempObject7 = 15,
        kTempObject8 = 16,
        kTempObject9 = 17,
        kTempObject10 = 18,
    };

    // The object the kind names in the running event (kHandle names none here); null while no
    // script runs.
    cBase* GetEventObject() const;
    // The selected widget when its class is type or derives from it; null otherwise and for a null
    // type. bValidate changes nothing.
    gcUIWidget* GetWidget(const cType* type, bool bValidate) const;
    // The selected dialog, or the dialog of the selected widget. bValidate changes nothing.
    gcUIDialog* GetDialog(bool bValidate) const;
    // Appends the display text to buffer (size characters in all, terminator included).
    void GetText(char* buffer, int size) const;
    // The display text of a kind; "???" for kHandle and for values without one.
    static const char* GetPrimaryText(gcPrimary primary);
    // Reads the record block (its version is not checked): the 32-bit kind, the dialog's handle
    // record (read with the pool that holds the record; one that names no dialog reads as null)
    // and the 32-bit widget id; the file is left at the block's end. False, with the fields kept,
    // for a damaged block, and false when the handle record ran past it.
    bool Read(cReadBlock& enclosing);
    // The dialog of hDialog, when it resolves, as a child of parent.
    void VisitReferences(unsigned int flags, cBase* parent, cBase::VisitFunc visit, void* context,
                         unsigned int mode) const;

    gcPrimary nPrimary = kInitiator;
    // The dialog chosen in data (kHandle).
    cHandleT<gcUIDialog> hDialog;
    // The widget of that dialog chosen in data (kHandle); 0 for none.
    cSubHandleT<gcUIWidget> widgetId;
};

// Selects a widget. It reads, copies and visits a relationship like every selector but resolves
// and writes its text through its record alone.
class gcDesiredUIWidget : public gcDesiredObject
{
    SNOW_TYPE(gcDesiredUIWidget)
public:
    // No relationship, kInitiator, null dialog, widget id 0.
    explicit gcDesiredUIWidget(cBase* owner);
    gcDesiredUIWidget(const gcDesiredUIWidget&) = delete;
    // Unless source is this selector: the relationship (deep) and the record's three words.
    gcDesiredUIWidget& operator=(const gcDesiredUIWidget& source);
    ~gcDesiredUIWidget() override;

    // cBase: outer block version 1 exactly: the base record, then the record block. Another
    // version, or a base record or record block that fails, is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator= from a source of this class; another class copies nothing.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the relationship, then the dialog of hDialog whatever the kind.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The record's widget of any widget class.
    gcUIWidget* Get(bool bValidate) const;
    // gcDesiredObject: Get.
    cBase* GetObject(bool bValidate) const override;
    // gcDesiredObject: the record's text.
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: the widgets' type.
    const cType* GetDesiredType() const override;

    gcDesiredUIWidgetHelper m_record;
};

// The record of the dialog selector: the generic kinds, where kInitiator also takes a widget's
// dialog. Spawnable dialogs are not moved on to their copies here.
struct gcDesiredUIDialogHelper : gcDesiredObjectRecord
{
    using gcDesiredObjectRecord::gcDesiredObjectRecord;

    // kInitiator: the running event's first object when it is a dialog, or the dialog of a widget;
    // other kinds: the generic object when it is a dialog. Null otherwise; bValidate changes nothing.
    gcUIDialog* Get(bool bValidate) const;
    // The dialog selector resolves through Get (type is the dialogs' type).
    cBase* Resolve(const cType* type, bool bValidate) const;
};

class gcDesiredUIDialog;
extern template class gcDesiredObjectT<gcDesiredUIDialog, gcDesiredUIDialogHelper, gcUIDialog>;

// Names a dialog (kInitiator at first).
class gcDesiredUIDialog : public gcDesiredObjectT<gcDesiredUIDialog, gcDesiredUIDialogHelper, gcUIDialog>
{
    SNOW_TYPE(gcDesiredUIDialog)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDesiredUIDialog(cBase* owner);
};
