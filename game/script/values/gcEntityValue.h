#pragma once
// What the entity values share: the entity selector that names, at each evaluation, the entity they
// read (by default the running event's initiator), its place first in their records, and its visit.

#include "core/files/cReadBlock.h"
#include "core/objects/cName.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/core/gcValue.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "math/mVec3.h"

class gcEntity;

// Where entity's node of that name is in the world, as its model last placed it; an empty name, or one the
// model lacks, gives the model's own origin.
mVec3 gcEntityNodePosition(const gcEntity& entity, const cName& node);

// Base is gcValue or gcLValue; the registered parent of every class built on it stays Base.
template <class Base> class gcEntityValue : public Base
{
public:
    // The default selector: the event's initiator.
    explicit gcEntityValue(cBase* owner) : Base(owner), entity(this) {}
    gcEntityValue(const gcEntityValue&) = delete;
    // A deep copy of the selector.
    gcEntityValue& operator=(const gcEntityValue& source)
    {
        Base::operator=(source);
        entity = source.entity;
        return *this;
    }

    gcDesiredEntity entity;

protected:
    // The read prelude of an entity value: the own block of exactly version, the base records, then the
    // entity selector. False, with the block skipped, when the block or a base record is refused; a
    // refused selector keeps what it held and the fields after it are read.
    bool ReadEntity(cReadBlock& block, cMemPool* pool, unsigned int version)
    {
        if (!block.template CheckVersion<Base>(this, pool, version)) {
            return false;
        }
        entity.Read(block);
        return true;
    }
    // A node's name: base followed by the truncated index when one is held ("Hand" and 2.7 give "Hand2", -1
    // gives "Hand-1"); the index is evaluated on every use.
    static void MakeNodeName(const cName& base, const gcDesiredValue& index, cName* out)
    {
        if (index.Get() != nullptr) {
            out->Set("%s%i", base.Get(), index.EvaluateToInt());
        } else {
            *out = base;
        }
    }
    // The visit's start: the value itself, then its entity selector.
    void VisitEntity(unsigned int flags, cBase* referrer, cBase::VisitFunc visit, void* context, unsigned int mode)
    {
        cBase::VisitReferences(flags, referrer, visit, context, mode);
        gcVisitChild(&entity, flags, this, visit, context, mode);
    }
};
