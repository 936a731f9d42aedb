#pragma once
// The table of network message types, by the 6-bit wire id each message carries, and the scratch buffer a
// receiving connection builds messages in.

#include <cstddef>
#include <new>

class nwMsg;

// Storage a receiving connection builds one message in; a factory takes its bytes from here.
class nwMsgBuffer
{
public:
    static constexpr int kSize = 1200;

    // Room for size bytes aligned to alignment; null when the buffer has no such room left.
    void* Allocate(std::size_t size, std::size_t alignment);
    // Builds a default T in the buffer; null when it does not fit.
    template <class T> T* New()
    {
        void* at = Allocate(sizeof(T), alignof(T));
        return at != nullptr ? ::new (at) T() : nullptr;
    }
    int GetUsed() const { return m_nUsed; }

private:
    alignas(std::max_align_t) unsigned char m_bytes[kSize];
    int m_nUsed = 0;
};

// One message type: its wire id (also its index in the table), a flag byte, its class name and the
// function that builds a default message of the type in a buffer.
class nwMsgType
{
public:
    using NewFunc = nwMsg* (*)(nwMsgBuffer& buffer);

    // The side of a session that may send a type. A receiving connection refuses a message from the other
    // side before the message reads anything; types either side sends test their sender themselves.
    enum nwSender : unsigned char
    {
        kFromEither = 0,
        kFromServer = 1, // only the host sends it: a host refuses it
        kFromClient = 2, // only a client sends it: a client refuses it
    };

    static constexpr int kMaxTypes = 64;

    // Registers id unless its record already carries it, and returns the record: the first registration
    // stays. Null for an id outside the table.
    static nwMsgType* InitializeType(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc,
                                     nwSender sender = kFromEither);
    // A message class's record, kept in its static slot: registered with these values on the first call (the
    // first registration of the id stays), then returned from the slot.
    static const nwMsgType& Registered(nwMsgType*& slot, unsigned char id, unsigned char flag, const char* name,
                                       NewFunc newFunc, nwSender sender = kFromEither);
    // The registered record of an id; null when the id is outside the table or not registered.
    static const nwMsgType* FromId(int id);
    // The record at index (0 to 63), registered or not.
    static const nwMsgType& GetRecord(int index);

    // Stores the values.
    void Initialize(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc,
                    nwSender sender = kFromEither);
    // Whether a peer may send a message of this type to a socket that does (host) or does not (client)
    // accept connections.
    bool MayArriveAt(bool host) const { return m_sender == kFromEither || (m_sender == kFromServer) != host; }

    unsigned char GetId() const { return m_id; }
    unsigned char GetFlag() const { return m_flag; }
    const char* GetName() const { return m_pName; }
    NewFunc GetNewFunc() const { return m_pNewFunc; }
    nwSender GetSender() const { return static_cast<nwSender>(m_sender); }

    // The table: a record is registered once its id byte is non-zero, so id 0 never is.
    static nwMsgType s_types[kMaxTypes];
    static bool s_bInitialized;

private:
    // Zero-fills the table on its first use.
    static void EnsureInitialized();

    unsigned char m_id;
    unsigned char m_flag;
    unsigned char m_sender;
    const char* m_pName;
    NewFunc m_pNewFunc;
};
