#pragma once
// Shared set-up of the camera tests: a 16:9 console by default, no engine configuration unless a test
// makes one, and a configuration scope that removes itself.

#include "core/objects/eConfigBase.h"
#include "math/mFrustum.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <gtest/gtest.h>

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(eConfigBase::s_pInstance, nullptr);
        platform::settings::Reset();
        platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
    }
    void TearDown() override { platform::settings::Reset(); }
};

// The live engine configuration for the lifetime of the scope.
struct ConfigScope
{
    eConfigBase config{nullptr};
};

// The six bounds of an orthographic frustum.
struct OrthoBounds
{
    float n, f, l, r, t, b;
};

inline OrthoBounds Bounds(const mFrustum& frustum)
{
    OrthoBounds o;
    frustum.GetOrtho(&o.n, &o.f, &o.l, &o.r, &o.t, &o.b);
    return o;
}

inline float HorizontalFOV(const mFrustum& frustum)
{
    float h;
    float v;
    frustum.GetFOV(&h, &v);
    return h;
}

inline float VerticalFOV(const mFrustum& frustum)
{
    float h;
    float v;
    frustum.GetFOV(&h, &v);
    return v;
}
