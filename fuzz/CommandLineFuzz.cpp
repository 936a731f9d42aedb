// Drives the command-line look-up with arbitrary command lines and names, checking it against a
// plain reading of the rules and that every value it returns is bounded.

#include "core/system/cCommandLine.h"
#include "core/text/cStr.h"
#include "fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::string Lower255(const char* text)
{
    // Both the line and the name are cut to 255 characters, and strlen also ends them at an
    // embedded zero byte.
    std::string out(text, std::min<std::size_t>(std::strlen(text), 255));
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The rules, read straight: every occurrence in order, the first that counts gives the value.
bool Reference(const char* commandLine, const char* name, std::string* value)
{
    value->clear();
    if (commandLine == nullptr) {
        return false;
    }
    const std::string line = Lower255(commandLine);
    const std::string key = Lower255(name);
    // The sum keeps the unsigned arithmetic from wrapping when the name is longer than the line.
    // An empty name matches at every position, so the next test decides alone.
    for (std::size_t i = 0; i + key.size() <= line.size(); ++i) {
        if (line.compare(i, key.size(), key) != 0) {
            continue;
        }
        const std::size_t after = i + key.size();
        // For the name "a" in "/ab /a=x", the match at 1 fails because 'b' follows it; the one at
        // 5 counts and gives "x".
        if (i == 0 || line[i - 1] != '/' || (after < line.size() && line[after] != ' ' && line[after] != '=')) {
            continue;
        }
        if (after == line.size()) {
            return true;
        }
        // One separator is passed, then any spaces, so "/a  /b" gives "a" the value "/b".
        std::size_t p = after + 1;
        while (p < line.size() && line[p] == ' ') {
            ++p;
        }
        const bool quoted = p < line.size() && line[p] == '"';
        if (quoted) {
            ++p;
        }
        // An unclosed quote takes the rest of the line.
        while (p < line.size() && line[p] != (quoted ? '"' : ' ')) {
            *value += line[p++];
        }
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const FuzzInput scope;
    FuzzedDataProvider input(data, size);
    const bool hasLine = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    // Both length limits exceed 255, so the cut is exercised too.
    const std::string name = input.ConsumeRandomLengthString(300);
    const std::string line = input.ConsumeRandomLengthString(1024);

    s_sCommandLine = hasLine ? line.c_str() : nullptr;
    cStr value("untouched");
    const bool found = cGetCommandLineValue(name.c_str(), &value);
    std::string expected;
    Check(found == Reference(s_sCommandLine, name.c_str(), &expected));
    if (hasLine) {
        // A miss with a line present must leave the value empty, since Reference clears its own
        // first.
        Check(expected == value.c_str());
    } else {
        Check(std::strcmp(value, "untouched") == 0);
    }
    Check(value.Length() <= 255);
    Check(cGetCommandLineValue(name.c_str(), nullptr) == found);
    // The pointer refers to the local string's buffer, which dies on return.
    s_sCommandLine = nullptr;
    return 0;
}
