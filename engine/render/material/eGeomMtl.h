#pragma once
// Base of every material that geometry in the draw bins uses: option flags, the passes it is drawn in, face
// culling, its draw layer, and two lists of further materials (overrides by index and extra passes).

#include "core/containers/cArray.h"
#include "engine/render/material/eMaterial.h"

class eCamera;
class mOCS;

class eGeomMtl : public eMaterial
{
    SNOW_TYPE(eGeomMtl)
public:
    enum eFlags : unsigned char
    {
        kFlagAlphaTest = 0x01,
        kFlagExtraPassOpacity = 0x02,
        kFlagNoDepthWrite = 0x08,
        kFlagNoDepthTest = 0x10,
        kFlagAlphaWrite = 0x20,
        kFlagNeverDrawn = 0x80,
    };

    // Flags 0, pass mask 1, culling 0, layer 2, both lists empty.
    explicit eGeomMtl(cBase* owner);
    // Releases the extra-pass list, then the override list.
    ~eGeomMtl() override;
    // The material part, the four option bytes, then each list: storage reallocated from this material's
    // pool only when the counts differ, then every handle copied.
    eGeomMtl& operator=(const eGeomMtl& other);

    // cBase: block version 6 or 7: the material block, layer, flags, pass mask, in version 7 the culling
    // byte, then the override list and the extra-pass list (each a count and that many handles).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both textures, then every override and every extra-pass material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The material that replaces material for an override index: null when an explicit override is given,
    // when the index is negative or past the override list, or when the handle there does not resolve. The
    // type is not consulted.
    static eMaterial* GetOverrideMaterial(const cType* type, int index, const eGeomMtl* material,
                                          const eGeomMtl* explicitOverride);
    // The per-draw set-up of the families drawn in world space with a uniform scale (trail, particle and
    // projected dynamic materials); false for a material of another family, which is then not applied.
    static bool ApplyWorldDynamic(const eMaterial* material, const eCamera& camera, const mOCS& frame, float scale,
                                  float opacity);

    // Fields, in order.
    unsigned char m_nFlags;
    // The passes the geometry is drawn in: added only to bins whose flags share a bit with it.
    unsigned char m_nPassMask;
    // 1: both faces drawn; anything else: back faces culled.
    unsigned char m_nCullMode;
    // The draw layer the bins sort the geometry into, unless they force one.
    signed char m_nLayer;
    cArray<cHandleT<eMaterial>> m_overrideMaterials;
    cArray<cHandleT<eMaterial>> m_passMaterials;
};
