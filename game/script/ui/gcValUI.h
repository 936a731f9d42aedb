#pragma once
// The interface values: script values that read, and most of them change, the state of a widget or a
// dialog. Each names its target through an embedded widget selector resolved afresh on every call, so a
// value in shared data always acts on whatever dialog instance is open at that moment; nothing read from
// the interface is kept between calls. A missing target, or one of the wrong class, reads 0.0 and
// ignores assignment.

#include "game/script/selectors/gcDesiredUIWidget.h"
#include "game/script/values/gcValueFrame.h"

class gcUICheckBox;
class gcUIControl;
class gcUITextControl;
class gcUIWidgetGroup;

// The record frame of the family: own block version 2 exactly, the base blocks, the widget selector's
// block, then the member's own fields (Self::ReadOwnFields, where it has any).
template <class Self, class Base = gcLValue> class gcValUIFrame : public gcValueFrame<Self, Base>
{
public:
    static constexpr unsigned int kVersion = 2;

    explicit gcValUIFrame(cBase* owner) : gcValueFrame<Self, Base>(owner) {}

    // The data-value frame: the selector's block, then the own fields.
    bool ReadFields(cReadBlock& block, cMemPool* pool)
    {
        return m_widget.Read(block) && static_cast<Self*>(this)->ReadOwnFields(block, pool);
    }
    bool ReadOwnFields(cReadBlock&, cMemPool*) { return true; }
    // The data-value frame: the selector's dialog.
    void VisitFields(unsigned int flags, cBase::VisitFunc visit, void* context, unsigned int mode)
    {
        m_widget.VisitReferences(flags, this, visit, context, mode);
    }

    // The selected widget when it is a T; null otherwise.
    template <class T> T* Target() const { return static_cast<T*>(m_widget.GetWidget(T::Type(), true)); }
    // The selected dialog (the dialog of a selected widget; a spawnable template's open instance).
    gcUIDialog* TargetDialog() const { return m_widget.GetDialog(true); }

    gcDesiredUIWidgetHelper m_widget;
};

// Shared by the members: a number as a yes/no request (anything but 0.0 is yes), and the eased value an
// assignment with smoothing stores.
namespace gcValUI {

inline bool IsSet(float value)
{
    return value != 0.0f;
}
inline float Flag(bool on)
{
    return on ? 1.0f : 0.0f;
}
// factor x present + (1 - factor) x value.
inline float Ease(float factor, float present, float value)
{
    return factor * present + (1.0f - factor) * value;
}
// Whether the value differs from what is stored; a layout change is marked only then.
inline bool StoreIfChanged(float& stored, float value)
{
    if (stored == value) {
        return false;
    }
    stored = value;
    return true;
}
// The share of the present value an eased assignment keeps, unless data says otherwise.
constexpr float kDefaultSmoothing = 0.85f;

} // namespace gcValUI

// Whether the widget is effectively shown; assignment shows or hides it (its own flag).
class gcValUIVisible : public gcValUIFrame<gcValUIVisible>
{
    SNOW_TYPE(gcValUIVisible)
public:
    explicit gcValUIVisible(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIVisible(const gcValUIVisible&) = delete;
    gcValUIVisible& operator=(const gcValUIVisible&) = default;
    float Compute() const;
    void Set(float value) override;
};

// Whether the widget is effectively enabled; assignment enables or disables it (its own flag).
class gcValUIEnabled : public gcValUIFrame<gcValUIEnabled>
{
    SNOW_TYPE(gcValUIEnabled)
public:
    explicit gcValUIEnabled(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIEnabled(const gcValUIEnabled&) = delete;
    gcValUIEnabled& operator=(const gcValUIEnabled&) = default;
    float Compute() const;
    void Set(float value) override;
};

// Whether a pointer is over the widget. Only the widget's pointer test keeps that flag, so assignment
// changes nothing.
class gcValUIMouseOver : public gcValUIFrame<gcValUIMouseOver>
{
    SNOW_TYPE(gcValUIMouseOver)
public:
    explicit gcValUIMouseOver(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIMouseOver(const gcValUIMouseOver&) = delete;
    gcValUIMouseOver& operator=(const gcValUIMouseOver&) = default;
    float Compute() const;
    void Set(float value) override;
};

// A check box's checked state; assignment checks it through the box, which tells its handlers.
class gcValUIChecked : public gcValUIFrame<gcValUIChecked>
{
    SNOW_TYPE(gcValUIChecked)
public:
    explicit gcValUIChecked(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIChecked(const gcValUIChecked&) = delete;
    gcValUIChecked& operator=(const gcValUIChecked&) = default;
    float Compute() const;
    void Set(float value) override;
};

// A widget's opacity (its own byte times its effect's), or, when the selector yields no widget, the
// dialog's. Assignment clamps to 0..1 and leaves the effect's opacity alone.
class gcValUIOpacity : public gcValUIFrame<gcValUIOpacity>
{
    SNOW_TYPE(gcValUIOpacity)
public:
    explicit gcValUIOpacity(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIOpacity(const gcValUIOpacity&) = delete;
    gcValUIOpacity& operator=(const gcValUIOpacity&) = default;
    float Compute() const;
    void Set(float value) override;
};

// A widget group's wrap-around flag.
class gcValUIGroupWrap : public gcValUIFrame<gcValUIGroupWrap>
{
    SNOW_TYPE(gcValUIGroupWrap)
public:
    explicit gcValUIGroupWrap(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIGroupWrap(const gcValUIGroupWrap&) = delete;
    gcValUIGroupWrap& operator=(const gcValUIGroupWrap&) = default;
    float Compute() const;
    void Set(float value) override;
};

// A widget group's fixed-size flag: the group keeps its set size and scrolls its cells inside it.
class gcValUIScrollable : public gcValUIFrame<gcValUIScrollable>
{
    SNOW_TYPE(gcValUIScrollable)
public:
    explicit gcValUIScrollable(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIScrollable(const gcValUIScrollable&) = delete;
    gcValUIScrollable& operator=(const gcValUIScrollable&) = default;
    float Compute() const;
    void Set(float value) override;
};

// One numeric parameter of a text control, which the font puts into tagged text.
class gcValUITextParam : public gcValUIFrame<gcValUITextParam>
{
    SNOW_TYPE(gcValUITextParam)
public:
    explicit gcValUITextParam(cBase* owner) : gcValUIFrame(owner) {}
    gcValUITextParam(const gcValUITextParam&) = delete;
    gcValUITextParam& operator=(const gcValUITextParam&) = default;
    // The parameter index.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    // The parameter; 0.0 for an index outside the control's parameters.
    float Compute() const;
    // Stores a value that differs from the parameter and marks the layout stale.
    void Set(float value) override;

    int m_nIndex = 0;

private:
    // The parameter of control at the index; null without a control or outside its parameters.
    float* Find(gcUITextControl* control) const;
};
