#pragma once
// One versioned block of a data file, and the reading of polymorphic objects inside it.

#include "core/objects/cBase.h"
#include "core/files/cFile.h"

class cMemPool;
class cType;

// Opened on the reader's stack at the current file position; closed (alignment and trailer) when
// it goes out of scope. A reader reads the payload exactly or calls Skip first.
class cReadBlock
{
public:
    // A version no reader accepts: what a short read leaves, and what a damaged block reports.
    static constexpr unsigned int kBadVersion = 0xFFFFFFFFu;

    // Opens a block: aligns to 4 bytes, reads the lead word, the end and the version. version is
    // the one the caller writes; it is not checked here.
    cReadBlock(cFile& file, unsigned int version, bool flag = false);
    // Aligns to 4 bytes and reads the trailer word (when the file is still open).
    ~cReadBlock();
    cReadBlock(const cReadBlock&) = delete;
    cReadBlock& operator=(const cReadBlock&) = delete;

    // The version read from the block header.
    unsigned int GetVersion() const { return m_version; }
    cFile& GetFile() const { return *m_pFile; }
    // Absolute file offset at which the payload ends.
    unsigned int GetEnd() const { return m_end; }
    // Payload size in bytes.
    unsigned int GetSize() const { return m_size; }
    // Payload bytes from the file's position to the block's end; 0 at or past the end. What a count
    // read from the block may claim at most.
    unsigned int GetBytesLeft() const;
    // Whether the file's position lies past the block's end (a nested record claimed more than this
    // block holds, and what is read from here on is not this block's), or a field read through the
    // block was refused for running past it: either way the record is out of step.
    bool IsPastEnd() const { return m_bRefused || m_pFile->GetCurrentPos() > m_end; }
    // The flag given at construction.
    bool GetFlag() const { return m_flag; }
    // False when the block's end lay before its payload or past the end of the file; such a block
    // reports kBadVersion, so every reader skips it and fails.
    bool IsValid() const { return m_bValid; }
    // Moves the file position to the end of the payload (to the end of the file for a damaged block).
    void Skip();
    // Ends the reading of a record that holds nested records: false when the file stands past the
    // block's end (a nested record claimed more than this block holds, up to the end of the file, so
    // what was read after it is not this block's) or a field read through the block was refused for
    // running past it; either way the file is moved to the block's end,
    // so a damaged nested record never takes the records after its holder with it.
    bool Finish();

    // The read prelude of a versioned record: true when the block's version lies in lowest..highest;
    // otherwise the block is skipped and false.
    bool CheckVersion(unsigned int lowest, unsigned int highest);
    bool CheckVersion(unsigned int version) { return CheckVersion(version, version); }
    // The same, then the base class's own blocks (self->Base::Read); a base that fails skips this
    // block too. Called as block.CheckVersion<gcAction>(this, pool, 1, 3).
    template <class Base> bool CheckVersion(Base* self, cMemPool* pool, unsigned int lowest, unsigned int highest);
    template <class Base> bool CheckVersion(Base* self, cMemPool* pool, unsigned int version)
    {
        return CheckVersion<Base>(self, pool, version, version);
    }

    // Reads a type id and makes object an object of that class: -1 deletes it; a class that cannot
    // be created (or an id outside the type table) has its data skipped and deletes it; an object of
    // exactly that class is kept to be read over; otherwise it is replaced by a new one. With a
    // required class, a class not derived from it is refused the same way before anything is made:
    // data may name any class, and some (a game, a map) take over shared state once made. True when
    // the record was refused for its class.
    bool CreateBase(cMemPool* pool, cBase* owner, cBase*& object, const cType* required = nullptr);
    // CreateBase, then the object's Read; true when no object was read or its Read succeeded. A
    // record refused for its class leaves the slot empty and still reads as true.
    bool ReadBase(cMemPool* pool, cBase* owner, cBase*& object, const cType* required = nullptr);
    // ReadBase into a typed field: a record of a class that is not a T is skipped unmade, the field
    // emptied, and the read fails.
    template <class T> bool ReadBase(cMemPool* pool, cBase* owner, T*& object);
    // How deep objects read by ReadBase may nest inside one another (a statement's lists hold
    // statements). Deeper data is skipped unmade and fails: no script or scene nests nearly this
    // deep, and reading, running, copying and freeing such a tree would exhaust the stack.
    static constexpr int kMaxNesting = 256;
    // Reads a type id and skips the object's data.
    void SkipBase();

    // One byte; any nonzero byte is true.
    bool Read(bool& value);
    // A value in its file layout: the scalars through cFile; other types specialise this where they
    // are declared (template <> bool cReadBlock::Read<T>(T&)). A scalar that would end past the
    // block's end is not read (false, value and position unchanged), and Finish then fails: bytes
    // behind the block belong to the next record.
    template <class T> bool Read(T& value) { return Holds(sizeof(T)) && m_pFile->Read(value); }

private:
    // Whether count more bytes lie inside the block; marks the block refused when they do not.
    bool Holds(unsigned int count);
    // Opens and skips the first block of an object whose class is not read.
    void SkipObjectData();
    // Counts one more level of objects read inside one another on this thread, for as long as it lives.
    class cNesting
    {
    public:
        cNesting();
        ~cNesting();
        cNesting(const cNesting&) = delete;
        cNesting& operator=(const cNesting&) = delete;
    };
    // True when the next object would nest past kMaxNesting: its record is then skipped, object
    // freed and emptied.
    bool RefuseTooDeep(cBase*& object);
    // The object's Read, one nesting level deeper.
    bool ReadNested(cBase& object, cMemPool* pool);

    cFile* m_pFile;
    unsigned int m_end;
    unsigned int m_size;
    unsigned int m_version;
    bool m_flag;
    bool m_bValid;
    // A field read was refused for running past the block's end.
    bool m_bRefused;
};

template <class Base>
bool cReadBlock::CheckVersion(Base* self, cMemPool* pool, unsigned int lowest, unsigned int highest)
{
    if (!CheckVersion(lowest, highest)) {
        return false;
    }
    if (!self->Base::Read(*m_pFile, pool)) {
        Skip();
        return false;
    }
    return true;
}

template <class T> bool cReadBlock::ReadBase(cMemPool* pool, cBase* owner, T*& object)
{
    cBase* base = object;
    if (RefuseTooDeep(base)) {
        object = nullptr;
        return false;
    }
    const bool refused = CreateBase(pool, owner, base, T::Type());
    object = static_cast<T*>(base);
    if (refused) {
        return false;
    }
    return object == nullptr || ReadNested(*object, pool);
}
