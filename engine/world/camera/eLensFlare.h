#pragma once
// A flare of sprites a light draws over the finished view: elements laid out on the line from the screen
// centre through the light's screen position, shown while the light is on screen and not hidden by the world,
// fading as it moves away from the centre.

#include "core/containers/cBaseArray.h"
#include "core/objects/cObject.h"
#include "engine/render/text/eSprite.h"

class eCamera;
class eWorld;
class mVec3;

// One element of a flare: a sprite placed along the line through the screen centre.
class eLensFlareSprite : public cBase
{
    SNOW_TYPE(eLensFlareSprite)
public:
    enum eFlags : unsigned int
    {
        kFlagTurnWithPosition = 0x1, // turns with its horizontal screen position
    };

    // No flags, no sprite, at the centre, scale 1, turn range 180.
    explicit eLensFlareSprite(cBase* owner) : cBase(owner) {}

    // cBase: block version 2: flags, the sprite's reference, position factor, scale, the spare value, rotation
    // range.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: flags, sprite and the four floats.
    void AssignCopy(const cBase* source) override;
    // cBase: reports itself to the referrer, then visits the sprite.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    unsigned int m_nFlags = 0;
    cHandleT<eSprite> m_sprite;
    // Where the element sits as a multiple of the light's offset from the centre: 0 centre, 1 on the light, -1
    // mirrored opposite.
    float m_fPositionFactor = 0.0f;
    float m_fScale = 1.0f;
    // Read and copied; drawing does not use it.
    float m_fSpare = 1.0f;
    // Degrees an element at the screen's horizontal edge is turned by.
    float m_fRotationRange = 180.0f;
};

class eLensFlare : public cObject
{
    SNOW_TYPE(eLensFlare)
public:
    // No elements, every collision category hides the light.
    explicit eLensFlare(cBase* owner) : cObject(owner), m_sprites(this), m_nOcclusionMask(0xFFFFFFFFu) {}

    // cBase: block version 3: the object part, the elements, the occlusion mask. An element of another class
    // than eLensFlareSprite is dropped (its slot left empty).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, copies of the elements, the mask.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each element.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Draws the flare: camera is the view camera, screenCamera its loaded orthographic copy, lightPoint a world
    // point on the line toward the light and lightDirection the way the light travels (the light lies toward
    // -lightDirection). Nothing when the point is off screen or behind the camera, when the world hides it
    // from the camera, or when it lies a screen radius or more from the centre.
    void Draw(const eWorld* world, const eCamera& camera, const eCamera& screenCamera, const mVec3& lightPoint,
              const mVec3& lightDirection) const;

    cBaseArrayT<eLensFlareSprite*> m_sprites;
    // Collision categories of the world that hide the light.
    unsigned int m_nOcclusionMask;
};
