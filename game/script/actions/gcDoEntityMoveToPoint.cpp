/*
 * Moves an unattached entity to a destination frame, at once or over a time. Evaluate resolves the
 * mover and then the destination through GetDestination, and follows one of three ways: steering
 * onto a destination entity, a timed move to a fixed frame, or a snap. The last two share a frame
 * built in steps, where the offset orientation gives the axes for the shifts and the final
 * orientation then replaces it. A mover controlled elsewhere is not touched here; for steering and
 * snaps SendMove can pass the move on over the network.
 */
#include "game/script/actions/gcDoEntityMoveToPoint.h"

#include "engine/world/navigation/ePoint.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "math/mOCS.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwConnection.h"
#include "net/socket/nwSocket.h"

GC_DEFINE_GAME_TYPE(gcDoEntityMoveToPoint, 220)

int gcDoEntityMoveToPoint::s_nMoves = 0;

namespace {

// Peers marked ready.
constexpr unsigned int kReadyPeers = 1;

// Hands a move to the peers that control mover, reliably: to all (network play off, or moves going to all
// peers) or to the server (a client) when moves are buffered, the mover is simulated everywhere or this machine
// is a client; otherwise to the connection of the mover's owner. Nothing without a game socket.
void SendMove(const gcEntity& mover, const gcMsgEntityMoveTo& msg)
{
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if (socket == nullptr) {
        return;
    }
    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagBufferedSends) != 0 || (mover.GetFlags() & gcEntity::kFlagSimulatedEverywhere) != 0 ||
        (net & gcNetGame::kFlagClient) != 0) {
        if ((net & gcNetGame::kFlagActive) == 0 || (net & gcNetGame::kFlagServer) != 0) {
            socket->SendToAll(nwConnection::kReliable, msg, kReadyPeers, 0);
        } else if ((net & gcNetGame::kFlagClient) != 0) {
            if (nwConnection* server = gcNetGame::GetClientConnection()) {
                server->Send(nwConnection::kReliable, msg, kReadyPeers);
            }
        }
        return;
    }
    const int owner = mover.GetNetClientId();
    // Client ids count from 1 and connections from 0, so owner 3 is looked up as connection 2; an
    // owner of 0 or less gets nothing sent.
    if (owner > 0) {
        if (nwConnection* connection = socket->GetConnection(socket->GetConnection(owner - 1))) {
            connection->Send(nwConnection::kReliable, msg, kReadyPeers);
        }
    }
}

} // namespace

bool gcDoEntityMoveToPoint::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    mover.Read(block);
    destinationPoint.Read(block.GetFile(), pool);
    destinationEntity.Read(block);
    moveTime.Read(block);
    // The order is the record's: the roll offset lies further on, among the fields that depend on
    // the version, so offsetAngles[2] cannot join the two read here.
    offsetAngles[0].Read(block);
    offsetAngles[1].Read(block);
    rightOffset.Read(block);
    forwardOffset.Read(block);
    upOffset.Read(block);
    block.Read(nDestination);
    block.Read(nFlags);
    destinationNode.Read(block);
    destinationNodeIndex.Read(block);
    block.Read(bForwardToController);
    if (version >= kVersionOrientation) {
        block.Read(nOffsetOrientation);
        block.Read(nFinalOrientation);
        offsetAngles[2].Read(block);
        for (gcDesiredValue& angle : finalAngles) {
            angle.Read(block);
        }
    } else if ((nFlags & kFlagKeepOrientation) != 0) {
        // Before the orientation fields, keeping the mover's orientation also meant offsetting along it.
        nOffsetOrientation = kMoverOrientation;
    }
    if (version >= kVersionCamera) {
        destinationCamera.Read(block);
    }
    return true;
}

void gcDoEntityMoveToPoint::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&mover, &destinationPoint, &destinationEntity, &destinationCamera},
                  {&moveTime, &offsetAngles[0], &offsetAngles[1], &offsetAngles[2], &rightOffset, &forwardOffset,
                   &upOffset, &finalAngles[0], &finalAngles[1], &finalAngles[2], &destinationNodeIndex});
}

void gcDoEntityMoveToPoint::GetEntityNode(cName* out) const
{
    GetNode(out, destinationNode, destinationNodeIndex);
}

bool gcDoEntityMoveToPoint::GetDestination(mOCS* frame, gcEntity** entity, int* node) const
{
    *entity = nullptr;
    *node = -1;
    switch (nDestination) {
    case kToPoint: {
        const ePoint* point = destinationPoint.Get(true);
        if (point == nullptr) {
            return false;
        }
        *frame = point->GetFrame();
        return true;
    }
    case kToEntity: {
        gcEntity* destination = destinationEntity.Get(true);
        if (destination == nullptr) {
            return false;
        }
        *entity = destination;
        // Without a node name the index stays -1 and the entity's own frame is the destination.
        if (destinationNode.IsEmpty()) {
            *frame = destination->GetLocalToWorld();
            return true;
        }
        cName name;
        GetEntityNode(&name);
        // Called for its effect, not its result: node frames follow the model's frame, so it comes
        // before the node's frame is read.
        destination->GetLocalToWorld();
        *node = destination->GetModel().GetSubObjectIndex(name, 0);
        destination->GetModel().GetSubObjectToWorld(*node, frame);
        return true;
    }
    case kToEventTransform: {
        const gcEventParams* params = gcEvent::GetCurParams();
        if (params == nullptr || params->pTransform == nullptr) {
            return false;
        }
        *frame = *params->pTransform;
        return true;
    }
    case kToCamera: {
        const gcCamera* camera = destinationCamera.Get(true);
        if (camera == nullptr) {
            return false;
        }
        frame->origin = camera->m_eyePosition;
        frame->SetHPR(camera->m_viewAngles.x, camera->m_viewAngles.y, camera->m_viewAngles.z);
        return true;
    }
    default:
        return false;
    }
}

float gcDoEntityMoveToPoint::Evaluate() const
{
    gcEntity* entity = mover.Get(true);
    // An attached mover is refused before the time is evaluated or a move counted.
    if (entity == nullptr || entity->GetParent() != nullptr) {
        return kMissing;
    }
    // Evaluated even for an untimed move and before the destination is known, so side effects of
    // the time value happen in both cases.
    const cTimeValue ticks = GetTicks(moveTime);
    float own[kNumAngles] = {};
    entity->GetLocalToWorld().GetHPR(&own[0], &own[1], &own[2]);

    mOCS frame = mOCS::Identity();
    gcEntity* destination = nullptr;
    int node = -1;
    if (!GetDestination(&frame, &destination, &node)) {
        return kMissing;
    }
    const bool local = entity->IsLocallyControlled();
    ++s_nMoves;
    const bool keepOrientation = (nFlags & kFlagKeepOrientation) != 0;

    // This way returns before the offsets and final angles are looked at, so none of them affects
    // a followed entity. kFlagEntityNow sends a timed move to the fixed-frame code below instead,
    // aimed at where the entity is now.
    if (nDestination == kToEntity && (nFlags & kFlagTimed) != 0 && (nFlags & kFlagEntityNow) == 0) {
        // Following the entity: the controller keeps steering onto the node as it moves.
        if (local) {
            entity->LerpTo(destination, static_cast<short>(node), ticks, keepOrientation);
        } else if (bForwardToController) {
            gcMsgEntityMoveTo msg;
            msg.m_nKind = gcMsgEntityMoveTo::kLerp;
            msg.m_entity = cHandle(entity);
            msg.m_target = cHandle(destination);
            msg.m_nNode = static_cast<short>(node);
            msg.m_duration = ticks;
            msg.m_bPositionOnly = keepOrientation;
            SendMove(*entity, msg);
        }
        return kDone;
    }

    float target[kNumAngles] = {};
    frame.GetHPR(&target[0], &target[1], &target[2]);
    float offset[kNumAngles];
    for (int i = 0; i < kNumAngles; ++i) {
        // A given angle replaces the base angle and is not added to it: with the mover at heading
        // 90, the destination at 30 and a given 45, the offset heading is 45; without it, 90 for
        // kMoverOrientation, otherwise 30.
        offset[i] = nOffsetOrientation == kMoverOrientation ? own[i] : target[i];
        if (IsGiven(offsetAngles[i])) {
            offset[i] = GetFloat(offsetAngles[i]);
        }
    }
    frame.SetHPR(offset[0], offset[1], offset[2]);
    // The shifts run along the offset orientation's axes, which must be in the frame by now; the
    // final orientation is set only after the origin is settled.
    const mOCS axes = frame;
    if (IsGiven(rightOffset)) {
        frame.origin.AddScaled(axes.right, GetFloat(rightOffset));
    }
    if (IsGiven(forwardOffset)) {
        frame.origin.AddScaled(axes.forward, GetFloat(forwardOffset));
    }
    if (IsGiven(upOffset)) {
        frame.origin.AddScaled(axes.up, GetFloat(upOffset));
    }
    // The two raises are independent and add up: with a height of 2, both flags and an upright
    // frame, the origin rises by 4.
    const float height = entity->GetModel().GetColliderHeight();
    if ((nFlags & kFlagRaiseAlongUp) != 0) {
        frame.origin.AddScaled(axes.up, height);
    }
    if ((nFlags & kFlagRaise) != 0) {
        frame.origin.z += height;
    }

    float final[kNumAngles];
    for (int i = 0; i < kNumAngles; ++i) {
        // Keeping the orientation outranks the given final angles, which are then not evaluated.
        if (keepOrientation) {
            final[i] = own[i];
            continue;
        }
        // Continuing with mover 90, destination 30 and offset 45, a final orientation of 0 gives
        // 90, 1 gives 30 and 2 gives 45.
        final[i] = nFinalOrientation == kMoverOrientation         ? own[i]
                   : nFinalOrientation == kDestinationOrientation ? target[i]
                                                                  : offset[i];
        if (IsGiven(finalAngles[i])) {
            final[i] = GetFloat(finalAngles[i]);
        }
    }
    frame.SetHPR(final[0], final[1], final[2]);

    if ((nFlags & kFlagTimed) != 0) {
        // Timed moves to a frame are not handed to the controlling peer.
        gcEntityControllerCommonState* state = entity->GetCommonControllerState();
        if (local && state != nullptr) {
            state->StartTimedMoveTo(frame, ticks, keepOrientation);
        }
        return kDone;
    }
    if (local) {
        entity->SnapTo(frame, true);
    } else if (bForwardToController) {
        gcMsgEntityMoveTo msg;
        // The frame sent is the finished one, with offsets and angles already worked out here.
        msg.m_nKind = gcMsgEntityMoveTo::kSnap;
        msg.m_entity = cHandle(entity);
        msg.m_frame = frame;
        SendMove(*entity, msg);
    }
    return kDone;
}
