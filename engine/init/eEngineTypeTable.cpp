// The engine's classes as they are registered, by id. A creatable class that is built puts its
// GetNewFunc here; until then its record waits for the creation function its own type members give
// (see cType::InitializeType), and data naming it is skipped as uncreatable.

#include "engine/init/eEngineTypes.h"

#include "core/objects/eConfigBase.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eCompoundShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eCylinderShape.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/shapes/eTriangleShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/model/effects/eDynamicLight.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/model/effects/eGeomTrail.h"
#include "engine/model/effects/eGeomWake.h"
#include "engine/model/effects/eProjector.h"
#include "engine/model/effects/eShadow.h"
#include "engine/physics/constraints/eBodyWorldConstraint.h"
#include "engine/physics/constraints/eBodyWorldConstraintConfig.h"
#include "engine/physics/constraints/eSimpleMotor.h"
#include "engine/physics/constraints/eSimpleMotorConfig.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/controllers/eKeyframedController.h"
#include "engine/physics/controllers/eKeyframedControllerConfig.h"
#include "engine/physics/controllers/eKeyframedControllerTemplate.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/audio/eSoundDataMap.h"
#include "engine/render/material/eDynamicLightModelMtl.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eMaterialXboxSettings.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eProjectedDynamicMtl.h"
#include "engine/render/material/eProjectedModelMtl.h"
#include "engine/render/material/eReflectionModelMtl.h"
#include "engine/render/material/eShadowFillModelMtl.h"
#include "engine/render/material/eShadowVolumeModelMtl.h"
#include "engine/render/material/eSilhouetteModelMtl.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/material/eStandardGeomTrailMtl.h"
#include "engine/render/material/eStandardHeightmapMtl.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/material/eStandardSpriteMtl.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/render/material/eTwoPassModelMtl.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTexCoordGen.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/texture/eTextureFilter.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/texture/eVirtualTexture.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/geometry/eMesh.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eLightGrid.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eSceneGroups.h"
#include "engine/world/scene/eSky.h"
#include "engine/world/scene/eSkyGeomTemplate.h"
#include "engine/world/scene/eStaticLight.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"

// clang-format off
const eEngineTypeRow eEngineTypes::s_rows[eEngineTypes::kNumTypes] = {
    {9, 81, nullptr, nullptr, 0, true, &eDynamicLightHeightmapMtl::GetNewFunc, "eDynamicLightHeightmapMtl"},
    {10, 3, "Textures", "txr", 5, false, nullptr, "eTexture"},
    {11, 4, nullptr, nullptr, 8, true, &eTextureGroup::GetNewFunc, "eTextureGroup"},
    {12, 10, nullptr, nullptr, 0, true, &eTextureMap::GetNewFunc, "eTextureMap"},
    {13, 10, nullptr, nullptr, 0, true, &eRenderTarget::GetNewFunc, "eRenderTarget"},
    {14, 3, "Meshes", "msh", 1, false, nullptr, "eMesh"},
    {15, 4, nullptr, nullptr, 8, true, &eMeshGroup::GetNewFunc, "eMeshGroup"},
    {16, 3, "Materials", "mtl", 5, false, nullptr, "eMaterial"},
    {17, 4, nullptr, nullptr, 8, true, &eMaterialGroup::GetNewFunc, "eMaterialGroup"},
    {18, 16, nullptr, nullptr, 0, false, nullptr, "eGeomMtl"},
    {19, 18, nullptr, nullptr, 0, false, nullptr, "eModelMtl"},
    {20, 14, nullptr, nullptr, 0, true, &eStaticMesh::GetNewFunc, "eStaticMesh"},
    {22, 1, nullptr, nullptr, 0, false, nullptr, "eGeom"},
    {23, 22, nullptr, nullptr, 0, false, nullptr, "eDynamicGeom"},
    {24, 3, "Paths", "pth", 0, true, &ePath::GetNewFunc, "ePath"},
    {25, 4, nullptr, nullptr, 8, true, &ePathGroup::GetNewFunc, "ePathGroup"},
    {26, 22, nullptr, nullptr, 0, false, nullptr, "eStaticGeom"},
    {27, 19, nullptr, nullptr, 0, true, &eOnePassModelMtl::GetNewFunc, "eOnePassModelMtl"},
    {28, 14, nullptr, nullptr, 0, true, &eDynamicMesh::GetNewFunc, "eDynamicMesh"},
    {29, 26, nullptr, nullptr, 0, true, &eStaticModel::GetNewFunc, "eStaticModel"},
    {30, 33, nullptr, nullptr, 0, true, &eStaticModelTemplate::GetNewFunc, "eStaticModelTemplate"},
    {31, 4, nullptr, nullptr, 8, true, &eGeomTemplateGroup::GetNewFunc, "eGeomTemplateGroup"},
    {32, 3, "GeomTemplates", "gt", 5, false, nullptr, "eGeomTemplate"},
    {33, 32, nullptr, nullptr, 0, false, nullptr, "eStaticGeomTemplate"},
    {34, 32, nullptr, nullptr, 0, false, nullptr, "eDynamicGeomTemplate"},
    {35, 3, "MaterialSets", "ms", 5, false, nullptr, "eMaterialSet"},
    {36, 35, nullptr, nullptr, 0, false, nullptr, "eGeomMtlSet"},
    {37, 36, nullptr, nullptr, 0, true, &eModelMtlSet::GetNewFunc, "eModelMtlSet"},
    {38, 3, "Sounds", "snd", 1, false, nullptr, "eSoundData"},
    {39, 4, nullptr, nullptr, 8, true, &eSoundDataGroup::GetNewFunc, "eSoundDataGroup"},
    {40, 4, nullptr, nullptr, 8, true, &eMaterialSetGroup::GetNewFunc, "eMaterialSetGroup"},
    {41, 35, nullptr, nullptr, 0, true, &eSpriteMtlSet::GetNewFunc, "eSpriteMtlSet"},
    {42, 38, "Sounds", "snd", 1, true, &eSoundDataMap::GetNewFunc, "eSoundDataMap"},
    {43, 1, nullptr, nullptr, 0, true, &eCameraEffectLayer::GetNewFunc, "eCameraEffectLayer"},
    {44, 34, nullptr, nullptr, 0, true, &eDynamicModelTemplate::GetNewFunc, "eDynamicModelTemplate"},
    {45, 23, nullptr, nullptr, 0, true, &eDynamicModel::GetNewFunc, "eDynamicModel"},
    {46, 3, "Animations", "anm", 1, true, &eAnimation::GetNewFunc, "eAnimation"},
    {47, 4, nullptr, nullptr, 8, true, &eAnimationGroup::GetNewFunc, "eAnimationGroup"},
    {48, 23, nullptr, nullptr, 0, true, &eParticleSystem::GetNewFunc, "eParticleSystem"},
    {49, 34, nullptr, nullptr, 0, true, &eParticleSystemTemplate::GetNewFunc, "eParticleSystemTemplate"},
    {50, 18, nullptr, nullptr, 0, false, nullptr, "eParticleSystemMtl"},
    {51, 50, nullptr, nullptr, 0, true, &eStandardParticleSystemMtl::GetNewFunc, "eStandardParticleSystemMtl"},
    {52, 23, nullptr, nullptr, 0, true, &eGeomTrail::GetNewFunc, "eGeomTrail"},
    {53, 34, nullptr, nullptr, 0, true, &eGeomTrailTemplate::GetNewFunc, "eGeomTrailTemplate"},
    {54, 18, nullptr, nullptr, 0, false, nullptr, "eGeomTrailMtl"},
    {55, 54, nullptr, nullptr, 0, true, &eStandardGeomTrailMtl::GetNewFunc, "eStandardGeomTrailMtl"},
    {56, 1, nullptr, nullptr, 0, true, &eVolume::GetNewFunc, "eVolume"},
    {57, 3, "Surfaces", "srf", 5, false, nullptr, "eSurface"},
    {58, 4, nullptr, nullptr, 8, true, &eSurfaceGroup::GetNewFunc, "eSurfaceGroup"},
    {59, 3, "SurfaceSets", "ss", 5, true, &eSurfaceSet::GetNewFunc, "eSurfaceSet"},
    {60, 4, nullptr, nullptr, 8, true, &eSurfaceSetGroup::GetNewFunc, "eSurfaceSetGroup"},
    {61, 3, "Sprites", "spr", 5, true, &eSprite::GetNewFunc, "eSprite"},
    {62, 4, nullptr, nullptr, 8, true, &eSpriteGroup::GetNewFunc, "eSpriteGroup"},
    {63, 16, nullptr, nullptr, 0, false, nullptr, "eSpriteMtl"},
    {64, 3, "Fonts", "fnt", 5, true, &eFont::GetNewFunc, "eFont"},
    {65, 4, nullptr, nullptr, 8, true, &eFontGroup::GetNewFunc, "eFontGroup"},
    {66, 63, nullptr, nullptr, 0, true, &eStandardSpriteMtl::GetNewFunc, "eStandardSpriteMtl"},
    {67, 3, "Points", "pnt", 0, true, &ePoint::GetNewFunc, "ePoint"},
    {68, 4, nullptr, nullptr, 8, true, &ePointGroup::GetNewFunc, "ePointGroup"},
    {69, 3, "Skins", "skn", 5, true, &eSkin::GetNewFunc, "eSkin"},
    {70, 4, nullptr, nullptr, 8, true, &eSkinGroup::GetNewFunc, "eSkinGroup"},
    {71, 1, nullptr, nullptr, 0, true, &eTexCoordGen::GetNewFunc, "eTexCoordGen"},
    {72, 1, nullptr, nullptr, 0, true, &eDynamicModelLookAtTemplate::GetNewFunc, "eDynamicModelLookAtTemplate"},
    {73, 19, nullptr, nullptr, 0, true, &eTwoPassModelMtl::GetNewFunc, "eTwoPassModelMtl"},
    {74, 3, "StaticLight", "lit", 0, false, nullptr, "eStaticLight"},
    {75, 74, nullptr, nullptr, 0, true, &eStaticPointLight::GetNewFunc, "eStaticPointLight"},
    {76, 74, nullptr, nullptr, 0, true, &eStaticSpotLight::GetNewFunc, "eStaticSpotLight"},
    {77, 74, nullptr, nullptr, 0, true, &eStaticSurfaceLight::GetNewFunc, "eStaticSurfaceLight"},
    {78, 74, nullptr, nullptr, 0, true, &eStaticSkyLight::GetNewFunc, "eStaticSkyLight"},
    {79, 74, nullptr, nullptr, 0, true, &eStaticSunLight::GetNewFunc, "eStaticSunLight"},
    {80, 4, nullptr, nullptr, 8, true, &eStaticLightGroup::GetNewFunc, "eStaticLightGroup"},
    {81, 18, nullptr, nullptr, 0, false, nullptr, "eHeightmapMtl"},
    {82, 81, nullptr, nullptr, 0, true, &eStandardHeightmapMtl::GetNewFunc, "eStandardHeightmapMtl"},
    {83, 27, nullptr, nullptr, 0, true, &eLightEmitModelMtl::GetNewFunc, "eLightEmitModelMtl"},
    {84, 33, nullptr, nullptr, 0, true, &eHeightmapTemplate::GetNewFunc, "eHeightmapTemplate"},
    {85, 26, nullptr, nullptr, 0, true, &eHeightmap::GetNewFunc, "eHeightmap"},
    {86, 23, nullptr, nullptr, 0, true, &eShadow::GetNewFunc, "eShadow"},
    {87, 34, nullptr, nullptr, 0, true, &eShadowTemplate::GetNewFunc, "eShadowTemplate"},
    {88, 23, nullptr, nullptr, 0, true, &eProjector::GetNewFunc, "eProjector"},
    {89, 34, nullptr, nullptr, 0, true, &eProjectorTemplate::GetNewFunc, "eProjectorTemplate"},
    {90, 23, nullptr, nullptr, 0, true, &eDynamicLight::GetNewFunc, "eDynamicLight"},
    {91, 34, nullptr, nullptr, 0, true, &eDynamicLightTemplate::GetNewFunc, "eDynamicLightTemplate"},
    {92, 531, nullptr, nullptr, 0, true, &eExtrudedShadowVolumeModelMtl::GetNewFunc, "eExtrudedShadowVolumeModelMtl"},
    {93, 1, nullptr, nullptr, 0, true, &eSound::GetNewFunc, "eSound"},
    {94, 19, nullptr, nullptr, 0, true, &eProjectedModelMtl::GetNewFunc, "eProjectedModelMtl"},
    {95, 81, nullptr, nullptr, 0, true, &eProjectedHeightmapMtl::GetNewFunc, "eProjectedHeightmapMtl"},
    {96, 19, nullptr, nullptr, 0, true, &eDynamicLightModelMtl::GetNewFunc, "eDynamicLightModelMtl"},
    {97, 3, "CameraEffects", "cfx", 5, true, &eCameraEffect::GetNewFunc, "eCameraEffect"},
    {99, 315, nullptr, nullptr, 0, true, &eSpriteFilter::GetNewFunc, "eSpriteFilter"},
    {128, 19, nullptr, nullptr, 0, true, &eSilhouetteModelMtl::GetNewFunc, "eSilhouetteModelMtl"},
    {196, 3, "NavMeshes", "nav", 4, true, &eNavMesh::GetNewFunc, "eNavMesh"},
    {197, 4, nullptr, nullptr, 8, true, &eNavMeshGroup::GetNewFunc, "eNavMeshGroup"},
    {287, 19, nullptr, nullptr, 0, true, &eReflectionModelMtl::GetNewFunc, "eReflectionModelMtl"},
    {288, 309, nullptr, nullptr, 0, true, &eReflectionTexture::GetNewFunc, "eReflectionTexture"},
    {298, 19, nullptr, nullptr, 0, true, &eShadowFillModelMtl::GetNewFunc, "eShadowFillModelMtl"},
    {309, 10, nullptr, nullptr, 0, false, nullptr, "eVirtualTexture"},
    {313, 309, nullptr, nullptr, 0, true, &eFrameBufferTexture::GetNewFunc, "eFrameBufferTexture"},
    {314, 19, nullptr, nullptr, 0, true, &eRefractionModelMtl::GetNewFunc, "eRefractionModelMtl"},
    {315, 1, nullptr, nullptr, 0, false, nullptr, "eTextureFilter"},
    {316, 309, nullptr, nullptr, 0, true, &eFilteredTexture::GetNewFunc, "eFilteredTexture"},
    {317, 315, nullptr, nullptr, 0, true, &eBlurFilter::GetNewFunc, "eBlurFilter"},
    {401, 32, nullptr, nullptr, 0, true, &eWeatherEffectTemplate::GetNewFunc, "eWeatherEffectTemplate"},
    {402, 22, nullptr, nullptr, 0, true, &eWeatherEffect::GetNewFunc, "eWeatherEffect"},
    {403, 18, nullptr, nullptr, 0, false, nullptr, "eWeatherEffectMtl"},
    {404, 403, nullptr, nullptr, 0, true, &eStandardWeatherEffectMtl::GetNewFunc, "eStandardWeatherEffectMtl"},
    {405, 1, nullptr, nullptr, 0, true, &eWeatherSystem::GetNewFunc, "eWeatherSystem"},
    {409, 22, nullptr, nullptr, 2, true, &eDecalSystem::GetNewFunc, "eDecalSystem"},
    {410, 1, nullptr, nullptr, 0, true, &eLensFlareSprite::GetNewFunc, "eLensFlareSprite"},
    {411, 3, "LensFlares", "lfl", 1, true, &eLensFlare::GetNewFunc, "eLensFlare"},
    {412, 4, nullptr, nullptr, 8, true, &eLensFlareGroup::GetNewFunc, "eLensFlareGroup"},
    {433, 4, nullptr, nullptr, 8, true, &eCameraEffectGroup::GetNewFunc, "eCameraEffectGroup"},
    {441, 22, nullptr, nullptr, 0, true, &eCameraEffectGeom::GetNewFunc, "eCameraEffectGeom"},
    {442, 1, nullptr, nullptr, 0, true, &eLightGrid::GetNewFunc, "eLightGrid"},
    {443, 1, nullptr, nullptr, 0, true, &eSkyGeomTemplate::GetNewFunc, "eSkyGeomTemplate"},
    {467, 34, nullptr, nullptr, 0, true, &eGeomCurveTemplate::GetNewFunc, "eGeomCurveTemplate"},
    {468, 23, nullptr, nullptr, 0, true, &eGeomCurve::GetNewFunc, "eGeomCurve"},
    {473, 3, "Skies", "sky", 0, true, &eSky::GetNewFunc, "eSky"},
    {474, 4, nullptr, nullptr, 8, true, &eSkyGroup::GetNewFunc, "eSkyGroup"},
    {475, 551, nullptr, nullptr, 0, true, &eMultiSphereShape::GetNewFunc, "eMultiSphereShape"},
    {483, 10, nullptr, nullptr, 0, true, &eBumpOffsetMap::GetNewFunc, "eBumpOffsetMap"},
    {486, 1, nullptr, nullptr, 0, false, nullptr, "eMaterialXboxSettings"},
    {531, 19, nullptr, nullptr, 0, true, &eShadowVolumeModelMtl::GetNewFunc, "eShadowVolumeModelMtl"},
    {532, 309, nullptr, nullptr, 0, true, &eShadowVolumeTexture::GetNewFunc, "eShadowVolumeTexture"},
    {540, 3, "Rooms", "rm", 3, true, &eRoom::GetNewFunc, "eRoom"},
    {541, 4, nullptr, nullptr, 8, true, &eRoomGroup::GetNewFunc, "eRoomGroup"},
    {542, 3, "Portals", "prt", 3, true, &ePortal::GetNewFunc, "ePortal"},
    {543, 4, nullptr, nullptr, 8, true, &ePortalGroup::GetNewFunc, "ePortalGroup"},
    {546, 3, "RoomSets", "rst", 3, true, &eRoomSet::GetNewFunc, "eRoomSet"},
    {547, 4, nullptr, nullptr, 8, true, &eRoomSetGroup::GetNewFunc, "eRoomSetGroup"},
    {551, 1, nullptr, nullptr, 0, false, nullptr, "eShape"},
    {552, 551, nullptr, nullptr, 0, true, &eSphereShape::GetNewFunc, "eSphereShape"},
    {553, 551, nullptr, nullptr, 0, true, &eBoxShape::GetNewFunc, "eBoxShape"},
    {554, 551, nullptr, nullptr, 0, true, &eCapsuleShape::GetNewFunc, "eCapsuleShape"},
    {555, 551, nullptr, nullptr, 0, true, &eCylinderShape::GetNewFunc, "eCylinderShape"},
    {556, 551, nullptr, nullptr, 0, true, &eMeshShape::GetNewFunc, "eMeshShape"},
    {557, 551, nullptr, nullptr, 0, true, &eCompoundShape::GetNewFunc, "eCompoundShape"},
    {558, 551, nullptr, nullptr, 0, true, &eConvexHullShape::GetNewFunc, "eConvexHullShape"},
    {559, 1, nullptr, nullptr, 0, false, nullptr, "ePhysicsControllerTemplate"},
    {560, 559, nullptr, nullptr, 0, false, nullptr, "eSimulatedControllerTemplate"},
    {561, 560, nullptr, nullptr, 0, true, &eRigidBodyControllerTemplate::GetNewFunc, "eRigidBodyControllerTemplate"},
    {562, 1, nullptr, nullptr, 0, false, nullptr, "ePhysicsController"},
    {563, 562, nullptr, nullptr, 0, false, nullptr, "eSimulatedController"},
    {564, 563, nullptr, nullptr, 0, true, &eRigidBodyController::GetNewFunc, "eRigidBodyController"},
    {565, 3, "RoomEnvironments", "re", 0, true, &eRoomEnvironment::GetNewFunc, "eRoomEnvironment"},
    {566, 4, nullptr, nullptr, 8, true, &eRoomEnvironmentGroup::GetNewFunc, "eRoomEnvironmentGroup"},
    {567, 559, nullptr, nullptr, 0, true, &eBipedControllerTemplate::GetNewFunc, "eBipedControllerTemplate"},
    {568, 562, nullptr, nullptr, 0, true, &eBipedController::GetNewFunc, "eBipedController"},
    {569, 559, nullptr, nullptr, 2, true, &eKeyframedControllerTemplate::GetNewFunc, "eKeyframedControllerTemplate"},
    {570, 562, nullptr, nullptr, 0, true, &eKeyframedController::GetNewFunc, "eKeyframedController"},
    {573, 1, nullptr, nullptr, 0, false, nullptr, "ePhysicsControllerConfig"},
    {574, 573, nullptr, nullptr, 0, false, nullptr, "eSimulatedControllerConfig"},
    {575, 574, nullptr, nullptr, 0, true, &eRigidBodyControllerConfig::GetNewFunc, "eRigidBodyControllerConfig"},
    {576, 573, nullptr, nullptr, 0, true, &eBipedControllerConfig::GetNewFunc, "eBipedControllerConfig"},
    {585, 315, nullptr, nullptr, 0, true, &eWaterFilter::GetNewFunc, "eWaterFilter"},
    {588, 18, nullptr, nullptr, 0, true, &eProjectedDynamicMtl::GetNewFunc, "eProjectedDynamicMtl"},
    {598, 34, nullptr, nullptr, 0, true, &eGeomWakeTemplate::GetNewFunc, "eGeomWakeTemplate"},
    {599, 23, nullptr, nullptr, 0, true, &eGeomWake::GetNewFunc, "eGeomWake"},
    {600, 34, nullptr, nullptr, 0, true, &eDynamicFluidTemplate::GetNewFunc, "eDynamicFluidTemplate"},
    {601, 23, nullptr, nullptr, 0, true, &eDynamicFluid::GetNewFunc, "eDynamicFluid"},
    {602, 1, nullptr, nullptr, 0, true, &eBspTree::GetNewFunc, "eBspTree"},
    {603, 1, nullptr, nullptr, 0, true, &eFluidVolume::GetNewFunc, "eFluidVolume"},
    {604, 1, nullptr, nullptr, 0, false, nullptr, "ePhysicsConstraintConfig"},
    {605, 604, nullptr, nullptr, 0, true, &eBodyWorldConstraintConfig::GetNewFunc, "eBodyWorldConstraintConfig"},
    {606, 1, nullptr, nullptr, 0, false, nullptr, "eSimulatedConstraint"},
    {607, 606, nullptr, nullptr, 0, true, &eBodyWorldConstraint::GetNewFunc, "eBodyWorldConstraint"},
    {608, 1, nullptr, nullptr, 0, false, nullptr, "ePhysicsMotorConfig"},
    {609, 1, nullptr, nullptr, 0, false, nullptr, "eSimulatedMotor"},
    {610, 609, nullptr, nullptr, 0, true, &eSimpleMotor::GetNewFunc, "eSimpleMotor"},
    {611, 608, nullptr, nullptr, 0, true, &eSimpleMotorConfig::GetNewFunc, "eSimpleMotorConfig"},
    {613, 573, nullptr, nullptr, 0, true, &eKeyframedControllerConfig::GetNewFunc, "eKeyframedControllerConfig"},
    {651, 1, nullptr, nullptr, 0, true, &eConfigBase::GetNewFunc, "eConfigBase"},
    {695, 2, nullptr, nullptr, 0, true, &eSurfaceProperty::GetNewFunc, "eSurfaceProperty"},
    {696, 3, "SurfaceProperties", "spt", 5, true, &eSurfacePropertyTable::GetNewFunc, "eSurfacePropertyTable"},
    {697, 4, nullptr, nullptr, 8, true, &eSurfacePropertyTableGroup::GetNewFunc, "eSurfacePropertyTableGroup"},
    {725, 551, nullptr, nullptr, 0, true, &eTriangleShape::GetNewFunc, "eTriangleShape"},
    {743, 551, nullptr, nullptr, 0, true, &eHeightmapShape::GetNewFunc, "eHeightmapShape"},
};
// clang-format on
