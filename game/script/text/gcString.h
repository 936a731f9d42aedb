#pragma once
// One entry of a string table: its wide text and the sub-handle by which references name it.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

#include <atomic>
#include <cstdint>

class gcString : public cBase
{
    SNOW_TYPE(gcString)
public:
    // Versions of the record block that Read accepts; 3 stores a byte per character, 4 16 bits.
    static constexpr unsigned int kLowestVersion = 3;
    static constexpr unsigned int kVersion = 4;

    // No text, sub-handle 0.
    explicit gcString(cBase* owner) : cBase(owner), m_text(), m_nStamp(NewStamp()) {}
    // Frees the text.
    ~gcString() override;
    gcString(const gcString&) = delete;
    gcString& operator=(const gcString&) = delete;

    // cBase: a block of version 3 or 4: the character count (the terminator included; 0 or less is
    // no text), the characters and the sub-handle. A count the block cannot hold leaves the entry
    // empty (no text, sub-handle 0) and fails; a text that does not end in 0 gets a terminator.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the text and the sub-handle of a gcString source.
    void AssignCopy(const cBase* source) override;

    // The characters; the empty text when the entry has none, never null.
    const char16_t* Get() const { return m_text.GetSize() > 0 ? m_text.GetData() : u""; }
    // How many characters Get's result holds, its final 0 included: 1 when the entry has none.
    int GetCount() const { return m_text.GetSize() > 0 ? m_text.GetSize() : 1; }
    // Whether the entry holds characters at all.
    bool HasText() const { return m_text.GetSize() > 0; }
    // This entry's own sub-handle: its slot in the low 16 bits, a tag in the high 16.
    cSubHandleT<gcString> GetHandle() const { return m_handle; }
    void SetHandle(cSubHandleT<gcString> handle) { m_handle = handle; }
    // Makes the text a copy of text, its length + 1 characters (storage is replaced only when that
    // count changes); null leaves no text. False, with no text, when storage cannot be had.
    bool SetText(const char16_t* text);
    // Names this entry's text as it is now: a stamp no other entry and no other text of this entry
    // ever had (a new entry, and every change of the text, takes a new one). What is worked out from
    // a text stays right while its entry's stamp stays the same.
    std::uint64_t GetStamp() const { return m_nStamp; }

private:
    // No text and sub-handle 0: what a damaged record leaves.
    void Clear();
    static std::uint64_t NewStamp() { return s_nStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

    static std::atomic<std::uint64_t> s_nStamps;

    cArray<char16_t> m_text;
    cSubHandleT<gcString> m_handle;
    std::uint64_t m_nStamp;
};
