#pragma once
// The statement that sets the properties of one widget that its mask selects: position, a control's own
// size, opacity, shown and enabled states, a control's sprite, and moving it last in its cell's drawing
// order. Only the selected values are evaluated.

#include "game/script/ui/gcUIActionTally.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/ui/gcUIAction.h"

class gcDoUISetState : public gcUIActionFrame<gcDoUISetState>
{
    SNOW_TYPE(gcDoUISetState)
public:
    static constexpr unsigned int kVersion = 1;

    enum eMask : unsigned int
    {
        kPositionX = 0x001,
        kPositionY = 0x002,
        kWidth = 0x004,
        kHeight = 0x008,
        kOpacity = 0x010,
        kShown = 0x020,
        kEnabled = 0x040,
        kSprite = 0x080,
        kToBack = 0x100,
    };
    // The properties that only controls have.
    static constexpr unsigned int kControlOnly = kWidth | kHeight | kSprite;
    static constexpr int kNumValues = 7;

    // Mask 0: a statement made by code sets nothing until given one.
    explicit gcDoUISetState(cBase* owner);
    gcDoUISetState(const gcDoUISetState&) = delete;
    gcDoUISetState& operator=(const gcDoUISetState&) = default;
    ~gcDoUISetState() override;

    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 once set; 0.0, changing nothing, without a widget, with a control-only bit on a
    // widget that is not a control, or with the sprite bit and a slot outside 0-2.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    unsigned int nMask = 0;
    // x, y, width, height, opacity, shown, enabled: in the order of the mask's bits.
    gcDesiredValue values[kNumValues];
    int nSpriteSlot = 0;
    gcDesiredSprite sprite;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
