#pragma once
// Custom attacks: managed resources that hold one attack of their own, for scripts to run beside the
// attack sets of controller templates.

#include "core/objects/cObject.h"

class gcEntityAttack;

class gcEntityCustomAttack : public cObject
{
    SNOW_TYPE(gcEntityCustomAttack)
public:
    // Holds a default attack made in the object's pool.
    explicit gcEntityCustomAttack(cBase* owner);
    // Destroys the attack.
    ~gcEntityCustomAttack() override;

    // cBase: one block of version 1: the object part, then the attack as a polymorphic record (none
    // empties the slot).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: an unnamed object takes the name of its attack's clip.
    void Reset(cMemPool* pool, bool full) override;
    // cBase: the object part, then a copy of the source's attack in this object's pool.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the attack.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The held attack; null when the record held none.
    const gcEntityAttack* GetAttack() const { return m_pAttack; }

    gcEntityAttack* m_pAttack = nullptr;
};
