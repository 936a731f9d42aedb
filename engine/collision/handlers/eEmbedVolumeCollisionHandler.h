#pragma once
// Answers whether a resting collision volume overlaps the pieces a cull query gathered, hands the overlaps to a
// callback and sums them into the push that frees the volume. The sphere and multi-sphere handlers give the
// volume.

#include "engine/collision/handlers/eCollisionHandler.h"
#include "engine/collision/handlers/eContactCollector.h"

class eEmbedVolumeCollisionHandler : public eCollisionHandler
{
public:
    // Hears the embedded contacts (with the collector) and then the non-solid contacts (without one).
    using ContactCallback = void (*)(eContactCollector* collector, void* userData, eContact* contacts, int count);

    // Gathers the overlaps; whether the volume is embedded in anything solid. A run asked for while this handler
    // is already running answers false and changes nothing: the shapes share one handler per kind.
    bool Run() override;
    // eCollisionHandler: the frame to the collector.
    void SetLocalToWorld(const mOCS& frame) override;

    // After a run: the sum of every embedded contact's normal times its depth.
    void GetResolveVector(mVec3* out) const;

    bool IsRunning() const { return m_bRunning; }

    // Fields after the base's, in order.
    // List 1 holds the embedded contacts, list 2 those with non-solid surfaces.
    eContactCollector m_collector;
    ContactCallback m_pCallback;
    void* m_pUserData;
    bool m_bHit;

protected:
    eEmbedVolumeCollisionHandler();
    ~eEmbedVolumeCollisionHandler() = default;

private:
    bool m_bRunning;
};
