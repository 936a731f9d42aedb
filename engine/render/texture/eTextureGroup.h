#pragma once
// The group that holds textures of every kind in a factory.

#include "engine/render/material/eResourceGroupT.h"
#include "engine/render/texture/eTexture.h"

class eTextureGroup : public eResourceGroupT<eTexture>
{
    SNOW_TYPE(eTextureGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};
