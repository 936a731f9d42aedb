/*
 * Implements the storage behind table columns: converting values to and from cells, ordering rows,
 * and loading cells from files or bit streams. Both loading paths take a count first and check it
 * against what is left of the input before any array is sized by it. Number and GUID columns share
 * one cell array and one file-reading loop, to which each kind supplies the code for a single
 * cell. String-buffer columns own a byte array per row, while string-table columns own no cells
 * and pass the work on to the table their handle names.
 */
#include "game/script/tables/gcTableColumn.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

#include <cstdio>
#include <type_traits>

GC_DEFINE_ABSTRACT_GAME_TYPE(gcTableColumn, 577)
GC_DEFINE_GAME_TYPE(gcTableColumnByte, 578)
GC_DEFINE_GAME_TYPE(gcTableColumnShort, 579)
GC_DEFINE_GAME_TYPE(gcTableColumnFloat, 580)
GC_DEFINE_GAME_TYPE(gcTableColumnStringTable, 581)
GC_DEFINE_GAME_TYPE(gcTableColumnStringBuffer, 582)
GC_DEFINE_GAME_TYPE(gcTableColumnGUID, 583)

namespace {

// -1, 0 or 1 as a orders before, with or after b.
template <class T> int Order(T a, T b)
{
    // Comparing instead of subtracting cannot overflow. With a float that is not a number both
    // tests are false, so the result is 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Where the column's cells would not fit, a resize is refused rather than allocated.
bool Resize(cArray<char>& row, int n)
{
    return row.SetSize(n, 0);
}

} // namespace

// ---- gcTableColumn ----

bool gcTableColumn::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    return block.CheckVersion(1);
}

void gcTableColumn::Get(int, char16_t* out, int size) const
{
    // Number and string-buffer columns fall back to this for a row they do not have, and string
    // buffers also for a null out or a size of 0, so both are tested before the terminator is
    // written.
    if (out != nullptr && size > 0) {
        out[0] = 0;
    }
}

void gcTableColumn::Get(int, gcStringRef* out) const
{
    if (out != nullptr) {
        *out = gcStringRef();
    }
}

void gcTableColumn::Get(int, cGUID* out) const
{
    if (out != nullptr) {
        *out = cGUID();
    }
}

int gcTableColumn::ReadCount(cInStream& stream)
{
    int n = 0;
    stream.Read(n, 32, true);
    // The count is tested before anyone allocates by it. With 100 bits left, a count of 50 passes
    // and 51 gives -1.
    if (stream.IsOverrun() || n < 0 || n > stream.GetRemainingBits() / 2) {
        return -1;
    }
    return n;
}

int gcTableColumn::ReadCount(cReadBlock& block, unsigned int cellBytes)
{
    int n = 0;
    if (!block.Read(n)) {
        return -1;
    }
    if (n <= 0) {
        return 0;
    }
    const unsigned int position = block.GetFile().GetCurrentPos();
    // The position is compared first because the unsigned subtraction would wrap if reading had
    // already gone past the end. Dividing the bytes left, rather than multiplying n by cellBytes,
    // keeps a huge count from overflowing: 10 bytes left at 4 per cell allow 2 cells, so a count
    // of 3 gives -1.
    if (position > block.GetEnd() || static_cast<unsigned int>(n) > (block.GetEnd() - position) / cellBytes) {
        return -1;
    }
    return n;
}

// ---- The cell arrays ----

template <class Cell>
template <class ReadCell>
bool gcTableColumnCells<Cell>::ReadCells(cFile& file, cMemPool* pool, unsigned int cellBytes, ReadCell readCell)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcTableColumn>(this, pool, 1)) {
        return false;
    }
    const int n = ReadCount(block, cellBytes);
    // The count is tested before the resize, so a damaged count leaves the old cells alone. A
    // failure at a later cell does not: the array then has its new size and the cells before the
    // failure are already overwritten.
    if (n < 0 || !m_cells.SetSize(n, Cell())) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!readCell(block, m_cells[i])) {
            block.Skip();
            return false;
        }
    }
    return block.Finish();
}

template <class Cell>
template <class ReadCell>
bool gcTableColumnCells<Cell>::ReadStreamCells(cInStream& stream, ReadCell readCell)
{
    const int n = ReadCount(stream);
    if (n < 0 || !m_cells.SetSize(n, Cell())) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        readCell(stream, m_cells[i]);
    }
    // The overrun is looked at once, after the loop; the loop is still bounded, because ReadCount
    // limited n by the bits that were left.
    return !stream.IsOverrun();
}

// ---- Number columns ----

template <class Cell, int Bits> bool gcTableColumnNumbers<Cell, Bits>::Read(cFile& file, cMemPool* pool)
{
    return this->ReadCells(file, pool, sizeof(Cell), [](cReadBlock& block, Cell& cell) { return block.Read(cell); });
}

namespace {

constexpr unsigned int LowBits(int bits)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. 8 bits give 0xFF and 16
    // give 0xFFFF.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

} // namespace

template <class Cell, int Bits> void gcTableColumnNumbers<Cell, Bits>::Set(int row, float value)
{
    if (Cell* cell = this->Find(row)) {
        // Going through unsigned makes the mask work on negative values too. In a byte cell 300
        // becomes 44 and -1 becomes 255; in a short cell 40000 becomes -25536. A row outside the
        // cells is ignored.
        if constexpr (std::is_floating_point_v<Cell>) {
            *cell = value;
        } else {
            *cell = static_cast<Cell>(static_cast<unsigned int>(gcTruncateToInt(value)) & LowBits(Bits));
        }
    }
}

template <class Cell, int Bits> void gcTableColumnNumbers<Cell, Bits>::Set(int row, const char16_t* text, bool)
{
    if (Cell* cell = this->Find(row)) {
        // The text follows the same wrapping as the float setter, so "300" also leaves 44 in a
        // byte cell.
        if constexpr (std::is_floating_point_v<Cell>) {
            *cell = cAtoF(text);
        } else {
            *cell = static_cast<Cell>(static_cast<unsigned int>(cAtoI(text)) & LowBits(Bits));
        }
    }
}

template <class Cell, int Bits> float gcTableColumnNumbers<Cell, Bits>::Get(int row) const
{
    const Cell* cell = this->Find(row);
    return cell != nullptr ? static_cast<float>(*cell) : gcTableColumn::Get(row);
}

template <class Cell, int Bits> void gcTableColumnNumbers<Cell, Bits>::Get(int row, char16_t* out, int size) const
{
    const Cell* cell = this->Find(row);
    if (cell == nullptr) {
        gcTableColumn::Get(row, out, size);
        return;
    }
    if constexpr (std::is_floating_point_v<Cell>) {
        cStrFormat(out, size, u"%.2f", static_cast<double>(*cell));
    } else {
        cStrFormat(out, size, u"%i", static_cast<int>(*cell));
    }
}

template <class Cell, int Bits> int gcTableColumnNumbers<Cell, Bits>::Compare(int a, int b) const
{
    // A row without a cell takes part as 0, so in a short column it sorts after -5, before 3 and
    // level with a real 0.
    return Order(this->CellOrZero(a), this->CellOrZero(b));
}

// Floats travel whole, signed cells as signed values and unsigned ones as unsigned, Bits bits each.
template <class Cell, int Bits> void gcTableColumnNumbers<Cell, Bits>::Write(cOutStream& stream) const
{
    // The count goes first because the stream reader sizes its array from it; the width and
    // signedness used per cell below must stay matched with that reader.
    stream.Write(this->m_cells.GetSize(), 32, true);
    for (int i = 0; i < this->m_cells.GetSize(); ++i) {
        if constexpr (std::is_floating_point_v<Cell>) {
            stream.Write(this->m_cells[i], true);
        } else if constexpr (std::is_signed_v<Cell>) {
            stream.Write(static_cast<int>(this->m_cells[i]), Bits, true);
        } else {
            stream.Write(static_cast<unsigned int>(this->m_cells[i]), Bits, true);
        }
    }
}

template <class Cell, int Bits> bool gcTableColumnNumbers<Cell, Bits>::Read(cInStream& stream)
{
    if constexpr (std::is_floating_point_v<Cell>) {
        return this->ReadStreamCells(stream, [](cInStream& s, Cell& cell) { s.Read(cell, true); });
    } else {
        return this->ReadStreamCells(stream, [](cInStream& s, Cell& cell) {
            // The temporary has the signedness Write used for this cell type, so the matching
            // stream overload is chosen. A short of -2 arrives as -2, is masked to 0xFFFE and
            // becomes -2 again in the cell.
            std::conditional_t<std::is_signed_v<Cell>, int, unsigned int> value = 0;
            s.Read(value, Bits, true);
            cell = static_cast<Cell>(static_cast<unsigned int>(value) & LowBits(Bits));
        });
    }
}

// The member bodies are visible only in this file and the header declares these instances extern,
// so a column with another cell type or width needs its own line here and in the header.
template class gcTableColumnNumbers<unsigned char, 8>;
template class gcTableColumnNumbers<short, 16>;
template class gcTableColumnNumbers<float, 32>;

// ---- gcTableColumnStringTable ----

bool gcTableColumnStringTable::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcTableColumn>(this, pool, 1)) {
        return false;
    }
    // The old handle is cleared first, so it cannot survive a read that leaves the field
    // untouched.
    m_table = cHandleT<gcStringTable>();
    m_table.Read(block, pool);
    return block.Finish();
}

void gcTableColumnStringTable::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                               unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    // The table is visited with this column as its referrer, not the one that was passed in.
    gcVisitChild(GetTable(), flags, this, visit, context, mode);
}

gcStringTable* gcTableColumnStringTable::GetTable() const
{
    // The handle is resolved again on each call and nothing is cached, so callers must test the
    // result for null.
    return dcast<gcStringTable*>(static_cast<const cHandle&>(m_table).Get());
}

const gcString* gcTableColumnStringTable::GetEntry(int row) const
{
    const gcStringTable* table = GetTable();
    // Null covers both an unresolved table and a slot for which the table gives no string; callers
    // treat the two alike.
    return table != nullptr ? table->GetString(row) : nullptr;
}

bool gcTableColumnStringTable::IsValid() const
{
    return GetTable() != nullptr;
}

void gcTableColumnStringTable::SetSize(int n)
{
    if (gcStringTable* table = GetTable()) {
        // The slots belong to the table, so the new size is seen by whatever else uses the same
        // table.
        table->m_strings.SetSize(n < 0 ? 0 : n);
    }
}

void gcTableColumnStringTable::Set(int row, const char16_t* text, bool flag)
{
    gcStringTable* table = GetTable();
    if (!flag && table != nullptr) {
        table->Set(row, text);
    }
}

void gcTableColumnStringTable::Get(int row, char16_t* out, int size) const
{
    const gcString* entry = GetEntry(row);
    // An entry can exist without a text, so both the entry and its text are tested before the
    // copy.
    cStrCopy(out, entry != nullptr && entry->Get() != nullptr ? entry->Get() : u"", size);
}

void gcTableColumnStringTable::Get(int row, gcStringRef* out) const
{
    const gcString* entry = GetEntry(row);
    if (entry != nullptr && out != nullptr) {
        *out = gcStringRef(cHandleT<gcStringTable>(GetTable()), entry->GetHandle());
    }
}

int gcTableColumnStringTable::Compare(int a, int b) const
{
    const gcString* first = GetEntry(a);
    const gcString* second = GetEntry(b);
    return cStrCompare(first != nullptr ? first->Get() : u"", second != nullptr ? second->Get() : u"", true);
}

cBase* gcTableColumnStringTable::GetContainer() const
{
    return GetTable();
}

// ---- gcTableColumnStringBuffer ----

bool gcTableColumnStringBuffer::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!block.CheckVersion<gcTableColumn>(this, pool, kLowestVersion, kVersion)) {
        return false;
    }
    if (!block.Read(m_nBufferSize)) {
        block.Skip();
        return false;
    }
    // A version 1 record ends after the buffer size. The rows stay as they were until SetSize
    // gives them their bytes.
    if (block.GetVersion() < 2) {
        return true;
    }
    // Each row takes at least its length word.
    const int n = ReadCount(block, 4);
    if (n < 0 || !m_rows.SetSize(n, cArray<char>())) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const int length = ReadCount(block, 1);
        cArray<char>& row = m_rows[i];
        // The order matters: the length is checked, then the row gets its bytes, then they are
        // filled. An empty row skips the file read, and a short read counts as failure. A row's
        // length need not equal the buffer size.
        if (length < 0 || !Resize(row, length) ||
            (length > 0 && block.GetFile().Read(row.GetData(), static_cast<unsigned int>(length)) !=
                               static_cast<unsigned int>(length))) {
            block.Skip();
            return false;
        }
    }
    return block.Finish();
}

void gcTableColumnStringBuffer::SetSize(int n)
{
    if (!m_rows.SetSize(n, cArray<char>())) {
        return;
    }
    // A negative buffer size counts as 0 and leaves the rows without bytes.
    const int size = m_nBufferSize > 0 ? m_nBufferSize : 0;
    // Old rows are included, since loading may have left them at other lengths: with a buffer size
    // of 16, a row loaded with 5 bytes gains 11 zero bytes.
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        Resize(m_rows[i], size);
    }
}

void gcTableColumnStringBuffer::Set(int row, const char16_t* text, bool)
{
    if (row < 0 || row >= m_rows.GetSize()) {
        return;
    }
    // Never past the cell's own bytes, which a stream read may have made shorter than the buffer.
    cArray<char>& cell = m_rows[row];
    // With a buffer size of 8 and a cell of 5 bytes, 4 characters and the terminator fit.
    const int size = m_nBufferSize < cell.GetSize() ? m_nBufferSize : cell.GetSize();
    cStrCopy(cell.GetData(), text, size);
}

void gcTableColumnStringBuffer::Get(int row, char16_t* out, int size) const
{
    if (row < 0 || row >= m_rows.GetSize() || out == nullptr || size <= 0) {
        gcTableColumn::Get(row, out, size);
        return;
    }
    const cArray<char>& cell = m_rows[row];
    int limit = size < m_nBufferSize ? size : m_nBufferSize;
    // One place in out is kept for the terminator, and the cell's own length bounds the loop
    // because its bytes may hold no terminator. With size 10, buffer size 16 and a 4-byte cell,
    // the limit goes from 10 to 4. A buffer size of 0 gives -1, so the loop does not run and out
    // becomes empty.
    limit = limit - 1 < cell.GetSize() ? limit - 1 : cell.GetSize();
    int i = 0;
    for (; i < limit && cell[i] != 0; ++i) {
        out[i] = cWidenByte(cell[i]);
    }
    out[i] = 0;
}

int gcTableColumnStringBuffer::Compare(int a, int b) const
{
    // A shared empty row lets both references bind without copying a row, and makes a missing row
    // compare as the empty text.
    static const cArray<char> s_empty;
    const cArray<char>& first = a >= 0 && a < m_rows.GetSize() ? m_rows[a] : s_empty;
    const cArray<char>& second = b >= 0 && b < m_rows.GetSize() ? m_rows[b] : s_empty;
    // A cell ends at its terminator or at its last byte.
    for (int i = 0;; ++i) {
        // The unsigned cast keeps bytes from 0x80 up positive, so they sort after ASCII. Reading 0
        // past the end makes a shorter text sort first and guarantees the loop ends: "Ab" against
        // "abc" matches twice, then 0 against 'c' gives -1.
        const int ca = cToLower(i < first.GetSize() ? static_cast<unsigned char>(first[i]) : 0);
        const int cb = cToLower(i < second.GetSize() ? static_cast<unsigned char>(second[i]) : 0);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
    }
}

void gcTableColumnStringBuffer::Write(cOutStream& stream) const
{
    stream.Write(m_rows.GetSize(), 32, true);
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        const cArray<char>& row = m_rows[i];
        // The whole row is written, including bytes after the terminator, each as a signed 8-bit
        // value: 0xE9 goes out as -23.
        stream.Write(row.GetSize(), 32, true);
        for (int j = 0; j < row.GetSize(); ++j) {
            stream.Write(static_cast<int>(static_cast<signed char>(row[j])), 8, true);
        }
    }
}

bool gcTableColumnStringBuffer::Read(cInStream& stream)
{
    // The buffer size is not on the stream and stays as it is, so rows may come back shorter or
    // longer than it; Set and Get therefore work within the smaller of the two.
    return m_rows.Read(stream);
}

// ---- gcTableColumnGUID ----

bool gcTableColumnGUID::Read(cFile& file, cMemPool* pool)
{
    // Each GUID takes 8 bytes in the file, the high word before the low one.
    return ReadCells(file, pool, 8,
                     [](cReadBlock& block, cGUID& cell) { return block.Read(cell.m_high) && block.Read(cell.m_low); });
}

void gcTableColumnGUID::Set(int row, const char16_t* text, bool)
{
    cGUID* cell = Find(row);
    if (cell == nullptr) {
        return;
    }
    char narrow[32];
    cStrCopy(narrow, text, static_cast<int>(sizeof(narrow)));
    // Starting from the current words is what preserves a word the text lacks. "1F 2" sets the
    // words to 0x1F and 2, while "1F" alone changes only the high word.
    unsigned int first = cell->m_high;
    unsigned int second = cell->m_low;
    // sscanf stores only the words it matched.
    std::sscanf(narrow, "%8X%8X", &first, &second);
    cell->m_high = first;
    cell->m_low = second;
}

float gcTableColumnGUID::Get(int row) const
{
    const cGUID* cell = Find(row);
    return cell != nullptr && !cell->IsNull() ? 1.0f : 0.0f;
}

void gcTableColumnGUID::Get(int row, char16_t* out, int size) const
{
    const cGUID* cell = Find(row);
    if (cell == nullptr) {
        gcTableColumn::Get(row, out, size);
        return;
    }
    // The zero padding keeps the split between the words at the eighth digit, so Set can read the
    // text back: words 1 and 2 give "0000000100000002". Holding all of it takes a size of 17.
    cStrFormat(out, size, u"%08X%08X", cell->m_high, cell->m_low);
}

void gcTableColumnGUID::Get(int row, cGUID* out) const
{
    if (out != nullptr) {
        *out = CellOrZero(row);
    }
}

int gcTableColumnGUID::Compare(int a, int b) const
{
    const cGUID first = CellOrZero(a);
    const cGUID second = CellOrZero(b);
    // The low words decide only when the high words are equal, so (1, 9) sorts before (2, 0). A
    // missing row counts as the zero GUID and comes first.
    const int order = Order(first.m_high, second.m_high);
    return order != 0 ? order : Order(first.m_low, second.m_low);
}
