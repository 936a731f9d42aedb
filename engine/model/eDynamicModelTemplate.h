#pragma once
// What the animated models of one kind share: the mesh, the skins they may wear, their fade and shadow settings,
// their partial-body animation slots, the nodes game code may steer, the limits of their look-at points and the
// templates of their physics controllers.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eDynamicMesh;
class eDynamicModelLookAtTemplate;
class ePhysicsControllerTemplate;
class eSkin;

class eDynamicModelTemplate : public eDynamicGeomTemplate
{
    SNOW_TYPE(eDynamicModelTemplate)
public:
    // The index of a controlled node whose name is empty or in no node of the mesh.
    static constexpr short kNoNode = -1;

    // No mesh or skins, fade and shadow fade 1000, no near fade, shadows extruded 3 units, no partial slots.
    explicit eDynamicModelTemplate(cBase* owner);
    // Deletes the collider controller template, frees the node lists, empties both template arrays and frees the
    // skins.
    ~eDynamicModelTemplate() override;

    // cBase: block versions 9 to 16 around the dynamic template block (version 2): the mesh, the skins, up to
    // version 11 a dropped reference, up to version 12 the mesh's old colour byte, the reserved byte, shadow
    // fade, partial slots, look-at templates, up to version 9 objects passed over, controlled node names, the
    // attached-cull byte, near fade, from version 11 the physics controller templates, from 14 the extrude length
    // (before 15 the shadow fade is the fade distance), in version 16 the collider controller template; then Reset.
    // A refused version or dynamic template block leaves the template as it was; counts past the block fail.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: gives every physics controller template the mesh, makes a keyframed collider controller template in
    // pool when there is none, then (unless the mesh is missing, which empties the look-at templates, or marked
    // not loaded) one look-at template per mesh look-at, named after it, and the node index of every controlled
    // name.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: every field; the template arrays and the collider controller template as copies of their own.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the mesh, each skin, each look-at and each physics controller template.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eGeomTemplate: eDynamicModel.
    const cType* GetInstanceType() const override;

    eDynamicMesh* GetMesh() const;

    // Fields after eDynamicGeomTemplate's, in order.
    cHandleT<eDynamicMesh> m_mesh;
    // Chosen by index by each instance.
    cArray<cHandleT<eSkin>> m_skins;
    float m_fShadowFadeDistance;
    // Nearer than this the model fades out; 0 turns it off.
    float m_fNearFadeDistance;
    float m_fShadowExtrudeLength;
    int m_nPartialSlotCount;
    // Read and copied only.
    bool m_bReservedFlag;
    // Instances are left out when the attached geometry of a tree is culled.
    bool m_bExcludeFromAttachedCull;
    cBaseArrayT<eDynamicModelLookAtTemplate*> m_lookAtTemplates;
    cBaseArrayT<ePhysicsControllerTemplate*> m_physicsControllerTemplates;
    // Moves the colliders with the animation; owned.
    ePhysicsControllerTemplate* m_pColliderControllerTemplate;
    // The nodes game code can steer.
    cArray<cName> m_controlledNodeNames;
    // Built by Reset: the node of each controlled name, kNoNode when it has none.
    cArray<short> m_controlledNodeIndices;
};
