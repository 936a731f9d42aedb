#pragma once
// One texture coordinate of the sprite a control shows in one of its states, for scrolling or cropping a
// picture inside a control. The sprite is shared: a change shows wherever it is drawn.

#include "game/script/ui/gcValUI.h"

class eSprite;

class gcValUITexCoord : public gcValUIFrame<gcValUITexCoord>
{
    SNOW_TYPE(gcValUITexCoord)
public:
    // The coordinates: u and v of the first corner, then of the second, as fractions of the texture.
    enum eCoordinate : int
    {
        kU1 = 0,
        kV1 = 1,
        kU2 = 2,
        kV2 = 3,
    };

    explicit gcValUITexCoord(cBase* owner) : gcValUIFrame(owner) {}
    gcValUITexCoord(const gcValUITexCoord&) = delete;
    gcValUITexCoord& operator=(const gcValUITexCoord&) = default;

    // Sprite state, coordinate, smoothing byte, factor.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    // 0.0 without a control, for an empty or stale sprite slot, and for a state or coordinate out of range.
    float Compute() const;
    // Stores the fraction in the sprite itself; eased from what Evaluate reads now. Nothing is marked:
    // the sprite shows it when next drawn.
    void Set(float value) override;

    int m_nState = 0;
    int m_nCoordinate = kU1;
    bool m_bSmoothing = false;
    float m_fSmoothing = gcValUI::kDefaultSmoothing;

private:
    // The sprite in the control's slot for the state; null when there is none.
    eSprite* FindSprite() const;
    // The coordinate of sprite; null for a number out of range.
    float* Coordinate(eSprite& sprite) const;
};
