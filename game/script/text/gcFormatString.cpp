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

void gcFormatString::Get(char16_t* buffer, int capacity) const
{
    const gcString* entry = GetFormat();
    if (entry == nullptr) {
        return;
    }
    // A longer format text takes part with its first 255 characters.
    char format[kFormatSize];
    cStrCopy(format, entry->Get(), kFormatSize);

    cStringBufferW out(buffer, capacity);
    cParser parser(format);
    const int numbers = m_numberArguments.GetSize();
    const int texts = m_textArguments.GetSize();
    while (!parser.AtEnd()) {
        // The characters up to the next placeholder go in one piece.
        const char* run = parser.GetPosition();
        const char* brace = std::strchr(run, '{');
        const int length = brace != nullptr ? static_cast<int>(brace - run) : static_cast<int>(std::strlen(run));
        if (length > 0) {
            out.AppendBytes(run, length);
            parser.SetPosition(run + length);
            continue;
        }
        parser.Get(); // the "{" that opens a placeholder
        // A blank after the digits makes the index text no number, which reads as index 0.
        char indexText[kIndexSize];
        parser.ValueAny(indexText, kIndexSize, ":", kBlanks);
        parser.NextAny(":", kBlanks);
        const int index = cAtoI(indexText);
        const char type = parser.NextAny("is}", kBlanks);
        if (type == 'i') {
            const gcValue* argument = index >= 0 && index < numbers ? m_numberArguments[index] : nullptr;
            if (argument != nullptr) {
                char16_t number[kNumberSize];
                cItoA(gcTruncateToInt(argument->Evaluate()), number);
                out << number;
            }
            parser.NextAny("}");
        } else if (type == 's') {
            const gcStringValue* argument = index >= 0 && index < texts ? m_textArguments[index] : nullptr;
            if (argument != nullptr) {
                // The argument writes in place, into the room that is left.
                argument->Get(out.GetPosition(), out.GetRoom());
                out.SkipToEnd();
            }
            parser.NextAny("}");
        }
    }
}
