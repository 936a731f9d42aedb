#pragma once
// The table of network message types, by the wire id each message carries. For now only the table
// and its registration; messages and their dispatch grow here later.

class nwMsg;
class nwMsgBuffer;

// One message type: its wire id (also its index in the table), a flag byte, its class name and the
// function that builds a default message of the type in a buffer.
class nwMsgType
{
public:
    using NewFunc = nwMsg* (*)(nwMsgBuffer& buffer);

    static constexpr int kMaxTypes = 64;

    // Registers id unless the table already holds it, and returns its record (the first
    // registration stays). Null for an id outside the table.
    static nwMsgType* InitializeType(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc);
    // The registered record of an id; null when the id is outside the table or not registered.
    static const nwMsgType* FromId(int id);

    // Stores the four values.
    void Initialize(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc);

    unsigned char GetId() const { return m_id; }
    unsigned char GetFlag() const { return m_flag; }
    const char* GetName() const { return m_pName; }
    NewFunc GetNewFunc() const { return m_pNewFunc; }

    // The table, zero-filled: a record is registered once its id byte is non-zero.
    static nwMsgType s_types[kMaxTypes];

private:
    unsigned char m_id;
    unsigned char m_flag;
    const char* m_pName;
    NewFunc m_pNewFunc;
};
