#pragma once
// The typed columns of a data table: one cell per row, reached by every user (table values, text
// values, the row sort, the object-load action and the profile's bit stream) through one interface.
// A row outside a column's own cells answers as the base class does and counts as the kind's zero.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"

class cInStream;
class cOutStream;
class gcString;
class gcStringTable;

class gcTableColumn : public cBase
{
    SNOW_TYPE(gcTableColumn)
public:
    // A string-table entry: the table's handle and the entry's sub-handle; both 0 is empty.
    using gcStringRef = cHandlePairT<gcStringTable, gcString>;

    explicit gcTableColumn(cBase* owner) : cBase(owner) {}
    gcTableColumn(const gcTableColumn&) = delete;
    gcTableColumn& operator=(const gcTableColumn&) = default;

    // cBase: the column's inner block, version 1 exactly and empty; another version is skipped and
    // gives false.
    bool Read(cFile& file, cMemPool* pool) override;

    virtual bool IsValid() const { return true; }
    // Resizes the cells to n (negative as 0), keeping the leading ones.
    virtual void SetSize(int) {}
    // Sets a cell from text; flag is set by text values, which may not rename string-table entries.
    virtual void Set(int, const char16_t*, bool) {}
    virtual void Set(int, float) {}
    virtual float Get(int) const { return 0.0f; }
    // The cell as text within size characters (terminator included); the empty text by default.
    virtual void Get(int row, char16_t* out, int size) const;
    virtual void Get(int row, gcStringRef* out) const;
    virtual void Get(int row, cGUID* out) const;
    // Negative when row a sorts before row b, positive after, 0 when equal.
    virtual int Compare(int, int) const { return 0; }
    // The object holding the cells when it is not the column itself.
    virtual cBase* GetContainer() const { return nullptr; }
    // The cells on a bit stream (profiles); nothing by default.
    virtual void Write(cOutStream&) const {}
    // Reads what Write wrote; false when the stream is damaged or runs out.
    virtual bool Read(cInStream&) { return true; }

protected:
    // Stream counts: each compact value takes at least two bits, so a count the bits left cannot hold
    // is damage. -1 for a damaged count.
    static int ReadCount(cInStream& stream);
    // File counts: a negative count reads as 0; a count whose cells (cellBytes each) run past the
    // block's end is damage (-1).
    static int ReadCount(cReadBlock& block, unsigned int cellBytes);
};

// A column of numbers or GUIDs held in one array; Cell is the stored type.
template <class Cell> class gcTableColumnCells : public gcTableColumn
{
public:
    explicit gcTableColumnCells(cBase* owner) : gcTableColumn(owner) {}
    gcTableColumnCells& operator=(const gcTableColumnCells&) = default;

    void SetSize(int n) override { m_cells.SetSize(n, Cell()); }
    int GetNumCells() const { return m_cells.GetSize(); }
    // The cell, or null outside the cells.
    const Cell* Find(int row) const { return row >= 0 && row < m_cells.GetSize() ? &m_cells[row] : nullptr; }
    Cell* Find(int row) { return row >= 0 && row < m_cells.GetSize() ? &m_cells[row] : nullptr; }
    // The cell, or the kind's zero outside the cells.
    Cell CellOrZero(int row) const
    {
        const Cell* cell = Find(row);
        return cell != nullptr ? *cell : Cell();
    }

    cArray<Cell> m_cells;

protected:
    // The own block (version 1 exactly) around the inner block, then the count and cells, each read
    // by readCell.
    template <class ReadCell> bool ReadCells(cFile& file, cMemPool* pool, unsigned int cellBytes, ReadCell readCell);
    // The stream count, a resize, then readCell per cell; false when damaged or overrun.
    template <class ReadCell> bool ReadStreamCells(cInStream& stream, ReadCell readCell);
};

// A column of numbers held in Cell, Bits bits each on a bit stream. Whole numbers keep the low Bits bits
// of what is set and show as decimals; floats keep what is set and show two decimals.
template <class Cell, int Bits> class gcTableColumnNumbers : public gcTableColumnCells<Cell>
{
public:
    explicit gcTableColumnNumbers(cBase* owner) : gcTableColumnCells<Cell>(owner) {}

    bool Read(cFile& file, cMemPool* pool) override;
    // Whole numbers: the value truncated toward zero (saturating), its low Bits bits.
    void Set(int row, float value) override;
    // Whole numbers: the decimal text's value (cAtoI), its low Bits bits; floats: cAtoF of the text.
    void Set(int row, const char16_t* text, bool flag) override;
    float Get(int row) const override;
    // Whole numbers "%i", floats two decimals ("%.2f").
    void Get(int row, char16_t* out, int size) const override;
    // -1, 1 or 0; a float cell that is not a number compares equal to anything.
    int Compare(int a, int b) const override;
    void Write(cOutStream& stream) const override;
    bool Read(cInStream& stream) override;
    using gcTableColumn::Get;
};

extern template class gcTableColumnNumbers<unsigned char, 8>;
extern template class gcTableColumnNumbers<short, 16>;
extern template class gcTableColumnNumbers<float, 32>;

class gcTableColumnByte : public gcTableColumnNumbers<unsigned char, 8>
{
    SNOW_TYPE(gcTableColumnByte)
public:
    explicit gcTableColumnByte(cBase* owner) : gcTableColumnNumbers(owner) {}
    gcTableColumnByte(const gcTableColumnByte&) = delete;
    gcTableColumnByte& operator=(const gcTableColumnByte&) = default;

    void AssignCopy(const cBase* source) override { cAssignCopyFields(this, source); }
};

class gcTableColumnShort : public gcTableColumnNumbers<short, 16>
{
    SNOW_TYPE(gcTableColumnShort)
public:
    explicit gcTableColumnShort(cBase* owner) : gcTableColumnNumbers(owner) {}
    gcTableColumnShort(const gcTableColumnShort&) = delete;
    gcTableColumnShort& operator=(const gcTableColumnShort&) = default;

    void AssignCopy(const cBase* source) override { cAssignCopyFields(this, source); }
};

class gcTableColumnFloat : public gcTableColumnNumbers<float, 32>
{
    SNOW_TYPE(gcTableColumnFloat)
public:
    explicit gcTableColumnFloat(cBase* owner) : gcTableColumnNumbers(owner) {}
    gcTableColumnFloat(const gcTableColumnFloat&) = delete;
    gcTableColumnFloat& operator=(const gcTableColumnFloat&) = default;

    void AssignCopy(const cBase* source) override { cAssignCopyFields(this, source); }
};

// Row r is entry slot r of a string table.
class gcTableColumnStringTable : public gcTableColumn
{
    SNOW_TYPE(gcTableColumnStringTable)
public:
    explicit gcTableColumnStringTable(cBase* owner) : gcTableColumn(owner) {}
    gcTableColumnStringTable(const gcTableColumnStringTable&) = delete;
    gcTableColumnStringTable& operator=(const gcTableColumnStringTable&) = default;

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override { cAssignCopyFields(this, source); }
    // cBase: itself, then the table.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Whether the table resolves.
    bool IsValid() const override;
    // The table's entry slots resized to n.
    void SetSize(int n) override;
    // With the flag clear, the table's entry in slot row takes the text; with it set, nothing.
    void Set(int row, const char16_t* text, bool flag) override;
    void Get(int row, char16_t* out, int size) const override;
    // The entry's reference; out is left as it was when there is no entry.
    void Get(int row, gcStringRef* out) const override;
    // The two entries' texts, ASCII case ignored; a missing entry is the empty text.
    int Compare(int a, int b) const override;
    cBase* GetContainer() const override;
    using gcTableColumn::Get;
    using gcTableColumn::Read;
    using gcTableColumn::Set;

    // The resolved table, or null.
    gcStringTable* GetTable() const;
    // The entry in slot row, or null.
    const gcString* GetEntry(int row) const;

    cHandleT<gcStringTable> m_table;
};

// A narrow text of at most buffer size - 1 characters per row.
class gcTableColumnStringBuffer : public gcTableColumn
{
    SNOW_TYPE(gcTableColumnStringBuffer)
public:
    // Version 1 records carry no rows.
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 2;

    explicit gcTableColumnStringBuffer(cBase* owner) : gcTableColumn(owner) {}
    gcTableColumnStringBuffer(const gcTableColumnStringBuffer&) = delete;
    gcTableColumnStringBuffer& operator=(const gcTableColumnStringBuffer&) = default;

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override { cAssignCopyFields(this, source); }

    // The rows resized to n, then every row to the buffer size (leading bytes kept, new ones 0).
    void SetSize(int n) override;
    // The text narrowed (low byte of each character) into the cell, cut to fit and terminated.
    void Set(int row, const char16_t* text, bool flag) override;
    // The cell's bytes widened within min(size, buffer size).
    void Get(int row, char16_t* out, int size) const override;
    // The two cells, ASCII case ignored.
    int Compare(int a, int b) const override;
    void Write(cOutStream& stream) const override;
    bool Read(cInStream& stream) override;
    using gcTableColumn::Get;
    using gcTableColumn::Set;

    int m_nBufferSize = 0;
    cArray<cArray<char>> m_rows;
};

class gcTableColumnGUID : public gcTableColumnCells<cGUID>
{
    SNOW_TYPE(gcTableColumnGUID)
public:
    explicit gcTableColumnGUID(cBase* owner) : gcTableColumnCells(owner) {}
    gcTableColumnGUID(const gcTableColumnGUID&) = delete;
    gcTableColumnGUID& operator=(const gcTableColumnGUID&) = default;

    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override { cAssignCopyFields(this, source); }
    // Up to 8 hexadecimal digits into the first word, then up to 8 into the second, from the first
    // 31 characters; a word the text does not give keeps its value.
    void Set(int row, const char16_t* text, bool flag) override;
    // 1.0 for any GUID but the zero one.
    float Get(int row) const override;
    // The 16 upper-case hexadecimal digits.
    void Get(int row, char16_t* out, int size) const override;
    void Get(int row, cGUID* out) const override;
    // First words unsigned, then second words.
    int Compare(int a, int b) const override;
    using gcTableColumn::Get;
    using gcTableColumn::Read;
    using gcTableColumn::Set;
};
