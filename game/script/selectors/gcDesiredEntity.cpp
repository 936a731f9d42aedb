/*
 * Turns a stored description of an entity into the entity it means in the event now running, so
 * one selector can give different results from call to call. The record picks a starting entity
 * and takes up to two steps from it; gcDesiredEntity::Get then follows the relationship entry, if
 * one is set. A relationship held by the base class replaces that whole path. The queries on
 * categories and relationships start from Get(true), so they see the same entity a statement would
 * act on.
 */
#include "game/script/selectors/gcDesiredEntity.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcEnumeration.h"

SNOW_DEFINE_TYPE(gcDesiredEntity, gcDesiredObject, 301)

namespace {

// The slots can hold objects of other types; the checked cast turns those into null.
gcEntity* AsEntity(cBase* object)
{
    return dcast<gcEntity*>(object);
}

gcEntity* PlayerEntity(int slot)
{
    const gcPlayer* player = gcPlayer::Get(slot);
    return player != nullptr ? player->GetEntity().Get() : nullptr;
}

// The entity of the player slot a frame variable numbers, truncated toward zero. A variable that is
// not a number names no slot.
gcEntity* PlayerEntity(float slot)
{
    // NaN is the one float that differs from itself, and it is caught before the conversion to
    // int. 2.9 goes on as slot 2, and 0.0 is the slot of kPlayer1.
    if (slot != slot) {
        return nullptr;
    }
    return PlayerEntity(cSaturateCast<int>(slot));
}

// Expects a non-null entity, which the loop in Get ensures. A step number without a meaning leaves
// the entity as it is.
gcEntity* Step(gcEntity* entity, gcDesiredEntityHelper::gcRelationship step)
{
    switch (step) {
    case gcDesiredEntityHelper::kParent:
        return entity->GetParent();
    case gcDesiredEntityHelper::kOriginator:
        return entity->GetOriginator();
    default:
        return entity;
    }
}

} // namespace

// ---- gcDesiredEntityHelper ----

gcEntity* gcDesiredEntityHelper::Get(bool bValidate) const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const gcEventStackData* data = gcEvent::GetCurStackData();
    // This ends the lookup for the player, handle and map kinds as well, although they read
    // neither structure.
    if (params == nullptr || data == nullptr) {
        return nullptr;
    }
    gcEntity* entity = nullptr;
    switch (nPrimary) {
    case kInitiator:
    case kParticipant1:
    case kParticipant2:
    case kParticipant3:
        // The four kinds are consecutive, so the distance from the first is the parameter's index:
        // kParticipant2 is 3, and 3 - 1 = 2.
        entity = AsEntity(params->pObject[nPrimary - kInitiator]);
        break;
    case kPlayer1:
    case kPlayer2:
    case kPlayer3:
    case kPlayer4:
        entity = PlayerEntity(nPrimary - kPlayer1);
        break;
    case kHandle:
        entity = hEntity.Get();
        break;
    case kIterator:
        entity = AsEntity(data->pLoopObject);
        break;
    case kTempObject1:
    case kTempObject2:
        entity = AsEntity(data->pObjects[nPrimary - kTempObject1]);
        break;
    case kPlayerTemp1:
    case kPlayerTemp2:
    case kPlayerTemp3:
        entity = PlayerEntity(data->fVar[nPrimary - kPlayerTemp1]);
        break;
    case kTempObject3:
    case kTempObject4:
    case kTempObject5:
        // The ten object slots are spread over three runs of kind numbers: 11 to 12 are slots 0 to
        // 1, 16 to 18 are slots 2 to 4, and 22 to 26 are slots 5 to 9. Here kTempObject4 gives 17
        // - 16 + 2 = 3.
        entity = AsEntity(data->pObjects[nPrimary - kTempObject3 + 2]);
        break;
    case kPlayerTemp4:
    case kPlayerTemp5:
        // Continues after the three variables of the earlier run: kPlayerTemp5 gives 20 - 19 + 3 =
        // 4.
        entity = PlayerEntity(data->fVar[nPrimary - kPlayerTemp4 + 3]);
        break;
    case kMap: {
        const gcMap* map = gcMap::Get();
        entity = map != nullptr ? map->GetManagerEntity().Get() : nullptr;
        break;
    }
    case kTempObject6:
    case kTempObject7:
    case kTempObject8:
    case kTempObject9:
    case kTempObject10:
        entity = AsEntity(data->pObjects[nPrimary - kTempObject6 + 5]);
        break;
    default:
        break;
    }
    if (bValidate) {
        entity = Validate(entity);
    }
    // Each step starts from the result of the one before, so parent then originator gives the
    // parent's originator, not the reverse. Once a step finds nothing, the rest are passed over
    // and the result is null.
    for (gcRelationship step : {nRelationship1, nRelationship2}) {
        if (step != kSelf && entity != nullptr) {
            entity = Step(entity, step);
            if (bValidate) {
                entity = Validate(entity);
            }
        }
    }
    return entity;
}

const char* gcDesiredEntityHelper::GetPrimaryText(gcPrimary primary)
{
    // The position in this table is the kind's number, so the order must follow the enum, and a
    // new kind needs its text at the matching place. The handle kind, 9, has "?" as its entry.
    static const char* const kTexts[] = {
        "<none>",          "<Initiator>",    "<Participant1>", "<Participant2>",  "<Participant3>",
        "<Player1>",       "<Player2>",      "<Player3>",      "<Player4>",       "?",
        "<Iterator>",      "<TempObject1>",  "<TempObject2>",  "<Player[Temp1]>", "<Player[Temp2]>",
        "<Player[Temp3]>", "<TempObject3>",  "<TempObject4>",  "<TempObject5>",   "<Player[Temp4]>",
        "<Player[Temp5]>", "<Map>",          "<TempObject6>",  "<TempObject7>",   "<TempObject8>",
        "<TempObject9>",   "<TempObject10>",
    };
    const int index = primary;
    // The kind is a signed byte, so negative values from data are possible and both ends are
    // checked.
    return index >= 0 && index < static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[index] : "?";
}

bool gcDesiredEntityHelper::Read(cReadBlock& enclosing)
{
    cReadBlock record(enclosing.GetFile(), 2);
    if (!record.IsValid()) {
        record.Skip();
        return false;
    }
    signed char bytes[3] = {nPrimary, nRelationship1, nRelationship2};
    for (signed char& byte : bytes) {
        record.Read(byte);
    }
    // The enums are signed bytes themselves, so a number without a name, such as 40, survives the
    // cast and later falls into the default case of Get.
    nPrimary = static_cast<gcPrimary>(bytes[0]);
    nRelationship1 = static_cast<gcRelationship>(bytes[1]);
    nRelationship2 = static_cast<gcRelationship>(bytes[2]);
    // Cleared first so that the entity held before this read cannot linger in the handle.
    hEntity = cHandleT<gcEntity>();
    hEntity.Read(record, cMemPool::GetPoolFromPtr(this));
    // The handle may carry an object's data that claims more than this record holds: the file goes
    // back to the record's end, so the relationship entry after it is read where it begins.
    return record.Finish();
}

void gcDesiredEntityHelper::VisitReferences(unsigned int flags, cBase* parent, cBase::VisitFunc visit, void* context,
                                            unsigned int mode) const
{
    gcVisitChild(hEntity.Get(), flags, parent, visit, context, mode);
}

// ---- The record layer ----

gcDesiredEntity::Layer& gcDesiredEntity::Layer::operator=(const gcDesiredObjectT& source)
{
    if (this != &source) {
        gcDesiredObject::operator=(source);
        m_record = source.m_record;
    }
    return *this;
}

cBase* gcDesiredEntity::Layer::GetObject(bool bValidate) const
{
    // The downcast holds only because this layer serves as the base of gcDesiredEntity; it must
    // not be instantiated by itself.
    return static_cast<const gcDesiredEntity*>(this)->Get(bValidate);
}

void gcDesiredEntity::Layer::GetText(char*, int) const {}

const cType* gcDesiredEntity::Layer::GetDesiredType() const
{
    return gcEntity::Type();
}

void gcDesiredEntity::Layer::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    gcDesiredObject::VisitReferences(flags, referrer, visit, context, mode);
    // The record is not an object in its own right, so the selector is named as the parent of the
    // handle's entity.
    m_record.VisitReferences(flags, this, visit, context, mode);
}

// ---- gcDesiredEntity ----

gcDesiredEntity::gcDesiredEntity(cBase* owner) : Layer(owner), m_relationshipEntry(this) {}

gcDesiredEntity::gcDesiredEntity(cBase* owner, gcDesiredEntityHelper::gcPrimary primary)
    : Layer(owner, gcDesiredEntityHelper(primary)), m_relationshipEntry(this)
{
}

gcDesiredEntity& gcDesiredEntity::operator=(const gcDesiredEntity& source)
{
    if (this != &source) {
        Layer::operator=(source);
        m_relationshipEntry = source.m_relationshipEntry;
    }
    return *this;
}

gcDesiredEntity::~gcDesiredEntity() = default;

bool gcDesiredEntity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 3);
    // The parts are read in stored order and the first failure stops the rest. Skip then moves
    // past the whole outer block, so the next record in the file is read from its own start. A
    // failure in the entity record comes after the base part was read, so false does not mean the
    // selector is unchanged.
    if (outer.GetVersion() != 3 || !gcDesiredObject::Read(file, pool) || !m_record.Read(outer)) {
        outer.Skip();
        return false;
    }
    // The entry's own result does not decide the selector's.
    m_relationshipEntry.Read(file, cMemPool::GetPoolFromPtr(this));
    return outer.Finish();
}

bool gcDesiredEntity::Read(cReadBlock& enclosing)
{
    return Read(enclosing.GetFile(), cMemPool::GetPoolFromPtr(this));
}

void gcDesiredEntity::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcDesiredEntity*>(source);
}

void gcDesiredEntity::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    Layer::VisitReferences(flags, referrer, visit, context, mode);
    m_relationshipEntry.VisitReferences(flags, this, visit, context, mode);
}

gcEntity* gcDesiredEntity::Get(bool bValidate) const
{
    // With a relationship held, neither the record nor the relationship entry is consulted.
    if (const gcObjectRelationship* relationship = GetRelationship()) {
        return AsEntity(relationship->Get(bValidate, gcEntity::Type()));
    }
    gcEntity* entity = m_record.Get(bValidate);
    if (entity == nullptr) {
        return nullptr;
    }
    const EntryRef entry = m_relationshipEntry.GetKey();
    // An empty entry means the record's entity is itself the answer.
    if (entry.Get() == nullptr) {
        return entity;
    }
    int set = -1;
    int index = -1;
    // The search reports a position, a set and an index within it, which the next call turns into
    // the object. Both start at -1 so that no arbitrary numbers are passed on.
    entity->FindRelationshipSet(entry, true, &set, &index);
    return AsEntity(entity->GetRelationship(set, index));
}

gcEntity* gcDesiredEntity::GetLocallyControlled(bool bValidate) const
{
    gcEntity* entity = Get(bValidate);
    return entity != nullptr && entity->IsLocallyControlled() ? entity : nullptr;
}

void gcDesiredEntity::GetText(char* buffer, int size) const
{
    if (GetRelationship() != nullptr) {
        return;
    }
    char entry[128] = "";
    // Without an entry text nothing is added, not even empty brackets. An entry "Friend" adds
    // "[Friend]" after what the buffer already holds.
    if (m_relationshipEntry.GetTextEx(entry, static_cast<int>(sizeof(entry)), false, false)) {
        cStrAppend(buffer, size, "[%s]", entry);
    }
}

bool gcDesiredEntity::HasRelationship(const EntryRef& entry, bool bWithEntry) const
{
    const gcEntity* entity = Get(true);
    // The set is looked up by the enumeration that owns the entry. Without bWithEntry having that
    // set is enough; with it, something must also be related under this very entry.
    if (entity == nullptr || !entity->HasRelationshipSet(entry.GetOwnerHandle())) {
        return false;
    }
    if (!bWithEntry) {
        return true;
    }
    int set = -1;
    int index = -1;
    entity->FindRelationshipSet(entry, true, &set, &index);
    return entity->GetRelationship(set, index) != nullptr;
}

bool gcDesiredEntity::HasCategory(const EntryRef& entry) const
{
    const gcEntity* entity = Get(true);
    return entity != nullptr && entity->HasCategory(entry);
}

int gcDesiredEntity::GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const
{
    const gcEntity* entity = Get(true);
    // Without a selected entity, out is not written, so callers must go by the returned count.
    return entity != nullptr ? entity->GetRelationships(enumeration, nMax, out) : 0;
}
