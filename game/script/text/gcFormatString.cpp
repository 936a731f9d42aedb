#include "game/script/text/gcFormatString.h"

#include "core/text/cParser.h"
#include "core/text/cStringBufferW.h"
#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

#include <cstring>

GC_DEFINE_GAME_TYPE(gcFormatString, 234)

namespace {

// What may stand around an argument index, its colon and its type letter.
constexpr const char* kBlanks = " \t\r\n";

// Gives each piece of the working buffer format to put, in order. A placeholder whose type is
// neither i nor s gives no piece.
template <class F> void ForEachPiece(const char* format, F&& put)
{
    cParser parser(format);
    while (!parser.AtEnd()) {
        // The characters up to the next placeholder go in one piece.
        const char* run = parser.GetPosition();
        const char* brace = std::strchr(run, '{');
        const int length = brace != nullptr ? static_cast<int>(brace - run) : static_cast<int>(std::strlen(run));
        if (length > 0) {
            put(gcFormatString::gcPiece{gcFormatString::gcPiece::kChars, static_cast<unsigned char>(run - format),
                                        static_cast<unsigned char>(length), 0});
            parser.SetPosition(run + length);
            continue;
        }
        parser.Get(); // the "{" that opens a placeholder
        // A blank after the digits makes the index text no number, which reads as index 0.
        char indexText[gcFormatString::kIndexSize];
        parser.ValueAny(indexText, gcFormatString::kIndexSize, ":", kBlanks);
        parser.NextAny(":", kBlanks);
        const int index = cAtoI(indexText);
        const char type = parser.NextAny("is}", kBlanks);
        if (type == 'i' || type == 's') {
            put(gcFormatString::gcPiece{type == 'i' ? gcFormatString::gcPiece::kNumber : gcFormatString::gcPiece::kText,
                                        0, 0, index});
            parser.NextAny("}");
        }
    }
}

} // namespace

bool gcFormatString::ReadFields(cReadBlock& block, cMemPool* pool)
{
    m_hFormatTable = cHandleT<gcStringTable>();
    m_hFormatTable.Read(block, pool);
    unsigned int entry = m_formatEntry.GetWord();
    block.Read(entry);
    m_formatEntry = cSubHandleT<gcString>(entry);
    const bool numbers = m_numberArguments.Read(block);
    const bool texts = m_textArguments.Read(block);
    return numbers && texts;
}

void gcFormatString::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(m_hFormatTable.cHandle::Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_numberArguments.GetSize(); ++i) {
        gcVisitChild(m_numberArguments[i], flags, this, visit, context, mode);
    }
    for (int i = 0; i < m_textArguments.GetSize(); ++i) {
        gcVisitChild(m_textArguments[i], flags, this, visit, context, mode);
    }
}

const gcString* gcFormatString::GetFormat() const
{
    const gcStringTable* table = m_hFormatTable.Get();
    return table != nullptr ? table->GetSubObject(m_formatEntry, 0) : nullptr;
}

void gcFormatString::Keep(const gcString& entry) const
{
    // A longer format text takes part with its first 255 characters.
    cStrCopy(m_kept.format, entry.Get(), kFormatSize);
    m_kept.nPieces = 0;
    ForEachPiece(m_kept.format, [this](const gcPiece& piece) {
        if (m_kept.nPieces >= 0 && m_kept.nPieces < kMaxPieces) {
            m_kept.pieces[m_kept.nPieces++] = piece;
        } else {
            m_kept.nPieces = -1;
        }
    });
    m_kept.pEntry = &entry;
    m_kept.nStamp = entry.GetStamp();
}

void gcFormatString::Put(cStringBufferW& out, const char* format, const gcPiece& piece) const
{
    if (piece.kind == gcPiece::kChars) {
        out.AppendBytes(format + piece.start, piece.length);
        return;
    }
    const int index = piece.index;
    if (piece.kind == gcPiece::kNumber) {
        const gcValue* argument =
            index >= 0 && index < m_numberArguments.GetSize() ? m_numberArguments[index] : nullptr;
        if (argument != nullptr) {
            char16_t number[kNumberSize];
            cItoA(gcTruncateToInt(argument->Evaluate()), number);
            out << number;
        }
        return;
    }
    const gcStringValue* argument = index >= 0 && index < m_textArguments.GetSize() ? m_textArguments[index] : nullptr;
    if (argument != nullptr) {
        // The argument writes in place, into the room that is left.
        argument->Get(out.GetPosition(), out.GetRoom());
        out.SkipToEnd();
    }
}

void gcFormatString::Get(char16_t* buffer, int capacity) const
{
    const gcString* entry = GetFormat();
    if (entry == nullptr) {
        return;
    }
    cStringBufferW out(buffer, capacity);
    const auto put = [&](const char* format) { return [&, format](const gcPiece& piece) { Put(out, format, piece); }; };
    if (m_kept.bBusy) {
        // Asked again while it writes (through its own arguments): its own copy, as kept ones are in use.
        char format[kFormatSize];
        cStrCopy(format, entry->Get(), kFormatSize);
        ForEachPiece(format, put(format));
        return;
    }
    if (m_kept.pEntry != entry || m_kept.nStamp != entry->GetStamp()) {
        Keep(*entry);
    }
    m_kept.bBusy = true;
    if (m_kept.nPieces >= 0) {
        for (int i = 0; i < m_kept.nPieces; ++i) {
            Put(out, m_kept.format, m_kept.pieces[i]);
        }
    } else {
        ForEachPiece(m_kept.format, put(m_kept.format));
    }
    m_kept.bBusy = false;
}
