// Reads wide strings (cStrW) and arrays of texts from arbitrary bit streams, as they come from peers
// and saves. The input's first bytes choose the reads; the rest is the stream. A wide string must
// hold exactly the characters the stream gave (the first 255), always terminated, and leave the
// stream where a plain reading of its length and characters leaves it; a text array that fails
// leaves nothing behind in the pool, and one that succeeds holds what the stream says.

#include "core/containers/cArray.h"
#include "core/files/cInStream.h"
#include "core/memory/cMemPool.h"
#include "core/text/cStrW.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The text arrays of one data object, living in the pool like one.
struct fTexts : public cPoolObject
{
    cArray<cArray<char>> m_texts;
};

void ReadWide(cInStream& in, const std::vector<uint8_t>& buffer, bool overwrite)
{
    cStrW text;
    if (overwrite) {
        // Reading over an old text: nothing of it may show through.
        char16_t* storage = text.GetBuffer();
        for (int i = 0; i < cStrW::kSize - 1; ++i) {
            storage[i] = u'#';
        }
        storage[cStrW::kSize - 1] = 0;
    }
    const int before = in.GetPosition();
    text.Read(in);

    cInStream plain(buffer.data(), static_cast<int>(buffer.size()));
    plain.SetPosition(before);
    unsigned int length = 0;
    plain.Read(length, 16, true);
    const char16_t* stored = text.c_str();
    for (unsigned int i = 0; i < length; ++i) {
        unsigned int c = 0;
        plain.Read(c, 16, false);
        if (i < cStrW::kSize - 1) {
            Check(stored[i] == static_cast<char16_t>(c));
        }
    }
    Check(stored[length < cStrW::kSize - 1 ? length : cStrW::kSize - 1] == 0);
    Check(text.Length() <= cStrW::kSize - 1);
    Check(plain.GetPosition() == in.GetPosition());
    Check(plain.IsOverrun() == in.IsOverrun());
}

void ReadTexts(cInStream& in, cMemPool& pool)
{
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    fTexts* holder = new (&pool, nullptr, 0) fTexts;
    Check(holder != nullptr);
    const int before = in.GetPosition();
    const bool ok = holder->m_texts.Read(in);
    if (ok) {
        Check(!in.IsOverrun());
        // Every count and character took at least two bits.
        int stored = holder->m_texts.GetSize();
        for (int i = 0; i < holder->m_texts.GetSize(); ++i) {
            stored += holder->m_texts[i].GetSize();
        }
        Check(stored * 2 <= in.GetPosition() - before);
    }
    delete holder;
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), used));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cDynamicMemPool pool("TextStreamFuzz", 0x40000, 0);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const size_t scriptSize = data[0] % 16;
    if (size < 1 + scriptSize) {
        return 0;
    }
    const uint8_t* script = data + 1;
    // An exact-size copy, so that any read past the stream is caught.
    const std::vector<uint8_t> buffer(data + 1 + scriptSize, data + size);
    cInStream in(buffer.data(), static_cast<int>(buffer.size()));
    for (size_t i = 0; i < scriptSize && !in.IsOverrun(); ++i) {
        switch (script[i] & 3) {
        case 0:
        case 1:
            ReadWide(in, buffer, (script[i] & 1) != 0);
            break;
        case 2:
            ReadTexts(in, pool);
            break;
        default: {
            // Steps over a few bits, so later reads start anywhere.
            unsigned int skipped = 0;
            in.Read(skipped, 1 + (script[i] >> 3), false);
            break;
        }
        }
        Check(in.GetPosition() <= static_cast<int>(buffer.size()) * 8);
    }
    return 0;
}
