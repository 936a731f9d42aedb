/*
 * Resolves a script's reference to one entry in a relationship table, found by set and index. One
 * type reaches the table through an entity record, the other through an entity template, picked by
 * a primary choice and a handle. Both look up the entry from the base class on each call and hold
 * no pointer to the result, so a later call sees the table as it then stands. Writing works only
 * through the entity type, and loading of both shares one block reader.
 */
#include "game/entity/relationships/gcEntityRelationship.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcEntityRelationship, 306)
GC_DEFINE_GAME_TYPE(gcEntityTemplateRelationship, 518)

namespace {

cBase* OfType(cObject* object, const cType* type)
{
    // An object of another class gives null, the same answer as an empty entry, so callers can't
    // tell the two apart.
    return type != nullptr && object != nullptr && object->IsA(type) ? object : nullptr;
}

// Opens the outer block, reads the base part, then the caller's own nested record from block; false
// when any of them fails. Either way the file is left at the outer block's end.
template <class Fn> bool ReadRelationship(gcObjectRelationship& self, cFile& file, cMemPool* pool, Fn readOwn)
{
    cReadBlock block(file, 1);
    // The order matters: version, base part, own record, and the first failure stops the rest; a
    // version 2 block has no field read. The qualified base call avoids virtual dispatch, which
    // would re-enter the derived Read without end.
    if (block.GetVersion() != 1 || !self.gcObjectRelationship::Read(file, pool) || !readOwn(block)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

} // namespace

// ---- gcEntityRelationship ----

bool gcEntityRelationship::Read(cFile& file, cMemPool* pool)
{
    return ReadRelationship(*this, file, pool, [this](cReadBlock& block) { return m_record.Read(block); });
}

void gcEntityRelationship::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityRelationship*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    gcObjectRelationship::operator=(*other);
    m_record = other->m_record;
}

void gcEntityRelationship::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    gcObjectRelationship::VisitReferences(flags, referrer, visit, context, mode);
    // The record hangs off this object, so this becomes its referrer, while the base part keeps
    // the caller's.
    m_record.VisitReferences(flags, this, visit, context, mode);
}

cBase* gcEntityRelationship::Get(bool bValidate, const cType* type) const
{
    const gcEntity* entity = m_record.Get(bValidate);
    if (entity == nullptr || type == nullptr) {
        return nullptr;
    }
    int set = -1;
    int index = -1;
    entity->FindRelationshipSet(GetEntry(), bValidate, &set, &index);
    return OfType(entity->GetRelationship(set, index), type);
}

// Const because the write lands in the entity's table, not in this object.
void gcEntityRelationship::Set(cObject* object) const
{
    gcEntity* entity = m_record.Get(true);
    // Only the machine that controls the entity changes it; peers learn it through its replication.
    if (entity == nullptr || !entity->IsLocallyControlled()) {
        return;
    }
    int set = -1;
    int index = -1;
    entity->FindRelationshipSet(GetEntry(), true, &set, &index);
    cArray<cArray<cHandle>>& table = entity->GetRelationshipTable();
    // Both start at -1, so a search that fills neither ends here. The set is tested before it is
    // used as a subscript: with two sets, set 2 returns before table[2] is touched.
    if (set < 0 || index < 0 || set >= table.GetSize() || index >= table[set].GetSize()) {
        return;
    }
    table[set][index] = cHandle(object);
}

// ---- gcEntityTemplateRelationship ----

bool gcEntityTemplateRelationship::Read(cFile& file, cMemPool* pool)
{
    return ReadRelationship(*this, file, pool, [this](cReadBlock& block) {
        cReadBlock record(block.GetFile(), 1);
        if (!record.IsValid()) {
            record.Skip();
            return false;
        }
        // The enum travels as a plain int. It is stored before Finish reports, so a failed read
        // can still leave a new primary behind.
        int primary = m_nPrimary;
        record.Read(primary);
        m_nPrimary = static_cast<gcDesiredObjectHelper::gcPrimary>(primary);
        // Cleared first so that no earlier template survives the read.
        m_hTemplate = cHandle();
        m_hTemplate.Read(record, cMemPool::GetPoolFromPtr(this));
        return record.Finish();
    });
}

void gcEntityTemplateRelationship::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityTemplateRelationship*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    gcObjectRelationship::operator=(*other);
    m_nPrimary = other->m_nPrimary;
    m_hTemplate = other->m_hTemplate;
}

void gcEntityTemplateRelationship::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                   unsigned int mode)
{
    gcObjectRelationship::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_hTemplate.Get(), flags, this, visit, context, mode);
}

gcEntityTemplate* gcEntityTemplateRelationship::GetEntityTemplate() const
{
    return dcast<gcEntityTemplate*>(gcDesiredObjectHelper::GetDesiredObject(m_nPrimary, m_hTemplate));
}

// The validate argument is ignored; the search below always passes false.
cBase* gcEntityTemplateRelationship::Get(bool, const cType* type) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl == nullptr || type == nullptr) {
        return nullptr;
    }
    int set = -1;
    int index = -1;
    tmpl->FindRelationshipSet(GetEntry(), false, &set, &index);
    return OfType(tmpl->GetRelationship(set, index), type);
}

void gcEntityTemplateRelationship::Set(cObject*) const
{
    // Templates come from data and stay as read.
}
