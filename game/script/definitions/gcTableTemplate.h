#pragma once
// A designer data table whose contents profiles and save games carry. For now only what those need
// of a table: its contents on a bit stream; the table's data, rows and reading grow here later.

#include "core/objects/cObject.h"

class cInStream;
class cOutStream;

class gcTableTemplate : public cObject
{
    SNOW_TYPE(gcTableTemplate)
public:
    explicit gcTableTemplate(cBase* owner) : cObject(owner) {}

    // Writes the table's contents; nothing until tables hold contents.
    virtual void Write(cOutStream& stream) const;
    // Reads back what Write wrote; nothing until tables hold contents.
    virtual void Read(cInStream& stream);
};
