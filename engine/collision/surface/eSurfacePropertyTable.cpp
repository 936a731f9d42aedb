#include "engine/collision/surface/eSurfacePropertyTable.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "engine/collision/surface/eSurface.h"

SNOW_DEFINE_TYPE(eSurfaceProperty, cNamed, 695)
SNOW_DEFINE_TYPE(eSurfacePropertyTable, cObject, 696, "SurfaceProperties", "spt", 0x05)

namespace {

using PairRow = cArray<eSurfacePropertyPair>;

// Bytes left in the block from the current position.
unsigned int Room(const cReadBlock& block)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position > block.GetEnd() ? 0 : block.GetEnd() - position;
}

// One row as data holds it: a pair count, then the pairs, each of three floats and, from version 2, the
// minimum contact radius. Pairs the row has keep what the data does not give; new ones start at the
// defaults.
bool ReadRow(cReadBlock& block, unsigned int version, PairRow& row)
{
    unsigned int count = 0;
    const unsigned int pairSize = version >= 2 ? 16 : 12;
    if (!block.Read(count) || count > Room(block) / pairSize ||
        !row.SetSize(static_cast<int>(count), eSurfacePropertyPair())) {
        return false;
    }
    for (int i = 0; i < row.GetSize(); ++i) {
        eSurfacePropertyPair& pair = row[i];
        if (!block.Read(pair.m_fRestitution) || !block.Read(pair.m_fFriction) || !block.Read(pair.m_fRollingFriction)) {
            return false;
        }
        if (version >= 2 && !block.Read(pair.m_fMinContactRadius)) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---- Property ----

bool eSurfaceProperty::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    unsigned int value = 0;
    if (block.GetVersion() != 1 || !cNamed::Read(file, pool) || !block.Read(value) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_nValue = value;
    return block.Finish();
}

void eSurfaceProperty::AssignCopy(const cBase* source)
{
    if (const eSurfaceProperty* other = dcast<const eSurfaceProperty*>(source)) {
        cNamed::operator=(*other);
        m_nValue = other->m_nValue;
    }
}

// ---- Table ----

eSurfacePropertyTable::~eSurfacePropertyTable()
{
    m_pairs.RemoveAll();
    m_properties.RemoveAll();
}

bool eSurfacePropertyTable::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    // A refused property is left out, its slot empty; a count the block cannot hold is damage.
    if (version < 1 || version > 2 || !cObject::Read(file, pool) || !m_properties.ReadEach(block, true)) {
        block.Skip();
        return false;
    }
    // The rows are read into a copy, so that damaged data leaves the table's records as they were.
    cArray<PairRow> rows = m_pairs;
    unsigned int rowCount = 0;
    bool ok =
        block.Read(rowCount) && rowCount <= Room(block) / 4 && rows.SetSize(static_cast<int>(rowCount), PairRow());
    for (int i = 0; ok && i < rows.GetSize(); ++i) {
        ok = ReadRow(block, version, rows[i]);
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_pairs = rows;
    Reset(pool, true);
    return block.Finish();
}

void eSurfacePropertyTable::Reset(cMemPool*, bool)
{
    const int n = GetPropertyCount();
    // Row lengths are not checked: a table that has its rows keeps them as they are.
    if (m_pairs.GetSize() == n || !m_pairs.SetSize(n, PairRow())) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        m_pairs[i].SetSize(n - i, eSurfacePropertyPair());
    }
}

void eSurfacePropertyTable::AssignCopy(const cBase* source)
{
    const eSurfacePropertyTable* other = dcast<const eSurfacePropertyTable*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_properties = other->m_properties;
    m_pairs = other->m_pairs;
}

void eSurfacePropertyTable::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                            unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // Properties are plain objects of the table, so each visits its own references.
    for (int i = 0; i < m_properties.GetSize(); ++i) {
        if (eSurfaceProperty* property = m_properties[i]) {
            property->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

const eSurfacePropertyPair* eSurfacePropertyTable::GetPair(int a, int b) const
{
    if (a > b) {
        const int swap = a;
        a = b;
        b = swap;
    }
    // Data can name a property the table does not have, or keep rows shorter than its properties.
    if (a < 0 || a >= m_pairs.GetSize()) {
        return nullptr;
    }
    const PairRow& row = m_pairs[a];
    const int position = b - a;
    return position < row.GetSize() ? &row[position] : nullptr;
}

const eSurfacePropertyPair* eSurfacePropertyTable::GetPair(const eSurface* a, const eSurface* b)
{
    if (a == nullptr || b == nullptr) {
        return nullptr;
    }
    const eSurfacePropertyTable* table = dcast<const eSurfacePropertyTable*>(a->m_hPropertyTable.Get());
    if (table == nullptr || table != dcast<const eSurfacePropertyTable*>(b->m_hPropertyTable.Get())) {
        return nullptr;
    }
    return table->GetPair(static_cast<int>(a->m_nPropertyIndex & 0xFFFF),
                          static_cast<int>(b->m_nPropertyIndex & 0xFFFF));
}
