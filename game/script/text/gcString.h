#pragma once
// One string of a string table: its wide text and the id by which scripts name it.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

class gcString : public cBase
{
    SNOW_TYPE(gcString)
public:
    explicit gcString(cBase* owner) : cBase(owner) {}
    // Frees the text.
    ~gcString() override;
    gcString(const gcString&) = delete;
    gcString& operator=(const gcString&) = delete;

    // cBase: the text and the id of a gcString source.
    void AssignCopy(const cBase* source) override;

    // The text; null when the string has none.
    const char16_t* GetText() const { return m_pText; }
    // Replaces the text by a copy of text, made in the pool that holds the string (the main heap
    // when none does); null clears it. False, with no text, when the copy cannot be had.
    bool SetText(const char16_t* text);

    // The slot in its table in the low 16 bits, a tag in the high 16 bits; 0 for none.
    cSubHandleT<gcString> GetId() const { return m_id; }
    void SetId(cSubHandleT<gcString> id) { m_id = id; }

private:
    char16_t* m_pText = nullptr;
    cSubHandleT<gcString> m_id;
};
