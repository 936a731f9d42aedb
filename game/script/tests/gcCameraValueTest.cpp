// The camera values (the camera's script variables under the lock flag, whether a camera is found, the two
// values that report nothing) and the cinematic value's two queries.

#include "game/cinematic/gcStreamedCinematicConfig.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/script/camera/gcValCameraVariable.h"
#include "game/script/camera/gcValCinematicInfo.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tests/CameraActionTest.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

class gcCameraValueTest : public CameraActionTest
{
protected:
    void SetUp() override
    {
        CameraActionTest::SetUp();
        m_mapFlags = Scene().GetMap()->GetStateFlags();
    }
    void TearDown() override
    {
        Scene().GetMap()->SetStateFlags(m_mapFlags);
        CameraActionTest::TearDown();
    }

    gcValCameraVariable* Variable(int property, uint8_t lock = 0)
    {
        snowtools::CameraVariableData d;
        d.camera = FirstViewport();
        d.lock = lock;
        d.property = property;
        return Read<gcValCameraVariable>([&](ChunkFileWriter& w) { snowtools::WriteCameraVariable(w, d); });
    }
    gcValCameraIsValid* IsValid(int kind)
    {
        snowtools::CameraSelectorData camera;
        camera.kind = kind;
        return Read<gcValCameraIsValid>([&](ChunkFileWriter& w) { snowtools::WriteCameraIsValid(w, camera); });
    }
    gcValCinematicInfo* Info(int query, snowtools::ArgumentData a = {}, snowtools::ArgumentData b = {},
                             cBase* owner = nullptr, uint32_t version = 2)
    {
        snowtools::CinematicInfoData d;
        d.version = version;
        d.query = query;
        d.a = a;
        d.b = b;
        return Read<gcValCinematicInfo>([&](ChunkFileWriter& w) { snowtools::WriteCinematicInfo(w, d); }, nullptr,
                                        owner);
    }

    // Reads the record write writes into first (over the object first holds, of the record's class), then
    // a number value of 7.0 written after it; the first read's result. The number value must come out
    // whole, the file standing after it.
    bool ReadBeforeANumber(const Body& write, gcExpression*& first)
    {
        ChunkFileWriter w;
        w.BeginFile();
        write(w);
        snowtools::WriteNumberValue(w, 7.0f);
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/pair.dat", w).c_str()));
        const gcExpression* before = first;
        gcExpression* second = nullptr;
        bool ok = false;
        {
            cReadBlock outer(file, 1);
            ok = outer.ReadBase(&m_actionPool, nullptr, first);
            EXPECT_TRUE(outer.ReadBase(&m_actionPool, nullptr, second));
            EXPECT_EQ(file.GetCurrentPos(), end) << "the reader is out of step";
        }
        file.Close(true);
        if (first != before) {
            m_actions.emplace_back(first);
        }
        m_actions.emplace_back(second);
        const auto* number = dcast<const gcValNumber*>(static_cast<const cBase*>(second));
        EXPECT_NE(number, nullptr) << "the record after the first was not read";
        if (number != nullptr) {
            EXPECT_EQ(number->Evaluate(), 7.0f);
        }
        return ok;
    }

    unsigned int m_mapFlags = 0;
};

TEST_F(gcCameraValueTest, VariablesReadAnyLockAndWriteOnlyUnderTheirOwn)
{
    gcCamera& camera = Camera(0);
    gcCamera::gcState& top = camera.GetTopState();
    top.follow.desiredDistance = 6.0f;
    top.lookOffset.current.x = 12.5f;

    // The preferred distance reads whatever the lock; a write with the other lock state is refused.
    camera.m_bFlag = true;
    gcValCameraVariable* unlocked = Variable(12, 0);
    EXPECT_EQ(Run(unlocked), 6.0f);
    unlocked->Set(9.0f);
    EXPECT_EQ(top.follow.desiredDistance, 6.0f);
    gcValCameraVariable* locked = Variable(12, 1);
    locked->Set(9.0f);
    EXPECT_EQ(Run(unlocked), 9.0f);
    camera.m_bFlag = false;

    // Flags take any number but 0.0 (a NaN too) as set.
    struct FlagCase
    {
        int property;
        float value;
        float reads;
    };
    const FlagCase kFlags[] = {
        {8, 0.5f, 1.0f},   {8, 0.0f, 0.0f},  {21, std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {22, -3.0f, 1.0f}, {22, 0.0f, 0.0f},
    };
    for (const FlagCase& c : kFlags) {
        gcValCameraVariable* flag = Variable(c.property);
        flag->Set(c.value);
        EXPECT_EQ(Run(flag), c.reads) << c.property << " " << c.value;
    }

    // Current values read but do not take a set; properties outside the table read 0.0 and take nothing.
    gcValCameraVariable* current = Variable(13);
    current->Set(40.0f);
    EXPECT_EQ(Run(current), 12.5f);
    EXPECT_EQ(top.lookOffset.current.x, 12.5f);
    for (int property : {33, -1}) {
        gcValCameraVariable* outside = Variable(property);
        outside->Set(1.0f);
        EXPECT_EQ(Run(outside), 0.0f) << property;
    }

    // No camera: 0.0, and a set goes nowhere.
    snowtools::CameraVariableData none;
    none.camera.kind = 8;
    none.property = 12;
    auto* missing = Read<gcValCameraVariable>([&](ChunkFileWriter& w) { snowtools::WriteCameraVariable(w, none); });
    EXPECT_EQ(Run(missing), 0.0f);
    missing->Set(1.0f);
}

TEST_F(gcCameraValueTest, ACameraIsValidWhereTheSelectorFindsOne)
{
    EXPECT_EQ(Run(IsValid(1)), 1.0f);
    EXPECT_EQ(Run(IsValid(7)), 1.0f);
    EXPECT_EQ(Run(IsValid(8)), 0.0f);
    EXPECT_EQ(Run(IsValid(-1)), 0.0f);
    // The current camera exists only while a camera updates or pushes a state, as when its notices run.
    gcValCameraIsValid* current = IsValid(6);
    EXPECT_EQ(Run(current), 0.0f);
    gcCamera::s_pCurCamera = &Camera(2);
    EXPECT_EQ(Run(current), 1.0f);
    gcCamera::s_pCurCamera = nullptr;
}

TEST_F(gcCameraValueTest, ANestedBlockThatClaimsTooMuchLeavesTheRecordsAfterItsHolderToBeRead)
{
    // A selector block whose end lies past the file sends the file to its end; a refused one whose end lies
    // in the next record sends the file there. Either way the holder's fields after it are not its own.
    snowtools::CameraSelectorData pastTheFile = FirstViewport();
    pastTheFile.extraEnd = 0x10000000u;
    snowtools::CameraSelectorData intoTheNext = FirstViewport();
    intoTheNext.version = 2;
    intoTheNext.extraEnd = 24;
    for (const auto& selector : {pastTheFile, intoTheNext}) {
        SCOPED_TRACE(selector.version == 2 ? "into the next record" : "past the file");
        // A variable read over one that holds a lock state and a property keeps both.
        gcExpression* variable = Variable(12, 1);
        snowtools::CameraVariableData damaged;
        damaged.camera = selector;
        damaged.property = 5;
        EXPECT_FALSE(
            ReadBeforeANumber([&](ChunkFileWriter& w) { snowtools::WriteCameraVariable(w, damaged); }, variable));
        auto* read = static_cast<gcValCameraVariable*>(variable);
        EXPECT_TRUE(read->bLockState);
        EXPECT_EQ(read->nProperty, 12);

        gcExpression* valid = nullptr;
        EXPECT_FALSE(ReadBeforeANumber([&](ChunkFileWriter& w) { snowtools::WriteCameraIsValid(w, selector); }, valid));
    }

    // The cinematic value's first argument: the second is not read from beyond it.
    snowtools::CinematicInfoData info;
    info.query = 1;
    info.a = Arg(1.0f);
    info.a.extraEnd = 0x10000000u;
    info.b = Arg(2.0f);
    gcExpression* cinematic = nullptr;
    EXPECT_FALSE(ReadBeforeANumber([&](ChunkFileWriter& w) { snowtools::WriteCinematicInfo(w, info); }, cinematic));
    ASSERT_NE(cinematic, nullptr);
    EXPECT_EQ(static_cast<gcValCinematicInfo*>(cinematic)->nQuery, 1);
}

TEST_F(gcCameraValueTest, TheRetiredValuesReadZeroAndTakeNothing)
{
    Camera(0).m_viewAngles.Set(45.0f, 0.0f, 0.0f);
    bool ok = false;
    auto* value = Read<gcValCameraValue>([](ChunkFileWriter& w) { snowtools::WriteCameraValue(w); }, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Run(value), 0.0f);
    auto* follow = Read<gcValCameraFollowEntity3rdVariable>(
        [](ChunkFileWriter& w) { snowtools::WriteCameraFollowEntity3rdVariable(w); }, &ok);
    EXPECT_TRUE(ok);
    follow->Set(5.0f);
    EXPECT_EQ(Run(follow), 0.0f);
    // Each takes its one version only.
    Read<gcValCameraValue>([](ChunkFileWriter& w) { snowtools::WriteCameraValue(w, 2); }, &ok);
    EXPECT_FALSE(ok);
    Read<gcValCameraFollowEntity3rdVariable>(
        [](ChunkFileWriter& w) { snowtools::WriteCameraFollowEntity3rdVariable(w, 3); }, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(gcCameraValueTest, QueryZeroTellsWhetherAFullScreenStreamedCinematicShows)
{
    gcMap* map = Scene().GetMap();
    const unsigned int rest = map->GetStateFlags() & ~0x205000u;
    struct Case
    {
        unsigned int flags;
        float result;
    };
    const Case kCases[] = {
        {0x4000u, 0.0f}, {0x1000u, 0.0f}, {0x5000u, 1.0f}, {0x200000u, 1.0f}, {0x0u, 0.0f},
    };
    gcValCinematicInfo* v2 = Info(0);
    gcValCinematicInfo* v1 = Info(1, Arg(0.0f), Arg(0.0f), nullptr, 1);
    EXPECT_EQ(v1->nQuery, 0);
    for (const Case& c : kCases) {
        map->SetStateFlags(rest | c.flags);
        EXPECT_EQ(Run(v2), c.result) << std::hex << c.flags;
        EXPECT_EQ(Run(v1), c.result) << std::hex << c.flags;
    }
    EXPECT_EQ(Run(Info(2)), 0.0f);
}

TEST_F(gcCameraValueTest, QueryOneReadsTheConfigurationOfTheRegionHoldingTheValue)
{
    gcStreamedCinematicConfigGroup* mapGroup = Scene().GetMap()->AddStreamedCinematicGroup();
    ASSERT_NE(mapGroup, nullptr);
    mapGroup->AddEntry(cGUID(0x5C, 1), true, false);
    mapGroup->AddEntry(cGUID(0, 0), true, false);
    mapGroup->AddEntry(cGUID(0, 7), true, false);
    gcRegion* region = Scene().GetRegion(0);
    gcStreamedCinematicConfigGroup* regionGroup = region->AddStreamedCinematicGroup();
    ASSERT_NE(regionGroup, nullptr);
    regionGroup->AddEntry(cGUID(0, 0), true, false);

    struct Case
    {
        float a;
        float b;
        float result;
    };
    // Group 0 of the map: a cinematic, none, one named by its low word alone.
    const Case kCases[] = {
        {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.9f, 2.0f, 1.0f},  {-1.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(Info(1, Arg(c.a), Arg(c.b))), c.result) << c.a << " " << c.b;
    }
    // A value of the region's script reads the region's list: its entry 0 names nothing.
    EXPECT_EQ(Run(Info(1, Arg(0.0f), Arg(0.0f), region)), 0.0f);
    EXPECT_EQ(Run(Info(1, Arg(0.0f), Arg(0.0f), Scene().GetMap())), 1.0f);
}

} // namespace
