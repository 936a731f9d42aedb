/*
 * Checks the type registry for the trail, wake and curve effects against fixed ids. Each table row
 * pairs a template type with its instance type and takes the same path: find both by id, check
 * their parents, create an object of each through its factory and compare the type the object
 * reports. A template must also name its row's instance type.
 */
#include "core/objects/cType.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/model/effects/eGeomTrail.h"
#include "engine/model/effects/eGeomWake.h"
#include "engine/world/geometry/eDynamicGeom.h"

#include <gtest/gtest.h>

namespace {

TEST(GeomEffectTypes, EachTemplateAndInstanceIsCreatableUnderItsIdAndNamesItsInstance)
{
    const struct
    {
        int templateId;
        const cType* templateType;
        int instanceId;
        const cType* instanceType;
    } rows[] = {{53, eGeomTrailTemplate::Type(), 52, eGeomTrail::Type()},
                {598, eGeomWakeTemplate::Type(), 599, eGeomWake::Type()},
                {467, eGeomCurveTemplate::Type(), 468, eGeomCurve::Type()}};
    for (const auto& row : rows) {
        ASSERT_EQ(cType::FromId(row.templateId), row.templateType);
        ASSERT_EQ(cType::FromId(row.instanceId), row.instanceType);
        EXPECT_EQ(row.templateType->GetParentType(), eDynamicGeomTemplate::Type());
        EXPECT_EQ(row.instanceType->GetParentType(), eDynamicGeom::Type());
        // A type may come without a factory, so both pointers are checked before the calls below
        // go through them.
        ASSERT_NE(row.templateType->GetNewFunc(), nullptr);
        ASSERT_NE(row.instanceType->GetNewFunc(), nullptr);
        cBase* t = row.templateType->GetNewFunc()(nullptr, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetType(), row.templateType);
        EXPECT_EQ(static_cast<eGeomTemplate*>(t)->GetInstanceType(), row.instanceType);
        cBase* g = row.instanceType->GetNewFunc()(nullptr, nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetType(), row.instanceType);
        delete g;
        delete t;
    }
}

} // namespace
