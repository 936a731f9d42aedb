/*
 * Looks up a slash-prefixed name in a lower-cased copy of the command line and extracts the word
 * or quoted text behind it. All work happens in stack buffers of cStr::kSize characters, so the
 * stored text stays unchanged.
 */
#include "core/system/cCommandLine.h"

#include "core/text/cStr.h"

#include <cstring>

const char* s_sCommandLine = nullptr;

namespace {

// Copies at most size - 1 characters, folding A to Z to a to z.
void CopyLower(char* dst, const char* src, int size)
{
    int i = 0;
    for (; i < size - 1 && src[i] != '\0'; ++i) {
        dst[i] = static_cast<char>(cToLower(static_cast<unsigned char>(src[i])));
    }
    dst[i] = '\0';
}

} // namespace

bool cGetCommandLineValue(const char* name, cStr* value)
{
    if (s_sCommandLine == nullptr) {
        return false;
    }
    char line[cStr::kSize];
    char key[cStr::kSize];
    CopyLower(line, s_sCommandLine, cStr::kSize);
    CopyLower(key, name != nullptr ? name : "", cStr::kSize);
    if (value != nullptr) {
        value->Set(nullptr);
    }
    const std::size_t keyLength = std::strlen(key);
    const char* end = line + std::strlen(line);
    // Resuming one character past a rejected match lets a later one count: for "vol", "/volume
    // /vol=3" fails at the first hit, where "u" follows, and succeeds at the second.
    for (const char* found = std::strstr(line, key); found != nullptr; found = std::strstr(found + 1, key)) {
        const char after = found[keyLength];
        // A name at the very start has no slash before it and never counts.
        const bool counts = found > line && found[-1] == '/' && (after == '\0' || after == ' ' || after == '=');
        if (!counts) {
            // An empty name also matches at the terminator; stopping there keeps found + 1 inside
            // the text.
            if (found >= end) {
                break;
            }
            continue;
        }
        // Must precede the skip below, which would step past the terminator.
        if (after == '\0') {
            return true;
        }
        const char* p = found + keyLength + 1;
        while (*p == ' ') {
            ++p;
        }
        char text[cStr::kSize];
        int length = 0;
        if (*p == '"') {
            for (++p; *p != '\0' && *p != '"'; ++p) {
                text[length++] = *p;
            }
        } else {
            for (; *p != '\0' && *p != ' '; ++p) {
                text[length++] = *p;
            }
        }
        text[length] = '\0';
        if (value != nullptr) {
            // Passing the text through "%s" keeps percent signs in it from acting as format
            // directives.
            value->Set("%s", text);
        }
        return true;
    }
    return false;
}
