#pragma once
// Base of every render material: a resource of its own data file that puts the graphics state into the shape
// one kind of drawing needs. Holds the blend mode and two texture handles, and the material switch that every
// drawing caller goes through, so that a material's constant state is set once per run of draws sharing it.

#include "core/objects/cObject.h"

class eCamera;
class eMaterialData;
class eTexture;
class eVertexShader;
class eWorld;

class eMaterial : public cObject
{
    SNOW_TYPE(eMaterial)
public:
    // How drawn pixels combine with the frame while blending is on: 0 and 1 alpha blend, 2 additive,
    // 3 subtractive, any other value none.
    enum eBlendMode : int
    {
        kBlendModeNone = -1,
        kBlendModeAlpha = 0,
        kBlendModeAlpha2 = 1,
        kBlendModeAdditive = 2,
        kBlendModeSubtractive = 3,
    };

    // Blend mode 0, no textures, no platform data.
    explicit eMaterial(cBase* owner);
    // Releases the platform data.
    ~eMaterial() override;
    // The object part, blend mode, both textures, the vertex shader and the platform data.
    eMaterial& operator=(const eMaterial& other);

    // cBase: block version 1: the object part, then the blend mode.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then texture 0 and texture 1.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void AssignCopy(const cBase* source) override = 0;

    // Sets the state the material owns that does not change from draw to draw. Camera and world may be null.
    virtual void Apply(const eCamera* camera, const eWorld* world) const = 0;
    // Undoes what Apply set that would disturb later drawing.
    virtual void Unapply() const = 0;

    // Renders the material's virtual textures for this camera, before Apply sets the state they disturb.
    void ApplyVirtual(const eCamera* camera, const eWorld* world) const;
    // Releases the platform data; there is none on this console.
    void PlatformFree();
    // Copies another material's platform data; there is none on this console.
    void CopyMaterialData(const eMaterialData* data);

    // The material switch: makes material the applied one unless it already is (the previous one unapplied
    // first, then the virtual textures rendered, then Apply). Null leaves the current material in place.
    // The caller follows with the family's ApplyDynamic for each draw.
    static void MakeCurrent(const eMaterial* material, const eCamera* camera, const eWorld* world);
    // Unapplies the last applied material and forgets it, so the next switch applies its material again.
    // Called before graphics state is changed outside the material system.
    static void Flip();

    // Fields, in order.
    eBlendMode m_blendMode;
    cHandleT<eTexture> m_textures[2];
    // No vertex shaders exist on this console: stays null, handed to the draw bins as it is.
    const eVertexShader* m_pVertexShader;
    // Platform data: none is ever made on this console.
    eMaterialData* m_pData;

    // The material whose Apply ran last and whose Unapply has not; null when none.
    static const eMaterial* s_pLastMaterial;
    // The camera with which a virtual texture was last rendered.
    static const eCamera* s_pLastVirtualTextureCamera;
};
