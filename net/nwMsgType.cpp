#include "net/nwMsgType.h"

// Zero-filled before any code runs (static storage), so registrations may come in any order.
nwMsgType nwMsgType::s_types[nwMsgType::kMaxTypes];

nwMsgType* nwMsgType::InitializeType(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc)
{
    // The id indexes the table: one from outside it would write past the end.
    if (id >= kMaxTypes) {
        return nullptr;
    }
    nwMsgType& record = s_types[id];
    if (record.m_id != id) {
        record.Initialize(id, flag, name, newFunc);
    }
    return &record;
}

const nwMsgType* nwMsgType::FromId(int id)
{
    if (id <= 0 || id >= kMaxTypes || s_types[id].m_id != id) {
        return nullptr;
    }
    return &s_types[id];
}

void nwMsgType::Initialize(unsigned char id, unsigned char flag, const char* name, NewFunc newFunc)
{
    m_id = id;
    m_flag = flag;
    m_pName = name;
    m_pNewFunc = newFunc;
}
