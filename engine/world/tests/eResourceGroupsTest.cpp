// The groups of the scene's and the renderer's resource types: what each answers of its managed type, how it
// reads its record, how it is made and copied.

#include "engine/world/tests/WorldDataFixture.h"

#include "core/memory/cMemPool.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/world/scene/eSceneGroups.h"

using snowtools::ChunkFileWriter;

namespace {

// One row is what a single group class is expected to answer, and the first three tests walk the
// table, so a new group is covered by adding its row. The functions are kept as addresses and
// called inside the tests, so building the table asks nothing of the type system.
struct GroupRow
{
    const char* name;
    cNewFunc newGroup;
    const cType* (*groupType)();
    bool (*externalStatic)();
    unsigned int groupId;
    const cType* (*managedType)();
    unsigned int managedId;
    const char* directory;
    const char* extension;
    // Compared for equality with the managed type's flags, so a row gives the whole value and not
    // just the bits of interest.
    unsigned int flags;
    // Checked twice, against the class's static answer and against that of a made group;
    // IsEmbedded is expected to be the opposite.
    bool external;
    // Tells whether the managed type has a new function. It says nothing of the group, which can
    // be made in either case.
    bool creatable;
};

// The initializers are positional: the name and three addresses come from Group, and the remaining
// arguments fill the fields from groupId on. ROW(eRoomGroup, eRoom, 541, &eRoom::Type, 540, ...)
// gives name "eRoomGroup", groupId 541 and managedId 540. Reordering the fields of GroupRow means
// reordering the macro and its rows too.
#define ROW(Group, Managed, ...)                                                                                       \
    GroupRow                                                                                                           \
    {                                                                                                                  \
#Group, &Group::New, &Group::Type, &Group::IsManagedTypeExternalStatic, __VA_ARGS__                            \
    }

// clang-format off
const GroupRow kRows[] = {
    // The scene's groups.
    ROW(eRoomGroup, eRoom, 541, &eRoom::Type, 540, "Rooms", "rm", 3, true, true),
    ROW(ePortalGroup, ePortal, 543, &ePortal::Type, 542, "Portals", "prt", 3, true, true),
    ROW(eRoomSetGroup, eRoomSet, 547, &eRoomSet::Type, 546, "RoomSets", "rst", 3, true, true),
    ROW(eRoomEnvironmentGroup, eRoomEnvironment, 566, &eRoomEnvironment::Type, 565, "RoomEnvironments", "re", 0, false, true),
    ROW(eCameraEffectGroup, eCameraEffect, 433, &eCameraEffect::Type, 97, "CameraEffects", "cfx", 5, true, true),
    ROW(eLensFlareGroup, eLensFlare, 412, &eLensFlare::Type, 411, "LensFlares", "lfl", 1, true, true),
    ROW(eStaticLightGroup, eStaticLight, 80, &eStaticLight::Type, 74, "StaticLight", "lit", 0, false, false),
    ROW(eGeomTemplateGroup, eGeomTemplate, 31, &eGeomTemplate::Type, 32, "GeomTemplates", "gt", 5, true, false),
    ROW(eMeshGroup, eMesh, 15, &eMesh::Type, 14, "Meshes", "msh", 1, true, false),
    ROW(eNavMeshGroup, eNavMesh, 197, &eNavMesh::Type, 196, "NavMeshes", "nav", 4, false, true),
    ROW(ePathGroup, ePath, 25, &ePath::Type, 24, "Paths", "pth", 0, false, true),
    ROW(ePointGroup, ePoint, 68, &ePoint::Type, 67, "Points", "pnt", 0, false, true),
    // The renderer's groups.
    ROW(eTextureGroup, eTexture, 11, &eTexture::Type, 10, "Textures", "txr", 5, true, false),
    ROW(eMaterialGroup, eMaterial, 17, &eMaterial::Type, 16, "Materials", "mtl", 5, true, false),
    ROW(eMaterialSetGroup, eMaterialSet, 40, &eMaterialSet::Type, 35, "MaterialSets", "ms", 5, true, false),
    ROW(eSpriteGroup, eSprite, 62, &eSprite::Type, 61, "Sprites", "spr", 5, true, true),
    ROW(eFontGroup, eFont, 65, &eFont::Type, 64, "Fonts", "fnt", 5, true, true),
    ROW(eSkinGroup, eSkin, 70, &eSkin::Type, 69, "Skins", "skn", 5, true, true),
};
// clang-format on

#undef ROW

class ResourceGroupsTest : public WorldDataTest
{
protected:
    // Google Test builds a new fixture for each test, so the pool starts fresh; the groups made in
    // it are deleted before the test ends.
    cDynamicMemPool m_pool{"GroupTest", 0x10000, 0};
};

} // namespace

TEST_F(ResourceGroupsTest, EveryGroupAnswersFromItsManagedType)
{
    for (const GroupRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const cType* group = row.groupType();
        EXPECT_EQ(group->GetTypeId(), row.groupId);
        EXPECT_EQ(group->GetParentType(), cGroup::Type());
        EXPECT_EQ(group->GetFlags(), cGroup::kGroupTypeFlags);
        EXPECT_EQ(group->GetNewFunc(), row.newGroup);
        // The group's own type names no directory or extension. Those in the row belong to the
        // managed type and are asked of a made group further down.
        EXPECT_EQ(group->GetDataDirectory(), nullptr);
        EXPECT_EQ(group->GetFileExtension(), nullptr);
        // The lookup by id must lead back to the same type object, so two group classes sharing an
        // id could not both pass.
        EXPECT_EQ(cType::FromId(static_cast<int>(row.groupId)), group);

        // Abstract managed classes are made only through their kinds.
        const cType* managed = row.managedType();
        EXPECT_EQ(managed->GetTypeId(), row.managedId);
        EXPECT_EQ(managed->GetParentType(), cObject::Type());
        EXPECT_EQ(managed->GetFlags(), row.flags);
        EXPECT_EQ(managed->GetNewFunc() != nullptr, row.creatable);
        EXPECT_EQ(row.externalStatic(), row.external);

        cGroup* made = static_cast<cGroup*>(row.newGroup(&m_pool, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), group);
        EXPECT_EQ(made->GetManagedType(), managed);
        EXPECT_STREQ(made->GetDataDirectory(), row.directory);
        EXPECT_STREQ(made->GetFileExtension(), row.extension);
        EXPECT_EQ(made->IsManagedTypeExternal(), row.external);
        // Objects of a type that is not external are kept as listed by their group.
        EXPECT_EQ(made->IsEmbedded(), !row.external);
        EXPECT_EQ(made->GetFirstObject(), nullptr);
        delete made;
    }
}

TEST_F(ResourceGroupsTest, NewOnAnExhaustedPoolGivesNull)
{
    // A pool of its own, so that filling it leaves the fixture's pool usable.
    cDynamicMemPool small("GroupTestSmall", 0x1000, 0);
    cMemAllocator* allocator = small.GetAllocator();
    // Sizes halve from 1024 down to 4, and each is requested until the pool gives null. The large
    // blocks use up most of the space and the small ones the gaps, so afterwards not even 4 bytes
    // can be had and a group cannot fit.
    for (unsigned int size = 0x400; size >= 4; size /= 2) {
        while (allocator->Malloc(size, 4, "fill", 1) != nullptr) {
        }
    }
    for (const GroupRow& row : kRows) {
        EXPECT_EQ(row.newGroup(&small, nullptr), nullptr) << row.name;
    }
}

TEST_F(ResourceGroupsTest, GroupRecordsAreVersionOneBlocksAroundTheBaseRecord)
{
    // Outer version, inner (base record) version, words of a later layout after the inner block, result.
    const struct
    {
        uint32_t outer;
        uint32_t inner;
        // Puts one more word between the end of the inner block and the end of the outer one. The
        // read must still succeed and pass over it.
        bool more;
        bool ok;
    } cases[] = {
        {1, 2, false, true}, {0, 2, false, false}, {2, 2, false, false}, {1, 1, false, false}, {1, 2, true, true}};
    for (const GroupRow& row : kRows) {
        for (const auto& c : cases) {
            ChunkFileWriter w;
            w.Header();
            w.BeginBlock(c.outer);
            w.BeginBlock(c.inner);
            w.U8(0);
            w.EndBlock();
            if (c.more) {
                w.U32(0xA5A5A5A5u);
            }
            w.EndBlock();
            // Written outside both blocks, so it comes next only if Read leaves the file at the
            // end of the outer block. In the case with more data, stopping after the inner block
            // would give 0xA5A5A5A5 instead.
            w.U32(0x600DF00Du);
            cFile file;
            Open(w, &file);
            cGroup* group = static_cast<cGroup*>(row.newGroup(&m_pool, nullptr));
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->Read(file, &m_pool), c.ok) << row.name << " " << c.outer << "/" << c.inner;
            // Refused or read, the file is after the group's block.
            unsigned int next = 0;
            file.Read(next);
            EXPECT_EQ(next, 0x600DF00Du) << row.name << " " << c.outer << "/" << c.inner;
            delete group;
        }
    }
}

TEST_F(ResourceGroupsTest, ACopiedGroupStartsEmptySoOnlyItsSourceDeletesTheMembers)
{
    ePathGroup* source = static_cast<ePathGroup*>(ePathGroup::New(&m_pool, nullptr));
    ePathGroup* copy = static_cast<ePathGroup*>(ePathGroup::New(&m_pool, nullptr));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(copy, nullptr);
    // The path is made through the source and listed there, which gives the copy something it
    // could wrongly take over.
    cObject* path = source->CreateObject(ePath::Type(), cGUID(1, 2), &m_pool, false, true);
    ASSERT_NE(path, nullptr);

    // Were the member list copied as well, both groups would delete the same path when they go.
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetFirstObject(), nullptr);
    EXPECT_EQ(copy->IsEmbedded(), source->IsEmbedded());
    EXPECT_EQ(source->GetFirstObject(), path);
    // Each group deletes only its own members: the path once.
    delete copy;
    // Asked after the copy is gone and before the source goes: the count shows that deleting the
    // copy took nothing out of the source's list.
    EXPECT_EQ(source->GetNumObjects(), 1);
    // The source deletes the path with itself, so the test must not delete it again.
    delete source;
}
