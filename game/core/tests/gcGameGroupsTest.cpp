#include "core/objects/cGroup.h"
#include "core/objects/cObject.h"
#include "game/core/gcGameGroups.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcVariable.h"

#include <gtest/gtest.h>

#include <cstring>

// The groups of the script definitions manage the definitions' own classes: objects a group makes
// are of the class itself, named from its directory and extension.
TEST(gcGameGroups, TheScriptDefinitionGroupsManageTheirClasses)
{
    struct Case
    {
        cNewFunc newGroup;
        unsigned int groupId;
        const cType* managed;
        const char* directory;
        const char* extension;
        bool external;
    };
    const Case kCases[] = {
        {gcEnumerationGroup::GetNewFunc(), 172, gcEnumeration::Type(), "Enumerations", "enu", true},
        {gcConstantGroup::GetNewFunc(), 124, gcConstant::Type(), "Constants", "k", true},
        {gcVariableGroup::GetNewFunc(), 122, gcVariable::Type(), "Variables", "kv", false},
        {gcExternalVariableGroup::GetNewFunc(), 359, gcExternalVariable::Type(), "External Variables", "ekv", true},
        {gcFunctionGroup::GetNewFunc(), 117, gcFunction::Type(), "Functions", "fn", true},
    };
    cDynamicMemPool pool("Definition groups", 0x8000, 0);
    for (const Case& c : kCases) {
        auto* group = static_cast<cGroup*>(c.newGroup(&pool, nullptr));
        ASSERT_NE(group, nullptr);
        SCOPED_TRACE(c.groupId);
        EXPECT_EQ(group->GetType()->GetTypeId(), c.groupId);
        EXPECT_EQ(group->GetType()->GetFlags(), cGroup::kGroupTypeFlags);
        EXPECT_EQ(group->GetManagedType(), c.managed);
        EXPECT_STREQ(group->GetDataDirectory(), c.directory);
        EXPECT_STREQ(group->GetFileExtension(), c.extension);
        EXPECT_EQ(group->IsManagedTypeExternal(), c.external);
        EXPECT_EQ(group->IsEmbedded(), !c.external);
        cObject* object = group->CreateObject(c.managed, cGUID(1, 2), &pool, false, false);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsExactlyA(c.managed));
        EXPECT_EQ(group->GetFirstObject(), object);
        delete group;
    }
    EXPECT_FALSE(gcVariableGroup::IsManagedTypeExternalStatic());
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
}
