/*
 * Binds one group template to three element types. Each class adds only its type registration and
 * inherits the template's constructors, so a change to shared behaviour belongs in eResourceGroupT
 * and reaches all three.
 */
#pragma once
// The groups that hold materials, material sets and skins in a factory.

#include "engine/render/material/eMaterial.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eResourceGroupT.h"
#include "engine/render/material/eSkin.h"

class eMaterialGroup : public eResourceGroupT<eMaterial>
{
    SNOW_TYPE(eMaterialGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eMaterialSetGroup : public eResourceGroupT<eMaterialSet>
{
    SNOW_TYPE(eMaterialSetGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};

class eSkinGroup : public eResourceGroupT<eSkin>
{
    SNOW_TYPE(eSkinGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};
