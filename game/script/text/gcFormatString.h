#pragma once
// The text value that builds a text from a localised format text, a string-table entry whose
// placeholders "{index:i}" and "{index:s}" take integers of number arguments and texts of text
// arguments, so that each language has its own wording and argument order.

#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "game/script/core/gcStringValueFrame.h"
#include "game/script/core/gcValue.h"

#include <cstdint>

class cStringBufferW;
class gcString;
class gcStringTable;

class gcFormatString : public gcStringValueFrame<gcFormatString>
{
    SNOW_TYPE(gcFormatString)
public:
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 1;
    // The narrow working buffer of the format text: its first 255 characters take part.
    static constexpr int kFormatSize = 256;
    // An argument index is read from at most 7 characters.
    static constexpr int kIndexSize = 8;
    // Room for the decimal text of any 32-bit integer and its terminator.
    static constexpr int kNumberSize = 16;
    // Pieces a format text is kept as between calls; one of more is walked afresh at every Get.
    static constexpr int kMaxPieces = 24;

    // What a format text is made of, in order: runs of its characters, and the placeholders that
    // take an argument.
    struct gcPiece
    {
        enum eKind : unsigned char
        {
            kChars,  // length characters from start
            kNumber, // number argument index
            kText,   // text argument index
        };
        eKind kind;
        unsigned char start;
        unsigned char length;
        int index;
    };

    // No format table, entry 0, no arguments.
    explicit gcFormatString(cBase* owner) : gcStringValueFrame(owner), m_numberArguments(this), m_textArguments(this) {}
    gcFormatString(const gcFormatString&) = delete;
    // The format reference; both argument arrays deep-copied.
    gcFormatString& operator=(const gcFormatString&) = default;

    // The text-value frame: the format table's reference, the entry's sub-handle, then the number
    // and the text arguments (each a count and per argument a type id, -1 for none, and a record).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The text-value frame: the format table, then every argument of both arrays.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: the format text with each placeholder replaced, within capacity; terminated
    // after every piece written. Nothing at all written (no format entry, an empty format text, or
    // only placeholders that give nothing) leaves buffer as it was.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    // The entry of the format text; null when the table or the entry does not resolve.
    const gcString* GetFormat() const;

    cHandleT<gcStringTable> m_hFormatTable;
    cSubHandleT<gcString> m_formatEntry;
    cBaseArrayT<gcValue*> m_numberArguments;
    cBaseArrayT<gcStringValue*> m_textArguments;

private:
    // The format text as last worked out, kept while its entry and that entry's stamp stay the
    // same: the working buffer and its pieces (nPieces -1 when they did not fit).
    struct gcKeptFormat
    {
        const gcString* pEntry = nullptr;
        std::uint64_t nStamp = 0;
        int nPieces = 0;
        // Set while a Get writes from it: a Get inside that one walks a copy of its own.
        bool bBusy = false;
        char format[kFormatSize] = {};
        gcPiece pieces[kMaxPieces] = {};
    };

    // Works out entry's text into m_kept.
    void Keep(const gcString& entry) const;
    // Writes piece of the working buffer format.
    void Put(cStringBufferW& out, const char* format, const gcPiece& piece) const;

    mutable gcKeptFormat m_kept;
};
