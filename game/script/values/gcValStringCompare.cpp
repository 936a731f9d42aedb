#include "game/script/values/gcValStringCompare.h"

#include "core/text/cStringUtil.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

GC_DEFINE_GAME_TYPE(gcValStringCompare, 492)

namespace {

constexpr int kLast = gcValStringCompare::kNarrowSize - 1;
#if defined(__SSE2__)
constexpr int kBlock = 16;
constexpr int kHalf = 8;

// The low bytes of 16 characters at text.
__m128i NarrowBlock(const char16_t* text)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), low);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8)), low);
    return _mm_packus_epi16(a, b);
}

// The low bytes of 8 characters at text, in the low half.
__m128i NarrowHalf(const char16_t* text)
{
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), _mm_set1_epi16(0x00FF));
    return _mm_packus_epi16(a, _mm_setzero_si128());
}

// cToLower of 16 bytes: A to Z moved down by 0x80 - 'A' land below -128 + 26 as signed bytes.
__m128i LowerBlock(__m128i bytes)
{
    const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
    const __m128i upper = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
    return _mm_add_epi8(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}

// The place of the first of the bytes (of lanes) at which x and y differ or x is 0, counted from at;
// -1 for none.
int FirstStop(__m128i x, __m128i y, bool ignoreCase, int lanes, int at)
{
    if (ignoreCase) {
        x = LowerBlock(x);
        y = LowerBlock(y);
    }
    const int stops = ((_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) ^ 0xFFFF) |
                       _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))) &
                      ((1 << lanes) - 1);
    return stops != 0 ? at + __builtin_ctz(static_cast<unsigned int>(stops)) : -1;
}
#endif

// cStrCopy(out, text, kNarrowSize) for a text of which count characters may be read: the low bytes
// of the characters up to the 0 that ends them, at most kLast of them. A character whose low byte is
// 0 ends the copy for every reader of it as well.
void Narrow(const char16_t* text, int count, char* out)
{
    const int n = count - 1 < kLast ? count - 1 : kLast;
    int i = 0;
#if defined(__SSE2__)
    for (; i + kBlock <= n; i += kBlock) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), NarrowBlock(text + i));
    }
    // The rest in steps of 8, the last ending at n (writing again what it overlaps).
    for (; n >= kHalf && i < n; i += kHalf) {
        const int at = i + kHalf <= n ? i : n - kHalf;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), NarrowHalf(text + at));
    }
#endif
    for (; i < n; ++i) {
        out[i] = cNarrow(text[i]);
    }
    out[n > 0 ? n : 0] = 0;
}

// What a value that holds no text of its own writes (the empty text when it writes nothing), fetched
// into a buffer of kWideSize characters, narrowed into out (kNarrowSize).
void FetchWritten(const gcStringValue& text, char* out)
{
    char16_t wide[gcValStringCompare::kWideSize];
    wide[0] = 0;
    text.Get(wide, gcValStringCompare::kWideSize);
    cStrCopy(out, wide, gcValStringCompare::kNarrowSize);
}

} // namespace

bool gcValStringCompare::ReadFields(cReadBlock& block, cMemPool* pool)
{
    gcExpressionFrame::ReadMembers(block, pool, m_pFirst, m_pSecond);
    if (!block.Read(m_bIgnoreCase)) {
        return false;
    }
    return block.GetVersion() < 2 || block.Read(m_bEquality);
}

void gcValStringCompare::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcStringValue*>(m_pFirst), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pSecond), flags, this, visit, context, mode);
}

int gcValStringCompare::CompareNarrowed(const char* first, const char16_t* second, int count, bool ignoreCase)
{
    // cStrCompare's loop over the narrow copy, taken character by character: a character narrows to
    // its low byte, and the copy ends at the first zero byte or after kLast characters. Whole blocks
    // are taken only inside what both texts hold; the first difference or end decides.
    const auto* a = reinterpret_cast<const unsigned char*>(first);
    int i = 0;
#if defined(__SSE2__)
    // Steps of 16, then of 8, the last ending at the limit (comparing again what it overlaps): the
    // first stop found is the first of all. Bytes of first past its end may be anything: its own 0
    // stops no later than they.
    const int limit = count < kLast ? count : kLast;
    int stop = -1;
    for (; stop < 0 && i + kBlock <= limit; i += kBlock) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
        stop = FirstStop(x, NarrowBlock(second + i), ignoreCase, kBlock, i);
    }
    for (; stop < 0 && limit >= kHalf && i < limit; i += kHalf) {
        const int at = i + kHalf <= limit ? i : limit - kHalf;
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + at));
        stop = FirstStop(x, NarrowHalf(second + at), ignoreCase, kHalf, at);
    }
    if (stop >= 0) {
        i = stop;
    }
#endif
    if (ignoreCase) {
        for (; i < kLast; ++i) {
            const int ca = cToLower(a[i]);
            const int cb = cToLower(second[i] & 0xFF);
            if (ca != cb || ca == 0) {
                return ca - cb;
            }
        }
        // The copy of the second ends here.
        return cToLower(a[kLast]);
    }
    for (; i < kLast; ++i) {
        const unsigned int ca = a[i];
        const unsigned int cb = second[i] & 0xFFu;
        if (ca != cb || ca == 0) {
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
        }
    }
    return a[kLast] != 0 ? 1 : 0;
}

float gcValStringCompare::Compute() const
{
    char first[kNarrowSize];
    first[0] = 0;
    if (const gcStringValue* text = m_pFirst) {
        int count = 0;
        if (const char16_t* held = text->GetInPlace(count)) {
            Narrow(held, count, first);
        } else {
            FetchWritten(*text, first);
        }
    }
    int result = 0;
    const gcStringValue* text = m_pSecond;
    int count = 1;
    const char16_t* held = text != nullptr ? text->GetInPlace(count) : u"";
    if (held != nullptr) {
        result = CompareNarrowed(first, held, count, m_bIgnoreCase);
    } else {
        char second[kNarrowSize];
        FetchWritten(*text, second);
        result = cStrCompare(first, second, m_bIgnoreCase);
    }
    if (m_bEquality) {
        return result == 0 ? 1.0f : 0.0f;
    }
    return static_cast<float>(result);
}
