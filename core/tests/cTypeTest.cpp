/*
 * Checks the runtime type registry, in which each cType record holds an id, a parent, a creation
 * function, a data directory, a file extension and flags. Some tests register through
 * InitializeType, whose records stay in the shared table for the rest of the process, so they use
 * ids of their own or expect an earlier registration. Others call Initialize on local records to
 * study inheritance and child links apart from that table.
 */
#include "core/objects/cBase.h"
#include "core/memory/cMemPool.h"
#include "core/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(cType, RootIsRegisteredBeforeMain)
{
    ASSERT_TRUE(cType::s_bInitialized);
    const cType* root = cType::FromId(1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, cBase::Type());
    // The id doubles as the index into s_types, so looking up a type needs no search.
    EXPECT_EQ(root, &cType::s_types[1]);
    EXPECT_STREQ(root->GetName(), "cBase");
    EXPECT_STREQ(root->GetShortName(), "Base");
    EXPECT_EQ(root->GetParentType(), nullptr);
    // No creation function means that the root cannot be created through its type record.
    EXPECT_EQ(root->GetNewFunc(), nullptr);
    EXPECT_EQ(root->GetTypeId(), 1u);
}

TEST(cType, SecondRegistrationOfAnIdReturnsTheFirstRecordUnchanged)
{
    // Id 2 may already be registered when this runs, so the fields are read back and compared
    // later instead of being assumed.
    cType* first = cType::InitializeType(nullptr, nullptr, 2, cBase::Type(), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(first, nullptr);
    const unsigned int flags = first->GetFlags();
    const char* directory = first->GetDataDirectory();
    const cNewFunc newFunc = first->GetNewFunc();
    const cType* parent = first->GetParentType();

    // Every argument except the id is new, so any field taken from a second registration would
    // show up below.
    cType* second = cType::InitializeType("Other", "O", 2, tBase::Type(), &tBase::New, "Elsewhere", "xyz", 0x80);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetFlags(), flags);
    EXPECT_EQ(second->GetDataDirectory(), directory);
    EXPECT_EQ(second->GetNewFunc(), newFunc);
    EXPECT_EQ(second->GetParentType(), parent);
    EXPECT_EQ(second->GetTypeId(), 2u);
}

TEST(cType, RecordWaitingForItsClassTakesTheFirstCreationFunctionGiven)
{
    // A table registers a creatable class before its body exists; the class's own registration later
    // completes the same record, and nothing after that changes it.
    cType* table = cType::InitializeType(nullptr, nullptr, 720, cBase::Type(), nullptr, "Tables", "tbl", 5, true);
    // The final true in the call above marks the record as waiting for its creation function. Only
    // such a record accepts one later.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetNewFunc(), nullptr);
    EXPECT_TRUE(table->IsNewFuncPending());
    EXPECT_EQ(cType::InitializeType(nullptr, nullptr, 720, cBase::Type(), nullptr, nullptr, nullptr, 0), table);
    EXPECT_TRUE(table->IsNewFuncPending());

    // Only the creation function is taken over. The parent, directory and flags given here are
    // dropped in favour of the first registration's "Tables" and 5.
    cType* own = cType::InitializeType(nullptr, nullptr, 720, tBase::Type(), &tBase::New, "Elsewhere", "x", 1);
    EXPECT_EQ(own, table);
    EXPECT_EQ(own->GetNewFunc(), &tBase::New);
    EXPECT_FALSE(own->IsNewFuncPending());
    EXPECT_EQ(own->GetParentType(), cBase::Type());
    EXPECT_STREQ(own->GetDataDirectory(), "Tables");
    EXPECT_EQ(own->GetFlags(), 5u);
    // The record stopped waiting once it had a function, so a different one offered now is
    // ignored.
    EXPECT_EQ(cType::InitializeType(nullptr, nullptr, 720, cBase::Type(), &tDerived::New, nullptr, nullptr, 0), table);
    EXPECT_EQ(table->GetNewFunc(), &tBase::New);

    // A class registered without a creation function and not waiting for one stays uncreatable.
    cType* abstract = cType::InitializeType(nullptr, nullptr, 721, cBase::Type(), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(abstract, nullptr);
    EXPECT_FALSE(abstract->IsNewFuncPending());
    EXPECT_EQ(cType::InitializeType(nullptr, nullptr, 721, cBase::Type(), &tBase::New, nullptr, nullptr, 0), abstract);
    // The function offered above is refused because the first registration neither gave one nor
    // asked to wait.
    EXPECT_EQ(abstract->GetNewFunc(), nullptr);
    // Registered with its function at once: nothing pending.
    cType* built = cType::InitializeType(nullptr, nullptr, 722, cBase::Type(), &tBase::New, nullptr, nullptr, 0, true);
    EXPECT_FALSE(built->IsNewFuncPending());
}

TEST(cType, ChildInheritsDirectoryExtensionAndFlagsItDoesNotGive)
{
    cType parent;
    parent.Initialize(nullptr, nullptr, 10, nullptr, nullptr, "Meshes", "msh", 1);
    cType bare;
    // Null strings and zero flags count as not given and are taken from the parent, which must
    // therefore be initialised first. A child cannot ask for zero flags under a parent that has
    // some.
    bare.Initialize(nullptr, nullptr, 11, &parent, nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(bare.GetDataDirectory(), "Meshes");
    EXPECT_STREQ(bare.GetFileExtension(), "msh");
    EXPECT_EQ(bare.GetFlags(), 1u);

    cType own;
    own.Initialize(nullptr, nullptr, 12, &parent, nullptr, "Skins", "skn", 0x08);
    EXPECT_STREQ(own.GetDataDirectory(), "Skins");
    EXPECT_STREQ(own.GetFileExtension(), "skn");
    // Given flags replace the parent's and are not combined with them: the result is 0x08, not
    // 0x09.
    EXPECT_EQ(own.GetFlags(), 0x08u);

    // The per-class members pass theirs through.
    EXPECT_STREQ(tMeshLike::Type()->GetDataDirectory(), "Meshes");
    EXPECT_STREQ(tMeshLike::Type()->GetFileExtension(), "msh");
    EXPECT_TRUE(tMeshLike::Type()->IsExternal());
    EXPECT_FALSE(tBase::Type()->IsExternal());
}

TEST(cType, ChildrenFormACircularListInRegistrationOrder)
{
    cType parent;
    parent.Initialize(nullptr, nullptr, 20, nullptr, nullptr, nullptr, nullptr, 0);
    // Having no children is shown by null, but the sibling links are never null here: a record on
    // its own points to itself both ways.
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    EXPECT_EQ(parent.GetNextSibling(), &parent);
    EXPECT_EQ(parent.GetPrevSibling(), &parent);

    cType a, b, c;
    a.Initialize(nullptr, nullptr, 21, &parent, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(parent.GetFirstChild(), &a);
    EXPECT_EQ(a.GetNextSibling(), &a);
    b.Initialize(nullptr, nullptr, 22, &parent, nullptr, nullptr, nullptr, 0);
    c.Initialize(nullptr, nullptr, 23, &parent, nullptr, nullptr, nullptr, 0);

    // The parent keeps pointing to the oldest child, and each new one joins at the end of the
    // ring, just before it. Three children give a, b, c and back to a, so a walk must stop on
    // returning to its start.
    EXPECT_EQ(parent.GetFirstChild(), &a);
    EXPECT_EQ(a.GetNextSibling(), &b);
    EXPECT_EQ(b.GetNextSibling(), &c);
    EXPECT_EQ(c.GetNextSibling(), &a);
    EXPECT_EQ(a.GetPrevSibling(), &c);
    EXPECT_EQ(c.GetPrevSibling(), &b);
    EXPECT_EQ(b.GetPrevSibling(), &a);
}

TEST(cType, IsDerivedFromWalksTheParentChain)
{
    // A type counts as derived from itself, so the walk begins at the type and not at its parent.
    // A null target gives false, although the chain itself ends in null.
    EXPECT_TRUE(tDerived::Type()->IsDerivedFrom(tDerived::Type()));
    EXPECT_TRUE(tDerived::Type()->IsDerivedFrom(tBase::Type()));
    EXPECT_TRUE(tDerived::Type()->IsDerivedFrom(cBase::Type()));
    EXPECT_FALSE(tBase::Type()->IsDerivedFrom(tDerived::Type()));
    EXPECT_FALSE(tDerived::Type()->IsDerivedFrom(tMeshLike::Type()));
    EXPECT_FALSE(tDerived::Type()->IsDerivedFrom(nullptr));
}

TEST(cType, FromIdRejectsIdsOutsideTheTableAndUnregisteredIds)
{
    // Covers both sides of the valid range: negative ids, 0, the first values past the upper end
    // and the largest int.
    const int ids[] = {-2, -1, 0, 750, 751, 100000, 0x7FFFFFFF};
    for (int id : ids) {
        EXPECT_EQ(cType::FromId(id), nullptr) << id;
    }
    // 743 is registered by nothing in the core.
    EXPECT_EQ(cType::FromId(743), nullptr);
    EXPECT_EQ(cType::FromId(744), tBase::Type());
}

TEST(cType, PerClassMembersRegisterOnceWithTheirAncestry)
{
    const cType* type = tDerived::Type();
    ASSERT_NE(type, nullptr);
    // Type() hands out the record cached in s_pType, so repeated calls give the same pointer and
    // types can be compared by address.
    EXPECT_EQ(type, tDerived::s_pType);
    EXPECT_EQ(type, tDerived::Type());
    EXPECT_EQ(type->GetTypeId(), 745u);
    EXPECT_EQ(type->GetParentType(), tBase::Type());
    EXPECT_EQ(tBase::s_pType, tBase::Type());
    EXPECT_EQ(type->GetNewFunc(), tDerived::GetNewFunc());
    EXPECT_EQ(tDerived::GetNewFunc(), &tDerived::New);
    // A class that cannot be created reports null both from its static member and from its record,
    // so callers must check before calling the function.
    EXPECT_EQ(tAbstract::GetNewFunc(), nullptr);
    EXPECT_EQ(tAbstract::Type()->GetNewFunc(), nullptr);
    // A record may have no name, so GetName can return null and should not be printed unchecked.
    EXPECT_EQ(type->GetName(), nullptr);
    EXPECT_STREQ(tDerived::Type()->GetDataDirectory(), "TestData");
}
