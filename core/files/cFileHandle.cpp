/*
 * Returns an open-file record to its free state, also when it is destroyed.
 */
#include "core/files/cFileHandle.h"

cFileHandle::cFileHandle() : m_path(), m_nReserved{0, 0} {}

cFileHandle::~cFileHandle()
{
    Clear();
}

void cFileHandle::Clear()
{
    Close();
    m_path.Set(nullptr);
    m_nReserved[0] = 0;
    m_nReserved[1] = 0;
}
