// Drives the XML path language with arbitrary paths and texts: Find, SetText, GetText, NumElements
// and HasAttribute on one document, and ParseText on its own. Paths are either raw bytes or built
// from the grammar's parts (names, indices, predicates with entities, attributes). A text set with
// create must read back through the same path while the document is whole (unless a predicate
// tests what was set); the document lives in a small pool, so creation runs out of memory too,
// and everything goes back to the pool with it.

#include "core/memory/cMemPool.h"
#include "core/text/cParser.h"
#include "core/text/cXML.h"
#include "fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A path from the grammar's parts.
std::string MakePath(FuzzedDataProvider& input)
{
    static const char* const kNames[] = {"Stats", "Player", "Score", "a", "b", "", "Item", "x y"};
    static const char* const kValues[] = {"1", "&lt;&amp;&gt;", "&quot;", "&bogus;", "", "a\"b"};
    std::string path;
    const int segments = input.ConsumeIntegralInRange<int>(1, 4);
    for (int s = 0; s < segments; ++s) {
        if (s > 0) {
            path += input.ConsumeBool() ? "." : " . ";
        }
        path += kNames[input.ConsumeIntegralInRange<int>(0, 7)];
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 1:
            path += "[" + std::to_string(input.ConsumeIntegralInRange<int>(-2, 5)) + "]";
            break;
        case 2:
            path += "[@id=\"" + std::string(kValues[input.ConsumeIntegralInRange<int>(0, 5)]) + "\"]";
            break;
        case 3:
            path += "[" + input.ConsumeRandomLengthString(12) + "]";
            break;
        default:
            break;
        }
    }
    if (input.ConsumeBool()) {
        path += input.ConsumeBool() ? "@id" : "@" + input.ConsumeRandomLengthString(8);
    }
    return path;
}

std::string AnyPath(FuzzedDataProvider& input)
{
    return input.ConsumeBool() ? MakePath(input) : input.ConsumeRandomLengthString(96);
}

// ParseText read plainly: up to the end character, the four entities decoded, the rest kept.
std::string ReferenceText(const char* text, char end, const char** stop)
{
    static const struct
    {
        const char* entity;
        char c;
    } kEntities[] = {{"quot;", '"'}, {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}};
    std::string out;
    const char* p = text;
    while (*p != 0 && *p != end) {
        char c = *p++;
        if (c == '&') {
            for (const auto& e : kEntities) {
                const std::size_t length = std::strlen(e.entity);
                if (std::strncmp(p, e.entity, length) == 0) {
                    c = e.c;
                    p += length;
                    break;
                }
            }
        }
        out += c;
    }
    *stop = p;
    return out;
}

void CheckParseText(FuzzedDataProvider& input)
{
    const std::string text = input.ConsumeRandomLengthString(512);
    const int size = input.ConsumeIntegralInRange<int>(0, 300);
    const cXML::cNodeType type = input.ConsumeBool() ? cXML::kAttribute : cXML::kElement;
    // Guard bytes after the buffer show any write past its size.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 16, '#');
    cParser parser(text.c_str(), false);
    cXML::ParseText(parser, buffer.data(), size, type);
    const char* stop = nullptr;
    const std::string expected = ReferenceText(text.c_str(), type == cXML::kAttribute ? '"' : '<', &stop);
    Check(parser.GetPosition() == stop);
    for (int i = size; i < size + 16; ++i) {
        Check(buffer[static_cast<std::size_t>(i)] == '#');
    }
    if (size > 0) {
        const std::size_t kept = expected.size() < static_cast<std::size_t>(size - 1) ? expected.size() : size - 1;
        Check(std::memcmp(buffer.data(), expected.data(), kept) == 0 && buffer[kept] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static cDynamicMemPool pool("XMLFuzz", 0x8000, 0);
    const FuzzInput scope;
    FuzzedDataProvider input(data, size);
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    cXML* xml = new (&pool, nullptr, 0) cXML;
    Check(xml != nullptr);

    for (int step = 0; step < 48 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 6)) {
        case 0: {
            const std::string path = AnyPath(input);
            const std::string text = input.ConsumeRandomLengthString(64);
            const bool wasOk = xml->IsOk();
            const bool set = xml->SetText(path.c_str(), text.c_str(), true);
            // A predicate may test the very attribute the text went to; other paths read it back.
            if (set && wasOk && xml->IsOk() && path.find("[@") == std::string::npos) {
                const char* back = xml->GetText(path.c_str());
                Check(back != nullptr && std::strcmp(back, text.c_str()) == 0);
            }
            break;
        }
        case 1: {
            const std::string path = AnyPath(input);
            const cXML::cNode* found = xml->Find(path.c_str(), false);
            const char* text = xml->GetText(path.c_str());
            Check((found == nullptr) == (text == nullptr));
            Check(xml->HasAttribute(path.c_str()) == (found != nullptr && found->GetType() == cXML::kAttribute));
            const int count = xml->NumElements(path.c_str());
            Check(count >= 0 && (count > 0) == (found != nullptr && found->GetType() == cXML::kElement));
            break;
        }
        case 2: {
            const std::string path = AnyPath(input);
            const cXML::cNode* made = xml->Find(path.c_str(), input.ConsumeBool());
            if (made != nullptr) {
                Check(std::strlen(made->GetName()) < static_cast<std::size_t>(cXML::kNameSize));
            }
            break;
        }
        case 3:
            xml->SetText(AnyPath(input).c_str(), nullptr, input.ConsumeBool());
            break;
        case 4:
            CheckParseText(input);
            break;
        default:
            Check(xml->Find(nullptr, true) == nullptr && xml->GetText(nullptr) == nullptr);
            xml->GetText(AnyPath(input).c_str());
            break;
        }
    }
    delete xml;
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), used));
    return 0;
}
