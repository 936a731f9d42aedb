/*
 * Turns a script's choice of region set into a load on the running map. Evaluate settles the
 * choice to a group and index, sends that pair to the peers, then looks at how busy the map is: it
 * either starts the load or has the map queue it. The map is handed the addresses of this
 * statement's own events, not copies, so the destructor must withdraw them.
 */
#include "game/script/loading/gcDoLoadRegionSet.h"

#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcExpressionFrame.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcDoLoadRegionSet, 180)

namespace {

const gcEvent* EventOrNone(const gcEvent& event)
{
    // An event with no statements is passed as null, so the map gets no pointer to an event that
    // would do nothing.
    return event.GetStatements().IsEmpty() ? nullptr : &event;
}

} // namespace

gcDoLoadRegionSet::gcDoLoadRegionSet(cBase* owner)
    : gcRecordFrame(owner), m_group(this), m_index(this), m_onPreRegionLoad(this, "OnPreRegionLoad"),
      m_onPostRegionLoad(this, "OnPostRegionLoad")
{
}

gcDoLoadRegionSet::~gcDoLoadRegionSet()
{
    // The map runs a request's events when the load gets there, which may be after this statement went.
    if (gcMap* map = gcMap::Get()) {
        map->ForgetRegionEvent(&m_onPreRegionLoad);
        map->ForgetRegionEvent(&m_onPostRegionLoad);
    }
}

bool gcDoLoadRegionSet::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(m_nRegionSetId);
    // Fields an older record lacks keep their constructed values. A version 3 record leaves
    // m_bByIndex false, so its set is still found by id.
    if (block.GetVersion() >= 4) {
        gcExpressionFrame::ReadMembers(block, pool, m_group, m_index);
    }
    gcExpressionFrame::ReadMembers(block, pool, m_onPreRegionLoad, m_onPostRegionLoad);
    block.Read(m_bBlocking);
    if (block.GetVersion() >= 5) {
        block.Read(m_bByIndex);
    }
    return true;
}

void gcDoLoadRegionSet::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_group.VisitReferences(flags, this, visit, context, mode);
    m_index.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&m_onPreRegionLoad, flags, this, visit, context, mode);
    gcVisitChild(&m_onPostRegionLoad, flags, this, visit, context, mode);
}

float gcDoLoadRegionSet::Evaluate() const
{
    if (!gcExpressionFrame::PassesNetworkRoleTest(true)) {
        return 0.0f;
    }
    gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return 0.0f;
    }
    int group = -1;
    int index = -1;
    if (m_bByIndex) {
        group = m_group.EvaluateToInt();
        index = m_index.EvaluateToInt();
    } else if (!map->FindRegionSet(m_nRegionSetId, &group, &index)) {
        // A failed lookup puts both numbers back to -1, whatever FindRegionSet left in them, so
        // the message and GetRegionSet work from the same pair.
        group = -1;
        index = -1;
    }
    const gcRegionSet* set = map->GetRegionSet(group, index);

    const unsigned int net = gcNetGame::s_nFlags;
    // Holds without an active network game and on the host; an active game without the host flag,
    // a client, skips the send.
    if ((net & gcNetGame::kFlagActive) == 0 || (net & gcNetGame::kFlagHost) != 0) {
        // Peers hear of the request even when the set turns out not to exist.
        gcNetGame::SendToAll(nwConnection::kReliable, gcMsgLoadRegions(group, index, false), 1, 0);
    }
    if (set == nullptr) {
        return 0.0f;
    }

    const gcEvent* pre = EventOrNone(m_onPreRegionLoad);
    const gcEvent* post = EventOrNone(m_onPostRegionLoad);
    if (map->GetRegionRequestCount() != 0) {
        // A load is under way: the map takes this request once it has finished.
        map->QueueRegionSet(group, index, pre, post, m_bBlocking);
        gcBackgroundLoader::Get().SetRegionWait(true);
        return 1.0f;
    }
    // The order matters: first region, then second, in an array whose size the message class sets.
    const cGUIDT<gcRegion> regions[gcMsgLoadRegions::kNumRegions] = {set->m_firstRegion, set->m_secondRegion};
    return map->LoadRegionsBackground(regions, pre, post, m_bBlocking, false) ? 1.0f : 0.0f;
}
