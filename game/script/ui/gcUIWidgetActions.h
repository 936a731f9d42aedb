#pragma once
// The small interface statements: a text control's font and colours, a widget's or dialog's anchor, a
// control's sprites and a group's own frame sprites, the focus, and widget effects and drawing order.

#include "engine/render/video/eColor.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/ui/gcUIAction.h"

class eFont;

// Replaces a text control's font; the size goes stale only when the font changes.
class gcDoUISetFont : public gcUIActionFrame<gcDoUISetFont>
{
    SNOW_TYPE(gcDoUISetFont)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDoUISetFont(cBase* owner) : gcUIActionFrame(owner) {}
    gcDoUISetFont& operator=(const gcDoUISetFont&) = default;
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0, or 0.0 without a text control.
    float Evaluate() const override;

    cHandleT<eFont> font;
};

// Stores one of a text control's four colours (normal, highlighted, disabled, shadow).
class gcDoUISetTextColor : public gcUIActionFrame<gcDoUISetTextColor>
{
    SNOW_TYPE(gcDoUISetTextColor)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDoUISetTextColor(cBase* owner) : gcUIActionFrame(owner) {}
    gcDoUISetTextColor& operator=(const gcDoUISetTextColor&) = default;
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: 1.0 (another slot number stores nothing), or 0.0 without a text control.
    float Evaluate() const override;

    int nSlot = 0;
    unsigned int nColor = 0xFFFFFFFFu;
};

// Sets the anchor of the widget, or of the selector's dialog.
class gcDoUISetOrigin : public gcUIActionFrame<gcDoUISetOrigin>
{
    SNOW_TYPE(gcDoUISetOrigin)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDoUISetOrigin(cBase* owner) : gcUIActionFrame(owner) {}
    gcDoUISetOrigin& operator=(const gcDoUISetOrigin&) = default;
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: always 1.0, also when nothing is found.
    float Evaluate() const override;

    int nAnchor = 5;
    bool bDialog = false;
};

// Sets one of a control's three sprites.
class gcDoUISetSprite : public gcUIActionFrame<gcDoUISetSprite>
{
    SNOW_TYPE(gcDoUISetSprite)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDoUISetSprite(cBase* owner);
    gcDoUISetSprite& operator=(const gcDoUISetSprite&) = default;
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0; 0.0 without a control or for a slot outside 0-2 (nothing changes then).
    float Evaluate() const override;

    int nSlot = 0;
    gcDesiredSprite sprite;
};

// Sets one sprite of the nine-piece frame a group draws with its own sprites.
class gcDoUISetResizableSprite : public gcUIActionFrame<gcDoUISetResizableSprite>
{
    SNOW_TYPE(gcDoUISetResizableSprite)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDoUISetResizableSprite(cBase* owner);
    gcDoUISetResizableSprite& operator=(const gcDoUISetResizableSprite&) = default;
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0; 0.0 without a group that uses its own non-empty set, or for an index outside it.
    float Evaluate() const override;

    int nIndex = 0;
    gcDesiredSprite sprite;
};

// Focuses the widget in its dialog, raising the dialog to the top first when asked.
class gcDoUISetFocus : public gcUIActionFrame<gcDoUISetFocus>
{
    SNOW_TYPE(gcDoUISetFocus)
public:
    static constexpr unsigned int kVersion = 3;
    static constexpr unsigned int kLowestVersion = 2;
    explicit gcDoUISetFocus(cBase* owner) : gcUIActionFrame(owner) {}
    gcDoUISetFocus& operator=(const gcDoUISetFocus&) = default;
    // Version 2 has no bring-forward byte.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: 1.0, or 0.0 without a widget in a dialog.
    float Evaluate() const override;

    bool bBringForward = false;
};

// Plays a widget effect or moves the widget in its cell's drawing order.
class gcDoUIEffect : public gcUIActionFrame<gcDoUIEffect>
{
    SNOW_TYPE(gcDoUIEffect)
public:
    static constexpr unsigned int kVersion = 4;
    static constexpr unsigned int kLowestVersion = 2;
    enum eOperation : int
    {
        kPlay = 0,
        kPullOnce = 1,
        kPushOnce = 2,
        kPullToEnd = 3,
        kPushToFront = 4,
    };
    explicit gcDoUIEffect(cBase* owner) : gcUIActionFrame(owner), value(this) {}
    gcDoUIEffect& operator=(const gcDoUIEffect&) = default;
    // Version 3 adds the operation, version 4 the value.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 (an unknown operation does nothing), or 0.0 without a widget.
    float Evaluate() const override;

    int nEffect = 0;
    int nOperation = kPlay;
    // The effect's duration in seconds.
    gcDesiredValue value;
};
