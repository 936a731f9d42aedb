#include "core/files/cReadBlock.h"

namespace {

// Objects being read inside one another on this thread (loader jobs read on their own threads).
thread_local int t_nesting = 0;

void AlignTo4(cFile& file)
{
    const unsigned int position = file.GetCurrentPos();
    const unsigned int aligned = (position + 3u) & ~3u;
    if (aligned != position) {
        file.SetCurrentPos(aligned);
    }
}

} // namespace

cReadBlock::cReadBlock(cFile& file, unsigned int, bool flag)
    : m_pFile(&file), m_end(0xFFFFFFFFu), m_size(0), m_version(kBadVersion), m_flag(flag), m_bValid(true),
      m_bRefused(false)
{
    AlignTo4(file);
    unsigned int lead = 0;
    file.Read(lead);
    file.Read(m_end);
    file.Read(m_version);
    const unsigned int payload = file.GetCurrentPos();
    // The end comes from the file: one before the payload or past the file would send Skip
    // anywhere, so the block is treated as unreadable instead.
    if (m_end < payload || m_end > file.GetSize()) {
        m_bValid = false;
        m_version = kBadVersion;
        m_end = file.GetSize();
        m_size = 0;
        return;
    }
    m_size = m_end - payload;
}

cReadBlock::~cReadBlock()
{
    if (m_pFile->IsOpen()) {
        AlignTo4(*m_pFile);
        unsigned int trailer = 0;
        m_pFile->Read(trailer);
    }
}

unsigned int cReadBlock::GetBytesLeft() const
{
    const unsigned int position = m_pFile->GetCurrentPos();
    return position < m_end ? m_end - position : 0;
}

void cReadBlock::Skip()
{
    m_pFile->SetCurrentPos(m_end);
}

bool cReadBlock::Holds(unsigned int count)
{
    const unsigned int position = m_pFile->GetCurrentPos();
    if (position > m_end || m_end - position < count) {
        m_bRefused = true;
        return false;
    }
    return true;
}

bool cReadBlock::Finish()
{
    const bool inside = !IsPastEnd();
    Skip();
    return inside;
}

bool cReadBlock::CheckVersion(unsigned int lowest, unsigned int highest)
{
    if (m_version < lowest || m_version > highest) {
        Skip();
        return false;
    }
    return true;
}

void cReadBlock::SkipObjectData()
{
    cReadBlock data(*m_pFile, 0);
    data.Skip();
}

bool cReadBlock::CreateBase(cMemPool* pool, cBase* owner, cBase*& object, const cType* required)
{
    // Past the block's end the bytes are another record's: no object is made from them, and the
    // holder's own end check puts the file back.
    if (IsPastEnd()) {
        delete object;
        object = nullptr;
        return true;
    }
    int id = -1;
    m_pFile->Read(id);
    if (IsPastEnd()) {
        delete object;
        object = nullptr;
        return true;
    }
    if (id == -1) {
        delete object;
        object = nullptr;
        return false;
    }
    // Ids outside the table read like classes without a creation function.
    const cType* type = cType::FromId(id);
    const bool refused = required != nullptr && (type == nullptr || !type->IsDerivedFrom(required));
    cNewFunc newFunc = type != nullptr && !refused ? type->GetNewFunc() : nullptr;
    if (newFunc == nullptr) {
        SkipObjectData();
        delete object;
        object = nullptr;
        return refused;
    }
    if (object != nullptr && object->GetType() == type) {
        return false;
    }
    delete object;
    object = newFunc(pool, owner);
    if (object == nullptr) {
        // Nothing to read the data into: skip it so the next field reads from the right place.
        SkipObjectData();
    }
    return false;
}

cReadBlock::cNesting::cNesting()
{
    ++t_nesting;
}

cReadBlock::cNesting::~cNesting()
{
    --t_nesting;
}

bool cReadBlock::RefuseTooDeep(cBase*& object)
{
    if (t_nesting < kMaxNesting) {
        return false;
    }
    SkipBase();
    delete object;
    object = nullptr;
    return true;
}

bool cReadBlock::ReadNested(cBase& object, cMemPool* pool)
{
    cNesting nesting;
    return object.Read(*m_pFile, pool);
}

bool cReadBlock::ReadBase(cMemPool* pool, cBase* owner, cBase*& object, const cType* required)
{
    if (RefuseTooDeep(object)) {
        return false;
    }
    CreateBase(pool, owner, object, required);
    if (object == nullptr) {
        return true;
    }
    return ReadNested(*object, pool);
}

void cReadBlock::SkipBase()
{
    int id = -1;
    m_pFile->Read(id);
    if (id != -1) {
        SkipObjectData();
    }
}

bool cReadBlock::Read(bool& value)
{
    return Holds(1) && m_pFile->Read(value);
}
