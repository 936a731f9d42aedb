/*
 * Turns untrusted or loosely typed names into bounded, terminated ones and looks names up in the
 * profile listing. GetHeaderName and Find share SearchableHeaders, so an index returned by Find is
 * within GetHeaderName's range, though the name there must still pass its own checks.
 */
#include "game/script/saves/gcSaveGameNames.h"

#include "game/core/gcGameSettings.h"
#include "game/script/core/gcStringValue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTextBufferSize = 4096;

char Lower(char c)
{
    // Only A to Z change, so other bytes must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The headers a search or a deletion may name: the listing's count, never past the list.
int SearchableHeaders(const gcGameSettings& settings)
{
    // Twelve found with a list of eight gives 8; a negative count gives 0.
    return std::clamp(settings.m_nFoundProfiles, 0, settings.m_profileHeaders.GetSize());
}

} // namespace

bool gcSaveGameNames::GetHeaderName(const gcGameSettings& settings, int index, Name& name)
{
    // Emptied first, so a failed call never leaves an old name behind.
    name[0] = '\0';
    if (index < 0 || index >= SearchableHeaders(settings)) {
        return false;
    }
    const char* source = settings.m_profileHeaders[index].name;
    // A header filled from outside bytes may hold no terminator.
    if (std::memchr(source, '\0', gcProfileHeader::kNameSize) == nullptr || !gcGameSettings::IsSafeName(source)) {
        return false;
    }
    std::memcpy(name, source, gcProfileHeader::kNameSize);
    return true;
}

bool gcSaveGameNames::GetTextName(const gcStringValue* text, Name& name)
{
    name[0] = '\0';
    if (text == nullptr) {
        return false;
    }
    // Static to keep this large buffer off the stack; each call overwrites the previous text.
    static char16_t s_buffer[kTextBufferSize];
    s_buffer[0] = u'\0';
    text->Get(s_buffer, kTextBufferSize);
    s_buffer[kTextBufferSize - 1] = u'\0';
    int n = 0;
    for (; n < gcProfile::kMaxNameLength && s_buffer[n] != u'\0'; ++n) {
        // U+0141 becomes 0x41, 'A'. U+0100 becomes a zero byte and ends the name there.
        name[n] = static_cast<char>(s_buffer[n] & 0xFF);
    }
    name[n] = '\0';
    return name[0] != '\0';
}

int gcSaveGameNames::Find(const gcGameSettings& settings, const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    const int n = SearchableHeaders(settings);
    for (int i = 0; i < n; ++i) {
        const char* header = settings.m_profileHeaders[i].name;
        // Bounded by the header's bytes: an unterminated header name matches nothing shorter.
        int k = 0;
        for (; k < gcProfileHeader::kNameSize; ++k) {
            if (Lower(header[k]) != Lower(name[k])) {
                break;
            }
            // Reached only when both characters are equal, so both names end here: "ABC" and "abc"
            // match at k = 3.
            if (name[k] == '\0') {
                return i;
            }
        }
    }
    return -1;
}
