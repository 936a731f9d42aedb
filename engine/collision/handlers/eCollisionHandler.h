#pragma once
// Base of the mover handlers: what resolves a moving (or resting) volume against the pieces a cull query
// gathered. The handler feeds every piece of its bins, each in its own frame, to its ProcessCollision, which
// asks the piece's shape for contacts; the classes for swept and embedded spheres derive from it.

#include "engine/collision/queries/eCollisionIgnore.h"

class eCollisionCullBins;
class eCollisionInfo;
class mOCS;

class eCollisionHandler
{
public:
    enum eHandlerFlags : unsigned int
    {
        kSkipStatic = 0x01,
        kSkipDynamic = 0x02,
    };

    // Resolves the volume; whether it met anything that blocks it.
    virtual bool Run() = 0;
    // Gathers the contacts of one piece, in the frame last given to SetLocalToWorld.
    virtual void ProcessCollision(const eCollisionInfo& info) = 0;
    // Takes the volume into the frame of the pieces that follow.
    virtual void SetLocalToWorld(const mOCS& frame) = 0;

    // Feeds the bins to ProcessCollision: the static pieces unless kSkipStatic, each new geometry's frame
    // brought up to date and passed on first; then the dynamic pieces unless kSkipDynamic and not ignored,
    // each new geometry or collider's frame passed on first. Nothing without bins.
    void ProcessAllCollisions();

    // Fields, in order.
    // Dynamic pieces to leave out: a whole geometry (and what hangs below it), or one collider of it.
    eCollisionIgnore m_ignore;
    // kSkipStatic, kSkipDynamic; the other bits belong to the handler classes.
    unsigned int m_nFlags = 0;
    eCollisionCullBins* m_pBins = nullptr;

protected:
    eCollisionHandler() = default;
    eCollisionHandler(const eCollisionHandler&) = default;
    eCollisionHandler& operator=(const eCollisionHandler&) = default;
    // Handlers are statics of their shapes or locals of their users, never deleted through the base.
    ~eCollisionHandler() = default;
};
