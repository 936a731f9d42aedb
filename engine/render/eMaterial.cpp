/*
 * Starts the material switch's two remembered pointers at null.
 */
#include "engine/render/eMaterial.h"

const eMaterial* eMaterial::s_pLastMaterial = nullptr;
const eCamera* eMaterial::s_pLastVirtualTextureCamera = nullptr;
