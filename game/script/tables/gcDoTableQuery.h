#pragma once
// The statement that queries a data table: its row filter, sort keys (column and direction lists) and
// result filter, with an optional compare event; the table keeps the result rows.

#include "core/containers/cBaseArray.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredObjectT.h"

class gcDoTableQuery : public gcRecordFrame<gcDoTableQuery, gcAction>
{
    SNOW_TYPE(gcDoTableQuery)
public:
    // Versions 1 and 2 store the table as a bare handle; 1 has no compare event.
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 3;

    // The running event's initiator as the table, no keys, events without statements.
    explicit gcDoTableQuery(cBase* owner);
    gcDoTableQuery(const gcDoTableQuery&) = delete;
    // The flag bits and deep copies of the selector, the lists and the events.
    gcDoTableQuery& operator=(const gcDoTableQuery&) = default;

    // The record frame: the table, the column list, the direction list, the row filter, the result filter and
    // (from version 2) the compare event. A list count the block cannot hold or an event that fails fails
    // the record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the selector, the lists' elements in order, then the three events.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the table's query; 1.0, with or without a table.
    float Evaluate() const override;

    gcDesiredTableTemplate m_table;
    cBaseArrayT<gcValue*> m_columns;
    cBaseArrayT<gcValue*> m_directions;
    gcEvent m_rowFilter;
    gcEvent m_resultFilter;
    gcEvent m_compare;
};
