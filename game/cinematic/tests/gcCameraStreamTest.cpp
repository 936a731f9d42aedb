// The camera's record in a save capture: what goes in, what comes back, what a restored camera looks at, and
// streams that end early.

#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "game/entity/core/gcEntity.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Compares without a tolerance, because the stream has to give back the very same floats. The text
// names the field when a check fails.
void ExpectVec(const mVec3& a, const mVec3& b, const char* what)
{
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.z, b.z) << what;
}

void ExpectScalar(const gcCamera::gcScalarMotion& a, const gcCamera::gcScalarMotion& b, const char* what)
{
    EXPECT_EQ(a.current, b.current) << what;
    EXPECT_EQ(a.target, b.target) << what;
    EXPECT_EQ(a.velocity, b.velocity) << what;
    EXPECT_EQ(a.accelFraction, b.accelFraction) << what;
    EXPECT_EQ(a.gain, b.gain) << what;
    EXPECT_EQ(a.maxSpeed, b.maxSpeed) << what;
}

// A template, so it takes any motion type whose current, target and velocity are vectors while its
// three rates are single numbers.
template <class M> void ExpectMotion3(const M& a, const M& b, const char* what)
{
    ExpectVec(a.current, b.current, what);
    ExpectVec(a.target, b.target, what);
    ExpectVec(a.velocity, b.velocity, what);
    EXPECT_EQ(a.accelFraction, b.accelFraction) << what;
    EXPECT_EQ(a.gain, b.gain) << what;
    EXPECT_EQ(a.maxSpeed, b.maxSpeed) << what;
}

// Distinct values in every stored field of a state.
void Fill(gcCamera::gcState& s, gcEntity* entity, float base)
{
    s.mode = gcCamera::kModeFollowWithAvoidance;
    s.bFollowBlend = true;
    s.bNearPullBack = true;
    // The base shifts the positions so that two filled states differ: with 7 the x here is 8, with
    // -3 it is -2.
    s.position = V3(base + 1, base + 2, base + 3);
    s.baseAngles = V3(10, -20, 5);
    s.eye = V3(base + 4, base + 5, base + 6);
    s.finalAngles = V3(30, 15, 0);
    s.clock = cTimeValue(123);
    s.blendTime = cTimeValue(456);
    s.lookOffset.current = V3(1, 2, 3);
    s.lookOffset.target = V3(4, 5, 6);
    s.lookOffset.velocity = V3(-1, -2, -3);
    s.lookOffset.SetRates(0.3f, 0.4f, 7.0f);
    gcCamera::gcEntityFollowState& f = s.follow;
    f.entity = cHandleT<gcEntity>(entity);
    f.nodeIndex = 3;
    f.bFixedHeading = true;
    f.bFreeAngle = true;
    f.bHoldHeight = true;
    // From here on each follow motion gets at least one value of its own, so a motion read back
    // into another's place shows up in ExpectState.
    f.heightOffset.current = 1.5f;
    f.heightOffset.SetRates(0.1f, 0.2f, 0.3f);
    f.targetHeight.target = 2.5f;
    f.desiredDistance = 6.5f;
    // Differs from the 2.0 the first test puts into the restored camera. This value is not saved,
    // so it must not turn up there.
    f.minDistance = 1.25f;
    f.minColliderRadius = 0.75f;
    f.distance.velocity = -0.5f;
    f.orbit.current = V3(45, -10, 0);
    f.directView.target = V3(-45, 10, 0);
    f.orbitRate.velocity = V3(1, 1, 0);
    f.framingOffset.current = V3(0, 5, 0);
    f.targetPoint = V3(base, base, base);
}

// Compares what the record carries, which is why minDistance is left out. Handles are compared by
// the entity they resolve to, so a restored handle has to find the same object again.
void ExpectState(const gcCamera::gcState& a, const gcCamera::gcState& b)
{
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.bFollowBlend, b.bFollowBlend);
    EXPECT_EQ(a.bNearPullBack, b.bNearPullBack);
    ExpectVec(a.position, b.position, "position");
    ExpectVec(a.baseAngles, b.baseAngles, "base angles");
    ExpectVec(a.eye, b.eye, "eye");
    ExpectVec(a.finalAngles, b.finalAngles, "final angles");
    EXPECT_EQ(static_cast<int>(a.clock), static_cast<int>(b.clock));
    EXPECT_EQ(static_cast<int>(a.blendTime), static_cast<int>(b.blendTime));
    ExpectMotion3(a.lookOffset, b.lookOffset, "look offset");
    const gcCamera::gcEntityFollowState& f = a.follow;
    const gcCamera::gcEntityFollowState& g = b.follow;
    EXPECT_EQ(f.entity.Get(), g.entity.Get());
    EXPECT_EQ(f.nodeIndex, g.nodeIndex);
    EXPECT_EQ(f.bFixedHeading, g.bFixedHeading);
    EXPECT_EQ(f.bFreeAngle, g.bFreeAngle);
    EXPECT_EQ(f.bHoldHeight, g.bHoldHeight);
    ExpectScalar(f.heightOffset, g.heightOffset, "height offset");
    ExpectScalar(f.targetHeight, g.targetHeight, "target height");
    EXPECT_EQ(f.desiredDistance, g.desiredDistance);
    ExpectScalar(f.distance, g.distance, "distance");
    EXPECT_EQ(f.minColliderRadius, g.minColliderRadius);
    ExpectMotion3(f.orbit, g.orbit, "orbit");
    ExpectMotion3(f.directView, g.directView, "direct view");
    ExpectMotion3(f.orbitRate, g.orbitRate, "orbit rate");
    ExpectMotion3(f.framingOffset, g.framingOffset, "framing offset");
    ExpectVec(f.targetPoint, g.targetPoint, "target point");
}

// A stream names objects by GUID: gives a scene entity one (re-filed under it) and marks it loaded.
gcEntity* Keyed(gcEntity* entity, unsigned int low)
{
    // The manager files objects by GUID, so the entity has to leave under its old one before the
    // GUID changes, and is added again under the new one.
    cManager::Remove(entity);
    entity->SetGUID(cGUID(0x89B, low));
    cManager::Add(entity);
    entity->AddFlags(cObject::kFlagLoaded);
    return entity;
}

// Writes into a 4096-byte buffer and trims it to the bytes used. An overflow fails here, where the
// cause is plain, and not later as a bad read. If bits is given, it receives the stream position,
// which counts bits and not bytes.
std::vector<unsigned char> Save(const gcCamera& camera, int* bits = nullptr)
{
    std::vector<unsigned char> buffer(4096);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    camera.Write(out);
    EXPECT_FALSE(out.HasOverflowed());
    if (bits != nullptr) {
        *bits = out.GetPosition();
    }
    buffer.resize(static_cast<std::size_t>(out.GetByteSize()));
    return buffer;
}

} // namespace

TEST(gcCameraStream, ANewestOfThreeStatesComesBackAsTheOnlyState)
{
    tCameraScene scene;
    gcEntity* hero = Keyed(scene.Entity(V3(0, 10, 0)), 1);
    gcEntity* listener = Keyed(scene.Entity(V3(0, 0, 0)), 2);

    gcCamera& saved = scene.Camera();
    // The first request replaces the camera's own state, which has not run yet, so three requests
    // leave three states. At 400 ticks apart they start at once, and the 1200 ticks run here are
    // well short of the 6000-tick blend, so none completes.
    for (int i = 0; i < 3; ++i) {
        saved.NewState(gcCamera::kModeLookFromPoint, cTimeValue(6000), cHandleT<gcEntity>()).position = V3(i, 0, 0);
        // Started, not yet blended in.
        saved.UpdateMotion(cTimeValue(400));
    }
    ASSERT_EQ(saved.GetStateCount(), 3);
    Fill(saved.GetTopState(), hero, 7.0f);
    // The oldest state gets other values than the newest, so a record that held the wrong one
    // would fail the comparison.
    Fill(saved.GetState(0), nullptr, -3.0f);
    saved.m_nCollisionMask = 0x12345678u;
    saved.m_nAvoidanceMask = 0;
    saved.m_fShake = 0.25f;
    saved.m_fieldOfView.current = 60.0f;
    saved.m_orthoSize.target = 3.0f;
    saved.m_fogStart.velocity = -2.0f;
    saved.m_fogEnd.maxSpeed = 9.0f;
    saved.m_fogColor.current = V3(0.25f, 0.5f, 0.75f);
    saved.m_weather.gain = 0.5f;
    saved.m_ambientTint.target = V3(1.2f, 1, 1);
    saved.m_bFlag = true;
    saved.m_bOrtho = true;
    saved.m_hEntity = cHandleT<gcEntity>(listener);
    eCamera& savedView = *saved.GetCamera();
    // The plane's D is the negated distance, so the restored camera has to report a far distance
    // of 321.
    savedView.m_frustum.planes[mFrustum::kFar].SetD(-321.0f);
    savedView.m_effects.m_slots[2].m_bEnabled = true;
    savedView.m_effects.m_slots[2].m_fWeight = 0.5f;

    const std::vector<unsigned char> bytes = Save(saved);

    gcCamera& restored = scene.Camera();
    restored.GetState(0).follow.minDistance = 2.0f;
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    restored.Read(in);
    EXPECT_FALSE(in.IsOverrun());

    ASSERT_EQ(restored.GetStateCount(), 1);
    ExpectState(restored.GetState(0), saved.GetTopState());
    // The minimum distance is not saved: state 0 keeps its own.
    EXPECT_EQ(restored.GetState(0).follow.minDistance, 2.0f);
    EXPECT_EQ(restored.m_nCollisionMask, 0x12345678u);
    EXPECT_EQ(restored.m_nAvoidanceMask, 0u);
    // Still set because reading runs no motion update; an update would have used the shake up and
    // left 0.
    EXPECT_EQ(restored.m_fShake, 0.25f);
    ExpectScalar(restored.m_fieldOfView, saved.m_fieldOfView, "field of view");
    ExpectScalar(restored.m_orthoSize, saved.m_orthoSize, "ortho size");
    ExpectScalar(restored.m_fogStart, saved.m_fogStart, "fog start");
    ExpectScalar(restored.m_fogEnd, saved.m_fogEnd, "fog end");
    ExpectMotion3(restored.m_fogColor, saved.m_fogColor, "fog colour");
    ExpectScalar(restored.m_weather, saved.m_weather, "weather");
    ExpectMotion3(restored.m_ambientTint, saved.m_ambientTint, "ambient tint");
    EXPECT_TRUE(restored.m_bFlag);
    EXPECT_TRUE(restored.m_bOrtho);
    // A restored camera counts as snapped, just as after a request without a blend time.
    EXPECT_TRUE(restored.m_bSnap);
    EXPECT_EQ(restored.m_hEntity.Get(), listener);
    EXPECT_TRUE(restored.GetCamera()->m_effects.m_slots[2].m_bEnabled);

    // The engine camera: the far plane in both frusta, and the restored view at the saved eye.
    const eCamera& view = *restored.GetCamera();
    EXPECT_EQ(restored.GetFarDistance(), 321.0f);
    eCamera expected = view;
    // Setting the same frustum again on a copy works out its world planes afresh. If they equal
    // the restored camera's planes, Read had already brought the world frustum in line with the
    // new far plane and view.
    expected.SetFrustum(view.m_frustum);
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        EXPECT_EQ(view.m_worldFrustum.planes[i].GetD(), expected.m_worldFrustum.planes[i].GetD()) << i;
    }
    // Checked before any update, so Read itself has to place the view at the saved eye.
    ExpectVec(restored.m_eyePosition, saved.GetTopState().eye, "eye position");
    ExpectVec(restored.m_viewAngles, saved.GetTopState().finalAngles, "view angles");
    ExpectVec(view.m_cameraToWorld.origin, saved.GetTopState().eye, "view origin");
    float h, p, r;
    view.m_cameraToWorld.GetHPR(&h, &p, &r);
    // These angles are recovered from the view matrix, hence the small tolerance, while the stored
    // ones above are compared exactly.
    EXPECT_NEAR(h, 30.0f, 1e-4f);
    EXPECT_NEAR(p, 15.0f, 1e-4f);
    EXPECT_NEAR(r, 0.0f, 1e-4f);
}

TEST(gcCameraStream, AFollowedEntityThatIsNotLoadedReadsAsNoneAndTheFollowWaits)
{
    tCameraScene scene;
    gcEntity* hero = Keyed(scene.Entity(V3(0, 10, 0)), 3);
    gcCamera& saved = scene.Camera();
    saved.Follow(cTimeValue(0), cHandleT<gcEntity>(hero));
    saved.UpdateMotion(cTimeValue(10));
    ASSERT_EQ(saved.GetTopState().follow.entity.Get(), hero);
    // Not loaded: a save names it, but a restore cannot take it.
    hero->ClearFlags(cObject::kFlagLoaded);
    const std::vector<unsigned char> bytes = Save(saved);

    gcCamera& restored = scene.Camera();
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    restored.Read(in);
    const gcCamera::gcState& state = restored.GetState(0);
    // The mode survives even though its entity does not, so the updates below run a follow that
    // has nothing to follow.
    EXPECT_EQ(state.mode, gcCamera::kModeFollow);
    EXPECT_EQ(state.follow.entity.Get(), nullptr);
    const mVec3 position = state.position;
    // Without an entity the follow has to hold its position; several updates would also bring out
    // a slow drift.
    for (int i = 0; i < 5; ++i) {
        restored.UpdateMotion(cTimeValue(10));
    }
    ExpectVec(restored.GetState(0).position, position, "position");
}

TEST(gcCameraStream, TheFixedHeadingFlagIsStoredTwiceAndTheSecondWins)
{
    gcCamera::gcEntityFollowState follow;
    follow.bFixedHeading = true;
    unsigned char buffer[1024] = {};
    cOutStream out(buffer, sizeof(buffer));
    follow.Write(out);
    // The position counts bits, and the second copy of the flag is the last bit written. If 17
    // bits had been written, this would be 16: byte 2, lowest bit.
    const int last = out.GetPosition() - 1;
    // Only the second copy cleared.
    buffer[last / 8] = static_cast<unsigned char>(buffer[last / 8] & ~(1u << (last % 8)));

    gcCamera::gcEntityFollowState read;
    cInStream in(buffer, out.GetByteSize());
    read.Read(in);
    EXPECT_FALSE(read.bFixedHeading);
    // The reader has to consume exactly as many bits as were written, or whatever follows this
    // record in a stream would be read out of step.
    EXPECT_EQ(in.GetPosition(), out.GetPosition());
}

TEST(gcCameraStream, AStreamThatEndsEarlyLeavesACameraThatStillUpdates)
{
    tCameraScene scene;
    scene.Rooms(2, 20.0f);
    gcCamera& saved = scene.Camera();
    saved.NewState(gcCamera::kModeFollow, cTimeValue(0), cHandleT<gcEntity>()).position = V3(5, 0, 0);
    saved.UpdateMotion(cTimeValue(10));
    int bits = 0;
    const std::vector<unsigned char> bytes = Save(saved, &bits);
    // The cuts leave nothing, a single byte, about a third, and all but the last byte, so the
    // stream runs out at the very start, in the middle and close to the end.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), bytes.size() / 3, bytes.size() - 1}) {
        gcCamera& restored = scene.Camera();
        cInStream in(bytes.data(), static_cast<int>(cut));
        restored.Read(in);
        EXPECT_TRUE(in.IsOverrun()) << cut;
        EXPECT_EQ(restored.GetStateCount(), 1);
        // No result is checked for these two updates: the point is that they run to the end on a
        // state that was only partly read.
        restored.UpdateMotion(cTimeValue(10));
        restored.UpdateEnvironment(cTimeValue(10), true);
    }
}

TEST(gcCameraStream, ANewestStateThatHadNotStartedShowsItsViewAfterReading)
{
    tCameraScene scene;
    gcCamera& saved = scene.Camera();
    saved.NewState(gcCamera::kModeLookFromPoint, cTimeValue(0), cHandleT<gcEntity>()).position = V3(10, 0, 0);
    // The first state is now 100 ticks old, under the 300 kept between starts, so the next request
    // begins at 100 - 300 = -200.
    saved.UpdateMotion(cTimeValue(100));
    // Asked for 100 ticks after the one below: it waits 200 more ticks, and the capture is taken meanwhile.
    gcCamera::gcState& late = saved.NewState(gcCamera::kModeLookFromPoint, cTimeValue(600), cHandleT<gcEntity>());
    late.position = V3(0, 20, 0);
    late.baseAngles = V3(90, 0, 0);
    // Guards the setup: with a clock at or above 0 the test would pass without covering a waiting
    // state.
    ASSERT_LT(static_cast<int>(saved.GetTopState().clock), 0);
    const std::vector<unsigned char> bytes = Save(saved);

    gcCamera& restored = scene.Camera();
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    restored.Read(in);
    ASSERT_EQ(restored.GetStateCount(), 1);
    // With nothing older to show, the restored state is the view from the first update on.
    restored.UpdateMotion(cTimeValue(10));
    // In a stack of two, a state with a negative clock weighs 0 and the older one shows. After
    // reading there is no older one, so the waiting state has to show its own view in full,
    // although 10 ticks do not bring its clock from -200 to 0.
    ExpectVec(restored.m_eyePosition, V3(0, 20, 0), "eye");
    ExpectVec(restored.m_viewAngles, V3(90, 0, 0), "view angles");
}
