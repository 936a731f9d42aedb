#pragma once
// The groups that hold the scene's resources in a factory: rooms, portals, room sets and environments, camera
// effects and lens flares, static lights, geometry templates and meshes, navigation meshes, paths and points.
// Each answers its data directory, file extension and external flag from its managed type's record.

#include "engine/render/material/eResourceGroupT.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/geometry/eMesh.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eSky.h"
#include "engine/world/scene/eStaticLight.h"

class eRoomGroup : public eResourceGroupT<eRoom>
{
    SNOW_TYPE(eRoomGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class ePortalGroup : public eResourceGroupT<ePortal>
{
    SNOW_TYPE(ePortalGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eRoomSetGroup : public eResourceGroupT<eRoomSet>
{
    SNOW_TYPE(eRoomSetGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eRoomEnvironmentGroup : public eResourceGroupT<eRoomEnvironment>
{
    SNOW_TYPE(eRoomEnvironmentGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eCameraEffectGroup : public eResourceGroupT<eCameraEffect>
{
    SNOW_TYPE(eCameraEffectGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eLensFlareGroup : public eResourceGroupT<eLensFlare>
{
    SNOW_TYPE(eLensFlareGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eStaticLightGroup : public eResourceGroupT<eStaticLight>
{
    SNOW_TYPE(eStaticLightGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eGeomTemplateGroup : public eResourceGroupT<eGeomTemplate>
{
    SNOW_TYPE(eGeomTemplateGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eMeshGroup : public eResourceGroupT<eMesh>
{
    SNOW_TYPE(eMeshGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eNavMeshGroup : public eResourceGroupT<eNavMesh>
{
    SNOW_TYPE(eNavMeshGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class ePathGroup : public eResourceGroupT<ePath>
{
    SNOW_TYPE(ePathGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class ePointGroup : public eResourceGroupT<ePoint>
{
    SNOW_TYPE(ePointGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eSkyGroup : public eResourceGroupT<eSky>
{
    SNOW_TYPE(eSkyGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

// Registers the scene's group classes and their managed types.
void eSceneGroupsRegister();
