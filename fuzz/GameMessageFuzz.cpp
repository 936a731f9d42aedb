// Reads arbitrary bytes as the payload of each game message through its installed receipt, on a small
// loaded map: from a client on a host, or from the server on a client. The first byte picks the message
// and the direction. The host's slots never change from a client's state messages, and whatever the
// slots hold writes itself whole again.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcMsgAckEntityState.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcMsgCheckSynchronization.h"
#include "net/gcMsgCinematicEnded.h"
#include "net/gcMsgConnected.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgPlayCinematic.h"
#include "net/gcMsgPlayMovie.h"
#include "net/gcMsgRequestLoadedState.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgSynchronize.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/gcMsgUpdateGameState.h"
#include "net/gcMsgUpdateMapState.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/gcMsgUpdateRegionState.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Its copy and move steps are empty, so this controller adds no motion or copied state of its own
// to the entity it is attached to.
class fMsgController : public gcEntityController
{
    SNOW_TYPE(fMsgController)
public:
    explicit fMsgController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
};

// GetInstanceType ties this template to fMsgController, so the two types belong together: the
// fixture puts one of these in its entity template's only controller slot.
class fMsgControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(fMsgControllerTemplate)
public:
    explicit fMsgControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return fMsgController::Type(); }
};

SNOW_DEFINE_TYPE(fMsgController, gcEntityController, 618)
SNOW_DEFINE_TYPE(fMsgControllerTemplate, gcEntityControllerTemplate, 619)

// The seeds name these objects by key (the exclusive or of the GUID halves).
constexpr unsigned int kTemplateGuidHigh = 0x7F0011;
constexpr unsigned int kPlacedGuidHigh = 0x7F0012;
// Both objects share this low half, so the high halves alone keep their keys apart: 0x7F0011 ^
// 0x618 is 0x7F0609 and 0x7F0012 ^ 0x618 is 0x7F060A. Changing any of the three values breaks the
// link with seeds that hold the old keys.
constexpr unsigned int kGuidLow = 0x618;

// Aborts directly instead of using assert, so the check also holds in builds that define NDEBUG
// and the fuzzer records the input as a crash.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Built once and shared by all inputs, so whatever an input changes in here has to be put back by
// the entry point or by Clean.
struct Fixture
{
    Fixture()
    {
        gcGame::s_pGame = &game;
        game.m_pDynamicInstancesPool = &instancePool;
        map = new (&mapPool) gcMap(nullptr);
        map->SetWorld(&world);
        // Nothing here is read from a data file, so the loaded flag is set by hand, as it is for
        // the template and the placed entity below.
        map->AddFlags(cObject::kFlagLoaded);
        map->m_nLoadTag = 3;

        tmpl = new (&pool) gcEntityTemplate(nullptr);
        tmpl->SetGUID(cGUID(kTemplateGuidHigh, kGuidLow));
        tmpl->AddFlags(cObject::kFlagLoaded);
        cManager::Add(tmpl);
        tmpl->m_nInstanceBlockSize = 0x10000;
        tmpl->m_controllerTemplates.SetSize(1);
        tmpl->m_controllerTemplates[0] = new (&pool) fMsgControllerTemplate(tmpl);

        placed = new (&pool) gcEntity(nullptr);
        placed->SetGUID(cGUID(kPlacedGuidHigh, kGuidLow));
        placed->AddFlags(cObject::kFlagLoaded);
        cManager::Add(placed);
        placed->SetTemplate(tmpl);
        placed->Reset(&pool, false);
        placed->AddToWorld(&world);
        // Comes before the movie handler is replaced: installed afterwards, the hooks could put
        // another handler back in its place.
        gcGame::InstallNetGameHooks(true);
        // Playing opens the disc for each input; the name's check is what a peer reaches.
        gcMsgPlayMovie::s_pReceived = [](const gcMsgPlayMovie& msg, nwConnectionHandle) { msg.IsPlainName(); };
    }

    // The pools are declared ahead of the game and the world, so they are constructed before them
    // and destroyed after them. The raw pointers at the end refer to objects placed in the first
    // two pools.
    cDynamicMemPool pool{"GameMessageFuzz", 0x200000, 0};
    cDynamicMemPool mapPool{"GameMessageFuzzMap", 0x40000, 0};
    cDynamicMemPool instancePool{"Dynamic Instances", 0x800000, 0};
    gcGame game;
    eWorld world;
    gcMap* map = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    gcEntity* placed = nullptr;
};

// The function-local static delays construction until the first input, when the entry point asks
// for it, rather than at program start.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Gives every message type the same signature, so that one table can hold them all and the entry
// point can recognise a type by comparing function pointers. Each call reads into a new message,
// so no field carries over from an earlier input.
template <class M> void ReadAs(cInStream& in, nwConnectionHandle from)
{
    M msg;
    msg.Read(in, 0, nwAddress(), from);
}

using tRead = void (*)(cInStream&, nwConnectionHandle);

// In the seeds' order: the seed's first byte is the index times two, plus one from the server.
constexpr tRead kMessages[] = {
    &ReadAs<gcMsgLoadMap>,
    &ReadAs<gcMsgLoadedState>,
    &ReadAs<gcMsgRequestLoadedState>,
    &ReadAs<gcMsgLoadRegions>,
    &ReadAs<gcMsgRequestPlayerId>,
    &ReadAs<gcMsgAssignPlayerId>,
    &ReadAs<gcMsgConnected>,
    &ReadAs<gcMsgUpdateGameState>,
    &ReadAs<gcMsgUpdateMapState>,
    &ReadAs<gcMsgUpdateRegionState>,
    &ReadAs<gcMsgUpdatePlayerState>,
    &ReadAs<gcMsgAckPlayerState>,
    &ReadAs<gcMsgEntitySpawn>,
    &ReadAs<gcMsgEntityDestroy>,
    &ReadAs<gcMsgEntityMoveTo>,
    &ReadAs<gcMsgAttachEntity>,
    &ReadAs<gcMsgAssignEntityControl>,
    &ReadAs<gcMsgSynchronize>,
    &ReadAs<gcMsgCheckSynchronization>,
    &ReadAs<gcMsgPlayMovie>,
    &ReadAs<gcMsgCinematicEnded>,
    &ReadAs<gcMsgPlayCinematic>,
    &ReadAs<gcMsgEntitySendMessage>,
    &ReadAs<gcMsgUpdateEntityState>,
    &ReadAs<gcMsgUpdateEntityStateSimulated>,
    &ReadAs<gcMsgAckEntityState>,
};

// strnlen gives kNameSize when it finds no terminator within the buffer, so the strict comparison
// fails exactly for a name that is not terminated.
void CheckNames()
{
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        Check(strnlen(gcPlayer::Get(i)->GetName(), gcPlayer::kNameSize) <
              static_cast<std::size_t>(gcPlayer::kNameSize));
    }
}

// Every dynamic entity the input made goes, and the slots forget what they held.
void Clean()
{
    // The slots let go of their entities first, so no player still refers to an instance when it
    // is freed below.
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::Get(i)->SetEntity(cHandleT<gcEntity>());
    }
    gcNetGame::s_nFlags = 0;
    gcPlayer::Reset();
    // Entities are gathered first and freed afterwards, because freeing one during the walk could
    // invalidate the link needed to reach the next.
    std::vector<gcEntity*> dynamic;
    if (gcEntity* first = gcEntity::s_pFirstEntity) {
        gcEntity* e = first;
        do {
            // Entities without the dynamic flag are left alone; the fixture's placed entity has to
            // survive for the next input.
            if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0) {
                dynamic.push_back(e);
            }
            // The walk ends on coming back to the first entity or on a null link, so it copes with
            // a ring as well as an open list. A ring of one is visited once.
            e = e->GetNextEntity();
        } while (e != first && e != nullptr);
    }
    for (gcEntity* e : dynamic) {
        gcEntityTemplate::FreeDynamicInstance(e);
    }
    gcEntity::RemoveAllInactive();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fixture has to exist before the scope: the first FuzzInput takes the objects then alive
    // as the count every later input must end with, and that includes the template and the placed
    // entity.
    Fixture& fixture = Shared();
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    gcReplicationGroup::s_nUpdateCount = 0;
    // Each input starts on a running map, so the entity messages act too.
    fixture.map->SetStateFlags(gcMap::kRunning);
    gcNetGame::s_nServerClientId = 0;
    gcNetGame::s_hClientConnection = 0;
    // The order of the two AddConnection calls matters, as it decides which slot stands for the
    // server and which for the client.
    snowtools::OpenGameSocket();
    const nwConnectionHandle kServer = snowtools::AddConnection(); // slot 0
    const nwConnectionHandle kClient = snowtools::AddConnection(); // slot 1
    gcPlayer::Get(2)->SetEntity(cHandleT<gcEntity>(fixture.placed));

    const bool fromServer = (data[0] & 1) != 0;
    // Bit 0 is the direction and the rest the table index, wrapped over 26 entries. Byte 0x15 (21)
    // is from the server with index 10, gcMsgUpdatePlayerState; byte 0x34 (52) gives 26, which
    // wraps to 0, gcMsgLoadMap from the client.
    const tRead read = kMessages[(data[0] >> 1) % std::size(kMessages)];
    if (fromServer) {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_hClientConnection = kServer;
    } else {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    }
    // Copied before the message is read, for the comparison after it. Whole buffers are kept, so a
    // change past a name's terminator counts too.
    char names[gcPlayer::kMaxPlayers][gcPlayer::kNameSize];
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        std::memcpy(names[i], gcPlayer::Get(i)->GetName(), gcPlayer::kNameSize);
    }
    // An input of one byte gives an empty payload, so the message is then read from a stream of
    // length 0.
    cInStream in(data + 1, static_cast<int>(size - 1));
    read(in, fromServer ? kServer : kClient);
    CheckNames();
    if (!fromServer && read == &ReadAs<gcMsgUpdatePlayerState>) {
        // A client's player block never names a host's slot.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            Check(std::memcmp(names[i], gcPlayer::Get(i)->GetName(), gcPlayer::kNameSize) == 0);
        }
    }
    // The slots are written out while they still hold what the message left, so this has to come
    // before Clean resets them.
    static unsigned char buffer[4096];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor save(&out);
    gcPlayer::MemCardReplicate(save);

    // Has to run before the scope ends, since FuzzInput's destructor aborts when the manager's
    // object count differs from the starting one. The early return for an empty input skips it
    // because nothing has been set up by then.
    Clean();
    snowtools::CloseGameSocket();
    return 0;
}
