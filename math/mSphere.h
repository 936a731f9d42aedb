#pragma once
// Sphere: a centre whose fourth word holds the radius. Besides containment it carries the moving-sphere tests
// (first contact along a straight move) and the push-out of a sphere that already overlaps a shape.

#include "math/mTriangle.h"
#include "math/mVec3.h"
#include "math/mVolume.h"

class mBox;
class mCapsule;
class mCollideHit;
class mCollideInfo;

class mSphere
{
public:
    // The centre; its fourth word is the radius, so copying the centre with all four words copies the sphere.
    mVec3 center;

    // Leaves the contents uninitialised.
    mSphere() = default;
    // Copies the centre's four words, then stores the radius in the fourth.
    mSphere(const mVec3& centre, float radius) : center(centre) { center.w = radius; }
    mSphere(const mSphere&) = default;
    mSphere& operator=(const mSphere&) = default;

    // The sphere viewed as its centre vector (the fourth word is the radius).
    mVec3& GetCenter() { return center; }
    const mVec3& GetCenter() const { return center; }
    // Moves the centre, keeping the radius.
    void SetCenter(const mVec3& c) { center.Set(c.x, c.y, c.z); }
    float GetRadius() const { return center.w; }
    float GetRadiusSquared() const { return center.w * center.w; }
    void SetRadius(float radius) { center.w = radius; }

    // kInside when other lies wholly inside this sphere, kOverlapping when they meet, kApart otherwise and
    // whenever other's radius is not positive.
    mVolume::mContainment Contains(const mSphere& other) const;

    // First contact of this sphere moving along move with another sphere.
    bool Collide(const mCollideInfo& move, const mSphere& other, mCollideHit* hit) const;
    // First contact with a capsule.
    bool Collide(const mCollideInfo& move, const mCapsule& cap, mCollideHit* hit) const;
    // First contact with a box's faces, edges or corners.
    bool Collide(const mCollideInfo& move, const mBox& box, mCollideHit* hit) const;
    // First contact with a triangle's front side; pos receives the feature touched.
    bool Collide(const mCollideInfo& move, const mTriangle& tri, mCollideHit* hit, mTriangle::mTriColPos* pos) const;

    // Push-out from another sphere this one overlaps.
    bool CalcEmbeddedContact(const mSphere& other, mCollideHit* hit) const;
    // Push-out from a capsule this sphere overlaps.
    bool CalcEmbeddedContact(const mCapsule& cap, mCollideHit* hit) const;
    // Push-out from a box this sphere overlaps from outside; a centre inside the box gives no contact.
    bool CalcEmbeddedContact(const mBox& box, mCollideHit* hit) const;
    // Push-out from a triangle this sphere overlaps from the front; pos receives the closest feature.
    bool CalcEmbeddedContact(const mTriangle& tri, mCollideHit* hit, mTriangle::mTriColPos* pos) const;
};
