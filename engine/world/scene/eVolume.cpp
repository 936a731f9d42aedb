/*
 * Keeps a trigger shape filed in its world and sorts it into the lists of a movement query.
 * Changes to the frame or the enabled flag go through the world's UpdateVolumeLocation, which
 * picks a room or the unplaced list; Unfile undoes that. A query starts with eVolumeQuery::Set,
 * which derives the ray and bounding sphere; the world filters by category, querier and sphere,
 * then calls QueryVolumeType for the exact shape test.
 */
#include "engine/world/scene/eVolume.h"

#include "core/files/cReadBlock.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "math/mBox.h"
#include "math/mPlane.h"

SNOW_DEFINE_TYPE(eVolume, cBase, 56)

eVolume::eVolume(cBase* owner)
    : cBase(owner), m_nShape(2), m_fRadius(0.7071f), m_size(1.0f, 1.0f, 0.0f), m_pWorld(nullptr), m_pRoom(nullptr),
      m_localToWorld(mOCS::Identity()), m_pExclusiveQuerier(nullptr), m_nVolumeFlags(0), m_nCategory(0),
      m_pPrevWorld(nullptr), m_pNextWorld(nullptr), m_pRoomLinks(nullptr), m_nLastQueryId(0)
{
    m_size.w = 0.0f;
}

eVolume::~eVolume()
{
    Unfile();
}

eVolume& eVolume::operator=(const eVolume& other)
{
    if (this == &other) {
        return *this;
    }
    // The room ring and the list links name the source's neighbours; taking them over would let this
    // copy unlink them. A copy that was itself filed leaves its own places first.
    Unfile();
    // From here m_pWorld is replaced, so Unfile had to run first to leave the old world. The copy
    // names the source's world, and its next UpdateLocalToWorld files it there if it is enabled.
    cBase::operator=(other);
    m_nShape = other.m_nShape;
    m_fRadius = other.m_fRadius;
    m_size = other.m_size;
    m_pWorld = other.m_pWorld;
    m_localToWorld = other.m_localToWorld;
    m_pExclusiveQuerier = other.m_pExclusiveQuerier;
    m_nVolumeFlags = other.m_nVolumeFlags;
    m_nCategory = other.m_nCategory;
    m_nLastQueryId = other.m_nLastQueryId;
    return *this;
}

// A volume with a room is not on the unplaced list, so the room is checked first. m_pWorld stays
// set, which lets a later enable file the volume again.
void eVolume::Unfile()
{
    if (m_pRoom != nullptr) {
        m_pRoom->ClearRoomVolumeList(this);
        m_pRoom = nullptr;
    } else if (m_pWorld != nullptr) {
        m_pWorld->RemoveVolume(this);
    }
}

// Success does not re-file the volume: one already in a world needs UpdateLocalToWorld afterwards.
bool eVolume::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    unsigned int shape = 0;
    float radius = 0.0f;
    float v[15] = {};
    bool ok = block.Read(shape) && block.Read(radius);
    // After the first failed read, ok stops all further reads.
    for (float& f : v) {
        ok = ok && block.Read(f);
    }
    // A short block would have lent its holder's bytes to these fields: refused, the volume as it was,
    // and the file left at this block's end so that the holder's next fields read true.
    if (!ok || !block.Finish()) {
        block.Skip();
        return false;
    }
    m_nShape = static_cast<int>(shape);
    m_fRadius = radius;
    m_size.Set(v[0], v[1], v[2]);
    m_localToWorld.origin.Set(v[3], v[4], v[5]);
    m_localToWorld.right.Set(v[6], v[7], v[8]);
    m_localToWorld.forward.Set(v[9], v[10], v[11]);
    m_localToWorld.up.Set(v[12], v[13], v[14]);
    return true;
}

void eVolume::AssignCopy(const cBase* source)
{
    if (const eVolume* other = dcast<const eVolume*>(source)) {
        *this = *other;
    }
}

void eVolume::SetVolumeFlagsOnOff(unsigned int on, unsigned int off)
{
    const unsigned int old = m_nVolumeFlags;
    // Off wins over on, and the result is cut to the byte it is stored in. With old 0x01, on 0x02
    // and off 0x01 the flags become 0x02, so the enabled bit has changed and the volume is
    // unfiled.
    const unsigned int flags = (old | on) & ~off & 0xFFu;
    if (flags == old) {
        return;
    }
    // Stored before the world is called, because UpdateVolumeLocation reads the enabled bit to
    // decide whether to file.
    m_nVolumeFlags = static_cast<unsigned char>(flags);
    const unsigned int changed = flags ^ old;
    if ((changed & kVolumeEnabled) == 0) {
        return;
    }
    if ((flags & kVolumeEnabled) != 0) {
        if (m_pWorld != nullptr) {
            m_pWorld->UpdateVolumeLocation(this);
        }
    } else {
        Unfile();
    }
}

void eVolume::SetLocalToWorld(const mOCS& frame)
{
    m_localToWorld = frame;
    UpdateLocalToWorld();
}

// Needed after any change to the frame or radius, since the world files by the sphere those two
// give.
void eVolume::UpdateLocalToWorld()
{
    if (m_pWorld != nullptr) {
        m_pWorld->UpdateVolumeLocation(this);
    }
}

namespace {

// Appends at the list's count; a full list takes no more.
void Append(eVolume** list, int& count, const eVolume* volume)
{
    if (count < eVolumeQuery::kMaxVolumes) {
        list[count++] = const_cast<eVolume*>(volume);
    }
}

} // namespace

void eVolume::QueryVolumeType(eVolumeQuery* query) const
{
    mVec3 to;
    mVec3 from;
    to.XformInv(query->m_to, m_localToWorld);
    from.XformInv(query->m_from, m_localToWorld);
    // The movement in the volume's frame: the same length, the direction turned by the rows.
    mVec3 dir(query->m_ray.dir.Dot(m_localToWorld.right), query->m_ray.dir.Dot(m_localToWorld.forward),
              query->m_ray.dir.Dot(m_localToWorld.up));
    mVec3 origin;
    origin.XformInv(query->m_ray.origin, m_localToWorld);
    const mRay ray(origin, dir, query->m_ray.length);

    // The world filters by m_fRadius before this test, so the radius must enclose the shape. A 1 x
    // 1 quad has halves of 0.5 and needs sqrt(0.25 + 0.25) = 0.7071.
    const mVec3 half(m_size.x * 0.5f, m_size.y * 0.5f, m_size.z * 0.5f);
    bool toInside = false;
    bool fromInside = false;
    switch (m_nShape) {
    case kSphere: {
        const float r2 = m_fRadius * m_fRadius;
        mVec3 d;
        d.Sub(query->m_to, m_localToWorld.origin);
        toInside = d.Dot(d) <= r2;
        d.Sub(query->m_from, m_localToWorld.origin);
        fromInside = d.Dot(d) <= r2;
        break;
    }
    case kBox: {
        auto inBox = [&half](const mVec3& p) {
            return p.x >= -half.x && p.x <= half.x && p.y >= -half.y && p.y <= half.y && p.z >= -half.z &&
                   p.z <= half.z;
        };
        toInside = inBox(to);
        fromInside = inBox(from);
        break;
    }
    case kQuad: {
        // The movement's line must meet the rectangle (behind its start too, not past its end); then the
        // side behind the plane, y <= 0, counts as inside.
        mRayVolHit hit;
        if (!ray.Intersect(mPlane(0.0f, -1.0f, 0.0f, 0.0f), &hit, false, true)) {
            return;
        }
        // The quad lies in the local right-up plane, so its height, m_size.y, limits z; m_size.z
        // plays no part.
        if (hit.point.x < -half.x || hit.point.x > half.x || hit.point.z < -half.y || hit.point.z > half.y) {
            return;
        }
        // Moving from y = 1 to y = -1 through the rectangle enters; the reverse exits.
        toInside = to.y <= 0.0f;
        fromInside = from.y <= 0.0f;
        // Leaving here keeps quads out of the pass-through test below, whose else branch can then
        // assume a box.
        if (!toInside && !fromInside) {
            return;
        }
        break;
    }
    default:
        return;
    }

    if (toInside && !fromInside) {
        Append(query->m_enter, query->m_nEnterCount, this);
    } else if (fromInside && !toInside) {
        Append(query->m_exit, query->m_nExitCount, this);
    } else if (toInside && fromInside) {
        // With both flags set the volume is entered and exited but not listed as inside; with only
        // kReportInsideAsEnter it is both inside and entered.
        if ((query->m_nQueryFlags & eVolumeQuery::kReportInsideAsExit) == 0) {
            Append(query->m_inside, query->m_nInsideCount, this);
        }
        if ((query->m_nQueryFlags & eVolumeQuery::kReportInsideAsEnter) != 0) {
            Append(query->m_enter, query->m_nEnterCount, this);
        }
        if ((query->m_nQueryFlags & eVolumeQuery::kReportInsideAsExit) != 0) {
            Append(query->m_exit, query->m_nExitCount, this);
        }
    } else {
        // Neither end inside: the movement may still pass through.
        mRayVolHit hit;
        bool inside = false;
        bool through = false;
        if (m_nShape == kSphere) {
            mVec3 centre(0.0f, 0.0f, 0.0f);
            // A movement from x = -3 to x = 3 through a unit sphere at the origin has both ends
            // outside, yet must trigger it.
            through = ray.Intersect(mSphere(centre, m_fRadius), &hit, &inside);
        } else {
            mVec3 lo(-half.x, -half.y, -half.z);
            mVec3 hi(half.x, half.y, half.z);
            through = ray.Intersect(mBox(lo, hi), &hit, &inside);
        }
        if (through) {
            Append(query->m_enter, query->m_nEnterCount, this);
            Append(query->m_exit, query->m_nExitCount, this);
        }
    }
}

// Counts, flags and the single volume are left alone, so a reused query adds to its earlier
// results unless its counts are cleared. From (0, 0, 0) to (4, 0, 0) gives a sphere of radius 2
// around (2, 0, 0) and a ray of length 4 along x.
void eVolumeQuery::Set(const mVec3& from, const mVec3& to, unsigned int categoryMask)
{
    m_from = from;
    m_to = to;
    m_nCategoryMask = categoryMask;
    mVec3 centre((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, (from.z + to.z) * 0.5f);
    mVec3 dir;
    dir.Sub(to, from);
    const float length = dir.Normalize();
    m_bounds = mSphere(centre, length * 0.5f);
    // Without movement there is no direction to normalize, so the plain difference is put back.
    // The bounds shrink to a point, which still meets the sphere of a volume around it.
    if (length == 0.0f) {
        dir.Sub(to, from);
    }
    m_ray = mRay(from, dir, length);
}
