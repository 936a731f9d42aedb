/*
 * Defines the type records of the scene's resource groups and makes sure they are registered. The
 * records pass null where resource types give a directory and extension, since a group takes those
 * from the type it manages. Start-up code reaches them through eSceneGroupsRegister, which calls
 * Type on managed types before the groups.
 */
#include "engine/world/scene/eSceneGroups.h"

SNOW_DEFINE_TYPE(eRoomGroup, cGroup, 541, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(ePortalGroup, cGroup, 543, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eRoomSetGroup, cGroup, 547, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eRoomEnvironmentGroup, cGroup, 566, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eCameraEffectGroup, cGroup, 433, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eLensFlareGroup, cGroup, 412, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eStaticLightGroup, cGroup, 80, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eGeomTemplateGroup, cGroup, 31, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eMeshGroup, cGroup, 15, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eNavMeshGroup, cGroup, 197, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(ePathGroup, cGroup, 25, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(ePointGroup, cGroup, 68, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(eSkyGroup, cGroup, 474, nullptr, nullptr, cGroup::kGroupTypeFlags)

void eSceneGroupsRegister()
{
    // Managed types first, so that a factory's group finds its type's directory whatever runs first.
    eLensFlare::Type();
    // The results of these calls are dropped; they are made for their effect on registration. A
    // managed type added to this list belongs above the first group, or its group could be set up
    // before the directory it looks for exists.
    eStaticLight::Type();
    eMesh::Type();
    eNavMesh::Type();
    ePath::Type();
    ePoint::Type();
    eSky::Type();
    eRoomGroup::Type();
    ePortalGroup::Type();
    eRoomSetGroup::Type();
    eRoomEnvironmentGroup::Type();
    eCameraEffectGroup::Type();
    eLensFlareGroup::Type();
    eStaticLightGroup::Type();
    eGeomTemplateGroup::Type();
    eMeshGroup::Type();
    eNavMeshGroup::Type();
    ePathGroup::Type();
    ePointGroup::Type();
    eSkyGroup::Type();
}
