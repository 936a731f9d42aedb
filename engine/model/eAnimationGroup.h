#pragma once
// The group that holds a factory's animation clips; its data directory, file extension and external flag come from
// the clip's type record.

#include "engine/model/eAnimation.h"
#include "engine/render/material/eResourceGroupT.h"

class eAnimationGroup : public eResourceGroupT<eAnimation>
{
    SNOW_TYPE(eAnimationGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};
