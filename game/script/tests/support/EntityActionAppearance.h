#pragma once
// An entity dressed for the appearance, look-at, curve-target and decal statements, made in an EntityActionScene
// and shared by their tests and fuzz target: a model of three nodes with two skins (each of three material sets
// and two surface sets) and one look-at entry; sub-geometries of each kind the statements work on; look-at
// controllers of two categories; a material the map's decals can use.

#include "core/objects/cHandle.h"

class cFactory;
class eDynamicModelTemplate;
class eMaterial;
class eMaterialSet;
class eSkin;
class eSurfaceSet;
class gcEntity;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class mOCS;
class EntityActionScene;

class EntityActionAppearance
{
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // The model's nodes: the root, a head two units up and a tip one unit ahead and one up.
    static constexpr const char* kRootNode = "Root";
    static constexpr const char* kHeadNode = "Head";
    static constexpr const char* kTipNode = "Tip";
    static constexpr int kNumSkins = 2;
    static constexpr int kNumMaterialSets = 3;
    static constexpr int kNumSurfaceSets = 2;
    // The sub-geometries, in the template's order.
    enum gcSubGeom
    {
        kSubModel = 0,     // a second model of the same template, with a dynamic-model controller
        kSubParticles = 1, // a particle system with its controller
        kSubCurve = 2,     // a geometry curve with its controller
        kSubBare = 3,      // a particle system without a controller
        kNumSubGeoms = 4,
    };
    // The look-at controllers, in the entity's order: two of category 0, one of category 1, then one of category
    // 0 whose entry index the model does not have, then one more of category 0.
    enum gcLookAt
    {
        kLookAtFirst = 0,
        kLookAtSecond = 1,
        kLookAtOther = 2,
        kLookAtNoEntry = 3,
        kLookAtLast = 4,
        kNumLookAts = 5,
    };
    static constexpr int kNumCategories = 2;
    // GUIDs (high word; the low word counts from 1): the category enumeration, the skins, the material. Their
    // keys stay clear of the scene's and the fighter's objects'.
    static constexpr unsigned int kEnumerationGuid = 0xAC7300;
    static constexpr unsigned int kSkinGuid = 0xAC7301;
    static constexpr unsigned int kMaterialGuid = 0xAC7302;

    // Made in scene's pool, released with it.
    explicit EntityActionAppearance(EntityActionScene& scene);
    EntityActionAppearance(const EntityActionAppearance&) = delete;
    EntityActionAppearance& operator=(const EntityActionAppearance&) = delete;

    // A dressed entity placed in factory at frame, its model and sub-model on skin 0 with material set 0 and
    // surface set 0.
    gcEntity* Place(cFactory* factory, const mOCS& frame, bool active = true);
    // Puts back what the statements change on an entity, dressed or not, as Place leaves it: the model's and
    // the sub-geometries' scale, scale axes, opacity and skin, the sub-geometry controllers' fades and targets,
    // the curves' target flags and the look-at controllers' targets.
    static void Restore(gcEntity* entity);

    EntryRef Category(int i) const;
    gcEnumeration* GetCategories() const { return m_pCategories; }
    gcEntityTemplate* GetTemplate() const { return m_pTemplate; }
    eDynamicModelTemplate* GetModelTemplate() const { return m_pModel; }
    eSkin* GetSkin(int i) const { return m_pSkins[i]; }
    eMaterialSet* GetMaterialSet(int skin, int i) const { return m_pMaterialSets[skin][i]; }
    eSurfaceSet* GetSurfaceSet(int skin, int i) const { return m_pSurfaceSets[skin][i]; }
    eMaterial* GetDecalMaterial() const { return m_pDecalMaterial; }

private:
    EntityActionScene& m_scene;
    gcEnumeration* m_pCategories = nullptr;
    eSkin* m_pSkins[kNumSkins] = {};
    eMaterialSet* m_pMaterialSets[kNumSkins][kNumMaterialSets] = {};
    eSurfaceSet* m_pSurfaceSets[kNumSkins][kNumSurfaceSets] = {};
    eMaterial* m_pDecalMaterial = nullptr;
    eDynamicModelTemplate* m_pModel = nullptr;
    gcEntityTemplate* m_pTemplate = nullptr;
};
