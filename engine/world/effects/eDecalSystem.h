#pragma once
// The decals of a map: flat square marks laid on surfaces, each living ten seconds and fading over its
// last. Decals sit in a ring of 500 records in spawn order and, so that each material draws as one batch,
// in up to 16 circular lists, one per material. The system is one geometry filed in the world's decal bin.

#include "core/containers/cArrayBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/world/geometry/eGeom.h"
#include "math/mVec3.h"

class eMaterial;

// One decal: a record of the ring.
struct eDecalParticle
{
    // World corners: +X+Z, -X+Z, +X-Z, -X-Z about the centre.
    mVec3 m_corners[4];
    // The list holding the decal; -1 once that list's material stopped resolving.
    int m_nListIndex;
    // Ticks left; the decal expires at 0 or below.
    int m_nLife;
    eDecalParticle* m_pNext;
    eDecalParticle* m_pPrev;
};

// The decals of one material, oldest first.
struct eDecalList
{
    // Null when the list is free.
    cHandleT<eMaterial> m_material;
    int m_nCount;
    eDecalParticle* m_pHead;
};

class eDecalSystem : public eGeom
{
    SNOW_TYPE(eDecalSystem)
public:
    static constexpr int kMaxDecals = 500;
    static constexpr int kMaxLists = 16;
    // Ten seconds.
    static constexpr int kLife = 6000;
    // A decal fades out over its last second.
    static constexpr int kFadeTicks = 600;
    // Decals float this far off their surface.
    static constexpr float kLift = 0.02f;

    // An empty ring and 16 free lists; layer mask 1.
    explicit eDecalSystem(cBase* owner);
    ~eDecalSystem() override;

    // cBase: a block of version 1 holding the geometry part. Another version leaves the file at the
    // block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every decal gone, every list free.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the geometry part, the ring, the lists and the ring's bookkeeping of another decal system;
    // the copy's links point into its own ring.
    void AssignCopy(const cBase* source) override;
    // eGeom: one draw record per list that holds decals of a resolving material.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: the decals of the record's list as one batch of quads.
    void Draw(const eDrawInfo& info) const override;
    // eGeom: files itself in, and takes itself out of, its world's decal bin.
    void OnAddedToWorld() override;
    void OnRemovedFromWorld() override;

    // Puts the decal system on the ring of geometry that needs an update, unless it is on it.
    void QueueUpdate() { Queue(); }
    // One frame: lists whose material stopped resolving let their decals go undrawn; every decal ages;
    // expired decals leave the ring and their lists, and emptied lists are freed.
    void Update(cTimeValue dt);
    // Lays a decal of the given edge length on the surface whose normal is the frame's second axis,
    // turned about the normal by a random angle or the given one (degrees). Nothing happens when the ring
    // is full, the material does not resolve, or no list holds or can take the material.
    void SpawnDecal(const mOCS& frame, float size, bool randomSpin, float angle, cHandleT<eMaterial> material);

    // A decal's alpha byte for the ticks it has left.
    static unsigned int GetAlpha(int life);

    cArrayBase<eDecalParticle> m_ring;
    cArrayBase<eDecalList> m_lists;
    // Ring index of the oldest decal.
    int m_nFirst = 0;
    // Ring records in use.
    int m_nLiveCount = 0;

private:
    void Clear();
    // Takes a decal out of its list.
    void Unlink(eDecalList& list, eDecalParticle* decal);
};
