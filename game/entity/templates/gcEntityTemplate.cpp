/*
 * Loads an entity template from one block, brings its tables into shape and answers questions
 * about relationships and categories. Relationships live in two parallel arrays: the key at index
 * i is an enumeration, and row i of the tables holds one object per entry of it. Read fills both
 * and then calls Reset, which drops the tables or fits them to the keys. FindRelationshipSet turns
 * an entry into a row and column, and GetRelationship turns these into an object.
 */
#include "game/entity/templates/gcEntityTemplate.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"

GC_DEFINE_GAME_TYPE(gcEntityTemplate, 142)

namespace {

// Reads a count of records that take at least minBytes each; -1 when the block cannot hold them.
int ReadRecordCount(cReadBlock& block, unsigned int minBytes)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!file.Read(count)) {
        return -1;
    }
    // Taken after the count, so only the bytes left for the records are measured.
    const unsigned int position = file.GetCurrentPos();
    // The first test keeps the unsigned subtraction from wrapping. Dividing avoids an overflowing
    // product: with 40 bytes left and 4 per record at most 10 pass, whereas 0x40000000 times 4
    // would wrap to 0 in 32 bits.
    if (position > block.GetEnd() || count > (block.GetEnd() - position) / minBytes) {
        return -1;
    }
    // The callers pass at least 4 bytes per record, so the count stays below 2^30 and fits an int.
    return static_cast<int>(count);
}

// A handle record is at least its type id and version.
constexpr unsigned int kMinHandleBytes = 4;

// The entry count the table of a key's enumeration takes; -1 when the key keeps its table as it is
// (unresolved, or a placeholder that was never loaded).
int TableSize(const cHandleT<gcEnumeration>& key)
{
    const gcEnumeration* enumeration = key.Get();
    if (enumeration == nullptr || enumeration->HasFlags(cObject::kFlagNotLoaded)) {
        return -1;
    }
    // Zero is a real size and empties the row, unlike -1, which leaves the row untouched.
    return enumeration->GetSize();
}

} // namespace

gcEntityTemplate::gcEntityTemplate(cBase* owner)
    : cObject(owner), m_geomConfigs(this), m_soundConfigs(this), m_rumbleConfigs(this), m_controllerTemplates(this),
      m_partialControllerTemplates(this), m_constants(this), m_variables(this)
{
}

// Empties the arrays in reverse order of declaration while the other members still exist.
gcEntityTemplate::~gcEntityTemplate()
{
    m_relationshipTables.RemoveAll();
    m_categories.RemoveAll();
    m_relationshipSetKeys.RemoveAll();
    m_timerEnumerations.RemoveAll();
    m_variables.RemoveAll();
    m_constants.RemoveAll();
    m_partialControllerTemplates.RemoveAll();
    m_controllerTemplates.RemoveAll();
    m_rumbleConfigs.RemoveAll();
    m_soundConfigs.RemoveAll();
    m_geomConfigs.RemoveAll();
}

bool gcEntityTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 16);
    if (!block.CheckVersion<cObject>(this, pool, 16)) {
        return false;
    }
    block.Read(m_nTemplateFlags);
    m_geomTemplate.Read(block, pool);
    // From here a failure sticks: once ok is false no later array is read, because the position in
    // the block can no longer be relied on, and control falls through to the Skip below.
    bool ok = m_geomConfigs.ReadEach(block);
    ok = ok && m_controllerTemplates.ReadEach(block);
    ok = ok && m_partialControllerTemplates.ReadEach(block);
    ok = ok && m_constants.ReadEach(block);
    ok = ok && m_variables.ReadEach(block);

    // A count of -1 stands for an earlier failure as well as a bad count, so the next line turns
    // either into a false ok.
    int count = ok ? ReadRecordCount(block, kMinHandleBytes) : -1;
    ok = count >= 0 && m_timerEnumerations.SetSize(count, cHandleT<gcEnumeration>());
    for (int i = 0; ok && i < count; ++i) {
        // Clears whatever an earlier read left in this element before the new handle is read.
        m_timerEnumerations[i] = cHandleT<gcEnumeration>();
        m_timerEnumerations[i].Read(block, pool);
    }
    ok = ok && m_soundConfigs.ReadEach(block);
    ok = ok && m_rumbleConfigs.ReadEach(block);

    count = ok ? ReadRecordCount(block, kMinHandleBytes) : -1;
    ok = count >= 0 && m_relationshipSetKeys.SetSize(count, cHandleT<gcEnumeration>());
    for (int i = 0; ok && i < count; ++i) {
        m_relationshipSetKeys[i] = cHandleT<gcEnumeration>();
        m_relationshipSetKeys[i].Read(block, pool);
    }

    // A category is a handle plus a 4-byte entry number, so it takes at least 8 bytes: 80 bytes
    // left allow at most 10.
    count = ok ? ReadRecordCount(block, kMinHandleBytes + 4) : -1;
    ok = count >= 0 && m_categories.SetSize(count, EntryRef());
    for (int i = 0; ok && i < count; ++i) {
        cHandleT<gcEnumeration> enumeration;
        enumeration.Read(block, pool);
        unsigned int entry = 0;
        block.Read(entry);
        m_categories[i] = EntryRef(enumeration, cSubHandleT<gcEnumerationEntry>(entry));
    }
    if (!ok) {
        // Fields read so far keep their new values, but the file moves to the end of the block, so
        // whatever follows it can still be read.
        block.Skip();
        return false;
    }

    block.Read(m_nInstanceBlockSize);
    m_attachNode.Read(block);
    m_spawnNode.Read(block);
    block.Read(m_nDefaultPrimaryController);
    block.Read(m_nReplicationMode);
    block.Read(m_nReserved);
    if (!m_relationshipTables.Read(block)) {
        block.Skip();
        return false;
    }
    // Has to follow the reads above: the template flags decide whether the tables just read
    // survive, and the set keys decide how many rows there are and how long each is.
    Reset(pool, false);
    CalcInstanceSize();
    return block.Finish();
}

void gcEntityTemplate::Reset(cMemPool* pool, bool)
{
    m_constants.Reset(pool);
    m_variables.Reset(pool);
    m_controllerTemplates.Reset(pool);
    m_partialControllerTemplates.Reset(pool);

    if ((m_nTemplateFlags & kFlagKeepRelationships) == 0) {
        // Without the flag the tables are dropped even if the file supplied them, and later
        // lookups find no row.
        m_relationshipTables.RemoveAll();
        return;
    }
    const int keys = m_relationshipSetKeys.GetSize();
    // One row per key keeps the index of a key equal to the index of its row.
    if (!m_relationshipTables.SetSize(keys, cArray<cHandle>())) {
        return;
    }
    for (int i = 0; i < keys; ++i) {
        const int size = TableSize(m_relationshipSetKeys[i]);
        // With one key of 5 entries and a second not yet loaded, row 0 is sized to 5 and row 1
        // keeps its length. A later Reset can size it once the enumeration is there.
        if (size >= 0) {
            m_relationshipTables[i].SetSize(size, cHandle());
        }
    }
}

void gcEntityTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(m_geomTemplate.Get(), flags, this, visit, context, mode);
    // Seven arrays of different element types are walked through their common base, so one loop
    // serves them. A new owned array has to be added here to have its elements visited.
    const cBaseArray* owned[] = {
        &m_geomConfigs, &m_soundConfigs, &m_rumbleConfigs, &m_controllerTemplates, &m_partialControllerTemplates,
        &m_constants,   &m_variables};
    for (const cBaseArray* array : owned) {
        for (int i = 0; i < array->GetSize(); ++i) {
            gcVisitReference(array->GetData()[i], flags, this, visit, context, mode);
        }
    }
    for (int i = 0; i < m_timerEnumerations.GetSize(); ++i) {
        gcVisitReference(m_timerEnumerations[i].Get(), flags, this, visit, context, mode);
    }
    for (int i = 0; i < m_relationshipSetKeys.GetSize(); ++i) {
        gcVisitReference(m_relationshipSetKeys[i].Get(), flags, this, visit, context, mode);
    }
    for (int i = 0; i < m_categories.GetSize(); ++i) {
        gcVisitReference(m_categories[i].Get(), flags, this, visit, context, mode);
    }
    for (int i = 0; i < m_relationshipTables.GetSize(); ++i) {
        // Rows differ in length, as each follows its own enumeration, so the size is taken per
        // row.
        const cArray<cHandle>& table = m_relationshipTables[i];
        for (int j = 0; j < table.GetSize(); ++j) {
            gcVisitReference(table[j].Get(), flags, this, visit, context, mode);
        }
    }
}

void gcEntityTemplate::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityTemplate*>(source);
    if (other == nullptr) {
        return;
    }
    cObject::operator=(*other);
    m_nInstanceBlockSize = other->m_nInstanceBlockSize;
    m_geomTemplate = other->m_geomTemplate;
    m_geomConfigs = other->m_geomConfigs;
    m_soundConfigs = other->m_soundConfigs;
    m_rumbleConfigs = other->m_rumbleConfigs;
    m_controllerTemplates = other->m_controllerTemplates;
    m_partialControllerTemplates = other->m_partialControllerTemplates;
    m_nDefaultPrimaryController = other->m_nDefaultPrimaryController;
    m_nTemplateFlags = other->m_nTemplateFlags;
    m_constants = other->m_constants;
    m_variables = other->m_variables;
    m_timerEnumerations = other->m_timerEnumerations;
    // Keys and tables must be copied together, since a row has meaning only through the key at the
    // same index.
    m_relationshipSetKeys = other->m_relationshipSetKeys;
    m_categories = other->m_categories;
    m_relationshipTables = other->m_relationshipTables;
    m_attachNode = other->m_attachNode;
    m_spawnNode = other->m_spawnNode;
    m_nReplicationMode = other->m_nReplicationMode;
    m_nReserved = other->m_nReserved;
}

int gcEntityTemplate::FindRelationshipSetIndex(cHandleT<gcEnumeration> enumeration) const
{
    const int n = m_relationshipSetKeys.GetSize();
    for (int i = 0; i < n; ++i) {
        // Compares handles without resolving them here, so the search itself needs no loaded
        // enumeration.
        if (m_relationshipSetKeys[i] == enumeration) {
            return i;
        }
    }
    return -1;
}

// For a valid entry with index 3 whose enumeration is key 1, the result is set 1, index 3. An
// invalid entry of that enumeration gives 1 and -1, and an unknown enumeration gives -1 and -1.
// GetRelationship accepts these values as they are and answers null for a negative one.
void gcEntityTemplate::FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const
{
    *set = FindRelationshipSetIndex(entry.GetOwnerHandle());
    *index = *set >= 0 && gcEnumeration::IsValidEntry(entry) ? entry.GetSubHandle().GetIndex() : -1;
}

cObject* gcEntityTemplate::GetRelationship(int set, int index) const
{
    // The bound is the number of tables, not of keys, because Reset may have dropped the tables
    // while the keys remain.
    if (set < 0 || index < 0 || set >= m_relationshipTables.GetSize()) {
        return nullptr;
    }
    const cArray<cHandle>& row = m_relationshipTables[set];
    return index < row.GetSize() ? row[index].Get() : nullptr;
}

int gcEntityTemplate::GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const
{
    const int set = FindRelationshipSetIndex(enumeration);
    if (set < 0 || set >= m_relationshipTables.GetSize()) {
        return 0;
    }
    const cArray<cHandle>& row = m_relationshipTables[set];
    // A row of 5 with nMax 3 writes 3 objects, and a row of 2 writes 2, so out needs room for no
    // more than nMax.
    int count = row.GetSize() < nMax ? row.GetSize() : nMax;
    // A negative nMax ends up here and counts as zero, leaving out untouched.
    if (count < 0) {
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = row[i].Get();
    }
    return count;
}

bool gcEntityTemplate::HasCategory(const EntryRef& entry) const
{
    // Read stores categories without checking them, so an entry may be listed and still be
    // invalid; such an entry is turned down before the search.
    if (!gcEnumeration::IsValidEntry(entry)) {
        return false;
    }
    const int n = m_categories.GetSize();
    for (int i = 0; i < n; ++i) {
        // The pair is compared as a whole, so an equal entry number in another enumeration does
        // not match.
        if (m_categories[i] == entry) {
            return true;
        }
    }
    return false;
}
