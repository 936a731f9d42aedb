#pragma once
// The geometry values of the interface: a widget's position, rotation, a group's scroll offsets, where the
// widget's cell lies and where it was last drawn (gcValUIPosition); the size of a control or a group, the
// laid-out size and the effect scale (gcValUISize). A component number picks the property. With smoothing
// on, an assignment moves the property only part of the way, so a script assigning every frame glides the
// widget to its goal.

#include "game/script/ui/gcValUI.h"

// The fields and record both values share: component, smoothing flag, smoothing factor.
template <class Self> class gcValUIEased : public gcValUIFrame<Self>
{
public:
    explicit gcValUIEased(cBase* owner) : gcValUIFrame<Self>(owner) {}

    // Component, smoothing byte, factor.
    bool ReadOwnFields(cReadBlock& block, cMemPool*)
    {
        return block.Read(m_nComponent) && block.Read(m_bSmoothing) && block.Read(m_fSmoothing);
    }
    // The value an assignment stores, given the property's present value.
    float Eased(float present, float value) const
    {
        return m_bSmoothing ? gcValUI::Ease(m_fSmoothing, present, value) : value;
    }

    int m_nComponent = 0;
    bool m_bSmoothing = false;
    float m_fSmoothing = gcValUI::kDefaultSmoothing;
};

class gcValUIPosition : public gcValUIEased<gcValUIPosition>
{
    SNOW_TYPE(gcValUIPosition)
public:
    enum eComponent : int
    {
        kX = 0,
        kY = 1,
        kAngle = 2,
        kScrollX = 3,
        kScrollY = 4,
        kCellX = 5,
        kCellY = 6,
        kScreenLeft = 7,
        kScreenBottom = 8,
    };

    explicit gcValUIPosition(cBase* owner) : gcValUIEased(owner) {}
    gcValUIPosition(const gcValUIPosition&) = delete;
    gcValUIPosition& operator=(const gcValUIPosition&) = default;

    float Compute() const;
    // Position and angle mark the layout stale; scroll offsets do not; the cell and screen components are
    // read-only.
    void Set(float value) override;

private:
    // The component of widget; 0.0 where it does not apply.
    float ReadComponent(const gcUIWidget& widget) const;
};

class gcValUISize : public gcValUIEased<gcValUISize>
{
    SNOW_TYPE(gcValUISize)
public:
    enum eComponent : int
    {
        kControlWidth = 0,
        kControlHeight = 1,
        kGroupWidth = 2,
        kGroupHeight = 3,
        kLayoutWidth = 4,
        kLayoutHeight = 5,
        kEffectScale = 6,
    };

    explicit gcValUISize(cBase* owner) : gcValUIEased(owner) {}
    gcValUISize(const gcValUISize&) = delete;
    gcValUISize& operator=(const gcValUISize&) = default;

    // A control that takes its size from its first sprite reads that sprite's size.
    float Compute() const;
    // Sizes change (and mark the layout stale) only when different; the effect scale always marks it; the
    // laid-out size is read-only. A control's assignment goes to its own size, whatever its sprite.
    void Set(float value) override;

private:
    // The stored size or setting a component 0-3 changes; null when the widget is not of its class.
    static float* Stored(gcUIWidget& widget, int component);
};
