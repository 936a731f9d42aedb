#pragma once
// Text-producing script values and their assignable form.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

class gcStringTable;
class gcString;

// A value that produces text. Derived classes overriding one Get bring the other into scope
// (using gcStringValue::Get).
class gcStringValue : public cBase
{
    SNOW_TYPE(gcStringValue)
public:
    using gcStringEntry = cHandlePairT<gcStringTable, gcString>;

    explicit gcStringValue(cBase* owner) : cBase(owner) {}
    gcStringValue(const gcStringValue&) = delete;
    // Copies nothing.
    gcStringValue& operator=(const gcStringValue&) { return *this; }

    // cBase: block version 1, empty.
    bool Read(cFile& file, cMemPool* pool) override;
    ~gcStringValue() override;

    // Writes the text into buffer, at most capacity characters with the terminator.
    virtual void Get(char16_t* buffer, int capacity) const = 0;
    // For readers that only look at the text: the characters Get would write given room enough,
    // where the value finds them, valid until anything else runs; asking costs what Get costs
    // (the same evaluations). count receives how many characters may be read there, the 0 that ends
    // them included (at least 1). Null when the value has no such place: its text must be fetched
    // by Get. Here null.
    virtual const char16_t* GetInPlace(int& count) const;
    // The text as a string-table entry; here none (both words 0).
    virtual void Get(gcStringEntry* out) const;
};

// A text value that can be stored to. Derived classes overriding one Set bring the other into scope
// (using gcStringLValue::Set).
class gcStringLValue : public gcStringValue
{
    SNOW_TYPE(gcStringLValue)
public:
    // Characters of the buffer through which Set(const gcStringValue*) passes the text.
    static constexpr int kTransferSize = 4096;

    explicit gcStringLValue(cBase* owner) : gcStringValue(owner) {}
    gcStringLValue(const gcStringLValue&) = delete;
    // Copies nothing.
    gcStringLValue& operator=(const gcStringLValue&) { return *this; }

    // cBase: block version 1 around the string-value block.
    bool Read(cFile& file, cMemPool* pool) override;
    ~gcStringLValue() override;

    // Stores text.
    virtual void Set(const char16_t* text) const = 0;
    // Stores source's text, fetched through a cleared buffer of kTransferSize characters, so a
    // source that writes nothing stores the empty text. Null stores the empty text.
    virtual void Set(const gcStringValue* source) const;
};
