#pragma once
// The opening every selector record shares: which object the selector takes, then the handle of a fixed
// object.

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"

// The primary kind as a 32-bit number (primary keeps its value when the record ends first), then the
// handle, cleared and read in the pool that holds it.
template <class Primary, class Handle> void gcReadPrimaryAndHandle(cReadBlock& record, Primary& primary, Handle& handle)
{
    unsigned int word = static_cast<unsigned int>(primary);
    record.Read(word);
    primary = static_cast<Primary>(word);
    handle = Handle();
    handle.Read(record, cMemPool::GetPoolFromPtr(&handle));
}

// The record of the selectors that keep only a fixed object or an event slot (block version 3): false,
// both left as they are, when the record is not there; one that ends first names no object. The file is
// left at the record's end, and a record that ran past it is false too.
template <class Primary, class Handle> bool gcReadHandleRecord(cFile& file, Primary& primary, Handle& handle)
{
    cReadBlock record(file, 3);
    if (!record.IsValid()) {
        record.Skip();
        return false;
    }
    primary = Primary();
    gcReadPrimaryAndHandle(record, primary, handle);
    return record.Finish();
}
