#pragma once
// Run-time type records: one static table indexed by the numeric type id that data files store.

class cBase;
class cMemPool;

// A class's creation function: makes an object in the pool with the given owner, or null.
using cNewFunc = cBase* (*)(cMemPool* pool, cBase* owner);

// One registered class: its id, parent, creation function, data directory, file extension and flags.
class cType
{
public:
    // Size of the type table; valid ids are 1 to kMaxTypes - 1.
    static constexpr int kMaxTypes = 750;

    enum eFlags : unsigned int
    {
        kFlagExternal = 0x01, // objects are resources kept in their own data files
    };

    cType();
    virtual ~cType();
    cType(const cType&) = delete;
    cType& operator=(const cType&) = delete;

    // Registers id with the given description; the first registration of an id wins and later
    // calls return that record unchanged. A record registered with newFuncLater (a creatable class
    // whose body is not built yet) takes the creation function of the first later registration
    // that gives one, so the class and an earlier table registration make one record.
    static cType* InitializeType(const char* name, const char* shortName, unsigned int id, const cType* parent,
                                 cNewFunc newFunc, const char* dataDirectory, const char* fileExtension,
                                 unsigned int flags, bool newFuncLater = false);

    // Fills this record, inheriting directory, extension and flags from the parent where not given,
    // and appends it to the parent's child list.
    void Initialize(const char* name, const char* shortName, unsigned int id, const cType* parent, cNewFunc newFunc,
                    const char* dataDirectory, const char* fileExtension, unsigned int flags);

    // The registered record of an id read from outside (a data file); null when the id lies outside
    // the table or nothing registered it.
    static const cType* FromId(int id);

    // Whether other is this record or one of its ancestors; false for null.
    bool IsDerivedFrom(const cType* other) const;
    const cType* GetParentType() const { return m_pParent; }

    unsigned int GetFlags() const { return m_flags; }
    bool IsExternal() const { return (m_flags & kFlagExternal) != 0; }
    unsigned int GetTypeId() const { return m_typeId; }
    const char* GetName() const { return m_pName; }
    const char* GetShortName() const { return m_pShortName; }
    cNewFunc GetNewFunc() const { return m_pNewFunc; }
    // Whether the record still waits for its class's creation function.
    bool IsNewFuncPending() const { return m_bNewFuncPending; }
    const char* GetDataDirectory() const { return m_pDataDirectory; }
    const char* GetFileExtension() const { return m_pFileExtension; }
    const cType* GetFirstChild() const { return m_pFirstChild; }
    const cType* GetPrevSibling() const { return m_pPrevSibling; }
    const cType* GetNextSibling() const { return m_pNextSibling; }

    // The table once the first registration has built it.
    static cType* s_types;
    static bool s_bInitialized;

private:
    unsigned int m_flags;
    unsigned int m_typeId;
    const char* m_pName;
    const char* m_pShortName;
    cNewFunc m_pNewFunc;
    const char* m_pDataDirectory;
    const char* m_pFileExtension;
    const cType* m_pParent;
    bool m_bNewFuncPending;
    // The child list is registry bookkeeping: a child's registration links itself into its
    // (const) parent's list.
    mutable cType* m_pFirstChild;
    mutable cType* m_pPrevSibling;
    mutable cType* m_pNextSibling;
};
