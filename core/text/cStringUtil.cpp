/*
 * Does the text work for both character widths through one set of templates, to which the public
 * narrow and wide overloads forward. Formatting walks the format string once: FormatV copies plain
 * characters, parses a directive into a Directive and hands it to PutConversion, which writes text
 * itself and sends numbers through the C runtime. These steps share an Output cursor that keeps
 * one slot back for the terminator. The argument list travels by pointer, so width, precision and
 * value are taken in the order the directive names them. No state is kept between calls.
 */
#include "core/text/cStringUtil.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

template <typename T> int Length(const T* text)
{
    if (text == nullptr) {
        return 0;
    }
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Character conversion between the two widths (identity within a width).
template <typename D, typename S> D Convert(S c)
{
    // Equal sizes pass the value through unchanged. A byte such as 0x80 widens to 0xFF80, and
    // narrowing keeps the low 8 bits, so it comes back as 0x80.
    if constexpr (sizeof(D) == sizeof(S)) {
        return static_cast<D>(c);
    } else if constexpr (sizeof(D) == 1) {
        return cNarrow(static_cast<char16_t>(c));
    } else {
        return cWiden(static_cast<char>(c));
    }
}

// Has no bound: the caller must provide room for the whole of src and its terminator.
template <typename D, typename S> void Copy(D* dst, const S* src)
{
    if (dst == nullptr) {
        return;
    }
    if (src == nullptr) {
        dst[0] = 0;
        return;
    }
    int i = 0;
    for (; src[i] != 0; ++i) {
        dst[i] = Convert<D>(src[i]);
    }
    dst[i] = 0;
}

template <typename D, typename S> void CopySized(D* dst, const S* src, int size)
{
    if (dst == nullptr || size < 1) {
        return;
    }
    int i = 0;
    if (src != nullptr) {
        // The bound is tested before src is read, so at most size - 1 characters of src are
        // touched and it need not be terminated within them. With size 4, "hello" becomes "hel"
        // and the terminator takes the fourth slot.
        for (; i < size - 1 && src[i] != 0; ++i) {
            dst[i] = Convert<D>(src[i]);
        }
    }
    dst[i] = 0;
}

// Unsigned value of a character, for ordering.
inline unsigned int Code(char c)
{
    // Plain char may be signed; without this step the bytes 0x80-0xFF would sort before the ASCII
    // characters.
    return static_cast<unsigned char>(c);
}
inline unsigned int Code(char16_t c)
{
    return c;
}

template <typename T> int Compare(const T* a, const T* b, bool ignoreCase)
{
    // Settled before the null tests, so that null against "" gives 0 and a null that gets further
    // always faces a non-empty text.
    const bool aEmpty = a == nullptr || a[0] == 0;
    const bool bEmpty = b == nullptr || b[0] == 0;
    if (aEmpty && bEmpty) {
        return 0;
    }
    if (a == nullptr) {
        return -1;
    }
    if (b == nullptr) {
        return 1;
    }
    if (ignoreCase) {
        int ca, cb;
        do {
            ca = cToLower(static_cast<int>(Code(*a++)));
            // Both pointers move together and the loop ends at the first difference or at a shared
            // terminator, so neither text is read past its end. Ignoring case, "Zoo" against
            // "apple" gives 122 - 97 = 25; with case it gives -1, because 'Z' is 90.
            cb = cToLower(static_cast<int>(Code(*b++)));
        } while (ca == cb && ca != 0);
        return ca - cb;
    }
    unsigned int ca, cb;
    do {
        ca = Code(*a++);
        cb = Code(*b++);
    } while (ca == cb && ca != 0);
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

template <typename T> int AtoI(const T* text)
{
    if (text == nullptr || text[0] == 0) {
        return 0;
    }
    bool negative = false;
    // Only one sign is skipped; a second one fails the digit test and gives 0. A lone "-" has no
    // digits to loop over and also ends as 0.
    if (text[0] == '-') {
        negative = true;
        ++text;
    }
    // Unsigned accumulation: wraps like the 32-bit register it stands for, without overflow UB.
    std::uint32_t value = 0;
    for (; *text != 0; ++text) {
        if (*text < '0' || *text > '9') {
            // A bad character discards the digits already read: "12a" gives 0, not 12.
            return 0;
        }
        // The product wraps modulo 2^32, so "4294967297" gives 1.
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------
// Formatting. One directive at a time: text conversions are done here (so both widths share them
// and a null text prints nothing); numeric ones go through the C runtime's bounded snprintf with a
// narrow copy of the directive.

// Output cursor over a destination of fixed capacity; everything past the last slot is dropped.
template <typename T> struct Output
{
    // The cursor keeps 0 <= pos <= last. Since the writers stop at last, the final terminator has
    // a slot however long the output would have been.
    T* dst;
    int pos;
    int last; // index of the terminator slot

    int Room() const { return last - pos; }
    void Put(T c)
    {
        if (pos < last) {
            dst[pos++] = c;
        }
    }
    void Pad(int count)
    {
        // A negative count adds nothing, so callers can pass width - length without checking which
        // is larger.
        for (; count > 0 && pos < last; --count) {
            dst[pos++] = ' ';
        }
    }
};

// The C runtime's bounded formatting of one directive, built at run time from the format.
int VSnprintf(char* dst, int size, const char* fmtText, va_list args)
{
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    // Returns the length the full result would have had, which can exceed size, or a negative
    // value on failure. Callers must clamp it before moving a cursor.
    return std::vsnprintf(dst, static_cast<std::size_t>(size), fmtText, args);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

// Writes the directive's numeric result through snprintf at the cursor.
int SnprintfAt(Output<char>& out, const char* fmtText, ...)
{
    va_list args;
    va_start(args, fmtText);
    // The extra 1 is the terminator slot, which vsnprintf counts in its size. With no room left it
    // therefore still gets a size of 1 and writes only a terminator.
    const int n = VSnprintf(out.dst + out.pos, out.Room() + 1, fmtText, args);
    va_end(args);
    if (n > 0) {
        // Only the stored part counts: with room for 3, the value 12345 leaves "123", n is 5 and
        // pos moves by 3. A failed conversion leaves pos alone.
        out.pos += n < out.Room() ? n : out.Room();
    }
    return n;
}

int SnprintfAt(Output<char16_t>& out, const char* fmtText, ...)
{
    // The narrow result is written into the wide destination's own unused bytes and widened in
    // place from the back: wide slot j (bytes 2j, 2j+1) never overlaps an unread narrow byte k < j.
    char* bytes = reinterpret_cast<char*>(out.dst + out.pos);
    const int room = out.Room();
    va_list args;
    va_start(args, fmtText);
    // The size is room + 1 bytes, while the destination has that many 16-bit slots from the
    // cursor, so the narrow result fits in the first half of them.
    const int n = VSnprintf(bytes, room + 1, fmtText, args);
    va_end(args);
    if (n > 0) {
        const int kept = n < room ? n : room;
        // Going forwards would fail at once: writing wide slot 0 covers bytes 0 and 1, and byte 1
        // has not been read yet.
        for (int j = kept - 1; j >= 0; --j) {
            const char c = bytes[j];
            out.dst[out.pos + j] = cWiden(c);
        }
        out.pos += kept;
    }
    return n;
}

template <typename T, typename S> void PutText(Output<T>& out, const S* text, bool leftAlign, int width, int precision)
{
    int length = 0;
    if (text != nullptr) {
        // The precision is tested before the character is read, so a text with a precision need
        // not be terminated. "%-6.3s" with "abcdef" measures 3, writes "abc" and pads with three
        // blanks.
        while ((precision < 0 || length < precision) && text[length] != 0) {
            ++length;
        }
    }
    if (!leftAlign) {
        out.Pad(width - length);
    }
    for (int i = 0; i < length && out.pos < out.last; ++i) {
        out.Put(Convert<T>(text[i]));
    }
    if (leftAlign) {
        out.Pad(width - length);
    }
}

template <typename F> bool IsDigit(F c)
{
    return c >= '0' && c <= '9';
}

// Reads a decimal field, saturating well above any capacity.
template <typename F> int ReadNumber(const F*& p)
{
    // No digits give 0, so "%.f" means precision 0 rather than none.
    int value = 0;
    while (IsDigit(*p)) {
        // Below this limit one more digit gives at most 999999999, which fits an int. Further
        // digits are skipped but still consumed, so that parsing resumes after the number.
        if (value < 100000000) {
            value = value * 10 + static_cast<int>(*p - '0');
        }
        ++p;
    }
    return value;
}

enum class LengthMod
{
    None,
    HH,
    H,
    L,
    LL,
    J,
    Z,
    T,
    BigL,
};

// The argument type of an integer directive: the signed type, or its unsigned twin.
template <bool isSigned, typename I> using IntArg = std::conditional_t<isSigned, I, std::make_unsigned_t<I>>;

// What a directive says between its '%' and its conversion character.
struct Directive
{
    // Left alignment is held twice: this flag serves the text and character conversions padded
    // here, while the '-' in flags serves the C runtime.
    bool leftAlign = false;
    char flags[8] = {};
    int flagCount = 0;
    int width = 0;
    // -1 means no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the whole
    // text.
    int precision = -1;
    LengthMod length = LengthMod::None;

    void AddFlag(char c)
    {
        // Repeated flags could otherwise go on without limit. Holding at most five keeps the array
        // terminated and bounds the directive text built from it later.
        if (flagCount < 5) {
            flags[flagCount++] = c;
        }
    }
};

template <typename F> void ReadFlags(const F*& p, Directive& d)
{
    for (;; ++p) {
        const F c = *p;
        // '0' is taken as a flag here, so the width that follows never starts with it: "%05d"
        // gives the flag '0' and the width 5.
        if (c != '-' && c != '+' && c != ' ' && c != '#' && c != '0') {
            return;
        }
        if (c == '-') {
            d.leftAlign = true;
        }
        d.AddFlag(static_cast<char>(c));
    }
}

// The width and the precision, each written out or taken from the arguments ('*').
template <typename F> void ReadWidthAndPrecision(const F*& p, Directive& d, va_list* args)
{
    if (*p == '*') {
        ++p;
        d.width = va_arg(*args, int);
        if (d.width < 0) {
            d.leftAlign = true;
            // A negative width argument means left alignment, so -8 becomes width 8 with '-'.
            // INT_MIN has no positive counterpart in an int and is replaced by INT_MAX.
            d.width = d.width == INT_MIN ? INT_MAX : -d.width;
            d.AddFlag('-');
        }
    } else {
        d.width = ReadNumber(p);
    }
    if (*p != '.') {
        return;
    }
    ++p;
    if (*p == '*') {
        ++p;
        d.precision = va_arg(*args, int);
        if (d.precision < 0) {
            // A negative precision argument counts as no precision at all.
            d.precision = -1;
        }
    } else {
        d.precision = ReadNumber(p);
    }
}

template <typename F> LengthMod ReadLength(const F*& p)
{
    // One character, or the doubled "hh" and "ll".
    auto take = [&p](LengthMod single, F twice, LengthMod doubled) {
        ++p;
        // A zero in twice marks a modifier without a doubled form. Without this test, a format
        // ending in "%z" would match its own terminator and p would step past the end.
        if (twice != 0 && *p == twice) {
            ++p;
            return doubled;
        }
        return single;
    };
    switch (*p) {
    case 'h':
        return take(LengthMod::H, 'h', LengthMod::HH);
    case 'l':
        return take(LengthMod::L, 'l', LengthMod::LL);
    case 'q':
        return take(LengthMod::LL, 0, LengthMod::LL);
    case 'j':
        return take(LengthMod::J, 0, LengthMod::J);
    case 'z':
        return take(LengthMod::Z, 0, LengthMod::Z);
    case 't':
        return take(LengthMod::T, 0, LengthMod::T);
    case 'L':
        return take(LengthMod::BigL, 0, LengthMod::BigL);
    default:
        return LengthMod::None;
    }
}

// The C runtime's directive for one conversion: flags, width and precision, then the length and the
// conversion character once they are known.
struct RuntimeDirective
{
    char text[48];
    int used = 0;

    RuntimeDirective(const Directive& d, int room)
    {
        // Widths and precisions beyond the room left cannot change what is kept; capping them keeps
        // the C runtime from producing padding that would only be thrown away.
        const int cap = room + 1024;
        const int width = d.width < cap ? d.width : cap;
        const int precision = d.precision < cap ? d.precision : cap;
        text[used++] = '%';
        for (int i = 0; i < d.flagCount; ++i) {
            text[used++] = d.flags[i];
        }
        if (width > 0) {
            used += std::snprintf(text + used, sizeof(text) - static_cast<std::size_t>(used), "%d", width);
        }
        // The test uses the precision as parsed, so a precision of 0 is written as ".0" and an
        // absent one is left out.
        if (d.precision >= 0) {
            used += std::snprintf(text + used, sizeof(text) - static_cast<std::size_t>(used), ".%d", precision);
        }
    }

    const char* Finish(const char* lengthText, char conversion)
    {
        // Writes from used without moving it, so the prefix built by the constructor stays intact.
        std::snprintf(text + used, sizeof(text) - static_cast<std::size_t>(used), "%s%c", lengthText, conversion);
        return text;
    }
};

// An integer argument of the length's own type, signed or not as the conversion says.
template <bool kSigned, typename T>
void PutInteger(Output<T>& out, RuntimeDirective& runtime, LengthMod length, char conversion, va_list* args)
{
    using Int = IntArg<kSigned, int>;
    using Long = IntArg<kSigned, long>;
    using LongLong = IntArg<kSigned, long long>;
    using Max = IntArg<kSigned, std::intmax_t>;
    using Size = IntArg<kSigned, std::ptrdiff_t>;
    // The type taken from the list must match both what the caller passed and the length letters
    // given to the C runtime; a mismatch would also misplace the arguments after it.
    switch (length) {
    case LengthMod::HH:
        // Arguments shorter than int arrive promoted to int, and the runtime narrows them again:
        // "%hhd" with 300 prints 44.
        SnprintfAt(out, runtime.Finish("hh", conversion), va_arg(*args, Int));
        break;
    case LengthMod::H:
        SnprintfAt(out, runtime.Finish("h", conversion), va_arg(*args, Int));
        break;
    case LengthMod::L:
        SnprintfAt(out, runtime.Finish("l", conversion), va_arg(*args, Long));
        break;
    case LengthMod::LL:
    case LengthMod::BigL:
        SnprintfAt(out, runtime.Finish("ll", conversion), va_arg(*args, LongLong));
        break;
    case LengthMod::J:
        SnprintfAt(out, runtime.Finish("j", conversion), va_arg(*args, Max));
        break;
    case LengthMod::Z:
    case LengthMod::T:
        // Both modifiers share one pointer-sized type; "t" names its signed form and "z" the
        // unsigned one.
        SnprintfAt(out, runtime.Finish(kSigned ? "t" : "z", conversion), va_arg(*args, Size));
        break;
    default:
        SnprintfAt(out, runtime.Finish("", conversion), va_arg(*args, Int));
        break;
    }
}

template <typename T, typename F> void PutChar(Output<T>& out, const Directive& d, F conversion, va_list* args)
{
    // A character argument arrives promoted to int whatever its width. "%lc" and "%C" keep 16 bits
    // of it and "%c" keeps 8, before conversion to the destination's width.
    const int value = va_arg(*args, int);
    const T c = d.length == LengthMod::L || conversion == 'C' ? Convert<T>(static_cast<char16_t>(value))
                                                              : Convert<T>(static_cast<char>(value));
    if (!d.leftAlign) {
        out.Pad(d.width - 1);
    }
    out.Put(c);
    if (d.leftAlign) {
        out.Pad(d.width - 1);
    }
}

// Writes one conversion; false, taking no argument, for a conversion this formatter does not know.
template <typename T, typename F> bool PutConversion(Output<T>& out, const Directive& d, F conversion, va_list* args)
{
    RuntimeDirective runtime(d, out.Room());
    const char conv = static_cast<char>(conversion);
    // Switches on the uncut character: narrowed first, a wide U+0164 would become 0x64 and pass
    // for 'd'.
    switch (conversion) {
    case '%':
        out.Put('%');
        return true;
    case 'c':
    case 'C':
        PutChar(out, d, conversion, args);
        return true;
    case 's':
    case 'S':
        // The argument's width depends on the directive, not on the destination; PutText converts
        // as it copies.
        if (d.length == LengthMod::L || conversion == 'S') {
            PutText(out, va_arg(*args, const char16_t*), d.leftAlign, d.width, d.precision);
        } else {
            PutText(out, va_arg(*args, const char*), d.leftAlign, d.width, d.precision);
        }
        return true;
    case 'd':
    case 'i':
        PutInteger<true>(out, runtime, d.length, 'd', args);
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        PutInteger<false>(out, runtime, d.length, conv, args);
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // Only "L" changes the argument type here. Other length modifiers are ignored, so "%lf"
        // reads a double just as "%f" does.
        if (d.length == LengthMod::BigL) {
            SnprintfAt(out, runtime.Finish("L", conv), va_arg(*args, long double));
        } else {
            SnprintfAt(out, runtime.Finish("", conv), va_arg(*args, double));
        }
        return true;
    case 'p':
        SnprintfAt(out, runtime.Finish("", 'p'), va_arg(*args, void*));
        return true;
    case 'n':
        // Writing through an argument pointer is never wanted from engine text.
        (void)va_arg(*args, void*);
        return true;
    default:
        return false;
    }
}

template <typename T, typename F> int FormatV(T* dst, int size, const F* format, va_list argList)
{
    if (dst == nullptr || size < 1) {
        return 0;
    }
    Output<T> out{dst, 0, size - 1};
    if (format == nullptr) {
        dst[0] = 0;
        return 0;
    }
    va_list args;
    // Working on a copy leaves the caller's list where it was. It also gives a true va_list object
    // to point at, since on some platforms a va_list parameter has decayed to a pointer.
    va_copy(args, argList);
    const F* p = format;
    while (*p != 0) {
        if (*p != '%') {
            out.Put(Convert<T>(*p++));
            continue;
        }
        // Remembers the '%', so that the directive can be copied whole if it turns out unusable.
        const F* directive = p++;
        Directive d;
        ReadFlags(p, d);
        ReadWidthAndPrecision(p, d, &args);
        d.length = ReadLength(p);
        const F conversion = *p;
        // p must not pass the terminator, or the outer loop would read beyond the format.
        if (conversion != 0) {
            ++p;
        }
        // A directive cut off by the end of the format, or one not known, is copied as it stands.
        if (conversion == 0 || !PutConversion(out, d, conversion, &args)) {
            // "%5y" comes out as "%5y". Arguments already taken for a '*' stay taken.
            while (directive != p) {
                out.Put(Convert<T>(*directive++));
            }
        }
    }
    va_end(args);
    dst[out.pos] = 0;
    // The number of characters stored, not the length an uncut result would have had, which is
    // what snprintf reports.
    return out.pos;
}

} // namespace

int cStrLength(const char* text)
{
    return Length(text);
}

int cStrLength(const char16_t* text)
{
    return Length(text);
}

void cStrCat(char* dst, const char* src)
{
    if (dst == nullptr || src == nullptr) {
        return;
    }
    // Copying starts on dst's terminator, so the buffer must hold both lengths plus one.
    Copy(dst + Length(dst), src);
}

void cStrCat(char16_t* dst, const char16_t* src)
{
    if (dst == nullptr || src == nullptr) {
        return;
    }
    Copy(dst + Length(dst), src);
}

void cStrCopy(char* dst, const char* src)
{
    Copy(dst, src);
}

void cStrCopy(char* dst, const char16_t* src)
{
    Copy(dst, src);
}

void cStrCopy(char16_t* dst, const char16_t* src)
{
    Copy(dst, src);
}

void cStrCopy(char16_t* dst, const char* src)
{
    Copy(dst, src);
}

void cStrCopy(char* dst, const char* src, int size)
{
    CopySized(dst, src, size);
}

void cStrCopy(char* dst, const char16_t* src, int size)
{
    CopySized(dst, src, size);
}

void cStrCopy(char16_t* dst, const char16_t* src, int size)
{
    CopySized(dst, src, size);
}

void cStrCopy(char16_t* dst, const char* src, int size)
{
    CopySized(dst, src, size);
}

int cStrCompare(const char* a, const char* b, bool ignoreCase)
{
    return Compare(a, b, ignoreCase);
}

int cStrCompare(const char16_t* a, const char16_t* b, bool ignoreCase)
{
    return Compare(a, b, ignoreCase);
}

int cStrNCompare(const char* a, const char* b, int n, bool ignoreCase)
{
    // The null and empty cases are settled before n is looked at, so null against a non-empty text
    // gives -1 even when n is 0.
    const bool aEmpty = a == nullptr || a[0] == 0;
    const bool bEmpty = b == nullptr || b[0] == 0;
    if (aEmpty && bEmpty) {
        return 0;
    }
    if (a == nullptr) {
        return -1;
    }
    if (b == nullptr) {
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        int ca = static_cast<int>(Code(a[i]));
        int cb = static_cast<int>(Code(b[i]));
        if (ignoreCase) {
            ca = cToLower(ca);
            cb = cToLower(cb);
        }
        // A shared terminator ends the loop with a difference of 0, so n may exceed both lengths.
        // "ab" against "ad" gives -2 here, where cStrCompare gives -1.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

const char16_t* cStrChr(const char16_t* text, int c)
{
    if (text == nullptr) {
        return nullptr;
    }
    const char16_t wanted = static_cast<char16_t>(c);
    for (;; ++text) {
        // The match is tested before the end of the text, which is what lets a search for 0 return
        // the terminator.
        if (*text == wanted) {
            return text;
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}

char16_t* cStrChr(char16_t* text, int c)
{
    // Casting const away is sound because the result points into the text the caller passed as
    // writable.
    return const_cast<char16_t*>(cStrChr(static_cast<const char16_t*>(text), c));
}

int stricmp(const char* a, const char* b)
{
    if (a == nullptr) {
        // With the empty text in place of null the result is a real difference: null against "b"
        // gives -98, where Compare would return -1 for the null itself.
        a = "";
    }
    if (b == nullptr) {
        b = "";
    }
    return Compare(a, b, true);
}

int cStrFormatV(char* dst, int size, const char* format, va_list args)
{
    return FormatV(dst, size, format, args);
}

int cStrFormatV(char16_t* dst, int size, const char16_t* format, va_list args)
{
    constexpr int kWideFormatLimit = 4096;
    // The limit includes the terminator, so at most 4095 characters precede it.
    return FormatV(dst, size < kWideFormatLimit ? size : kWideFormatLimit, format, args);
}

int cStrFormat(char* dst, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = cStrFormatV(dst, size, format, args);
    va_end(args);
    return written;
}

int cStrFormat(char16_t* dst, int size, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = cStrFormatV(dst, size, format, args);
    va_end(args);
    return written;
}

char* cStrAppendV(char* dst, int size, const char* format, va_list args)
{
    if (dst == nullptr || size < 1) {
        return dst;
    }
    int used = 0;
    // Stops at the last slot even if no terminator was found; FormatV then gets a size of 1 and
    // only terminates the buffer.
    while (used < size - 1 && dst[used] != 0) {
        ++used;
    }
    // With size 8 and "abc" present, FormatV gets 5 slots and can add 4 characters. A null format
    // rewrites the terminator in place, leaving the text as it was.
    FormatV(dst + used, size - used, format, args);
    return dst;
}

char* cStrAppend(char* dst, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    cStrAppendV(dst, size, format, args);
    va_end(args);
    return dst;
}

int cItoA(int value, char16_t* out)
{
    if (out == nullptr) {
        return 0;
    }
    // Magnitude as unsigned so that INT_MIN needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    int n = 0;
    if (value < 0) {
        out[n++] = u'-';
        magnitude = 0u - magnitude;
    }
    // Ten digits are enough for the largest 32-bit magnitude.
    char16_t digits[10];
    int count = 0;
    // The body runs at least once, so 0 gives "0". Digits come out last first and are reversed
    // below: -305 collects 5, 0, 3 and is written as "-305", returning 4.
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    while (count > 0) {
        out[n++] = digits[--count];
    }
    out[n] = 0;
    return n;
}

int cAtoI(const char* text)
{
    return AtoI(text);
}

int cAtoI(const char16_t* text)
{
    return AtoI(text);
}

float cAtoF(const char16_t* text)
{
    char narrow[255];
    // A null text becomes the empty text here, for which atof gives 0.
    cStrCopy(narrow, text, static_cast<int>(sizeof(narrow)));
    // atof stops at the first character that does not belong to the number, so "1.5x" gives 1.5,
    // whereas cAtoI rejects such a tail.
    return static_cast<float>(std::atof(narrow));
}
