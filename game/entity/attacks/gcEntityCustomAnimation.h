#pragma once
// Custom animations: managed resources that hold one animation configuration of their own, for
// scripts and cinematics to play beside the animation sets of controller templates.

#include "core/objects/cObject.h"

class gcEntityAnimationConfig;

class gcEntityCustomAnimation : public cObject
{
    SNOW_TYPE(gcEntityCustomAnimation)
public:
    // Holds an empty configuration made in the object's pool.
    explicit gcEntityCustomAnimation(cBase* owner);
    // Destroys the configuration.
    ~gcEntityCustomAnimation() override;

    // cBase: one block of version 1: the object part, then the configuration as a polymorphic record
    // (none empties the slot).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: an unnamed object takes its clip's name.
    void Reset(cMemPool* pool, bool full) override;
    // cBase: the object part, then a copy of the source's configuration in this object's pool.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the configuration.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The held configuration; null when the record held none.
    const gcEntityAnimationConfig* GetAnimation() const { return m_pAnimation; }

    gcEntityAnimationConfig* m_pAnimation = nullptr;
};
