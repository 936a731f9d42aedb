// Animation clips from data: every field of the block, refused versions, morph frames only in clips that have them,
// clips whose streams, indices or counts sampling could not walk, copies, and the clips' group.

#include "engine/model/eAnimationGroup.h"
#include "engine/model/tests/AnimationTestSupport.h"

#include <functional>
#include <string>

using snowtools::AnimationData;
using snowtools::AnimationNodeKeys;
using snowtools::AnimationOffsets;
using snowtools::ChunkFileWriter;

namespace {

using AnimationReadTest = AnimationFixture;

// Three key frames, three nodes: one keyed per frame, one constant, one without scale. Rotations and scales run
// through index arrays, translations do not; three morph frames.
AnimationData EveryField()
{
    // The counts have to agree, because reading checks each stream against flags and frames.
    // Rotations need 3 entries for keyed node 0, 1 for constant node 1 and 3 for keyed node 2, so
    // 7 in all. Changing a flag or the frame count here means resizing the streams with it.
    AnimationData d;
    d.name = "Walk";
    d.ticksPerFrame = 10;
    // With key frames at 0, 10 and 20, this is the longest length three frames allow.
    d.length = 20;
    d.frameCount = 3;
    d.looping = false;
    d.hasScale = true;
    d.hasMorphs = true;
    d.translationUnit = 0.5f;
    d.scaleUnit = 0.25f;
    // 0x07 marks all three channels constant, one entry each. 0x08 marks a node without scale,
    // which contributes nothing to the scale stream while its rotation and translation stay keyed
    // per frame.
    d.nodeFlags = {0x00, 0x07, 0x08};
    d.rotations = {{0, 0, 0, 16384}, {100, -200, 300, 16000}, {-5, 6, -7, 8}, {16384, 0, 0, 0}};
    // Seven entries in node order: 0, 1, 2 for node 0's frames, 3 for the constant node, then 1,
    // 1, 0 for node 2. Entries may repeat, so four pooled rotations serve seven slots.
    d.rotationIndices = {0, 1, 2, 3, 1, 1, 0};
    d.translations = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {-1, -2, -3}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}};
    d.scales = {{4, 4, 4}, {8, -8, 8}};
    // Four entries rather than seven: three for node 0, one for node 1, none for node 2, whose
    // 0x08 flag drops scale.
    d.scaleIndices = {0, 1, 1, 0};
    // Each pair is the first entry and the count within the target and weight arrays. Frame 0
    // takes entries 0 and 1, frame 1 takes entry 2, and frame 2 is empty. Its first entry, 3,
    // equals the array size, which is accepted because nothing is read there.
    d.morphFrames = {{0, 2}, {2, 1}, {3, 0}};
    d.morphTargets = {1, 5, 31};
    d.morphWeights = {4096, -2048, 1};
    return d;
}

// Two nodes over three key frames, looping, with morphs: node 0 keyed per frame, node 1 constant.
AnimationData Base(bool indexed)
{
    // Starting point for the tests that patch one thing. Unindexed, each stream holds 3 + 1 = 4
    // entries, so a single entry added or removed already breaks the match with the flags.
    AnimationData d;
    d.ticksPerFrame = 10;
    d.length = 20;
    d.frameCount = 3;
    d.hasMorphs = true;
    std::vector<AnimationNodeKeys> nodes(2);
    nodes[0].rotations = {{0, 0, 0, 16384}, {0, 0, 100, 16000}, {0, 0, 0, 16384}};
    nodes[0].translations = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    nodes[0].scales = {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}};
    nodes[1].flags = 0x07;
    nodes[1].rotations = {{0, 0, 0, 16384}};
    nodes[1].translations = {{0, 5, 0}};
    nodes[1].scales = {{1, 1, 1}};
    snowtools::SetAnimationNodes(d, nodes, indexed);
    // Frames may share entries: frame 2 covers entries 0 and 1, which frames 0 and 1 also use.
    // Both arrays therefore need at least two entries.
    d.morphFrames = {{0, 1}, {1, 1}, {0, 2}};
    d.morphTargets = {3, 4};
    d.morphWeights = {4096, 2048};
    return d;
}

// A clip of count nodes whose channels are all constant.
AnimationData ConstantNodes(int count)
{
    // One entry per channel and node suffices whatever the frame count, so callers can set the
    // frame count to 0 and still have matching streams.
    AnimationData d;
    std::vector<AnimationNodeKeys> nodes(static_cast<std::size_t>(count));
    for (AnimationNodeKeys& node : nodes) {
        node.flags = 0x07;
        node.rotations = {{0, 0, 0, 16384}};
        node.translations = {{0, 0, 0}};
        node.scales = {{1, 1, 1}};
    }
    snowtools::SetAnimationNodes(d, nodes, false);
    return d;
}

// The state of a new clip, and also the state a failed read must leave behind. Looping is the one
// flag that is true when empty.
void ExpectEmpty(const eAnimation& clip)
{
    EXPECT_EQ(clip.m_nLength, 0);
    EXPECT_EQ(clip.m_nTicksPerFrame, 0);
    EXPECT_EQ(clip.m_nFrameCount, 0);
    EXPECT_EQ(clip.m_nNodeCount, 0);
    EXPECT_TRUE(clip.m_bLooping);
    EXPECT_FALSE(clip.m_bPartialOnly);
    EXPECT_FALSE(clip.m_bHasScale);
    EXPECT_FALSE(clip.m_bHasMorphs);
    EXPECT_EQ(clip.m_nodeFlags.GetSize(), 0);
    EXPECT_EQ(clip.m_rotationKeys.GetSize(), 0);
    EXPECT_EQ(clip.m_translationKeys.GetSize(), 0);
    EXPECT_EQ(clip.m_scaleKeys.GetSize(), 0);
    EXPECT_EQ(clip.m_rotationIndices.GetSize(), 0);
    EXPECT_EQ(clip.m_translationIndices.GetSize(), 0);
    EXPECT_EQ(clip.m_scaleIndices.GetSize(), 0);
    EXPECT_EQ(clip.m_morphFrames.GetSize(), 0);
    EXPECT_EQ(clip.m_morphTargetIndices.GetSize(), 0);
    EXPECT_EQ(clip.m_morphWeights.GetSize(), 0);
}

} // namespace

TEST_F(AnimationReadTest, TheTypeAndADefaultClip)
{
    const cType* type = eAnimation::Type();
    EXPECT_EQ(type->GetTypeId(), 46u);
    EXPECT_EQ(type->GetParentType(), cObject::Type());
    EXPECT_STREQ(type->GetDataDirectory(), "Animations");
    EXPECT_STREQ(type->GetFileExtension(), "anm");
    EXPECT_TRUE(type->IsExternal());
    cBase* made = eAnimation::New(&m_pool, nullptr);
    ASSERT_NE(made, nullptr);
    // Compared before the cast below, which is valid only if the object really is an eAnimation.
    EXPECT_EQ(made->GetType(), type);
    ExpectEmpty(*static_cast<eAnimation*>(made));
    delete made;
}

TEST_F(AnimationReadTest, Version3ReadsEveryField)
{
    eAnimation* clip = Clip(EveryField());
    EXPECT_STREQ(clip->GetName().Get(), "Walk");
    EXPECT_EQ(clip->m_nTicksPerFrame, 10);
    EXPECT_EQ(clip->m_nLength, 20);
    EXPECT_EQ(clip->m_nFrameCount, 3);
    EXPECT_EQ(clip->m_nNodeCount, 3);
    EXPECT_FALSE(clip->m_bLooping);
    EXPECT_FALSE(clip->m_bPartialOnly);
    EXPECT_TRUE(clip->m_bHasScale);
    EXPECT_TRUE(clip->m_bHasMorphs);
    EXPECT_EQ(clip->m_fTranslationUnit, 0.5f);
    EXPECT_EQ(clip->m_fScaleUnit, 0.25f);

    // Built a second time as the expected values. The function takes no input and gives the same
    // data on each call, so it can stand beside the clip that was read.
    const AnimationData d = EveryField();
    ASSERT_EQ(clip->m_nodeFlags.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clip->m_nodeFlags[i], d.nodeFlags[i]);
    }
    ASSERT_EQ(clip->m_rotationKeys.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        const eAnimationQuat& k = clip->m_rotationKeys[i];
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        EXPECT_EQ((snowtools::AnimationQuatData{k.x, k.y, k.z, k.w}), d.rotations[i]) << i;
    }
    ASSERT_EQ(clip->m_translationKeys.GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        const eAnimationVec3& k = clip->m_translationKeys[i];
        EXPECT_EQ((snowtools::AnimationVec3Data{k.x, k.y, k.z}), d.translations[i]) << i;
    }
    ASSERT_EQ(clip->m_scaleKeys.GetSize(), 2);
    EXPECT_EQ(clip->m_scaleKeys[1].y, -8);
    ASSERT_EQ(clip->m_rotationIndices.GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(clip->m_rotationIndices[i], d.rotationIndices[i]) << i;
    }
    // An empty index array is the sign of a direct stream, where the seven translations are used
    // in order.
    EXPECT_EQ(clip->m_translationIndices.GetSize(), 0);
    ASSERT_EQ(clip->m_scaleIndices.GetSize(), 4);
    EXPECT_EQ(clip->m_scaleIndices[1], 1);
    ASSERT_EQ(clip->m_morphFrames.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clip->m_morphFrames[i].first, d.morphFrames[i][0]) << i;
        EXPECT_EQ(clip->m_morphFrames[i].count, d.morphFrames[i][1]) << i;
    }
    ASSERT_EQ(clip->m_morphTargetIndices.GetSize(), 3);
    EXPECT_EQ(clip->m_morphTargetIndices[2], 31);
    ASSERT_EQ(clip->m_morphWeights.GetSize(), 3);
    EXPECT_EQ(clip->m_morphWeights[0], 4096);
    EXPECT_EQ(clip->m_morphWeights[1], -2048);
    EXPECT_EQ(clip->m_morphWeights[2], 1);
}

TEST_F(AnimationReadTest, OtherVersionsAreSkippedAndLeaveTheClipAsItWas)
{
    // The versions on either side of 3, the one that is read.
    for (uint32_t version : {2u, 4u}) {
        AnimationData d = EveryField();
        d.version = version;
        eAnimation* fresh = NewClip();
        EXPECT_FALSE(ReadClip(d, fresh)) << version;
        ExpectEmpty(*fresh);

        // A refused version differs from broken content: the old clip stays whole instead of being
        // emptied. The node count tells the two clips apart, 2 here against 3 in the refused data.
        // Length and rotation key count are the same in both and only show that nothing was
        // cleared.
        eAnimation* read = Clip(Base(false));
        EXPECT_FALSE(ReadClip(d, read)) << version;
        EXPECT_EQ(read->m_nNodeCount, 2);
        EXPECT_EQ(read->m_nLength, 20);
        EXPECT_EQ(read->m_rotationKeys.GetSize(), 4);
    }
}

TEST_F(AnimationReadTest, AClipWithoutMorphsHasNoMorphFrameBytes)
{
    // The frames below are not written: the target and weight arrays follow the index arrays directly.
    AnimationData d = Base(false);
    d.hasMorphs = false;
    // Values found nowhere else in the base clip, so a reader that consumed frame bytes which are
    // not there would show up as wrong targets or weights.
    d.morphTargets = {7};
    d.morphWeights = {-4096};
    eAnimation* clip = Clip(d);
    EXPECT_FALSE(clip->m_bHasMorphs);
    EXPECT_EQ(clip->m_morphFrames.GetSize(), 0);
    ASSERT_EQ(clip->m_morphTargetIndices.GetSize(), 1);
    EXPECT_EQ(clip->m_morphTargetIndices[0], 7);
    ASSERT_EQ(clip->m_morphWeights.GetSize(), 1);
    EXPECT_EQ(clip->m_morphWeights[0], -4096);
}

TEST_F(AnimationReadTest, ClipsAtTheLimitsOfWhatSamplingWalksRead)
{
    const struct
    {
        const char* name;
        std::function<AnimationData()> make;
    } cases[] = {
        {"255 nodes", [] { return ConstantNodes(255); }},
        {"length at the last key frame",
         [] {
             AnimationData d = Base(true);
             // The last of three key frames lies at (3 - 1) * 10 = 20, and a length exactly there
             // is accepted; 21 is refused in the failing cases.
             d.length = 20;
             d.looping = false;
             return d;
         }},
        {"no key frames, every channel constant",
         [] {
             AnimationData d = ConstantNodes(3);
             // Constant channels take one entry however many frames there are, so zero frames
             // still leave the streams the right size.
             d.frameCount = 0;
             return d;
         }},
        {"a partial-only clip's undriven node has no entries",
         [] {
             AnimationData d = Base(false);
             d.partialOnly = true;
             std::vector<AnimationNodeKeys> nodes(3);
             // 0x10 in a partial-only clip marks the node as undriven, so it must bring no entries
             // although its constant bits are set. Node 1, with 0x20 instead, still brings one
             // entry per channel, and node 2 leaves out only scale.
             nodes[0].flags = 0x17;
             nodes[1].flags = 0x27;
             nodes[1].rotations = {{0, 0, 0, 16384}};
             nodes[1].translations = {{0, 0, 0}};
             nodes[1].scales = {{1, 1, 1}};
             nodes[2].flags = 0x0F;
             nodes[2].rotations = {{0, 0, 0, 16384}};
             nodes[2].translations = {{0, 0, 0}};
             snowtools::SetAnimationNodes(d, nodes, true);
             return d;
         }},
        {"one channel indexed, the others direct",
         [] {
             AnimationData d = Base(false);
             AnimationData indexed = Base(true);
             // Pool and indices are taken together, since the indices refer to positions in that
             // pool. Rotations and scales keep their direct streams, so each channel is judged on
             // its own.
             d.translations = indexed.translations;
             d.translationIndices = indexed.translationIndices;
             return d;
         }},
    };
    for (const auto& c : cases) {
        eAnimation* clip = NewClip();
        EXPECT_TRUE(ReadClip(c.make(), clip)) << c.name;
    }
}

TEST_F(AnimationReadTest, ClipsSamplingCouldNotWalkFailAndAreLeftEmpty)
{
    using Patch = std::function<void(AnimationData&)>;
    const struct
    {
        const char* name;
        // Patches that shorten or alter an index array need this set: on a direct clip those
        // arrays are empty, and pop_back on an empty vector is undefined.
        bool indexed;
        Patch patch;
    } cases[] = {
        {"256 nodes", false, [](AnimationData& d) { d = ConstantNodes(256); }},
        {"a negative node count", false, [](AnimationData& d) { d.nodeCount = -1; }},
        {"a negative frame count", false, [](AnimationData& d) { d.frameCount = -3; }},
        {"node flags beyond the node count", false, [](AnimationData& d) { d.nodeCount = 1; }},
        {"a rotation stream one short", false, [](AnimationData& d) { d.rotations.pop_back(); }},
        {"a translation stream one long", false,
         [](AnimationData& d) {
             // Five translations where the flags ask for 3 + 1 = 4. Surplus entries are refused
             // just like missing ones.
             d.translations.push_back({0, 0, 0});
         }},
        {"scale entries for a node without scale", false, [](AnimationData& d) { d.nodeFlags[1] |= 0x08; }},
        {"a constant node keyed per frame", false, [](AnimationData& d) { d.nodeFlags[0] = 0x01; }},
        {"entries for a partial-only clip's undriven node", false,
         [](AnimationData& d) {
             d.partialOnly = true;
             // Node 1 becomes undriven but its entries stay in the streams, so each stream is one
             // longer than the flags ask for.
             d.nodeFlags[1] |= 0x10;
         }},
        {"an index outside its pool", true,
         [](AnimationData& d) { d.rotationIndices[1] = static_cast<uint16_t>(d.rotations.size()); }},
        {"a scale index array one short", true, [](AnimationData& d) { d.scaleIndices.pop_back(); }},
        {"a translation index array one long", true, [](AnimationData& d) { d.translationIndices.push_back(0); }},
        {"a morph frame past the weights", false, [](AnimationData& d) { d.morphWeights.pop_back(); }},
        {"a morph frame past the targets", false,
         [](AnimationData& d) {
             // Covers entries 1 and 2, but only entries 0 and 1 exist.
             d.morphFrames[2] = {1, 2};
         }},
        {"morph target 32", false, [](AnimationData& d) { d.morphTargets[1] = 32; }},
        {"a length past the last key frame", false, [](AnimationData& d) { d.length = 21; }},
        {"a length with no frame time", false, [](AnimationData& d) { d.ticksPerFrame = 0; }},
        {"a negative frame time", false, [](AnimationData& d) { d.ticksPerFrame = -10; }},
        {"a negative length", false, [](AnimationData& d) { d.length = -1; }},
        {"morphs without key frames", false,
         [](AnimationData& d) {
             // Replaces the base clip completely, leaving morphs without key frames as the only
             // thing to refuse.
             d = ConstantNodes(2);
             d.frameCount = 0;
             d.hasMorphs = true;
         }},
        {"a keyed channel without key frames", false,
         [](AnimationData& d) {
             d = ConstantNodes(2);
             d.frameCount = 0;
             d.nodeFlags[1] = 0x06;
             // Makes the total agree: node 0 needs one rotation and node 1, keyed over zero
             // frames, needs none. The read must therefore fail on the missing key frames and not
             // on a stream size.
             d.rotations.pop_back();
         }},
    };
    for (const auto& c : cases) {
        // Built afresh for each case, so no patch carries over into the next.
        AnimationData d = Base(c.indexed);
        c.patch(d);
        eAnimation* clip = NewClip();
        EXPECT_FALSE(ReadClip(d, clip)) << c.name;
        ExpectEmpty(*clip);

        // A clip read before is emptied too: nothing half-read stays to be sampled.
        eAnimation* read = Clip(Base(false));
        EXPECT_FALSE(ReadClip(d, read)) << c.name;
        ExpectEmpty(*read);
    }
}

TEST_F(AnimationReadTest, CountsPastTheBlockFailBeforeAnythingIsAllocated)
{
    const struct
    {
        const char* name;
        // A pointer to member picks which recorded file offset to patch, letting one loop serve
        // all eight counts.
        std::size_t AnimationOffsets::*field;
        // The values range from slightly too many to ones that upset 32-bit arithmetic. 0x80000000
        // two-byte entries, for example, come to 2^32 bytes, which wraps to 0, and 0xFFFFFFFF is
        // -1 when taken as signed.
        uint32_t value;
    } cases[] = {
        {"rotation keys", &AnimationOffsets::rotationCount, 0x10000000u},
        {"translation keys", &AnimationOffsets::translationCount, 0xFFFFFFFFu},
        {"scale keys", &AnimationOffsets::scaleCount, 1000u},
        {"rotation indices", &AnimationOffsets::rotationIndexCount, 0x40000000u},
        {"translation indices", &AnimationOffsets::translationIndexCount, 0x80000000u},
        {"scale indices", &AnimationOffsets::scaleIndexCount, 500u},
        {"morph targets", &AnimationOffsets::morphTargetCount, 0x7FFFFFFFu},
        {"morph weights", &AnimationOffsets::morphWeightCount, 1000u},
    };
    for (const auto& c : cases) {
        ChunkFileWriter w;
        w.Header();
        AnimationOffsets offsets;
        snowtools::WriteAnimation(w, Base(true), &offsets);
        // Placed directly behind the block, to show where the file stands after the failed read.
        w.U32(kMarker);
        w.PatchU32(offsets.*c.field, c.value);
        // Taken before the clip is made, so the clip itself must be gone again before the
        // comparison at the end of the loop.
        const unsigned int used = m_pool.GetAllocator()->GetUsedSize();
        eAnimation* clip = NewClip();
        cFile file;
        Open(w, &file);
        EXPECT_FALSE(clip->Read(file, &m_pool)) << c.name;
        unsigned int next = 0;
        // Even a failed read must leave the file at the end of the block, so that whatever follows
        // can still be read.
        file.Read(next);
        EXPECT_EQ(next, kMarker) << c.name;
        ExpectEmpty(*clip);
        delete clip;
        // NewClip put the clip last in the owned list. The pointer has to leave the list once
        // deleted, or it would dangle there.
        m_owned.pop_back();
        EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), used) << c.name;
    }
}

TEST_F(AnimationReadTest, ATruncatedFileFails)
{
    ChunkFileWriter whole;
    whole.Header();
    snowtools::WriteAnimation(whole, EveryField());
    // Every cut before the block's trailer and padding.
    for (std::size_t cut = 8; cut + 7 < whole.Data().size(); cut += 7) {
        // Each cut starts from the complete file. Steps of 7 shift the cut against four-byte
        // alignment: 8, 15, 22 and 29 leave remainders 0, 3, 2 and 1, so fields are also split in
        // the middle.
        ChunkFileWriter w = whole;
        w.Truncate(cut);
        eAnimation* clip = NewClip();
        cFile file;
        Open(w, &file);
        EXPECT_FALSE(clip->Read(file, &m_pool)) << cut;
        EXPECT_EQ(clip->m_nNodeCount, 0) << cut;
        // Running out of data must not move the position past the end of the file.
        EXPECT_LE(file.GetCurrentPos(), file.GetSize());
    }
}

TEST_F(AnimationReadTest, ACopySamplesAlikeFromItsOwnStorage)
{
    eAnimation* source = Clip(EveryField());
    eAnimation* copy = NewClip();
    copy->AssignCopy(source);
    EXPECT_EQ(copy->GetName(), source->GetName());
    EXPECT_EQ(copy->m_nLength, source->m_nLength);
    EXPECT_EQ(copy->m_nNodeCount, 3);
    // Equal contents are not enough: shared arrays would change or vanish with the source.
    EXPECT_NE(copy->m_rotationKeys.GetData(), source->m_rotationKeys.GetData());
    EXPECT_NE(copy->m_morphWeights.GetData(), source->m_morphWeights.GetData());

    // Flattens a sampled pose and its morph state into one list of floats, so two clips compare
    // with a single exact equality. Pose and weights start from the same values on each call,
    // leaving the clip and the time as the only differences.
    auto sample = [](const eAnimation& clip, int time) {
        std::vector<eAnimationKey> keys =
            Pose(3, mQuat(0.0f, 0.0f, 0.0f, 1.0f), mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 1.0f, 1.0f));
        eModelMorphState morphs;
        // 32 slots because morph targets run from 0 to 31; this clip uses target 31, the last one.
        morphs.m_weights.SetSize(32, 0.0f);
        clip.Apply(time, 1.0f, keys.data(), &morphs, false);
        std::vector<float> values;
        for (const eAnimationKey& k : keys) {
            values.insert(values.end(),
                          {k.m_rotation.x, k.m_rotation.y, k.m_rotation.z, k.m_rotation.w, k.m_translation.x,
                           k.m_translation.y, k.m_translation.z, k.m_scale.x, k.m_scale.y, k.m_scale.z});
        }
        values.push_back(static_cast<float>(morphs.m_nMask));
        for (int i = 0; i < 32; ++i) {
            values.push_back(morphs.m_weights[i]);
        }
        return values;
    };
    std::vector<std::vector<float>> before;
    // With key frames every 10 ticks, 0 and 20 hit the first and last key, 5 and 13 fall between
    // keys, and 40 lies past the end of a clip that does not loop.
    for (int time : {0, 5, 13, 20, 40}) {
        before.push_back(sample(*source, time));
        EXPECT_EQ(sample(*copy, time), before.back()) << time;
    }
    // The source read over with another clip: the copy keeps its own.
    ASSERT_TRUE(ReadClip(Base(false), source));
    int i = 0;
    // The times must match the loop above in value and order, since i pairs each one with its
    // stored sample.
    for (int time : {0, 5, 13, 20, 40}) {
        EXPECT_EQ(sample(*copy, time), before[static_cast<std::size_t>(i++)]) << time;
    }

    // A copy over a clip of the same sizes reuses its storage.
    eAnimation* again = Clip(EveryField());
    const eAnimationQuat* storage = again->m_rotationKeys.GetData();
    again->AssignCopy(copy);
    // An unchanged address shows that equal sizes are filled in place, without a new allocation.
    EXPECT_EQ(again->m_rotationKeys.GetData(), storage);
}

TEST_F(AnimationReadTest, TheGroupManagesClipsInTheirOwnFiles)
{
    const cType* type = eAnimationGroup::Type();
    EXPECT_EQ(type->GetTypeId(), 47u);
    EXPECT_EQ(type->GetParentType(), cGroup::Type());
    EXPECT_EQ(type->GetFlags(), cGroup::kGroupTypeFlags);
    EXPECT_TRUE(eAnimationGroup::IsManagedTypeExternalStatic());
    auto* group = static_cast<cGroup*>(eAnimationGroup::New(&m_pool, nullptr));
    ASSERT_NE(group, nullptr);
    // Handed to the fixture's owned list, like the clips, so the test does not delete it itself.
    m_owned.push_back(group);
    EXPECT_EQ(group->GetManagedType(), eAnimation::Type());
    EXPECT_STREQ(group->GetDataDirectory(), "Animations");
    EXPECT_STREQ(group->GetFileExtension(), "anm");
    EXPECT_TRUE(group->IsManagedTypeExternal());

    // Version 1 is accepted and version 2 refused, with otherwise identical bytes. In both cases
    // the read has to end on the marker behind the outer block.
    for (const uint32_t version : {1u, 2u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        w.BeginBlock(2);
        w.U8(0);
        w.EndBlock();
        w.EndBlock();
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        EXPECT_EQ(group->Read(file, &m_pool), version == 1);
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker);
    }
}
