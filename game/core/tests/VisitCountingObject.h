#pragma once
// A managed object for tests that counts the times its references are visited.

#include "core/objects/cObject.h"

class tVisitCountingObject : public cObject
{
public:
    explicit tVisitCountingObject(cBase* owner) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        ++m_entered;
        cObject::VisitReferences(flags, referrer, visit, context, mode);
    }
    int m_entered = 0;
};
