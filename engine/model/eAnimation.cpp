/*
 * Loads, checks and samples key-framed animation clips. Read fills the arrays through ReadBody and
 * keeps them only if IsSound accepts them; the sampling code relies on that and does no bounds
 * checks of its own. Each kind of channel is one stream in node order, where a node owns a run of
 * one entry if constant or one per key frame, so samplers find a node by adding up the runs before
 * it. GetFrames turns a time into two key frames and a fraction, which FindKeys and the decoders
 * turn into values. Apply blends a clip onto a pose, and CalcNodeDelta measures one node's motion
 * between two times.
 */
#include "engine/model/eAnimation.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eAnimationKey.h"
#include "math/mBasis.h"
#include "math/mQuat.h"
#include "math/mVec3.h"

#include <cstring>

SNOW_DEFINE_TYPE(eAnimation, cObject, 46, "Animations", "anm", 0x01)

// Constant-initialised, so they hold before any start-up code runs.
int s_ticksPerFrame = cTimeValue::TICKS_PER_SECOND / 30;
// Four frames of a thirtieth of a second. With 600 ticks to the second, a frame is 20 ticks and
// the time 80.
cTimeValue eAnimation::easeInTime = 4 * (cTimeValue::TICKS_PER_SECOND / 30);
cTimeValue eAnimation::easeOutTime = 4 * (cTimeValue::TICKS_PER_SECOND / 30);
// The reciprocal of five such frames: 1 / (5 * 20) = 0.01 per tick.
float eAnimation::s_fEaseInRate = 1.0f / (5 * (cTimeValue::TICKS_PER_SECOND / 30));
float eAnimation::s_fEaseOutRate = 1.0f / (5 * (cTimeValue::TICKS_PER_SECOND / 30));

namespace {

// ---- Reading ----

bool Fits(cReadBlock& block, unsigned long long count, unsigned int size)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    // The position is compared first so that the subtraction cannot wrap below zero. The 64-bit
    // count keeps the product from overflowing: with 30 bytes left, four 8-byte records need 32
    // and are refused, and a huge corrupt count is refused the same way.
    return position <= block.GetEnd() && count * size <= block.GetEnd() - position;
}

// Joins two big-endian bytes independently of the machine's own byte order. The sign appears in
// the last cast: 0xFF, 0xFE gives 0xFFFE, which is -2.
short S16(const unsigned char* b)
{
    return static_cast<short>(static_cast<unsigned short>((b[0] << 8) | b[1]));
}

unsigned short U16(const unsigned char* b)
{
    return static_cast<unsigned short>((b[0] << 8) | b[1]);
}

// The Decode overloads let ReadRecords pick the layout from the element type; each must consume
// exactly the kSize bytes its record is read with.
void Decode(const unsigned char* b, eAnimationQuat* k)
{
    k->x = S16(b);
    k->y = S16(b + 2);
    k->z = S16(b + 4);
    k->w = S16(b + 6);
}

void Decode(const unsigned char* b, eAnimationVec3* k)
{
    k->x = S16(b);
    k->y = S16(b + 2);
    k->z = S16(b + 4);
}

void Decode(const unsigned char* b, eAnimationMorphFrame* k)
{
    k->first = U16(b);
    k->count = U16(b + 2);
}

void Decode(const unsigned char* b, unsigned short* v)
{
    *v = U16(b);
}

void Decode(const unsigned char* b, short* v)
{
    *v = S16(b);
}

void Decode(const unsigned char* b, unsigned char* v)
{
    *v = b[0];
}

// Reads count records of kSize stored bytes each into the array's own storage, then decodes each record from its
// big-endian bytes in place. Fails before allocating when the block cannot hold them.
template <class T, unsigned int kSize> bool ReadRecords(cReadBlock& block, unsigned int count, cArray<T>& array)
{
    static_assert(sizeof(T) == kSize, "records are stored as they are laid out");
    // The count limit comes first, which also makes the cast to int valid; the size check then
    // keeps a corrupt count from causing a large allocation.
    if (count > cArrayBlock::kMaxCount || !Fits(block, count, kSize) || !array.SetSize(static_cast<int>(count), T{})) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    T* data = array.GetData();
    // This 32-bit product cannot overflow, because Fits has just compared the same product with
    // the bytes left in the block.
    const unsigned int bytes = count * kSize;
    // A short read leaves the array sized but not decoded. The failure travels up to Read, which
    // clears the clip.
    if (block.GetFile().Read(data, bytes) != bytes) {
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        // The stored bytes are copied out first, since Decode writes to the very storage they were
        // read into.
        unsigned char raw[kSize];
        std::memcpy(raw, data + i, kSize);
        Decode(raw, data + i);
    }
    return true;
}

// A 32-bit count, then the records.
template <class T, unsigned int kSize> bool ReadCounted(cReadBlock& block, cArray<T>& array)
{
    unsigned int count = 0;
    return block.Read(count) && ReadRecords<T, kSize>(block, count, array);
}

// Whether a channel's stream (its index array, or its pool when that is empty) holds exactly the entries the node
// flags call for, with every index inside the pool.
template <class T> bool StreamMatches(const cArray<unsigned short>& indices, const cArray<T>& pool, long long entries)
{
    // Without indices the pool itself is the stream, one key per entry. A stream with no entries
    // therefore also needs an empty pool.
    if (indices.GetSize() == 0) {
        return pool.GetSize() == entries;
    }
    if (indices.GetSize() != entries) {
        return false;
    }
    for (int i = 0; i < indices.GetSize(); ++i) {
        // Indices are unsigned, so the upper bound is the only one to check. FindKeys later uses
        // them unchecked.
        if (indices[i] >= pool.GetSize()) {
            return false;
        }
    }
    return true;
}

// ---- Sampling ----

// Where a time falls between two key frames.
struct tFrames
{
    int frame0;
    int frame1;
    float fraction;
};

// Turns a time in ticks into two key frames and the fraction between them. With 5 key frames of 20
// ticks and a length of 80, time 50 gives position 2.5: frames 2 and 3, fraction 0.5. A looping
// clip takes time 90 as 10, while one that does not loop stays at its end. A clip without length
// yields frame 0, which also avoids the modulo by zero.
tFrames GetFrames(const eAnimation& clip, int t)
{
    tFrames f{0, 0, 0.0f};
    const int length = clip.m_nLength;
    if (length == 0) {
        return f;
    }
    // Times are never negative; a wrapped sum must not index before the first key frame.
    if (t < 0) {
        t = 0;
    }
    if (clip.m_bLooping) {
        t %= length;
    } else if (t >= length) {
        t = length;
    }
    const float position = static_cast<float>(t) / static_cast<float>(clip.m_nTicksPerFrame);
    const int last = clip.m_nFrameCount > 1 ? clip.m_nFrameCount - 1 : 0;
    // At the length the last key frame is sampled alone. Rounding of times close to a length of millions of ticks
    // can reach it early: sampling never passes it.
    if (position >= static_cast<float>(last)) {
        f.frame0 = last;
        f.frame1 = last;
        return f;
    }
    // Truncation rounds down here because the time is not negative. The early return above leaves
    // this frame below the last one, so the frame after it exists.
    f.frame0 = static_cast<int>(position);
    f.frame1 = clip.m_nFrameCount > 1 && t != length ? f.frame0 + 1 : f.frame0;
    f.fraction = position - static_cast<float>(f.frame0);
    return f;
}

// One channel's stream: the key pool, and the index array when the stream runs through one.
template <class T> struct tChannel
{
    const T* pool;
    const unsigned short* indices;

    // A null index pointer means that the stream reads the pool directly. It points into the
    // clip's arrays and owns nothing, so it must not outlive them or a change to them.
    explicit tChannel(const cArray<T>& keys, const cArray<unsigned short>& streamIndices)
        : pool(keys.GetData()), indices(streamIndices.GetSize() > 0 ? streamIndices.GetData() : nullptr)
    {
    }
};

// Turns the stored integers into floats by one fixed unit, shared by all clips. The result is not
// normalised here.
inline void Dequantise(const eAnimationQuat& k, mQuat* q)
{
    q->x = static_cast<float>(k.x) * eAnimation::kRotationUnit;
    q->y = static_cast<float>(k.y) * eAnimation::kRotationUnit;
    q->z = static_cast<float>(k.z) * eAnimation::kRotationUnit;
    q->w = static_cast<float>(k.w) * eAnimation::kRotationUnit;
}

// The unit comes from the clip, one for translations and another for scales, so the 16-bit steps
// are as fine or coarse as the clip needs.
inline void Dequantise(const eAnimationVec3& k, float unit, mVec3* v)
{
    v->Set(static_cast<float>(k.x) * unit, static_cast<float>(k.y) * unit, static_cast<float>(k.z) * unit);
}

// The pool entries of the two key frames of a node's run that starts at cursor; false when one key serves both
// (a constant channel, or equal neighbouring indices).
template <class T>
inline bool FindKeys(const tChannel<T>& c, int cursor, bool constant, const tFrames& f, int* i0, int* i1)
{
    if (constant) {
        *i0 = c.indices != nullptr ? c.indices[cursor] : cursor;
        // The second index stays unset on this path; callers read it only when the result is true.
        return false;
    }
    if (c.indices != nullptr) {
        *i0 = c.indices[cursor + f.frame0];
        *i1 = c.indices[cursor + f.frame1];
        // Two frames that share a pool entry need no interpolation, which saves a slerp wherever a
        // node holds still.
        return *i0 != *i1;
    }
    *i0 = cursor + f.frame0;
    *i1 = cursor + f.frame1;
    return true;
}

// Always inline, as are the slerps within: a call per node would keep the slerps of neighbouring nodes from
// overlapping.
[[gnu::always_inline]] inline void DecodeRotation(const tChannel<eAnimationQuat>& c, int cursor, bool constant,
                                                  const tFrames& f, mQuat* out)
{
    int i0 = 0;
    int i1 = 0;
    if (!FindKeys(c, cursor, constant, f, &i0, &i1)) {
        Dequantise(c.pool[i0], out);
        return;
    }
    mQuat a;
    mQuat b;
    Dequantise(c.pool[i0], &a);
    Dequantise(c.pool[i1], &b);
    out->Slerp(a, b, f.fraction);
}

[[gnu::always_inline]] inline void DecodeVector(const tChannel<eAnimationVec3>& c, float unit, int cursor,
                                                bool constant, const tFrames& f, mVec3* out)
{
    int i0 = 0;
    int i1 = 0;
    if (!FindKeys(c, cursor, constant, f, &i0, &i1)) {
        Dequantise(c.pool[i0], unit, out);
        return;
    }
    mVec3 a;
    mVec3 b;
    Dequantise(c.pool[i0], unit, &a);
    Dequantise(c.pool[i1], unit, &b);
    const float t = f.fraction;
    // Linear interpolation per axis: from 2 to 6 at fraction 0.25 gives 2 + 0.25 * 4 = 3.
    out->Set(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// Moves the pose's rotation towards the decoded one. Full weight copies it instead, so the result
// is exact and does not depend on what the pose held before.
[[gnu::always_inline]] inline void BlendRotation(mQuat& current, const mQuat& decoded, float weight)
{
    if (weight == 1.0f) {
        current = decoded;
    } else {
        current.Slerp(current, decoded, weight);
    }
}

// The same rule for vectors: full weight replaces the old value, any other weight moves that share
// of the way from it.
inline void BlendVector(mVec3& current, const mVec3& decoded, float weight)
{
    if (weight == 1.0f) {
        current.Set(decoded.x, decoded.y, decoded.z);
    } else {
        current.Set(current.x + weight * (decoded.x - current.x), current.y + weight * (decoded.y - current.y),
                    current.z + weight * (decoded.z - current.z));
    }
}

// Stream entries of one node's channel.
inline int RunLength(bool constant, int frames)
{
    // IsSound, Apply and CalcNodeDelta all step through the streams with this length. If they
    // disagreed, every node after the first difference would read another node's keys.
    return constant ? 1 : frames;
}

// For a unit quaternion the conjugate is the inverse rotation; CalcNodeDelta uses it to take the
// starting rotation out of a later one.
void Conjugate(const mQuat& q, mQuat* out)
{
    out->x = -q.x;
    out->y = -q.y;
    out->z = -q.z;
    out->w = q.w;
}

// Rotations are blended a block of nodes behind their decoding: a node's blend waits on its own decoded rotation,
// two slerps one after the other, and decoding a block of nodes first lets the slerps of different nodes overlap.
constexpr int kBlockNodes = 8;

// Decoded rotations waiting for their blends.
struct tPendingRotations
{
    mQuat decoded[kBlockNodes];
    // The node that each decoded rotation belongs to. Masked and skipped nodes add no entry, so
    // the slot number alone does not give the node.
    int node[kBlockNodes];
    int count = 0;

    // Blends the waiting rotations into the pose and empties the block. With nothing waiting it
    // does nothing, so the final call in Apply needs no check.
    void Blend(eAnimationKey* keys, float weight)
    {
        for (int i = 0; i < count; ++i) {
            BlendRotation(keys[node[i]].m_rotation, decoded[i], weight);
        }
        count = 0;
    }
};

} // namespace

// Starts as an empty clip: with no nodes and no morphs, Apply changes nothing. Clear restores
// these same values.
eAnimation::eAnimation(cBase* owner)
    : cObject(owner), m_nLength(0), m_nTicksPerFrame(0), m_nFrameCount(0), m_nNodeCount(0), m_bLooping(true),
      m_bPartialOnly(false), m_bHasScale(false), m_bHasMorphs(false), m_fTranslationUnit(0.0f), m_fScaleUnit(0.0f)
{
}

// Loads the clip from its block. Unless the body reads completely, ends within the block and
// passes IsSound, the clip is emptied, so no half-read data can reach the sampling code.
bool eAnimation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<cObject>(this, pool, 3)) {
        return false;
    }
    const bool ok = ReadBody(block) && file.GetCurrentPos() <= block.GetEnd() && IsSound();
    if (!ok) {
        Clear();
    }
    // Runs after a failed body too, so that the block is closed in the same way on both paths.
    block.Skip();
    const bool inside = block.Finish();
    return ok && inside;
}

// Reads the header and then the arrays in stored order, stopping at the first failure. The order
// of the conditions is the file layout: moving one would shift everything read after it. Values
// already stored stay in the members on failure, and Read clears them.
bool eAnimation::ReadBody(cReadBlock& block)
{
    unsigned int rotationCount = 0;
    unsigned int translationCount = 0;
    unsigned int scaleCount = 0;
    if (!block.Read(m_nTicksPerFrame) || !block.Read(m_nLength) || !block.Read(m_nFrameCount) ||
        !block.Read(m_nNodeCount) || !block.Read(m_bLooping) || !block.Read(m_bPartialOnly) ||
        !block.Read(m_bHasScale) || !block.Read(m_bHasMorphs) || !block.Read(rotationCount) ||
        !block.Read(translationCount) || !block.Read(scaleCount) || !block.Read(m_fTranslationUnit) ||
        !block.Read(m_fScaleUnit)) {
        return false;
    }
    // Checked before the casts below, where a negative count would turn into a huge unsigned one.
    if (m_nNodeCount < 0 || m_nNodeCount > kMaxNodes || m_nFrameCount < 0) {
        return false;
    }
    // Morph frames, one per key frame, come without a count and only in clips that have them.
    const unsigned int morphFrameCount = m_bHasMorphs ? static_cast<unsigned int>(m_nFrameCount) : 0u;
    // The node flags and the three key pools take their counts from the header, while the index
    // arrays, morph targets and morph weights each carry their own count in front.
    return ReadRecords<unsigned char, 1>(block, static_cast<unsigned int>(m_nNodeCount), m_nodeFlags) &&
           ReadRecords<eAnimationQuat, 8>(block, rotationCount, m_rotationKeys) &&
           ReadRecords<eAnimationVec3, 6>(block, translationCount, m_translationKeys) &&
           ReadRecords<eAnimationVec3, 6>(block, scaleCount, m_scaleKeys) &&
           ReadCounted<unsigned short, 2>(block, m_rotationIndices) &&
           ReadCounted<unsigned short, 2>(block, m_translationIndices) &&
           ReadCounted<unsigned short, 2>(block, m_scaleIndices) &&
           ReadRecords<eAnimationMorphFrame, 4>(block, morphFrameCount, m_morphFrames) &&
           ReadCounted<unsigned char, 1>(block, m_morphTargetIndices) && ReadCounted<short, 2>(block, m_morphWeights);
}

// Checks that every index the sampling code will form lies inside its array. Apply and
// CalcNodeDelta depend on it, so a change to how they step through the streams has to be made here
// as well.
bool eAnimation::IsSound() const
{
    const int frames = m_nFrameCount;
    if (m_nNodeCount < 0 || m_nNodeCount > kMaxNodes || frames < 0 || m_nodeFlags.GetSize() != m_nNodeCount) {
        return false;
    }
    // Sampling divides by the frame time and reads the key frame after the sampled one up to the length.
    if (m_nLength < 0) {
        return false;
    }
    // The length may not pass the last key frame: 31 frames of 20 ticks allow at most 600. A
    // positive length therefore needs at least two frames. The product is taken in 64 bits because
    // both factors come from the file.
    if (m_nLength > 0 && (m_nTicksPerFrame <= 0 ||
                          static_cast<long long>(m_nLength) > static_cast<long long>(frames - 1) * m_nTicksPerFrame)) {
        return false;
    }
    // Entries that each stream must hold, in 64 bits because nodes times frames can exceed an int.
    // Three nodes over 31 frames, one of them with a constant rotation, need 1 + 31 + 31 = 63
    // rotation entries.
    long long rotations = 0;
    long long translations = 0;
    long long scales = 0;
    // Whether some channel is keyed per frame: frame 0 must then exist.
    bool framed = false;
    for (int n = 0; n < m_nNodeCount; ++n) {
        const unsigned int flags = m_nodeFlags[n];
        // In a partial-only clip, nodes it does not drive have no entries in any stream. Masked
        // channels are still counted, and the samplers step over them.
        if (m_bPartialOnly && (flags & kNotDriven) != 0) {
            continue;
        }
        const bool constantRotation = (flags & kConstantRotation) != 0;
        const bool constantTranslation = (flags & kConstantTranslation) != 0;
        rotations += RunLength(constantRotation, frames);
        translations += RunLength(constantTranslation, frames);
        framed = framed || !constantRotation || !constantTranslation;
        if ((flags & kNoScale) == 0) {
            const bool constantScale = (flags & kConstantScale) != 0;
            scales += RunLength(constantScale, frames);
            framed = framed || !constantScale;
        }
    }
    // Even a clip without length samples frame 0, so per-frame channels and morphs need at least
    // one frame.
    if ((framed || m_bHasMorphs) && frames < 1) {
        return false;
    }
    if (!StreamMatches(m_rotationIndices, m_rotationKeys, rotations) ||
        !StreamMatches(m_translationIndices, m_translationKeys, translations) ||
        !StreamMatches(m_scaleIndices, m_scaleKeys, scales)) {
        return false;
    }
    // A morph entry is a target and a weight at the same position in two arrays, so only the
    // positions present in both are usable.
    const int morphEntries = m_morphTargetIndices.GetSize() < m_morphWeights.GetSize() ? m_morphTargetIndices.GetSize()
                                                                                       : m_morphWeights.GetSize();
    for (int i = 0; i < m_morphFrames.GetSize(); ++i) {
        const eAnimationMorphFrame& frame = m_morphFrames[i];
        if (static_cast<int>(frame.first) + static_cast<int>(frame.count) > morphEntries) {
            return false;
        }
    }
    for (int i = 0; i < m_morphTargetIndices.GetSize(); ++i) {
        // Apply uses the target as an index into a fixed array on the stack, so a larger one would
        // write outside it.
        if (m_morphTargetIndices[i] >= kMaxMorphTargets) {
            return false;
        }
    }
    return true;
}

// Returns the clip to its constructed state. The counts and the arrays have to be reset together,
// since sampling takes its loop limits from the counts and its data from the arrays.
void eAnimation::Clear()
{
    m_nLength = 0;
    m_nTicksPerFrame = 0;
    m_nFrameCount = 0;
    m_nNodeCount = 0;
    m_bLooping = true;
    m_bPartialOnly = false;
    m_bHasScale = false;
    m_bHasMorphs = false;
    m_fTranslationUnit = 0.0f;
    m_fScaleUnit = 0.0f;
    m_nodeFlags.RemoveAll();
    m_rotationKeys.RemoveAll();
    m_translationKeys.RemoveAll();
    m_scaleKeys.RemoveAll();
    m_rotationIndices.RemoveAll();
    m_translationIndices.RemoveAll();
    m_scaleIndices.RemoveAll();
    m_morphFrames.RemoveAll();
    m_morphTargetIndices.RemoveAll();
    m_morphWeights.RemoveAll();
}

// Copies another clip into this one. A source of another class, or the clip itself, leaves it
// unchanged. A new member must be added to the assignments here, and an array to the size
// comparison as well.
void eAnimation::AssignCopy(const cBase* source)
{
    const eAnimation* other = dcast<const eAnimation*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_nLength = other->m_nLength;
    m_nTicksPerFrame = other->m_nTicksPerFrame;
    m_nFrameCount = other->m_nFrameCount;
    m_nNodeCount = other->m_nNodeCount;
    m_bLooping = other->m_bLooping;
    m_bPartialOnly = other->m_bPartialOnly;
    m_bHasScale = other->m_bHasScale;
    m_bHasMorphs = other->m_bHasMorphs;
    m_fTranslationUnit = other->m_fTranslationUnit;
    m_fScaleUnit = other->m_fScaleUnit;
    m_nodeFlags = other->m_nodeFlags;
    m_rotationKeys = other->m_rotationKeys;
    m_translationKeys = other->m_translationKeys;
    m_scaleKeys = other->m_scaleKeys;
    m_rotationIndices = other->m_rotationIndices;
    m_translationIndices = other->m_translationIndices;
    m_scaleIndices = other->m_scaleIndices;
    m_morphFrames = other->m_morphFrames;
    m_morphTargetIndices = other->m_morphTargetIndices;
    m_morphWeights = other->m_morphWeights;
    // An exhausted pool leaves arrays short: such a copy must not be sampled.
    if (m_nodeFlags.GetSize() != other->m_nodeFlags.GetSize() ||
        m_rotationKeys.GetSize() != other->m_rotationKeys.GetSize() ||
        m_translationKeys.GetSize() != other->m_translationKeys.GetSize() ||
        m_scaleKeys.GetSize() != other->m_scaleKeys.GetSize() ||
        m_rotationIndices.GetSize() != other->m_rotationIndices.GetSize() ||
        m_translationIndices.GetSize() != other->m_translationIndices.GetSize() ||
        m_scaleIndices.GetSize() != other->m_scaleIndices.GetSize() ||
        m_morphFrames.GetSize() != other->m_morphFrames.GetSize() ||
        m_morphTargetIndices.GetSize() != other->m_morphTargetIndices.GetSize() ||
        m_morphWeights.GetSize() != other->m_morphWeights.GetSize()) {
        Clear();
    }
}

// Blends the clip at the given time into a pose that earlier layers may have written. The keys
// array needs an entry for each node of the clip. Weight 1 replaces a channel, a smaller weight
// moves it part of the way. The morph state is touched only by clips that have morphs.
void eAnimation::Apply(cTimeValue time, float weight, eAnimationKey* keys, eModelMorphState* morphs, bool partial) const
{
    const tFrames f = GetFrames(*this, time);
    // A partial-only clip has no effect when it is applied to the whole model.
    if (m_bPartialOnly && !partial) {
        return;
    }
    const tChannel<eAnimationQuat> rotations(m_rotationKeys, m_rotationIndices);
    const tChannel<eAnimationVec3> translations(m_translationKeys, m_translationIndices);
    const tChannel<eAnimationVec3> scales(m_scaleKeys, m_scaleIndices);
    const unsigned char* nodeFlags = m_nodeFlags.GetData();
    const int frames = m_nFrameCount;
    // Only a partial-only clip leaves channels to the layers below.
    const unsigned int maskable = m_bPartialOnly ? (kMaskRotation | kMaskTranslation | kMaskScale) : 0u;
    // Cursors into the rotation, translation and scale streams: the position where the current
    // node's run starts.
    int r = 0;
    int t = 0;
    int s = 0;
    tPendingRotations pending;
    for (int n = 0; n < m_nNodeCount; ++n) {
        const unsigned int flags = nodeFlags[n];
        if (partial && (flags & kNotDriven) != 0) {
            continue;
        }
        const unsigned int masked = flags & maskable;
        const bool constantRotation = (flags & kConstantRotation) != 0;
        const bool constantTranslation = (flags & kConstantTranslation) != 0;
        const bool constantScale = (flags & kConstantScale) != 0;
        eAnimationKey& key = keys[n];
        if ((masked & kMaskRotation) == 0) {
            // There is a free slot here because the block is emptied at the end of the loop body
            // as soon as it is full.
            DecodeRotation(rotations, r, constantRotation, f, &pending.decoded[pending.count]);
            pending.node[pending.count++] = n;
        }
        if ((masked & kMaskTranslation) == 0) {
            mVec3 v;
            DecodeVector(translations, m_fTranslationUnit, t, constantTranslation, f, &v);
            BlendVector(key.m_translation, v, weight);
        }
        if ((masked & kMaskScale) == 0) {
            mVec3 v;
            // A node without scale has no entries in the stream but still blends towards 1, so a
            // scale left by a lower layer fades out with the weight.
            if ((flags & kNoScale) != 0) {
                v.Set(1.0f, 1.0f, 1.0f);
            } else {
                DecodeVector(scales, m_fScaleUnit, s, constantScale, f, &v);
            }
            BlendVector(key.m_scale, v, weight);
        }
        // The cursors move on for masked channels too, because their entries are present in the
        // streams; without this the next node would read the wrong keys.
        r += RunLength(constantRotation, frames);
        t += RunLength(constantTranslation, frames);
        if ((flags & kNoScale) == 0) {
            s += RunLength(constantScale, frames);
        }
        if (pending.count == kBlockNodes) {
            pending.Blend(keys, weight);
        }
    }
    // Blends the remainder: with 19 rotations, the loop handles 8 and 8 and leaves 3 for this
    // call.
    pending.Blend(keys, weight);

    if (!m_bHasMorphs) {
        return;
    }
    // Left uninitialised on purpose of the mask beside it: a value is read only once its target's
    // bit in seen is set.
    float scratch[kMaxMorphTargets];
    unsigned int seen = 0;
    const eAnimationMorphFrame& first = m_morphFrames[f.frame0];
    for (int k = first.first; k < first.first + first.count; ++k) {
        const unsigned int target = m_morphTargetIndices[k];
        scratch[target] = static_cast<float>(m_morphWeights[k]) * kMorphWeightUnit;
        seen |= 1u << target;
    }
    const eAnimationMorphFrame& second = m_morphFrames[f.frame1];
    for (int k = second.first; k < second.first + second.count; ++k) {
        const unsigned int target = m_morphTargetIndices[k];
        const float value = static_cast<float>(m_morphWeights[k]) * kMorphWeightUnit;
        const unsigned int bit = 1u << target;
        // A target present in both frames is interpolated: 0.2 and 0.6 at fraction 0.25 give 0.3.
        // One present in a single frame keeps that frame's value without fading.
        if ((seen & bit) != 0) {
            scratch[target] = scratch[target] + f.fraction * (value - scratch[target]);
        } else {
            scratch[target] = value;
            seen |= bit;
        }
    }
    // Targets the model has no weight for are dropped.
    const int count = morphs->m_weights.GetSize() < kMaxMorphTargets ? morphs->m_weights.GetSize() : kMaxMorphTargets;
    float* weights = morphs->m_weights.GetData();
    for (int i = 0; i < count; ++i) {
        const unsigned int bit = 1u << i;
        if ((seen & bit) == 0) {
            continue;
        }
        // A target that an earlier layer has set is blended by weight. The first layer to touch a
        // target stores its value in full, whatever the weight, since there is nothing meaningful
        // to blend with yet.
        if ((morphs->m_nMask & bit) != 0) {
            weights[i] += weight * (scratch[i] - weights[i]);
        } else {
            morphs->m_nMask |= bit;
            weights[i] = scratch[i];
        }
    }
}

// Finds how one node moves and turns between two times, with the movement expressed in the node's
// own axes at the first time. A node outside the clip leaves both outputs untouched. With a weight
// other than 1 the outputs are also inputs, so they must hold a valid motion beforehand.
void eAnimation::CalcNodeDelta(int node, cTimeValue from, cTimeValue to, float weight, mVec3* translation,
                               mQuat* rotation) const
{
    if (node < 0 || node >= m_nNodeCount) {
        return;
    }
    const tFrames a = GetFrames(*this, from);
    const tFrames b = GetFrames(*this, to);
    const int frames = m_nFrameCount;
    int r = 0;
    int t = 0;
    // Adds up the runs of the nodes before this one, skipping undriven nodes by the same rule as
    // IsSound, to find where its own keys start.
    for (int n = 0; n < node; ++n) {
        const unsigned int flags = m_nodeFlags[n];
        if (m_bPartialOnly && (flags & kNotDriven) != 0) {
            continue;
        }
        r += RunLength((flags & kConstantRotation) != 0, frames);
        t += RunLength((flags & kConstantTranslation) != 0, frames);
    }
    const unsigned int flags = m_nodeFlags[node];
    // A channel that the clip leaves to the layers below, or a node it does not drive, has no entries to sample:
    // it reports no change.
    const bool driven = !(m_bPartialOnly && (flags & kNotDriven) != 0);
    const bool sampleRotation = driven && !(m_bPartialOnly && (flags & kMaskRotation) != 0);
    const bool sampleTranslation = driven && !(m_bPartialOnly && (flags & kMaskTranslation) != 0);
    const bool constantRotation = (flags & kConstantRotation) != 0;
    const bool constantTranslation = (flags & kConstantTranslation) != 0;
    const tChannel<eAnimationQuat> rotations(m_rotationKeys, m_rotationIndices);
    const tChannel<eAnimationVec3> translations(m_translationKeys, m_translationIndices);

    // Samples the node at one position. Channels that are left out give zero and the identity, so
    // their differences come out as no change without a special case below.
    auto sample = [&](const tFrames& at, mVec3* p, mQuat* q) {
        if (sampleTranslation) {
            DecodeVector(translations, m_fTranslationUnit, t, constantTranslation, at, p);
        } else {
            p->Set(0.0f, 0.0f, 0.0f);
        }
        if (sampleRotation) {
            DecodeRotation(rotations, r, constantRotation, at, q);
        } else {
            *q = mQuat::Identity();
        }
    };

    mVec3 p0;
    mVec3 p1;
    mQuat q0;
    mQuat q1;
    sample(a, &p0, &q0);
    sample(b, &p1, &q1);
    mQuat conj0;
    Conjugate(q0, &conj0);
    mVec3 d;
    mQuat change;
    // A second key frame below the first means that the time has passed the loop point. The
    // comparison uses frames, because GetFrames has already folded both times into the clip.
    if (b.frame0 >= a.frame0) {
        d.Sub(p1, p0);
        change.Mult(q1, conj0);
    } else {
        // Wrapped past the loop point: the motion to the last key frame, then from the first one.
        const int last = frames > 1 ? frames - 1 : 0;
        mVec3 pS;
        mVec3 pE;
        mQuat qS;
        mQuat qE;
        sample(tFrames{0, 0, 0.0f}, &pS, &qS);
        sample(tFrames{last, last, 0.0f}, &pE, &qE);
        // The way to the last key frame plus the way from the first. With x keys 0, 1, 2, 3, 4,
        // going from 3.5 to 0.5 across the loop gives (4 - 3.5) + (0.5 - 0) = 1, where the plain
        // difference would be -3.
        d.Set((pE.x - p0.x) + (p1.x - pS.x), (pE.y - p0.y) + (p1.y - pS.y), (pE.z - p0.z) + (p1.z - pS.z));
        mQuat conjS;
        Conjugate(qS, &conjS);
        mQuat toEnd;
        mQuat fromStart;
        toEnd.Mult(qE, conj0);
        fromStart.Mult(q1, conjS);
        change.Mult(toEnd, fromStart);
    }
    mBasis basis;
    // Projecting the movement on the axes of the starting rotation makes it independent of the
    // direction the node faced in the clip. With an identity rotation it stays as it is.
    basis.SetQuat(q0);
    const mVec3 local(d.Dot(basis.right), d.Dot(basis.forward), d.Dot(basis.up));
    // As in the blending helpers, full weight overwrites the outputs without reading them, so the
    // first layer needs no prepared values.
    if (weight == 1.0f) {
        translation->Set(local.x, local.y, local.z);
        *rotation = change;
    } else {
        translation->Set(translation->x + weight * (local.x - translation->x),
                         translation->y + weight * (local.y - translation->y),
                         translation->z + weight * (local.z - translation->z));
        rotation->Slerp(*rotation, change, weight);
    }
}
