#include "engine/render/material/eMaterialFamily.h"

SNOW_DEFINE_ABSTRACT_TYPE(eModelMtl, eGeomMtl, 19)
SNOW_DEFINE_ABSTRACT_TYPE(eHeightmapMtl, eGeomMtl, 81)
SNOW_DEFINE_ABSTRACT_TYPE(eParticleSystemMtl, eGeomMtl, 50)
SNOW_DEFINE_ABSTRACT_TYPE(eGeomTrailMtl, eGeomMtl, 54)
SNOW_DEFINE_ABSTRACT_TYPE(eWeatherEffectMtl, eGeomMtl, 403)
SNOW_DEFINE_ABSTRACT_TYPE(eSpriteMtl, eMaterial, 63)
