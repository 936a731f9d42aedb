// The animation playback of dynamic models: the full-body layer stack, the partial-body slots, node overrides,
// look-ats and the composition of the node frames.

#include "core/containers/cRing.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eAnimationKey.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "math/mBasis.h"

#include <algorithm>

namespace {

// Clamps a start time into the clip: 0 or below gives 0.
int ClampStart(cTimeValue start, int length)
{
    const int t = static_cast<int>(start);
    if (t <= 0) {
        return 0;
    }
    // The length itself is a valid start: 900 in a clip of 600 gives 600, and TestFinished then
    // reports the entry finished at its first update.
    return std::min(t, length);
}

// The fraction of its clip an entry has played; 0 for a clip of no length.
float Phase(const eModelAnimationState& state, const eAnimation* clip)
{
    if (clip->m_nLength <= 0) {
        return 0.0f;
    }
    // 150 played of 600 gives 0.25. The play methods multiply this by the new clip's length to
    // start it in step with the previous one.
    return static_cast<float>(state.GetTime()) / static_cast<float>(clip->m_nLength);
}

// Finished once it held at its end time or reached its length; never cleared here.
void TestFinished(eModelAnimationState& state, const eAnimation* clip)
{
    const int time = state.GetTime();
    const int endTime = static_cast<int>(state.m_endTime);
    // The end time finishes only clips that don't loop, while standing exactly at the length
    // finishes either kind. A clip of length 0 is therefore finished at time 0.
    if ((!clip->m_bLooping && endTime >= 0 && time >= endTime) || time == clip->m_nLength) {
        state.SetFinished(true);
    }
}

// Moves an entry's time by dt: a looping clip wraps, another holds at its length, and a
// non-negative end time caps the result. With length 600, time 590 and dt 20, a looping clip goes
// to 10 and a held one to 600, or to 595 if that is its end time.
void Advance(eModelAnimationState& state, const eAnimation* clip, cTimeValue dt)
{
    // Wrapping arithmetic: times stay inside 31 bits however long a model runs.
    int t =
        static_cast<int>(static_cast<unsigned int>(state.GetTime()) + static_cast<unsigned int>(static_cast<int>(dt)));
    if (clip->m_bLooping) {
        // A looping clip of length 0 stays at 0, since the remainder by zero is undefined.
        t = clip->m_nLength > 0 ? t % clip->m_nLength : 0;
    } else {
        t = std::min(t, clip->m_nLength);
    }
    const int endTime = static_cast<int>(state.m_endTime);
    if (endTime >= 0 && t > endTime) {
        t = endTime;
    }
    state.SetTime(t);
}

// Only the upper end is clamped. A negative rate can take the weight to 0 or below, which is how
// ApplyPartialAnimations sees that a fade-out is over; a rate of 0 keeps the weight unless it
// exceeds 1.
float Ramp(float weight, float rate, cTimeValue dt)
{
    return std::min(1.0f, weight + rate * static_cast<float>(static_cast<int>(dt)));
}

// Lays a node override over the sampled key, touching only the channels the controller names. At
// full weight the values are copied exactly; below it each channel goes the fraction w of the way,
// so at w 0.25 a translation of 2 towards 6 becomes 3.
void BlendChannels(eAnimationKey& key, const eModelNodeController& c)
{
    const float w = c.m_fWeight;
    if (w >= 1.0f) {
        if ((c.m_nChannels & eModelNodeController::kRotation) != 0) {
            key.m_rotation = c.m_rotation;
        }
        if ((c.m_nChannels & eModelNodeController::kTranslation) != 0) {
            key.m_translation = c.m_translation;
        }
        if ((c.m_nChannels & eModelNodeController::kScale) != 0) {
            key.m_scale = c.m_scale;
        }
        return;
    }
    if ((c.m_nChannels & eModelNodeController::kRotation) != 0) {
        // Slerp writes into the quaternion it starts from, so the start is copied first.
        const mQuat from = key.m_rotation;
        key.m_rotation.Slerp(from, c.m_rotation, w);
    }
    if ((c.m_nChannels & eModelNodeController::kTranslation) != 0) {
        key.m_translation.Set(key.m_translation.x + w * (c.m_translation.x - key.m_translation.x),
                              key.m_translation.y + w * (c.m_translation.y - key.m_translation.y),
                              key.m_translation.z + w * (c.m_translation.z - key.m_translation.z));
    }
    if ((c.m_nChannels & eModelNodeController::kScale) != 0) {
        key.m_scale.Set(key.m_scale.x + w * (c.m_scale.x - key.m_scale.x),
                        key.m_scale.y + w * (c.m_scale.y - key.m_scale.y),
                        key.m_scale.z + w * (c.m_scale.z - key.m_scale.z));
    }
}

// Frames here multiply row vectors, so scaling the rows stretches the node along its own axes
// before it is turned. The origin is left alone, but children composed with this frame inherit the
// scale.
void ScaleRows(mBasis& basis, const mVec3& scale)
{
    basis.right.Scale(scale.x);
    basis.forward.Scale(scale.y);
    basis.up.Scale(scale.z);
}

// The next controller at or after first whose active bit is set; -1 when none.
int NextActiveLookAt(const cArray<eModelLookAtController>& controllers, int first)
{
    for (int i = first; i < controllers.GetSize(); ++i) {
        if ((controllers[i].m_nFlags & eModelLookAtController::kActive) != 0) {
            return i;
        }
    }
    return -1;
}

// The rest frames as keys, so that a skipped bottom layer leaves nothing undefined.
void SetRestPose(const eDynamicMesh* mesh, eAnimationKey* pose, int nodeCount)
{
    for (int n = 0; n < nodeCount; ++n) {
        const mOCS& rest = mesh->m_nodes[n].m_localFrame;
        rest.GetQuat(&pose[n].m_rotation);
        pose[n].m_translation = rest.origin;
        pose[n].m_translation.w = 0.0f;
        // A scale of 1 keeps the size of nodes no clip scales when another node's scaling makes
        // ComposeNodeMatrices apply every key's scale.
        pose[n].m_scale.Set(1.0f, 1.0f, 1.0f);
        pose[n].m_scale.w = 0.0f;
    }
}

} // namespace

int eDynamicModel::PlayAnimation(cHandleT<eAnimation> clip, cTimeValue start, int advance, cTimeValue endTime)
{
    const eAnimation* anim = clip.Get();
    // All refusals come before the first change, so a result of -1 leaves the running layers as
    // they were.
    if (anim == nullptr || anim->m_bPartialOnly || m_animationLayers.GetSize() == 0) {
        return -1;
    }
    // This wakes a model whose UpdateDynamic had cleared the flag because nothing moved.
    m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
    // Layer 0 is the newest and the highest index the oldest. With four layers in use the count
    // stays 4, and the shift below overwrites layer 3, which drops the oldest.
    const int count = std::min(m_nAnimationLayerCount + 1, m_animationLayers.GetSize());
    m_nAnimationLayerCount = static_cast<signed char>(count);
    // The copy runs from the old end down, so no layer is overwritten before it has been moved.
    for (int i = count - 2; i >= 0; --i) {
        m_animationLayers[i + 1] = m_animationLayers[i];
    }
    eModelAnimationState& entry = m_animationLayers[0];
    entry.Reset();
    entry.m_animation = clip;
    entry.SetTime(ClampStart(start, anim->m_nLength));
    entry.m_nAdvance = advance;
    // Any negative end time is stored as -1, meaning none.
    entry.m_endTime = static_cast<int>(endTime) >= 0 ? endTime : cTimeValue(-1);
    // With a count of 2 or more, layer 1 holds what was the newest layer until now. If it stands
    // at 150 of 600, a new looping clip of 400 starts at 100, whatever start was given; a negative
    // start opts out and begins at 0.
    if (static_cast<int>(start) >= 0 && count >= 2) {
        const eAnimation* previous = m_animationLayers[1].m_animation.Get();
        if (previous != nullptr && previous->m_bLooping && anim->m_bLooping) {
            entry.SetTime(
                static_cast<int>(Phase(m_animationLayers[1], previous) * static_cast<float>(anim->m_nLength)));
        }
    }
    return anim->m_nLength;
}

const eModelAnimationState* eDynamicModel::GetAnimationState() const
{
    if (m_animationLayers.GetSize() == 0 || m_nAnimationLayerCount <= 0) {
        return nullptr;
    }
    return &m_animationLayers[0];
}

int eDynamicModel::PlayPartialAnimation(cHandleT<eAnimation> clip, int slot, cTimeValue start)
{
    const eAnimation* anim = clip.Get();
    if (anim == nullptr || slot < 0 || slot >= m_partialAnimationControllers.GetSize() || !anim->m_bPartialOnly) {
        return -1;
    }
    m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
    eModelPartialAnimationController& controller = m_partialAnimationControllers[slot];
    controller.m_nActive = 1;
    eModelAnimationState* states = controller.m_states;
    // An entry that has not gained any weight is replaced in place, so several requests before the
    // next update do not push fading entries out of the slot.
    if (states[0].m_fWeight > 0.0f) {
        states[3] = states[2];
        states[2] = states[1];
        states[1] = states[0];
    }
    // The oldest entry counts at full weight, as the base the newer ones fade in over. If it has
    // no clip, ApplyPartialAnimations skips it.
    states[3].m_fWeight = 1.0f;
    states[0].Reset();
    states[0].m_animation = clip;
    states[0].SetTime(ClampStart(start, anim->m_nLength));
    // Only the new clip has to loop here. The phase comes from states[1], which is the entry just
    // shifted or, without a shift, the older one already there.
    if (static_cast<int>(start) >= 0 && anim->m_bLooping) {
        if (const eAnimation* previous = states[1].m_animation.Get()) {
            states[0].SetTime(static_cast<int>(Phase(states[1], previous) * static_cast<float>(anim->m_nLength)));
        }
    }
    return anim->m_nLength;
}

eModelAnimationState* eDynamicModel::GetPartialAnimationState(int slot)
{
    if (slot < 0 || slot >= m_partialAnimationControllers.GetSize()) {
        return nullptr;
    }
    // The pointer names the place in the slot, not the clip: after the next PlayPartialAnimation
    // on this slot it refers to the new entry.
    eModelAnimationState& entry = m_partialAnimationControllers[slot].m_states[0];
    return entry.m_animation.Get() != nullptr ? &entry : nullptr;
}

void eDynamicModel::ClearPartialAnimationController(int slot)
{
    if (slot >= 0 && slot < m_partialAnimationControllers.GetSize()) {
        // Only the direction of the fade changes here. ApplyPartialAnimations lowers the weights
        // from now on and empties each entry that reaches 0; playing a new clip in the slot turns
        // the fade round again.
        m_partialAnimationControllers[slot].m_nActive = 0;
    }
}

void eDynamicModel::ResetPartialAnimationController(int slot)
{
    if (slot >= 0 && slot < m_partialAnimationControllers.GetSize()) {
        m_partialAnimationControllers[slot].Reset();
    }
}

void eDynamicModel::MarkAttachedForUpdate()
{
    for (eDynamicGeom* child : cRing(GetFirstChild(), [](eDynamicGeom* g) { return g->GetNextSibling(); })) {
        if ((child->GetGeomFlags() & kGeomNeedsUpdate) == 0) {
            // Only the flag and the ring: the child's own children follow when it is brought up to date.
            child->eGeom::SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
        }
        // This is set on every child, including those whose geom flag was already up.
        child->SetDynamicGeomFlagsOnOff(kDynMoved, 0);
    }
}

void eDynamicModel::UpdateDynamic(const eDynamicMesh* mesh, cTimeValue dt)
{
    // Cleared before any early return, so morph targets from an earlier frame do not linger in
    // FillDynamicVertices, which morphs only while the mask is non-zero.
    m_morphState.m_nMask = 0;

    const int nodeCount = m_nodeMatrices.GetSize();
    // The phases index the mesh's nodes, the pose and m_nodeMatrices with the same n, and the pose
    // is a fixed array on the stack, so the sizes have to agree before anything is sampled.
    if (nodeCount > eAnimation::kMaxNodes || nodeCount != mesh->GetNodeCount()) {
        // The pose has room for 255 nodes; larger meshes stay in the rest pose.
        m_nAnimationLayerCount = 0;
        return;
    }
    eAnimationKey pose[eAnimation::kMaxNodes];
    SetRestPose(mesh, pose, nodeCount);

    PoseState state;
    // Without an applied layer the node frames and the update flag stay as they are, and the
    // partial slots neither advance nor fade. Only a pending change of the model's own frame is
    // carried out.
    if (!ApplyAnimationLayers(pose, nodeCount, dt, &state)) {
        if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
            UpdateLocalToWorld();
        }
        return;
    }
    // The order decides who wins: partial clips go over the full-body pose and node overrides over
    // both. Look-ats come last, inside the composition, because they need the parent's finished
    // world frame.
    ApplyPartialAnimations(pose, nodeCount, dt, &state);
    ApplyNodeControllers(pose, nodeCount);
    // An active look-at keeps the model updating even when every clip has come to rest.
    if (NextActiveLookAt(m_lookAtControllers, 0) >= 0) {
        state.animating = true;
    }
    ComposeNodeMatrices(mesh, pose, nodeCount, dt, state.scaled);

    if (state.animating) {
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
    } else {
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags & ~kDynMoved);
    }
}

bool eDynamicModel::ApplyAnimationLayers(eAnimationKey* pose, int nodeCount, cTimeValue dt, PoseState* state)
{
    bool applied = false;
    // The walk goes from the oldest layer to the newest, so each newer clip blends over what the
    // older ones left in the pose.
    for (int i = m_nAnimationLayerCount - 1; i >= 0; --i) {
        eModelAnimationState& layer = m_animationLayers[i];
        const eAnimation* clip = layer.m_animation.Get();
        if (clip == nullptr) {
            // A layer without a clip cuts off itself and everything older. With four layers and
            // layer 2 empty the count becomes 2, and layer 1 is then treated as the bottom layer.
            m_nAnimationLayerCount = static_cast<signed char>(i);
            continue;
        }
        if (m_nAnimationLayerCount > 1) {
            state->animating = true;
        }
        if (clip->GetNodeCount() != nodeCount) {
            continue;
        }
        // The bottom layer has nothing to blend with and gets full weight. Of the others only the
        // newest gains weight; those in between keep what they had reached.
        if (i == m_nAnimationLayerCount - 1) {
            layer.m_fWeight = 1.0f;
        } else {
            layer.m_fWeight = Ramp(layer.m_fWeight, i == 0 ? eAnimation::s_fEaseInRate : 0.0f, dt);
        }
        // A layer at full weight hides all older ones, so they leave the stack: once layer 0
        // reaches 1, the count is 1.
        if (layer.m_fWeight >= 1.0f) {
            m_nAnimationLayerCount = static_cast<signed char>(i + 1);
        } else {
            state->animating = true;
        }
        applied = true;
        // A layer stops counting as moving only once its time has reached the clip's length, and a
        // looping clip with several frames not even then.
        if ((clip->m_bLooping && clip->m_nFrameCount > 1) ||
            (static_cast<int>(layer.m_endTime) >= 0 && layer.GetTime() < static_cast<int>(layer.m_endTime)) ||
            layer.GetTime() < clip->m_nLength) {
            state->animating = true;
        }
        // Tested before advancing, so an entry is reported finished one update after its last pose
        // was sampled: at 590 of 600 with dt 20 this update poses 600, and the next one sets the
        // mark.
        TestFinished(layer, clip);
        if (layer.m_nAdvance != 0) {
            Advance(layer, clip, dt);
        }
        clip->Apply(layer.GetTime(), layer.m_fWeight, pose, &m_morphState, false);
        if (clip->m_bHasScale) {
            state->scaled = true;
        }
    }
    if (!applied) {
        m_nAnimationLayerCount = 0;
    }
    return applied;
}

void eDynamicModel::ApplyPartialAnimations(eAnimationKey* pose, int nodeCount, cTimeValue dt, PoseState* state)
{
    for (int s = 0; s < m_partialAnimationControllers.GetSize(); ++s) {
        eModelPartialAnimationController& slot = m_partialAnimationControllers[s];
        for (int e = eModelPartialAnimationController::kStateCount - 1; e >= 0; --e) {
            eModelAnimationState& entry = slot.m_states[e];
            const eAnimation* clip = entry.m_animation.Get();
            if (clip == nullptr) {
                continue;
            }
            state->animating = true;
            if (clip->GetNodeCount() != nodeCount) {
                continue;
            }
            // All entries of a slot fade in the same direction: in while it is active, out after
            // ClearPartialAnimationController.
            const float rate = slot.m_nActive != 0 ? eAnimation::s_fEaseInRate : -eAnimation::s_fEaseOutRate;
            entry.m_fWeight = Ramp(entry.m_fWeight, rate, dt);
            // A new entry may still have weight 0 when no time has passed, so emptying for lack of
            // weight needs a dt other than 0. An entry also goes once the next newer one stands at
            // full weight; Ramp clamps to exactly 1, which makes the equality test reliable.
            if ((static_cast<int>(dt) != 0 && entry.m_fWeight <= 0.0f) ||
                (e > 0 && slot.m_states[e - 1].m_fWeight == 1.0f)) {
                entry.Reset();
                continue;
            }
            TestFinished(entry, clip);
            Advance(entry, clip, dt);
            // The weight scale is applied only here, so it does not influence when an entry counts
            // as faded out.
            clip->Apply(entry.GetTime(), entry.m_fWeight * entry.m_fWeightScale, pose, &m_morphState, true);
            if (clip->m_bHasScale) {
                state->scaled = true;
            }
        }
    }
}

void eDynamicModel::ApplyNodeControllers(eAnimationKey* pose, int nodeCount) const
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    for (int k = 0; k < m_nodeControllers.GetSize(); ++k) {
        const eModelNodeController& controller = m_nodeControllers[k];
        const int n = (t != nullptr && k < t->m_controlledNodeIndices.GetSize()) ? t->m_controlledNodeIndices[k] : -1;
        // Node 0 is left out because it follows the model's own frame, and a controller without a
        // node in the template resolves to -1.
        if (n <= 0 || n >= nodeCount || controller.m_nChannels == 0) {
            continue;
        }
        BlendChannels(pose[n], controller);
    }
}

void eDynamicModel::ComposeNodeMatrices(const eDynamicMesh* mesh, const eAnimationKey* pose, int nodeCount,
                                        cTimeValue dt, bool scaled)
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    int lookAt = NextActiveLookAt(m_lookAtControllers, 0);
    const auto lookAtNode = [&](int index) {
        return index >= 0 && index < mesh->m_lookAts.GetSize() ? mesh->m_lookAts[index].m_nNode : -1;
    };

    // Node 0 copies m_localToWorld, so a pending change of the frame has to be worked out first.
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
    // Of node 0's key only the scale is used; its rotation and translation do not move the model.
    m_nodeMatrices[0] = m_localToWorld;
    if (scaled) {
        ScaleRows(m_nodeMatrices[0], pose[0].m_scale);
    }
    // Look-ats and nodes are walked together in one pass, so look-ats have to be listed in
    // ascending node order. With nodes 5, 3, 8 the look-ats at 5 and 8 are served and the one at 3
    // is skipped. An index the mesh does not have yields -1 and is skipped as well.
    int lastServed = 0;
    for (int n = 1; n < nodeCount; ++n) {
        const eAnimationKey& key = pose[n];
        mOCS local;
        local.SetQuat(key.m_rotation);
        local.origin = key.m_translation;
        local.origin.w = 0.0f;
        // A controller whose node the walk has passed is not served this frame.
        while (lookAt >= 0 && lookAtNode(lookAt) <= lastServed) {
            lookAt = NextActiveLookAt(m_lookAtControllers, lookAt + 1);
        }
        if (lookAt >= 0 && lookAtNode(lookAt) == n) {
            const eDynamicModelLookAtTemplate* settings =
                (t != nullptr && lookAt < t->m_lookAtTemplates.GetSize()) ? t->m_lookAtTemplates[lookAt] : nullptr;
            const int parent = mesh->m_nodes[n].m_nParent;
            // A template without settings for this look-at leaves the node as the pose has it.
            if (settings != nullptr) {
                m_lookAtControllers[lookAt].LookAt(m_nodeMatrices[parent], key.m_rotation, dt, settings,
                                                   &mesh->m_lookAts[lookAt], scaled, &local);
            }
            lastServed = n;
            lookAt = NextActiveLookAt(m_lookAtControllers, lookAt + 1);
        }
        // The scale goes on after the look-at, which works on a basis that is still unscaled.
        if (scaled) {
            ScaleRows(local, key.m_scale);
        }
        // A parent must have a lower index than its child; otherwise the child would be placed in
        // the parent's frame from the previous update.
        m_nodeMatrices[n].Xform(local, m_nodeMatrices[mesh->m_nodes[n].m_nParent]);
    }
}

void eDynamicModel::CalcNodeDelta(cTimeValue dt, int node, mVec3* translation, mQuat* rotation) const
{
    // Without a usable layer the result is no movement and no turn.
    translation->Set(0.0f, 0.0f, 0.0f);
    *rotation = mQuat(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = m_nAnimationLayerCount - 1; i >= 0; --i) {
        const eModelAnimationState& layer = m_animationLayers[i];
        const eAnimation* clip = layer.m_animation.Get();
        if (clip == nullptr) {
            continue;
        }
        float weight = 1.0f;
        // These are the weight rules of ApplyAnimationLayers, computed without storing anything.
        // The two must stay in step, or the root motion no longer matches the pose shown.
        if (i != m_nAnimationLayerCount - 1) {
            weight = Ramp(layer.m_fWeight, i == 0 ? eAnimation::s_fEaseInRate : 0.0f, dt);
        }
        const int from = layer.GetTime();
        const int to =
            static_cast<int>(static_cast<unsigned int>(from) + static_cast<unsigned int>(static_cast<int>(dt)));
        clip->CalcNodeDelta(node, from, to, weight, translation, rotation);
    }
}
