#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/tests/GameCoreFixture.h"
#include "tools/testsupport/GroupWriter.h"

#include <vector>

// A dialog stand-in: an object in the instance table that notes its own visits.
class tDialog : public cObject
{
    SNOW_TYPE(tDialog)
public:
    explicit tDialog(cBase* owner) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        ++m_visits;
        m_lastReferrer = referrer;
        cObject::VisitReferences(flags, referrer, visit, context, mode);
    }

    int m_visits = 0;
    cBase* m_lastReferrer = nullptr;
};
SNOW_DEFINE_TYPE(tDialog, cObject, 731)

namespace {

using gctest::Visit;
using gctest::Note;

} // namespace

class gcLoadingScreenTest : public GameCoreTest
{
protected:
    gcLoadingScreen* NewScreen() { return static_cast<gcLoadingScreen*>(gcLoadingScreen::New(&m_pool, nullptr)); }

    cDynamicMemPool m_pool{"Loading/Cinematic", 0x20000, 0};
};

TEST_F(gcLoadingScreenTest, BuildsItsTwentyGroupsInOrderInItsOwnPool)
{
    gcLoadingScreen* screen = NewScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, screen);
    EXPECT_EQ(m_pool.GetOwner(), screen);
    EXPECT_TRUE(screen->GetDialog().IsNull());
    const unsigned int kGroupIds[] = {11, 17, 62, 139, 117, 136, 39,  65,  47, 407,
                                      40, 15, 58, 60,  70,  124, 172, 183, 31, 143};
    int count = 0;
    cGroup** groups = screen->GetGroups(&count);
    ASSERT_EQ(count, 20);
    int built = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const cType* type = cType::FromId(static_cast<int>(kGroupIds[i]));
        // A group class that is registered and creatable is there; one not built yet leaves a gap.
        if (type == nullptr || type->GetNewFunc() == nullptr) {
            EXPECT_EQ(groups[i], nullptr);
            continue;
        }
        ++built;
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetType()->GetTypeId(), kGroupIds[i]);
        EXPECT_EQ(groups[i]->GetOwner(), screen);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(groups[i]), &m_pool);
        EXPECT_EQ(groups[i]->IsEmbedded(), !groups[i]->IsManagedTypeExternal());
    }
    // The game's eight groups and the engine's sound data at least.
    EXPECT_GE(built, 9);
    EXPECT_NE(groups[3], nullptr);
    EXPECT_NE(groups[6], nullptr);
    EXPECT_NE(groups[19], nullptr);
    delete screen;
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    EXPECT_EQ(m_pool.GetOwner(), nullptr);
}

TEST_F(gcLoadingScreenTest, CopyingALoadingScreenChangesNothing)
{
    gcLoadingScreen* source = NewScreen();
    gcLoadingScreen* target = NewScreen();
    source->SetName("source");
    target->SetName("target");
    int count = 0;
    cGroup* before[gcLoadingScreen::kNumGroups];
    cGroup** groups = target->GetGroups(&count);
    for (int i = 0; i < count; ++i) {
        before[i] = groups[i];
    }
    target->AssignCopy(source);
    target->AssignCopy(nullptr);
    EXPECT_STREQ(target->GetName().Get(), "target");
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(groups[i], before[i]);
    }
    delete source;
    delete target;
}

TEST_F(gcLoadingScreenTest, VisitsItsGroupsThenItsDialog)
{
    gcLoadingScreen* screen = NewScreen();
    tDialog* dialog = new (&m_pool) tDialog(nullptr);
    ASSERT_TRUE(cManager::Add(dialog));
    std::vector<Visit> visits;

    // No dialog: the factory and its groups only.
    screen->VisitReferences(0x400, nullptr, Note, &visits, 0);
    const std::size_t groupVisits = visits.size();
    EXPECT_EQ(dialog->m_visits, 0);

    // A live dialog without the pass's bits is visited itself, with the loading screen as referrer.
    screen->SetDialog(cHandle(dialog));
    visits.clear();
    screen->VisitReferences(0x400, nullptr, Note, &visits, 0);
    EXPECT_EQ(dialog->m_visits, 1);
    EXPECT_EQ(dialog->m_lastReferrer, screen);
    ASSERT_EQ(visits.size(), groupVisits + 1);
    EXPECT_EQ(visits.back().referrer, screen);
    EXPECT_EQ(visits.back().object, dialog);
    EXPECT_TRUE(dialog->WasReferenceVisited(0x400));

    // Now that it carries the bit, the reference is only reported.
    visits.clear();
    screen->VisitReferences(0x400, nullptr, Note, &visits, 0);
    EXPECT_EQ(dialog->m_visits, 1);
    ASSERT_EQ(visits.size(), groupVisits + 1);
    EXPECT_EQ(visits.back().object, dialog);
    // Without a callback nothing more happens.
    screen->VisitReferences(0x400, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(dialog->m_visits, 1);

    // A stale handle visits the groups only.
    delete dialog;
    visits.clear();
    screen->VisitReferences(0x800, nullptr, Note, &visits, 0);
    EXPECT_EQ(visits.size(), groupVisits);
    delete screen;
}

TEST(gcGameGroups, KeepObjectsExactlyWhenTheManagedClassIsNotExternal)
{
    struct Case
    {
        cNewFunc newFunc;
        bool external;
    };
    const Case kCases[] = {
        {gcVariableGroup::GetNewFunc(), false},        {gcConstantGroup::GetNewFunc(), true},
        {gcExternalVariableGroup::GetNewFunc(), true}, {gcFunctionGroup::GetNewFunc(), true},
        {gcEnumerationGroup::GetNewFunc(), true},      {gcStateMachineGroup::GetNewFunc(), true},
        {gcEntityGroup::GetNewFunc(), false},          {gcRoomInstanceGroup::GetNewFunc(), false},
    };
    for (const Case& c : kCases) {
        cGroup* group = static_cast<cGroup*>(c.newFunc(nullptr, nullptr));
        ASSERT_NE(group, nullptr);
        SCOPED_TRACE(group->GetType()->GetTypeId());
        EXPECT_EQ(group->IsManagedTypeExternal(), c.external);
        EXPECT_EQ(group->IsEmbedded(), !c.external);
        EXPECT_EQ(group->GetFirstObject(), nullptr);
        delete group;
    }
    EXPECT_FALSE(gcVariableGroup::IsManagedTypeExternalStatic());
    EXPECT_TRUE(gcStateMachineGroup::IsManagedTypeExternalStatic());
}

TEST(gcGameGroups, ACopyTakesTheKeepObjectsMarkNotTheObjects)
{
    cDynamicMemPool pool("Groups", 0x4000, 0);
    gcConstantGroup source(nullptr);
    tDialog* object = new (&pool) tDialog(nullptr);
    ASSERT_TRUE(source.AddObject(object, cGUID(1, 2), false, false));
    gcConstantGroup target(nullptr);
    target.AssignCopy(&source);
    EXPECT_EQ(target.IsEmbedded(), source.IsEmbedded());
    // Each group keeps its own ring: both deleting one would free its objects twice.
    EXPECT_EQ(target.GetFirstObject(), nullptr);
    EXPECT_EQ(source.GetFirstObject(), object);
    // A group of another class copies nothing.
    gcVariableGroup variables(nullptr);
    variables.AssignCopy(&source);
    EXPECT_TRUE(variables.IsEmbedded());
    variables.AssignCopy(nullptr);
    EXPECT_TRUE(variables.IsEmbedded());
}

class gcGameGroupsFileTest : public GameCoreTest
{
protected:
    // Reads a group record (a block of version around cGroup's own block) into group; the file
    // position after the read goes to end.
    bool ReadGroup(cGroup& group, unsigned int version, unsigned int* end, std::size_t* expectedEnd)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        snowtools::WriteEmptyGroup(w, version);
        *expectedEnd = w.Position();
        w.U32(0xABCD1234u);
        w.EndFile();
        EXPECT_TRUE(Put("Groups/group.dat", w));
        cFile file;
        EXPECT_TRUE(file.Open("/Groups/group.dat"));
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            ok = group.Read(file, nullptr);
            *end = file.GetCurrentPos();
            outer.Skip();
        }
        file.Close(true);
        return ok;
    }
};

TEST_F(gcGameGroupsFileTest, ReadsItsListInsideABlockOfVersionOne)
{
    gcFunctionGroup group(nullptr);
    unsigned int end = 0;
    std::size_t expected = 0;
    EXPECT_TRUE(ReadGroup(group, 1, &end, &expected));
    EXPECT_EQ(end, expected);
    EXPECT_FALSE(ReadGroup(group, 2, &end, &expected));
    EXPECT_EQ(end, expected) << "another version is skipped whole";
}
