/*
 * Drives the map's dynamic object loads through state kept on gcMap, the state flags and
 * s_nObjectsToLoad, so separate statements can work on one batch. A script opens a batch, which
 * records whom to notify and empties the queue, then adds templates one table cell at a time. If
 * nothing was added, the cancel operation takes the request back. Opening has to come first,
 * because it drops what was queued earlier.
 */
#include "game/script/loading/gcDoObjectLoad.h"

#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/tables/gcTableColumn.h"
#include "game/script/tables/gcTableTemplate.h"

GC_DEFINE_GAME_TYPE(gcDoObjectLoad, 586)

gcDoObjectLoad::gcDoObjectLoad(cBase* owner)
    : gcRecordFrame(owner), m_group(this), m_row(this), m_column(this), m_entity(this)
{
}

bool gcDoObjectLoad::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(m_nOperation);
    m_table.Read(block, pool);
    m_row.Read(block);
    m_column.Read(block);
    // A version 1 record has neither group nor selector: the group stays empty and the selector
    // keeps its constructed choice, the initiator.
    if (block.GetVersion() >= 2) {
        m_group.Read(block);
    }
    if (block.GetVersion() >= 3) {
        gcExpressionFrame::ReadMember(block, pool, m_entity);
    }
    return true;
}

void gcDoObjectLoad::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_table.Get(), flags, this, visit, context, mode);
    for (const gcDesiredValue* value : {&m_group, &m_row, &m_column}) {
        value->VisitReferences(flags, this, visit, context, mode);
    }
    m_entity.VisitReferences(flags, this, visit, context, mode);
}

float gcDoObjectLoad::Evaluate() const
{
    gcMap* map = gcMap::Get();
    switch (m_nOperation) {
    case kAdd: {
        const gcTableTemplate* table = m_table.Get();
        if (table == nullptr) {
            break;
        }
        const int row = m_row.EvaluateToInt();
        const int column = m_column.EvaluateToInt();
        // Row and column come from script values, so both are checked against the table before
        // either is used to reach a cell.
        if (!gcExpressionFrame::InRange(row, table->GetNumRows()) ||
            !gcExpressionFrame::InRange(column, table->GetNumColumns())) {
            break;
        }
        const gcTableColumn* cell = table->GetColumn(column);
        if (cell == nullptr) {
            break;
        }
        cGUID guid;
        cell->Get(row, &guid);
        // LoadObjectBackgroundAdd is called without a map object, so the test for a running map
        // has to be made here, along with the one for a cell that names no template.
        if (guid.IsNull() || map == nullptr) {
            break;
        }
        gcMap::LoadObjectBackgroundAdd(m_group.EvaluateToInt(), gcEntityTemplate::Type(), guid);
        break;
    }
    case kDeleteGroup: {
        const cHandleT<gcEntity> notify(m_entity.Get(false));
        if (map != nullptr) {
            map->DeleteDynamicLoadedObjects(m_group.EvaluateToInt(), notify);
        }
        break;
    }
    case kOpenBatch: {
        const cHandleT<gcEntity> notify(m_entity.Get(false));
        // Opening while a batch is already requested changes nothing: the first requester and the
        // loads queued so far are kept.
        if (map == nullptr || (map->GetStateFlags() & gcMap::kObjectLoadRequested) != 0) {
            break;
        }
        map->SetObjectLoadRequester(notify);
        // Loads queued before the batch are dropped with it.
        gcMap::s_nObjectsToLoad = 0;
        map->SetStateFlags(map->GetStateFlags() | gcMap::kObjectLoadRequested);
        break;
    }
    case kCancelEmptyBatch: {
        // A batch in progress has handed its queue to the loader, which leaves the queue empty: it is not
        // cancelled but goes on to its end and its report.
        constexpr unsigned int kBatch = gcMap::kObjectLoadRequested | gcMap::kObjectLoadInProgress;
        // Both bits are masked but only the requested bit may be set. Requested alone with a count
        // of 0 is cancelled; requested plus in progress fails the comparison, even with a count of
        // 0.
        if (map != nullptr && (map->GetStateFlags() & kBatch) == gcMap::kObjectLoadRequested &&
            gcMap::s_nObjectsToLoad == 0) {
            map->SetStateFlags(map->GetStateFlags() & ~gcMap::kObjectLoadRequested);
        }
        break;
    }
    default:
        break;
    }
    return 1.0f;
}
