#pragma once
// A console mutex (recursive) and a scoped holder.

#include "core/memory/cPoolObject.h"
#include "platform/os/OS.h"

class cLock : public cPoolObject
{
public:
    cLock() { OSInitMutex(&m_mutex); }
    cLock(const cLock&) = delete;
    cLock& operator=(const cLock&) = delete;

    void Lock() const { OSLockMutex(&m_mutex); }
    void Unlock() const { OSUnlockMutex(&m_mutex); }

private:
    mutable OSMutex m_mutex;
};

// Holds a lock for a scope when asked to at construction; the same decision unlocks.
class cLockRef
{
public:
    cLockRef(const cLock& lock, bool doLock) : m_pLock(&lock), m_bLocked(doLock)
    {
        if (m_bLocked) {
            m_pLock->Lock();
        }
    }
    ~cLockRef()
    {
        if (m_bLocked) {
            m_pLock->Unlock();
        }
    }
    cLockRef(const cLockRef&) = delete;
    cLockRef& operator=(const cLockRef&) = delete;

private:
    const cLock* m_pLock;
    bool m_bLocked;
};
