#pragma once
// The group class pattern of the engine's managed resource types: everything comes from the managed type's
// record, and a group's record in a factory's data is a version-1 block around the base group record.

#include "core/files/cReadBlock.h"
#include "core/objects/cGroup.h"

template <class T> class eResourceGroupT : public cGroupT<T>
{
public:
    using cGroupT<T>::cGroupT;

    // Bit 0 of the managed type's flags; asked by factories while they make their groups.
    static bool IsManagedTypeExternalStatic() { return T::Type()->IsExternal(); }

    // cBase: a block of version 1 around cGroup's record, the file left after the block; false otherwise,
    // and false when the record ran past the block.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !cGroup::Read(file, pool)) {
            block.Skip();
            return false;
        }
        // A listed object whose data ran past this block fails the group here, not the next one.
        return block.Finish();
    }
};
