#pragma once
// The control: the drawable leaf widget. It shows one of three sprites by its state (normal, disabled,
// highlighted), optionally inside the widget's resizable frame, and leaves room and a drawing step for
// what derived controls put on top (text, a pressed or checked look).

#include "core/objects/cHandle.h"
#include "game/ui/widgets/gcUIWidget.h"

class cReadBlock;

class gcUIControl : public gcUIWidget
{
    SNOW_TYPE(gcUIControl)
public:
    enum eControlFlags : unsigned int
    {
        kControlTiled = 0x1,
        // The highlighted sprite is drawn over the normal one rather than in its place.
        kControlOverlay = 0x2,
        kControlSpriteSize = 0x4,
        kControlShadowed = 0x40,
    };
    static constexpr unsigned int kDefaultControlFlags = kControlSpriteSize;

    // Sprite slots by state.
    enum eSpriteSlot : int
    {
        kSpriteNormal = 0,
        kSpriteDisabled = 1,
        kSpriteHighlighted = 2,
        kNumSprites = 3,
    };

    explicit gcUIControl(cBase* owner);
    ~gcUIControl() override;
    gcUIControl(const gcUIControl&) = delete;
    // The widget's copy, then the flags, the sprites and the own size.
    gcUIControl& operator=(const gcUIControl& source);

    // cBase: a block of version 7 around the widget part: flags, opacity byte, own size, sprites.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the widget's references, then the three sprites.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from a control; other sources are ignored.
    void AssignCopy(const cBase* source) override;

    // gcUIWidget: the sprite's size (or the own size) grown to what the content needs.
    void OnGetSize(mVec2* size, mVec2* content, unsigned int options) const override;
    // gcUIWidget: the frame, the sprite, the overlay and the content, with the pointer test first.
    void Draw(const eCamera& camera, const eRect& rect, const eRect& clip, float opacity, float scale, float angle,
              unsigned int options) override;

    // ---- The control's own virtual operations, in slot order ----
    // The sprite for the present state; null when no slot resolves.
    virtual const eSprite* GetSpriteToDraw(unsigned int options) const;
    // The sprite drawn over the normal one while highlighted; null when none resolves.
    virtual const eSprite* GetFocusedSpriteToDraw() const;
    // The size the content drawn by OnDraw needs.
    virtual void GetAdditionalDrawSize(mVec2* out, unsigned int options) const;
    // Draws the content over the sprite.
    virtual void OnDraw(const eCamera& camera, const mVec2& innerPos, const mVec2& content, float opacity, float scale,
                        float angle, unsigned int options);

    // Focusable, and focused or under a pointer it takes.
    bool IsHighlightedControl() const;
    // The own enabled flag when drawing regardless of run-time state (option 0x2), else the effective one.
    bool IsEnabledFor(unsigned int options) const;
    bool GetControlFlag(unsigned int mask) const { return (m_nControlFlags & mask) != 0; }

    unsigned int m_nControlFlags = kDefaultControlFlags;
    cHandleT<eSprite> m_sprites[kNumSprites];
    mVec2 m_ownSize{32.0f, 32.0f};

protected:
    // A signed count, then that many sprite references into slots in order. Data may name more than
    // the control has room for: the surplus is read and dropped; a negative count names none. False
    // when the references run past the block.
    static bool ReadSprites(cReadBlock& block, cMemPool* pool, cHandleT<eSprite>* slots, int numSlots);
    // The sprite of slot, then the first of slots that resolves; null when none does.
    static const eSprite* FirstResolving(const cHandleT<eSprite>* slots, int numSlots, int slot);
};
