#pragma once
// The statement that drives the map's dynamic object loading: it opens a batch, adds entity templates
// named by a data-table cell, cancels an empty batch, or deletes the objects of a group.

#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcTableTemplate;

class gcDoObjectLoad : public gcRecordFrame<gcDoObjectLoad, gcAction>
{
    SNOW_TYPE(gcDoObjectLoad)
public:
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 3;
    // Stored in script data.
    enum gcOperation : int
    {
        kAdd = 0,
        kDeleteGroup = 1,
        kOpenBatch = 2,
        kCancelEmptyBatch = 3,
    };

    // Operation 0, no table, values empty, the running event's initiator as the entity to notify.
    explicit gcDoObjectLoad(cBase* owner);
    gcDoObjectLoad(const gcDoObjectLoad&) = delete;
    // The flag bits, the operation, the handle and deep copies of the values and the selector.
    gcDoObjectLoad& operator=(const gcDoObjectLoad&) = default;

    // The record frame: the operation, the table reference, the row, the column, the group (from version
    // 2) and the entity selector (from version 3).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the table, the three values, then the selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 whatever was done; a missing map, table, cell or entity makes its step a no-op.
    float Evaluate() const override;

    int m_nOperation = kAdd;
    cHandleT<gcTableTemplate> m_table;
    gcDesiredValue m_group;
    gcDesiredValue m_row;
    gcDesiredValue m_column;
    gcDesiredEntity m_entity;
};
