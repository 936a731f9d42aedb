#include "engine/render/material/eMaterial.h"

const eMaterial* eMaterial::s_pLastMaterial = nullptr;
const eCamera* eMaterial::s_pLastVirtualTextureCamera = nullptr;
