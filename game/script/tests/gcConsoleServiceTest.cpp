// The console-service statements and values: their records, each operation's call into the console's
// services with its arguments and order, the remote channels kept to 0-3, the queries and the drive state.

#include "core/system/cReset.h"
#include "core/text/cLanguage.h"
#include "engine/render/video/eVideo.h"
#include "game/cinematic/gcCamera.h"
#include "game/script/console/gcDoConsoleOp.h"
#include "game/script/console/gcValConsoleInfo.h"
#include "game/script/console/gcValDriveStatus.h"
#include "game/script/console/gcValWiiSnapshot.h"
#include "game/script/media/gcDoPlay2dSound.h"
#include "game/script/media/gcDoPlayCinematic.h"
#include "game/script/media/gcDoPlayMovie.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "platform/disc/DVD.h"
#include "platform/disc/DVDControl.h"
#include "platform/os/OSControl.h"
#include "platform/remote/WPADControl.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VIControl.h"
#include "tools/testsupport/MediaConsoleWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ConsoleOpData;
using snowtools::NumberObject;
using snowtools::ScriptBase;
using snowtools::ScriptObject;
namespace sw = snowtools;

// What the video interface showed when the program asked to start another.
bool s_blackAtExecl = false;
int s_flushesAtExecl = 0;
void OnExit(platform::os::ExitRequest request, std::uint32_t)
{
    if (request == platform::os::ExitRequest::Execl) {
        s_blackAtExecl = platform::vi::IsBlack();
        s_flushesAtExecl = platform::vi::FlushCount();
    }
}

} // namespace

class gcConsoleServiceTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        platform::remote::Reset();
        platform::vi::Reset();
        platform::disc::ClearDriveScript();
        platform::os::ClearExitRequests();
        s_sysMenu = s_bSysMenu.load();
    }
    void TearDown() override
    {
        platform::remote::Reset();
        platform::vi::Reset();
        platform::disc::ClearDriveScript();
        platform::os::SetExitHandler(nullptr);
        platform::os::ClearExitRequests();
        s_bSysMenu.store(s_sysMenu);
        gcCamera::s_bPauseModeEnabled = false;
        ExpressionTest::TearDown();
    }

    float Op(const ConsoleOpData& d, uint32_t version = 5)
    {
        gcDoConsoleOp* op = Read<gcDoConsoleOp>(sw::ConsoleOpObject(d, version));
        return op != nullptr ? op->Evaluate() : -1.0f;
    }
    float Info(int32_t query, ScriptObject a = {})
    {
        gcValConsoleInfo* info = Read<gcValConsoleInfo>(sw::ConsoleInfoObject(query, std::move(a)));
        return info != nullptr ? info->Evaluate() : -1.0f;
    }

    bool s_sysMenu = false;
};

TEST_F(gcConsoleServiceTest, EveryClassReadsItsRecordFrameAndRefusesOtherVersions)
{
    const ScriptObject none = [](ChunkFileWriter& w) { w.NoObject(); };
    const struct
    {
        const char* name;
        int32_t typeId;
        uint32_t version;
        ScriptBase base;
        ScriptObject fields;
    } kClasses[] = {
        {"console op", sw::kConsoleOpTypeId, 5, ScriptBase::kAction,
         [=](ChunkFileWriter& w) {
             w.S32(31);
             sw::WriteDesiredValue(w, NumberObject(1.0f));
             w.S32(0);
             sw::WriteDesiredValue(w, {});
             none(w);
             none(w);
         }},
        {"console info", sw::kConsoleInfoTypeId, 2, ScriptBase::kValue,
         [=](ChunkFileWriter& w) {
             w.S32(7);
             w.S32(0);
             sw::WriteDesiredValue(w, {});
             none(w);
         }},
        {"drive status", sw::kDriveStatusTypeId, 1, ScriptBase::kValue, [](ChunkFileWriter& w) { w.S32(5); }},
        {"snapshot", sw::kWiiSnapshotTypeId, 3, ScriptBase::kAction,
         [=](ChunkFileWriter& w) {
             w.S32(3);
             w.S32(0);
             sw::WriteDesiredValue(w, {});
             none(w);
         }},
        {"2-D sound", sw::kPlay2dSoundTypeId, 9, ScriptBase::kAction,
         [](ChunkFileWriter& w) {
             w.S32(2);
             w.BeginBlock(1);
             w.BeginBlock(1);
             w.NoObject();
             w.EndBlock();
             w.BeginBlock(3);
             w.S32(7);
             sw::WriteRef(w, {});
             w.EndBlock();
             w.EndBlock();
             sw::WriteDesiredValue(w, {});
             w.S32(2);
             sw::WriteDesiredValue(w, {});
         }},
    };
    for (const auto& c : kClasses) {
        SCOPED_TRACE(c.name);
        ExpectFrameRefusals(c.typeId, c.version, c.base, c.fields);
    }
    ExpectDisabledFlag(sw::kConsoleOpTypeId, 1, [](ChunkFileWriter& w) { w.S32(0); });
    ExpectDisabledFlag(sw::kWiiSnapshotTypeId, 1, [](ChunkFileWriter& w) {
        w.S32(3);
        w.S32(0);
        sw::WriteDesiredValue(w, {});
        w.NoObject();
    });
}

TEST_F(gcConsoleServiceTest, CopiesOwnTheirArguments)
{
    ConsoleOpData d;
    d.operation = 32;
    d.a = NumberObject(0.25f);
    d.b = NumberObject(0.5f);
    d.c = NumberObject(0.75f);
    d.d = NumberObject(1.0f);
    gcDoConsoleOp* op = Read<gcDoConsoleOp>(sw::ConsoleOpObject(d));
    ASSERT_NE(op, nullptr);
    ExpectCopyOutlivesSource(op, [](cBase* copy) {
        auto* c = static_cast<gcDoConsoleOp*>(copy);
        EXPECT_EQ(c->m_nOperation, 32);
        EXPECT_EQ(c->m_a.Get()->Evaluate(), 0.25f);
        EXPECT_EQ(c->m_pD->Evaluate(), 1.0f);
        EXPECT_EQ(c->Evaluate(), 0.0f);
    });
    snowtools::PlayMovieData movie;
    movie.param = NumberObject(2.0f);
    movie.initiator = sw::EntitySelectorObject(1);
    gcDoPlayMovie* play = Read<gcDoPlayMovie>(sw::PlayMovieObject(movie));
    ASSERT_NE(play, nullptr);
    ExpectCopyOutlivesSource(play, [](cBase* copy) {
        auto* c = static_cast<gcDoPlayMovie*>(copy);
        EXPECT_EQ(c->m_param.Get()->Evaluate(), 2.0f);
        EXPECT_NE(static_cast<gcDesiredObject*>(c->m_pInitiator), nullptr);
    });
}

TEST_F(gcConsoleServiceTest, EveryOperationGivesZeroAndCallsItsServiceWithItsArguments)
{
    const struct
    {
        int32_t op;
        float a;
        const char* call; // the remote library call made on channel 2, or null
    } kRemote[] = {
        {31, 2.0f, "WPADDisconnect"},
        {34, 2.0f, "KPADStartMplsCalibration"},
        {35, 2.0f, "KPADStopMplsCalibration"},
    };
    for (const auto& c : kRemote) {
        SCOPED_TRACE(c.op);
        ConsoleOpData d;
        d.operation = c.op;
        d.a = NumberObject(c.a);
        EXPECT_EQ(Op(d), 0.0f);
        EXPECT_EQ(platform::remote::CountCalls(c.call, 2), 1);
    }

    // The speaker switch: B says on or off.
    ConsoleOpData speaker;
    speaker.operation = 37;
    speaker.a = NumberObject(1.0f);
    speaker.b = NumberObject(1.0f);
    EXPECT_EQ(Op(speaker), 0.0f);
    EXPECT_GT(platform::remote::CountCalls("WPADControlSpeaker", 1), 0);

    ConsoleOpData dimming;
    dimming.operation = 19;
    dimming.a = NumberObject(1.0f);
    EXPECT_EQ(Op(dimming), 0.0f);
    EXPECT_TRUE(platform::vi::DimmingEnabled());
    dimming.a = {};
    Op(dimming);
    EXPECT_FALSE(platform::vi::DimmingEnabled());

    ConsoleOpData pause;
    pause.operation = 15;
    pause.a = NumberObject(-3.0f);
    EXPECT_EQ(Op(pause), 0.0f);
    EXPECT_TRUE(gcCamera::s_bPauseModeEnabled);

    ConsoleOpData menu;
    EXPECT_EQ(Op(menu), 0.0f);
    EXPECT_TRUE(s_bSysMenu.load());

    ConsoleOpData data;
    data.operation = 36;
    EXPECT_EQ(Op(data), 0.0f);
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::ReturnToDataManager);

    // Codes that do nothing, the video-mode codes that change nothing, and negative codes.
    for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 16, 18, 20, 30, 38, 1000, -1, -31}) {
        SCOPED_TRACE(code);
        ConsoleOpData d;
        d.operation = code;
        d.a = NumberObject(1.0f);
        platform::remote::ClearCalls();
        EXPECT_EQ(Op(d), 0.0f);
        EXPECT_TRUE(platform::remote::Calls().empty());
        EXPECT_EQ(eVideo::s_videoMode, 1);
    }
    EXPECT_EQ(platform::os::ExitRequestCount(), 1);
}

TEST_F(gcConsoleServiceTest, RemoteChannelsOutsideZeroToThreeDoNothing)
{
    for (int32_t op : {31, 34, 35, 37}) {
        for (float channel : {4.0f, -1.0f, 1e10f}) {
            SCOPED_TRACE(std::to_string(op) + " on " + std::to_string(channel));
            platform::remote::ClearCalls();
            ConsoleOpData d;
            d.operation = op;
            d.a = NumberObject(channel);
            d.b = NumberObject(1.0f);
            EXPECT_EQ(Op(d), 0.0f);
            EXPECT_TRUE(platform::remote::Calls().empty());
        }
    }
    platform::remote::SetMplsCalibrationProgress(3, 0.5f);
    EXPECT_EQ(Info(28, NumberObject(3.0f)), 0.5f);
    platform::remote::ClearCalls();
    EXPECT_EQ(Info(28, NumberObject(4.0f)), 0.0f);
    EXPECT_EQ(Info(28, NumberObject(-1.0f)), 0.0f);
    EXPECT_TRUE(platform::remote::Calls().empty());
}

TEST_F(gcConsoleServiceTest, Version1DisconnectsChannelZeroAndVersion3EndsAfterA)
{
    ConsoleOpData d;
    d.operation = 31;
    d.a = NumberObject(2.0f);
    bool ok = false;
    gcDoConsoleOp* v1 = Read<gcDoConsoleOp>(sw::ConsoleOpObject(d, 1), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(v1->m_a.Get(), nullptr);
    v1->Evaluate();
    EXPECT_EQ(platform::remote::CountCalls("WPADDisconnect", 0), 1);

    // Whatever follows A in a version-3 block is passed over, even what a version-5 record would hold.
    d.trailing = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34};
    d.b = NumberObject(1.0f);
    {
        gcDoConsoleOp* op = Read<gcDoConsoleOp>(sw::ConsoleOpObject(d, 3), &ok);
        EXPECT_TRUE(ok);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nOperation, 31);
        ASSERT_NE(op->m_a.Get(), nullptr);
        EXPECT_EQ(op->m_a.Get()->Evaluate(), 2.0f);
        EXPECT_EQ(op->m_b.Get(), nullptr);
    }
}

TEST_F(gcConsoleServiceTest, TheMotionPlusMovieBlanksAndFlushesTheScreenThenStartsThePlayer)
{
    platform::os::SetExitHandler(OnExit);
    s_blackAtExecl = false;
    s_flushesAtExecl = -1;
    const int flushes = platform::vi::FlushCount();
    ConsoleOpData d;
    d.operation = 33;
    EXPECT_EQ(Op(d), 0.0f);
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Execl);
    EXPECT_TRUE(s_blackAtExecl);
    EXPECT_EQ(s_flushesAtExecl, flushes + 1);
    EXPECT_EQ(platform::os::LastExeclPath(), "/sys/mpls_movie/player.dol");
    EXPECT_EQ(platform::os::LastExeclArgs(), (std::vector<std::string>{"user_data", "", "ASPECT_RATIO_AUTO"}));
}

TEST_F(gcConsoleServiceTest, TheClearColourTakesRedGreenBlueAndAlphaFromTheArgumentsAlphaOpaqueWhenMissing)
{
    const eColor saved = eVideo::s_nClearColor;
    const struct
    {
        const char* what;
        ScriptObject a, b, c, d;
        unsigned int argb;
    } kCases[] = {
        {"all four", NumberObject(1.0f), NumberObject(0.0f), NumberObject(1.0f), NumberObject(0.0f), 0x00FF00FFu},
        {"none: opaque black", {}, {}, {}, {}, 0xFF000000u},
        {"clamped", NumberObject(2.0f), NumberObject(-1.0f), {}, NumberObject(1.0f), 0xFFFF0000u},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ConsoleOpData d;
        d.operation = 32;
        d.a = c.a;
        d.b = c.b;
        d.c = c.c;
        d.d = c.d;
        EXPECT_EQ(Op(d), 0.0f);
        EXPECT_EQ(eVideo::s_nClearColor.GetColor(), c.argb);
    }
    eVideo::s_nClearColor = saved;
}

TEST_F(gcConsoleServiceTest, QueriesAnswerFromTheConsolesState)
{
    const int languages[2] = {cLanguage::s_languages[0], cLanguage::s_languages[1]};
    cLanguage::s_languages[0] = 3;
    cLanguage::s_languages[1] = 5;
    const struct
    {
        int32_t query;
        float result;
    } kCases[] = {{0, 0.0f}, {1, 0.0f}, {2, 1.0f},  {3, 0.0f},  {4, 1.0f},  {5, 1.0f},  {6, 1.0f},  {7, 1.0f},
                  {8, 3.0f}, {9, 5.0f}, {10, 0.0f}, {25, 0.0f}, {26, 2.0f}, {29, 0.0f}, {-1, 0.0f}, {-26, 0.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Info(c.query), c.result);
    }
    cLanguage::s_languages[0] = languages[0];
    cLanguage::s_languages[1] = languages[1];

    for (const auto& [aspect, widescreen] :
         {std::pair{SC_ASPECT_RATIO_16x9, 1.0f}, std::pair{SC_ASPECT_RATIO_4x3, 0.0f}}) {
        platform::settings::SetAspectRatio(aspect);
        EXPECT_EQ(Info(27), widescreen);
    }
    platform::settings::Reset();

    // Version 1 holds only the query.
    bool ok = false;
    gcValConsoleInfo* v1 = Read<gcValConsoleInfo>(sw::ConsoleInfoObject(26, {}, 1), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(v1->Evaluate(), 2.0f);
}

TEST_F(gcConsoleServiceTest, DriveStatusComparesTheDrivesStateWhichIsFetchedEveryTime)
{
    gcValDriveStatus* ready = Read<gcValDriveStatus>(sw::DriveStatusObject(5));
    gcValDriveStatus* coverOpen = Read<gcValDriveStatus>(sw::DriveStatusObject(2));
    gcValDriveStatus* outside = Read<gcValDriveStatus>(sw::DriveStatusObject(6));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(ready->Evaluate(), 1.0f);
    EXPECT_EQ(coverOpen->Evaluate(), 0.0f);

    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 2);
    EXPECT_EQ(ready->Evaluate(), 0.0f);
    EXPECT_EQ(coverOpen->Evaluate(), 1.0f);
    EXPECT_EQ(ready->Evaluate(), 1.0f);

    // A status outside 0 to 5 is never met, but the drive is still asked.
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 1);
    EXPECT_EQ(outside->Evaluate(), 0.0f);
    EXPECT_EQ(ready->Evaluate(), 1.0f);

    gcValDriveStatus* made = static_cast<gcValDriveStatus*>(gcValDriveStatus::GetNewFunc()(&m_pool.pool, nullptr));
    EXPECT_EQ(made->Evaluate(), 1.0f) << "made without data it asks whether the drive is ready";
    delete made;
}

TEST_F(gcConsoleServiceTest, TheSnapshotEvaluatesAForEveryOperationOnTheEmptyBoard)
{
    for (int32_t op : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}) {
        SCOPED_TRACE(op);
        gcValWiiSnapshot* snapshot = Read<gcValWiiSnapshot>(sw::WiiSnapshotObject(op, xWrite::Probe(4.0f)));
        ASSERT_NE(snapshot, nullptr);
        tProbe::s_evaluations = 0;
        EXPECT_EQ(snapshot->Evaluate(), 0.0f);
        EXPECT_EQ(tProbe::s_evaluations, 1);
    }
    gcValWiiSnapshot* made = static_cast<gcValWiiSnapshot*>(gcValWiiSnapshot::GetNewFunc()(&m_pool.pool, nullptr));
    EXPECT_EQ(made->m_nOperation, gcValWiiSnapshot::kNumFriends);
    EXPECT_EQ(made->Evaluate(), 0.0f);
    delete made;
}

TEST_F(gcConsoleServiceTest, MediaRecordsRefuseOtherVersions)
{
    for (uint32_t version : {1u, 6u}) {
        bool ok = true;
        Read<gcDoPlayCinematic>(sw::PlayCinematicObject({}, version), &ok);
        EXPECT_FALSE(ok) << version;
    }
    for (uint32_t version : {7u, 10u}) {
        bool ok = true;
        Read<gcDoPlay2dSound>(sw::Play2dSoundObject({}, version), &ok);
        EXPECT_FALSE(ok) << version;
    }
    bool ok = true;
    Read<gcDoPlayMovie>(sw::PlayMovieObject({}, 5), &ok);
    EXPECT_FALSE(ok);
}
