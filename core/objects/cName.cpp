#include "core/objects/cName.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"

#include <cstdarg>
#include <cstring>

namespace {
// Formatted output longer than this scratch is cut before the name takes its 19 characters.
constexpr int kScratchSize = 40;
} // namespace

cName::cName() : m_text(), m_length(0), m_hash(0) {}

unsigned short cName::Hash(const char* text, int length)
{
    int sum = 0;
    for (int i = 0; i < length; ++i) {
        const int c = static_cast<signed char>(text[i]);
        sum += c * ((i & 1) == 0 ? 7 : 3);
    }
    return static_cast<unsigned short>(sum);
}

bool operator==(const cName& a, const cName& b)
{
    return a.m_length == b.m_length && a.m_hash == b.m_hash && std::memcmp(a.m_text, b.m_text, sizeof(a.m_text)) == 0;
}

void cName::Set(const char* format, ...)
{
    char scratch[kScratchSize] = {};
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        cStrFormatV(scratch, kScratchSize, format, args);
        va_end(args);
    }
    int length = cStrLength(scratch);
    if (length > kMaxLength) {
        length = kMaxLength;
    }
    // Zero-fill past the text so the whole field is deterministic.
    std::memset(m_text, 0, sizeof(m_text));
    std::memcpy(m_text, scratch, static_cast<std::size_t>(length));
    m_length = static_cast<short>(length);
    m_hash = Hash(m_text, length);
}

bool cName::Read(cReadBlock& block)
{
    cFile& file = block.GetFile();
    unsigned int lead = 0;
    char text[kSize] = {};
    short length = 0;
    unsigned short hash = 0;
    bool ok = file.Read(lead);
    ok = file.Read(text, kSize) == static_cast<unsigned int>(kSize) && ok;
    ok = file.Read(length) && ok;
    ok = file.Read(hash) && ok;
    // A record cut off by the end of the file leaves the name as it was.
    if (!ok) {
        return false;
    }
    // Length and hash are taken as stored, but the text is always terminated: a damaged record
    // must not make the name run on into the bytes behind it.
    text[kMaxLength] = 0;
    std::memcpy(m_text, text, sizeof(m_text));
    m_length = length;
    m_hash = hash;
    return true;
}

void cName::Write(cOutStream& stream) const
{
    const int length = cStrLength(m_text);
    stream.Write(static_cast<unsigned int>(length), 16, true);
    for (int i = 0; i < length; ++i) {
        stream.Write(static_cast<unsigned int>(static_cast<unsigned char>(m_text[i])), 8, false);
    }
}

void cName::Read(cInStream& stream)
{
    unsigned int length = 0;
    stream.Read(length, 16, true);
    char scratch[kSize + 1] = {};
    for (unsigned int i = 0; i < length; ++i) {
        unsigned int c = 0;
        stream.Read(c, 8, false);
        if (i < static_cast<unsigned int>(kSize)) {
            scratch[i] = static_cast<char>(c);
        }
    }
    scratch[length < static_cast<unsigned int>(kMaxLength) ? length : kMaxLength] = 0;
    SetText(scratch);
}
