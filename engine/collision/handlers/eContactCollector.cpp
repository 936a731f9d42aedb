/*
 * Files the contacts of a moving volume by kind and turns the swept ones into a slide. The
 * overloads that take shape-space data place the contact in the world, refile it if its surface is
 * not solid and pass it to the overload that applies the list's rule; swept contacts go on to
 * AddSwept, which merges and prunes. The counts, the move and shapeToWorld must be set before
 * contacts arrive. ClampContactNormals belongs after the last of them and before
 * FindSlideVelocity, which gives the swept list to the solver.
 */
#include "engine/collision/handlers/eContactCollector.h"

#include "engine/collision/handlers/eContactForceSolver.h"
#include "engine/collision/surface/eSurface.h"
#include "math/mMath.h"

#include <cmath>

namespace {

// A contact found in a shape's space, placed in the world by the shape's frame; no feature.
eContact Placed(const mOCS& shapeToWorld, const mVec3& point, const mVec3& normal, float param, const eGeom* geom,
                int subObject, const cBase* owner, const eSurface* surface)
{
    eContact contact{};
    contact.normal.XformVec(normal, shapeToWorld);
    contact.normal.Normalize();
    contact.point.Xform(point, shapeToWorld);
    contact.param = param;
    contact.owner = owner;
    contact.surface = surface;
    contact.geom = geom;
    contact.subObject = subObject;
    contact.feature = 0;
    return contact;
}

// A contact on a surface that is not solid is filed as a surface contact, whatever found it.
eContactCollector::eContactType FiledAs(eContactCollector::eContactType type, const eSurface* surface)
{
    // A null surface counts as solid. Only the shape-space overloads ask this; a contact handed
    // over in world space keeps the type its caller chose.
    return surface != nullptr && (surface->m_nFlags & eSurface::kNonSolid) != 0 ? eContactCollector::CONTACT_SURFACE
                                                                                : type;
}

// What a triangle contact touched, by its feature code. Codes that name no single corner or edge (255, a
// degenerate triangle's) count as the face.
enum class eFeatureKind
{
    kNone,
    kCorner,
    kEdge,
    kFace,
};

eFeatureKind KindOf(int feature)
{
    switch (feature) {
    case 0:
        return eFeatureKind::kNone;
    case mTriangle::kCorner0:
    case mTriangle::kCorner1:
    case mTriangle::kCorner2:
        return eFeatureKind::kCorner;
    case mTriangle::kEdge01:
    case mTriangle::kEdge12:
    case mTriangle::kEdge20:
        return eFeatureKind::kEdge;
    default:
        return eFeatureKind::kFace;
    }
}

// The tolerance holds for each axis by itself, so corners that differ only by rounding between
// neighbouring triangles still match.
bool SamePoint(const mVec3& a, const mVec3& b)
{
    constexpr float kTolerance = 0.00001f;
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance;
}

// Expects a corner contact: any feature other than the first two corners yields corner 2.
const mVec3& CornerOf(const eContact& contact)
{
    const int k = contact.feature == mTriangle::kCorner0 ? 0 : (contact.feature == mTriangle::kCorner1 ? 1 : 2);
    return contact.triangle.GetCorner(k);
}

// The end points of an edge contact's edge: (0, 1), (1, 2) or (2, 0).
void EdgeOf(const eContact& contact, const mVec3** p, const mVec3** q)
{
    const int k = contact.feature == mTriangle::kEdge01 ? 0 : (contact.feature == mTriangle::kEdge12 ? 1 : 2);
    *p = &contact.triangle.GetCorner(k);
    *q = &contact.triangle.GetCorner((k + 1) % 3);
}

// Both directions count, because two neighbouring triangles with the same winding run along their
// shared edge in opposite directions.
bool SameEdge(const mVec3& p0, const mVec3& q0, const mVec3& p1, const mVec3& q1)
{
    return (SamePoint(p0, p1) && SamePoint(q0, q1)) || (SamePoint(p0, q1) && SamePoint(q0, p1));
}

bool FaceHasCorner(const eContact& face, const mVec3& c)
{
    return SamePoint(face.triangle.c0, c) || SamePoint(face.triangle.c1, c) || SamePoint(face.triangle.c2, c);
}

bool FaceHasEdge(const eContact& face, const mVec3& p, const mVec3& q)
{
    const mTriangle& t = face.triangle;
    return SameEdge(t.c0, t.c1, p, q) || SameEdge(t.c1, t.c2, p, q) || SameEdge(t.c2, t.c0, p, q);
}

// Brings a count into 0 to 32 before it is used as an index: -3 becomes 0 and 40 becomes 32.
int ListSize(int count)
{
    return count < 0 ? 0 : (count > eContactCollector::kMaxContacts ? eContactCollector::kMaxContacts : count);
}

} // namespace

void eContactCollector::AddContactPoint(eContactType type, const eContact& contact, bool keepAll)
{
    const int list = static_cast<int>(type);
    if (list < 0 || list >= kNumTypes) {
        return;
    }
    // The count is corrected in place through the reference, so AddSwept can rely on it being in
    // range.
    int& count = counts[list];
    count = ListSize(count);
    switch (type) {
    case CONTACT_SWEPT:
        AddSwept(contact, keepAll);
        return;
    case CONTACT_EMBED:
        // One contact per push-out direction.
        for (int i = 0; i < count; ++i) {
            // For unit normals the dot product is 1 when they agree; the tolerance lets directions
            // up to about a quarter of a degree apart count as one. The contact that came first
            // stays, whatever the two depths.
            if (std::fabs(contacts[list][i].normal.Dot(contact.normal) - 1.0f) <= 0.00001f) {
                return;
            }
        }
        break;
    case CONTACT_SURFACE:
        // One contact per surface and owner.
        for (int i = 0; i < count; ++i) {
            if (contacts[list][i].surface == contact.surface && contacts[list][i].owner == contact.owner) {
                return;
            }
        }
        break;
    case CONTACT_EXTRA:
        break;
    }
    if (count < kMaxContacts) {
        contacts[list][count++] = contact;
    }
}

void eContactCollector::AddSwept(const eContact& contact, bool keepAll)
{
    // A contact that does not oppose the move cannot stop it.
    mVec3 move = moveDirection;
    // The scaled move makes the test stricter for short moves: below a length of 0.1 the second
    // limit decides. At length 0.01 the direction's dot product must be under -0.001, not just
    // under -0.0001. A move of zero length accepts no swept contact.
    move.Scale(moveLength);
    if (moveDirection.Dot(contact.normal) >= -0.0001f || move.Dot(contact.normal) >= -0.00001f) {
        return;
    }
    eContact* list = contacts[CONTACT_SWEPT];
    int& count = counts[CONTACT_SWEPT];
    // A lone contact has nothing to be checked against, so it skips the merge.
    if (count == 0) {
        list[0] = contact;
        count = 1;
        return;
    }

    // The new contact goes after every entry whose distance is not greater than its own.
    eContact merged[kMaxContacts + 1];
    // The merge buffer has one slot more than the list, so a full list can still take the new
    // contact before the farthest one is cut.
    int size = 0;
    bool inserted = false;
    for (int i = 0; i < count; ++i) {
        // The strict comparison puts a contact behind those of equal distance, which matters
        // because the validators keep the first of two equals. Inserting 1.0 into 1.0, 2.0 gives
        // 1.0, new 1.0, 2.0.
        if (!inserted && list[i].param > contact.param) {
            merged[size++] = contact;
            inserted = true;
        }
        merged[size++] = list[i];
    }
    if (!inserted) {
        merged[size++] = contact;
    }

    // Without keepAll only the contacts of the earliest impact stay.
    int n = size;
    // The list is sorted, so this counts the entries exactly equal to the smallest distance; there
    // is no tolerance. With 1.0 stored, a new 2.0 is cut again, while a new 0.5 throws out the
    // 1.0.
    if (!keepAll) {
        n = 1;
        while (n < size && merged[n].param <= merged[0].param) {
            ++n;
        }
    }
    if (n > kMaxContacts) {
        n = kMaxContacts;
    }

    // Every entry is checked again, not just the new one, since a face that arrives late can cover
    // an edge stored earlier. The checks read the untouched merged copy while the survivors are
    // packed into the list, so the outcome does not depend on what has been dropped so far. Faces
    // outrank edges and edges outrank corners, with ties going to the earlier entry, so two
    // contacts cannot remove each other.
    int kept = 0;
    for (int j = 0; j < n; ++j) {
        bool keep = true;
        switch (KindOf(merged[j].feature)) {
        case eFeatureKind::kNone:
            break;
        case eFeatureKind::kCorner:
            keep = ValidatePoint(merged, j, n);
            break;
        case eFeatureKind::kEdge:
            keep = ValidateEdge(merged, j, n);
            break;
        case eFeatureKind::kFace:
            keep = ValidateTri(merged, j);
            break;
        }
        if (keep) {
            list[kept++] = merged[j];
        }
    }
    count = kept;
}

void eContactCollector::AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float param,
                                        const eGeom* geom, int subObject, const cBase* owner, const eSurface* surface,
                                        bool keepAll)
{
    eContact contact = Placed(shapeToWorld, point, normal, param, geom, subObject, owner, surface);
    AddContactPoint(FiledAs(type, surface), contact, keepAll);
}

void eContactCollector::AddContactPoint(eContactType type, const mVec3& point, const mVec3& normal, float param,
                                        const eGeom* geom, int subObject, const cBase* owner, const eSurface* surface,
                                        mTriangle::mTriColPos feature, const mTriangle& triangle, bool keepAll)
{
    // A contact on the face of a moving sphere takes the face's own normal.
    const bool face = (static_cast<int>(feature) & mTriangle::kFace) != 0;
    // The test above looks at the face bit alone, so code 255 passes it as well as plain 1. An
    // embedded contact keeps the normal it was given, which is its push-out direction.
    eContact contact = Placed(shapeToWorld, point, face && type != CONTACT_EMBED ? triangle.plane.normal : normal,
                              param, geom, subObject, owner, surface);
    // Feature and triangle must be in place before the contact is filed, because the swept
    // validation reads both.
    contact.feature = static_cast<int>(feature);
    contact.triangle = triangle;
    AddContactPoint(FiledAs(type, surface), contact, keepAll);
}

// Edges and faces drop the corner wherever they stand in the list; position matters only between
// two equal corners.
bool eContactCollector::ValidatePoint(const eContact* list, int index, int count)
{
    const mVec3& corner = CornerOf(list[index]);
    for (int i = 0; i < count; ++i) {
        if (i == index) {
            continue;
        }
        const eContact& other = list[i];
        switch (KindOf(other.feature)) {
        case eFeatureKind::kCorner:
            // Of two equal corners the first stays.
            if (i < index && SamePoint(CornerOf(other), corner)) {
                return false;
            }
            break;
        case eFeatureKind::kEdge: {
            const mVec3* p = nullptr;
            const mVec3* q = nullptr;
            EdgeOf(other, &p, &q);
            if (SamePoint(*p, corner) || SamePoint(*q, corner)) {
                return false;
            }
            break;
        }
        case eFeatureKind::kFace:
            if (FaceHasCorner(other, corner)) {
                return false;
            }
            break;
        case eFeatureKind::kNone:
            break;
        }
    }
    return true;
}

bool eContactCollector::ValidateEdge(const eContact* list, int index, int count)
{
    const mVec3* p = nullptr;
    const mVec3* q = nullptr;
    EdgeOf(list[index], &p, &q);
    for (int i = 0; i < count; ++i) {
        if (i == index) {
            continue;
        }
        const eContact& other = list[i];
        switch (KindOf(other.feature)) {
        case eFeatureKind::kEdge: {
            // This leaves the switch, not the loop. A later equal edge is ignored here and is
            // dropped when its own turn comes, so one of the two remains.
            if (i > index) {
                break;
            }
            const mVec3* p1 = nullptr;
            const mVec3* q1 = nullptr;
            EdgeOf(other, &p1, &q1);
            if (SameEdge(*p, *q, *p1, *q1)) {
                return false;
            }
            break;
        }
        case eFeatureKind::kFace:
            if (FaceHasEdge(other, *p, *q)) {
                return false;
            }
            break;
        case eFeatureKind::kCorner:
        case eFeatureKind::kNone:
            // A corner never drops an edge.
            break;
        }
    }
    return true;
}

// Corners are compared in order, so the same triangle listed from another starting corner counts
// as a different one. Only earlier entries are looked at, which keeps the first of a repeated
// face.
bool eContactCollector::ValidateTri(const eContact* list, int index)
{
    const mTriangle& t = list[index].triangle;
    for (int i = 0; i < index; ++i) {
        const eContact& other = list[i];
        if (KindOf(other.feature) == eFeatureKind::kFace && SamePoint(other.triangle.c0, t.c0) &&
            SamePoint(other.triangle.c1, t.c1) && SamePoint(other.triangle.c2, t.c2)) {
            return false;
        }
    }
    return true;
}

// Splits each normal into a heading about z, zero along +y, and a pitch above the horizontal, then
// rebuilds it with the new pitch. Normal (-1, 0, 0) has heading 90 and pitch 0; at pitch 30 its
// copy is (-0.866, 0, 0.5). The copies go to the end, out of distance order, and share their
// original's triangle, so a later AddSwept could misplace contacts or drop copies as repeats.
bool eContactCollector::ClampContactNormals(float minPitch, float maxPitch, float pitch, bool skipEdgesAndCorners)
{
    // The edge bits 2, 4, 8 and the corner bits 16, 32, 64 together. Code 255 contains them too,
    // so its contact gets no copy when these are skipped.
    constexpr int kEdgesAndCorners = 0x7E;
    bool any = false;
    int& count = counts[CONTACT_SWEPT];
    count = ListSize(count);
    // The copies this appends are not visited again.
    const int present = count;
    for (int i = 0; i < present; ++i) {
        const eContact& contact = contacts[CONTACT_SWEPT][i];
        if (contact.surface != nullptr && (contact.surface->m_nFlags & eSurface::kSlide) != 0) {
            continue;
        }
        const mVec3& n = contact.normal;
        float heading = mAtan2(-n.x, n.y) * mRAD_TO_DEG;
        if (heading <= -180.0f) {
            heading += 360.0f;
        }
        // Rounding can leave z slightly beyond 1, where the arcsine is undefined, hence the clamp.
        const float contactPitch = mAsin(mClamp(n.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
        // Written as a negation so that a pitch that is not a number is skipped too.
        if (!(minPitch <= contactPitch && contactPitch <= maxPitch)) {
            continue;
        }
        const float h = heading * mDEG_TO_RAD;
        const float p = pitch * mDEG_TO_RAD;
        mVec3 clamped(-mCos(p) * mSin(h), mCos(p) * mCos(h), mSin(p));
        clamped.w = n.w;
        if (skipEdgesAndCorners && (contact.feature & kEdgesAndCorners) != 0) {
            continue;
        }
        // Set before the room check, so a qualifying contact is reported even when the list is
        // full and no copy fits.
        any = true;
        if (count < kMaxContacts) {
            // The original stays beside its copy, so the solver has to satisfy both normals.
            eContact& copy = contacts[CONTACT_SWEPT][count++];
            copy = contact;
            copy.normal = clamped;
        }
    }
    return any;
}

void eContactCollector::FindSlideVelocity(mVec3* velocity) const
{
    // The method is const, so the count is limited in a local rather than corrected in the list.
    const int count = ListSize(counts[CONTACT_SWEPT]);
    if (count == 0) {
        return;
    }
    eContactForceSolver solver;
    solver.ComputeForces(velocity, contacts[CONTACT_SWEPT], count);
}
