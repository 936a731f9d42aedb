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
    if constexpr (sizeof(D) == sizeof(S)) {
        return static_cast<D>(c);
    } else if constexpr (sizeof(D) == 1) {
        return cNarrow(static_cast<char16_t>(c));
    } else {
        return cWiden(static_cast<char>(c));
    }
}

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
        for (; i < size - 1 && src[i] != 0; ++i) {
            dst[i] = Convert<D>(src[i]);
        }
    }
    dst[i] = 0;
}

// Unsigned value of a character, for ordering.
inline unsigned int Code(char c)
{
    return static_cast<unsigned char>(c);
}
inline unsigned int Code(char16_t c)
{
    return c;
}

template <typename T> int Compare(const T* a, const T* b, bool ignoreCase)
{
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
    if (text[0] == '-') {
        negative = true;
        ++text;
    }
    // Unsigned accumulation: wraps like the 32-bit register it stands for, without overflow UB.
    std::uint32_t value = 0;
    for (; *text != 0; ++text) {
        if (*text < '0' || *text > '9') {
            return 0;
        }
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
    const int n = VSnprintf(out.dst + out.pos, out.Room() + 1, fmtText, args);
    va_end(args);
    if (n > 0) {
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
    const int n = VSnprintf(bytes, room + 1, fmtText, args);
    va_end(args);
    if (n > 0) {
        const int kept = n < room ? n : room;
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
    int value = 0;
    while (IsDigit(*p)) {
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

template <typename T, typename F> int FormatV(T* dst, int size, const F* format, va_list args)
{
    if (dst == nullptr || size < 1) {
        return 0;
    }
    Output<T> out{dst, 0, size - 1};
    if (format == nullptr) {
        dst[0] = 0;
        return 0;
    }

    const F* p = format;
    while (*p != 0) {
        if (*p != '%') {
            out.Put(Convert<T>(*p++));
            continue;
        }
        const F* directive = p++;

        bool leftAlign = false;
        char flags[8];
        int flagCount = 0;
        for (;; ++p) {
            const F c = *p;
            if (c == '-' || c == '+' || c == ' ' || c == '#' || c == '0') {
                if (c == '-') {
                    leftAlign = true;
                }
                if (flagCount < 5) {
                    flags[flagCount++] = static_cast<char>(c);
                }
            } else {
                break;
            }
        }
        int width = 0;
        if (*p == '*') {
            ++p;
            width = va_arg(args, int);
            if (width < 0) {
                leftAlign = true;
                width = width == INT_MIN ? INT_MAX : -width;
                if (flagCount < 5) {
                    flags[flagCount++] = '-';
                }
            }
        } else {
            width = ReadNumber(p);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                precision = va_arg(args, int);
                if (precision < 0) {
                    precision = -1;
                }
            } else {
                precision = ReadNumber(p);
            }
        }
        LengthMod length = LengthMod::None;
        switch (*p) {
        case 'h':
            ++p;
            length = LengthMod::H;
            if (*p == 'h') {
                ++p;
                length = LengthMod::HH;
            }
            break;
        case 'l':
            ++p;
            length = LengthMod::L;
            if (*p == 'l') {
                ++p;
                length = LengthMod::LL;
            }
            break;
        case 'q':
            ++p;
            length = LengthMod::LL;
            break;
        case 'j':
            ++p;
            length = LengthMod::J;
            break;
        case 'z':
            ++p;
            length = LengthMod::Z;
            break;
        case 't':
            ++p;
            length = LengthMod::T;
            break;
        case 'L':
            ++p;
            length = LengthMod::BigL;
            break;
        default:
            break;
        }

        const F conversion = *p;
        if (conversion == 0) {
            // A directive cut off by the end of the format is copied as it stands.
            while (directive != p) {
                out.Put(Convert<T>(*directive++));
            }
            break;
        }
        ++p;

        // Widths and precisions beyond the room left cannot change what is kept; capping them keeps
        // the C runtime from producing padding that would only be thrown away.
        const int cap = out.Room() + 1024;
        const int numWidth = width < cap ? width : cap;
        const int numPrecision = precision < cap ? precision : cap;

        char fmtText[48];
        int s = 0;
        fmtText[s++] = '%';
        for (int i = 0; i < flagCount; ++i) {
            fmtText[s++] = flags[i];
        }
        if (numWidth > 0) {
            s += std::snprintf(fmtText + s, sizeof(fmtText) - static_cast<std::size_t>(s), "%d", numWidth);
        }
        if (precision >= 0) {
            s += std::snprintf(fmtText + s, sizeof(fmtText) - static_cast<std::size_t>(s), ".%d", numPrecision);
        }
        auto finish = [&](const char* lengthText, char conv) {
            std::snprintf(fmtText + s, sizeof(fmtText) - static_cast<std::size_t>(s), "%s%c", lengthText, conv);
        };
        // An integer argument of the length's own type, signed or not as the conversion says.
        auto putInteger = [&](auto isSigned, char conv) {
            constexpr bool kSigned = decltype(isSigned)::value;
            using Int = IntArg<kSigned, int>;
            using Long = IntArg<kSigned, long>;
            using LongLong = IntArg<kSigned, long long>;
            using Max = IntArg<kSigned, std::intmax_t>;
            using Size = IntArg<kSigned, std::ptrdiff_t>;
            switch (length) {
            case LengthMod::HH:
                finish("hh", conv);
                SnprintfAt(out, fmtText, va_arg(args, Int));
                break;
            case LengthMod::H:
                finish("h", conv);
                SnprintfAt(out, fmtText, va_arg(args, Int));
                break;
            case LengthMod::L:
                finish("l", conv);
                SnprintfAt(out, fmtText, va_arg(args, Long));
                break;
            case LengthMod::LL:
            case LengthMod::BigL:
                finish("ll", conv);
                SnprintfAt(out, fmtText, va_arg(args, LongLong));
                break;
            case LengthMod::J:
                finish("j", conv);
                SnprintfAt(out, fmtText, va_arg(args, Max));
                break;
            case LengthMod::Z:
            case LengthMod::T:
                finish(kSigned ? "t" : "z", conv);
                SnprintfAt(out, fmtText, va_arg(args, Size));
                break;
            default:
                finish("", conv);
                SnprintfAt(out, fmtText, va_arg(args, Int));
                break;
            }
        };

        switch (conversion) {
        case '%':
            out.Put('%');
            break;
        case 'c':
        case 'C': {
            const int value = va_arg(args, int);
            T c;
            if (length == LengthMod::L || conversion == 'C') {
                c = Convert<T>(static_cast<char16_t>(value));
            } else {
                c = Convert<T>(static_cast<char>(value));
            }
            if (!leftAlign) {
                out.Pad(width - 1);
            }
            out.Put(c);
            if (leftAlign) {
                out.Pad(width - 1);
            }
            break;
        }
        case 's':
        case 'S':
            if (length == LengthMod::L || conversion == 'S') {
                PutText(out, va_arg(args, const char16_t*), leftAlign, width, precision);
            } else {
                PutText(out, va_arg(args, const char*), leftAlign, width, precision);
            }
            break;
        case 'd':
        case 'i':
            putInteger(std::true_type{}, 'd');
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            putInteger(std::false_type{}, static_cast<char>(conversion));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const char conv = static_cast<char>(conversion);
            if (length == LengthMod::BigL) {
                finish("L", conv);
                SnprintfAt(out, fmtText, va_arg(args, long double));
            } else {
                finish("", conv);
                SnprintfAt(out, fmtText, va_arg(args, double));
            }
            break;
        }
        case 'p':
            finish("", 'p');
            SnprintfAt(out, fmtText, va_arg(args, void*));
            break;
        case 'n':
            // Writing through an argument pointer is never wanted from engine text.
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown directive: copied as it stands, no argument taken.
            while (directive != p) {
                out.Put(Convert<T>(*directive++));
            }
            break;
        }
    }
    dst[out.pos] = 0;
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
    return const_cast<char16_t*>(cStrChr(static_cast<const char16_t*>(text), c));
}

int stricmp(const char* a, const char* b)
{
    if (a == nullptr) {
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
    while (used < size - 1 && dst[used] != 0) {
        ++used;
    }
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
    char16_t digits[10];
    int count = 0;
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
    cStrCopy(narrow, text, static_cast<int>(sizeof(narrow)));
    return static_cast<float>(std::atof(narrow));
}
