// Reads arbitrary bytes as an animation clip (the harness writes the file header) and samples what reads as a model
// does: Apply at several times, weights and as a full-body layer and a partial-body entry into 255 keys and a morph
// state of 40 weights, CalcNodeDelta of every node over steps that stay inside the clip and steps that cross its
// loop point, and a copy of the clip that must sample alike. Everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eAnimationKey.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzDisc.h"
#include "math/mQuat.h"
#include "math/mVec3.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

struct Harness
{
    FuzzDisc disc{"animation"};
    cDynamicMemPool pool{"AnimationFuzz", 0x400000, 0};
    // Kept between inputs; every input starts from the same pose.
    eAnimationKey keys[eAnimation::kMaxNodes];
    eAnimationKey copyKeys[eAnimation::kMaxNodes];
    eModelMorphState morphs;
    eModelMorphState copyMorphs;

    Harness()
    {
        eAnimation::Type();
        morphs.m_weights.SetSize(40, 0.0f);
        copyMorphs.m_weights.SetSize(40, 0.0f);
    }

    void ResetPose()
    {
        for (int i = 0; i < eAnimation::kMaxNodes; ++i) {
            for (eAnimationKey* k : {&keys[i], &copyKeys[i]}) {
                k->m_rotation = mQuat::Identity();
                k->m_translation = mVec3(0.0f, 0.0f, 0.0f);
                k->m_translation.w = 0.0f;
                k->m_scale = mVec3(1.0f, 1.0f, 1.0f);
                k->m_scale.w = 0.0f;
            }
        }
        for (eModelMorphState* m : {&morphs, &copyMorphs}) {
            m->m_nMask = 0;
            for (int i = 0; i < m->m_weights.GetSize(); ++i) {
                m->m_weights[i] = 0.0f;
            }
        }
    }
};

// Times add with wrap-around, as tick counts do.
int Add(int a, int b)
{
    return static_cast<int>(static_cast<unsigned int>(a) + static_cast<unsigned int>(b));
}

// Samples clip and copy alike and checks they agree bit for bit.
void Sample(Harness& h, const eAnimation& clip, const eAnimation& copy)
{
    const int length = clip.m_nLength;
    const int times[] = {0,       length / 3, Add(length, -1), length, Add(length, 1), Add(Add(length, length), 7),
                         INT_MAX, -5};
    for (int time : times) {
        for (bool partial : {false, true}) {
            const float weight = partial ? 0.5f : 1.0f;
            clip.Apply(time, weight, h.keys, &h.morphs, partial);
            copy.Apply(time, weight, h.copyKeys, &h.copyMorphs, partial);
        }
    }
    // Inside the clip, across its loop point, and from its end; and nodes just outside it.
    const int nodes = clip.GetNodeCount();
    const int from[] = {length / 4, Add(length, -2), length};
    const int to[] = {length / 2, Add(length, 5), Add(length, 40)};
    for (int n = -1; n <= nodes; ++n) {
        for (int i = 0; i < 3; ++i) {
            mVec3 t(0.0f, 0.0f, 0.0f);
            mQuat r = mQuat::Identity();
            clip.CalcNodeDelta(n, from[i], to[i], 1.0f, &t, &r);
            clip.CalcNodeDelta(n, to[i], from[i], 0.3f, &t, &r);
            mVec3 ct(0.0f, 0.0f, 0.0f);
            mQuat cr = mQuat::Identity();
            copy.CalcNodeDelta(n, from[i], to[i], 1.0f, &ct, &cr);
            copy.CalcNodeDelta(n, to[i], from[i], 0.3f, &ct, &cr);
            Check(std::memcmp(&t, &ct, 3 * sizeof(float)) == 0 && std::memcmp(&r, &cr, sizeof(mQuat)) == 0);
        }
    }
    for (int n = 0; n < nodes; ++n) {
        const eAnimationKey& a = h.keys[n];
        const eAnimationKey& b = h.copyKeys[n];
        Check(std::memcmp(&a.m_rotation, &b.m_rotation, sizeof(mQuat)) == 0);
        Check(std::memcmp(&a.m_translation, &b.m_translation, 3 * sizeof(float)) == 0);
        Check(std::memcmp(&a.m_scale, &b.m_scale, 3 * sizeof(float)) == 0);
    }
    Check(h.morphs.m_nMask == h.copyMorphs.m_nMask);
    Check(std::memcmp(h.morphs.m_weights.GetData(), h.copyMorphs.m_weights.GetData(), 40 * sizeof(float)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const FuzzInput scope;
    h.ResetPose();
    if (!FuzzWriteDataFile(h.disc, "/Animations/input.anm", data, size)) {
        return 0;
    }
    const unsigned int usedBefore = h.pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/Animations/input.anm")) {
            return 0;
        }
        auto* clip = new (&h.pool) eAnimation(nullptr);
        auto* copy = new (&h.pool) eAnimation(nullptr);
        Check(clip != nullptr && copy != nullptr);
        if (clip->Read(file, &h.pool)) {
            Check(clip->GetNodeCount() >= 0 && clip->GetNodeCount() <= eAnimation::kMaxNodes);
            Check(clip->m_nodeFlags.GetSize() == clip->GetNodeCount());
            copy->AssignCopy(clip);
            Sample(h, *clip, *copy);
        } else {
            // A refused clip is left with nothing to sample.
            Check(clip->GetNodeCount() == 0 && clip->m_nLength == 0 && clip->m_rotationKeys.GetSize() == 0);
        }
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
        delete copy;
        delete clip;
    }
    Check(FuzzPoolUseIsBack(h.pool.GetAllocator()->GetUsedSize(), usedBefore));
    return 0;
}
