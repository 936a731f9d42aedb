#pragma once
// Moves a collision volume along a straight move through the pieces a cull query gathered: it stops at the first
// blocking contact and, in sliding mode, slides along what it touched for the rest of the move, handing the
// contacts of every pass to a callback. The sphere and multi-sphere handlers give the volume.

#include "engine/collision/handlers/eCollisionHandler.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "math/mCollide.h"

class eSweptVolumeCollisionHandler : public eCollisionHandler
{
public:
    // Hears the contacts of a pass (or, with a null collector, the non-solid contacts of the whole run).
    using ContactCallback = void (*)(eContactCollector* collector, void* userData, eContact* contacts, int count);

    enum eSweptFlags : unsigned int
    {
        // Several passes, sliding along what blocks the move.
        kSlide = 0x100,
    };
    static constexpr int kMaxPasses = 9;
    // A run ends after this many blocked passes in a row.
    static constexpr int kMaxBlockedPasses = 4;
    // A pass that can move no farther than this is blocked.
    static constexpr float kBlockedDistance = 0.001f;
    // A run ends once no more than this is left to move.
    static constexpr float kMinRemaining = 0.00001f;

    // Resolves the world move: one pass, or sliding passes with kSlide. Afterwards the move's start is where the
    // volume ended. Whether any pass met a blocking contact. A run asked for while this handler is already
    // running answers false and changes nothing: the shapes share one handler per kind.
    bool Run() override;
    // eCollisionHandler: the world move in the frame, the frame to the collector.
    void SetLocalToWorld(const mOCS& frame) override;
    // Moves the volume itself by a world delta.
    virtual void MoveVolume(const mVec3& delta) = 0;

    // One pass's outcome: moves up to the first blocking contact and answers true, or, blocked at the start of a
    // sliding move, turns the move along what blocks it and answers false.
    bool ResolveCollision(bool slide);
    // Keeps the previous pass's contacts for a blocked pass, so that it slides against both walls of a corner.
    void ProcessSavedContacts();

    bool IsRunning() const { return m_bRunning; }

    // Fields after the base's, in order.
    // Start (the volume's reference point), end, unit direction, remaining length.
    mCollideInfo m_worldMove;
    // The world move in the frame of the piece being tested.
    mCollideInfo m_localMove;
    // Where a blocked pass slides from; users set it to the move's direction.
    mVec3 m_savedDirection;
    // List 3 keeps the previous pass's swept contacts.
    eContactCollector m_collector;
    ContactCallback m_pCallback;
    void* m_pUserData;
    bool m_bHit;

protected:
    eSweptVolumeCollisionHandler();
    ~eSweptVolumeCollisionHandler() = default;

private:
    // The distance this pass can move: the remaining length, cut to the first blocking contact.
    float GetPassDistance() const;
    void Report(eContactCollector* collector, int list);

    bool m_bRunning;
};
