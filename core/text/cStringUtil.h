#pragma once
// Free string functions over zero-terminated narrow (char) and wide (char16_t) text: length, copy,
// concatenation, comparison, search, bounded printf-style formatting and number conversion.
//
// Case folding is ASCII only (A-Z to a-z). Narrowing keeps the low 8 bits of a wide character;
// widening converts a byte as a signed 8-bit value, so 0x80-0xFF become 0xFF80-0xFFFF.
//
// Formatting is always bounded by the destination: the sized forms take the capacity in characters
// (terminator included), the array forms take it from the array. Output that does not fit is cut and
// the destination is always terminated. "%s" takes narrow text and "%ls" wide text in both widths;
// a null text prints nothing; "%n" writes nothing.

#include <cstdarg>
#include <cstddef>

#if defined(__GNUC__)
#define SNOW_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define SNOW_PRINTF_FORMAT(fmt, args)
#endif

// Number of characters before the terminator; 0 for null.
int cStrLength(const char* text);
int cStrLength(const char16_t* text);

// Appends src to the end of dst; a null src does nothing. dst must have room.
void cStrCat(char* dst, const char* src);
void cStrCat(char16_t* dst, const char16_t* src);

// Copies src up to and including its terminator; a null src gives the empty text.
void cStrCopy(char* dst, const char* src);
void cStrCopy(char* dst, const char16_t* src);
void cStrCopy(char16_t* dst, const char16_t* src);
void cStrCopy(char16_t* dst, const char* src);

// Copies at most size characters including the terminator and always terminates; a size below 1
// writes nothing.
void cStrCopy(char* dst, const char* src, int size);
void cStrCopy(char* dst, const char16_t* src, int size);
void cStrCopy(char16_t* dst, const char16_t* src, int size);
void cStrCopy(char16_t* dst, const char* src, int size);

// Compares two texts. Null and empty are equal; otherwise a null a sorts first and a null b last.
// Case-sensitive results are -1, 0 or 1; case-insensitive ones the difference of the folded
// characters where the texts part.
int cStrCompare(const char* a, const char* b, bool ignoreCase = false);
int cStrCompare(const char16_t* a, const char16_t* b, bool ignoreCase = false);

// As cStrCompare over at most the first n characters; results are character differences.
int cStrNCompare(const char* a, const char* b, int n, bool ignoreCase = false);

// First character equal to c (compared as 16 bits); searching for 0 finds the terminator; null when
// absent or when text is null.
const char16_t* cStrChr(const char16_t* text, int c);
char16_t* cStrChr(char16_t* text, int c);

// Case-insensitive comparison giving the folded difference; null is taken as the empty text.
int stricmp(const char* a, const char* b);

// ASCII case folding of one character.
inline int cToLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Narrow and wide conversion of one character.
inline char cNarrow(char16_t c)
{
    return static_cast<char>(static_cast<unsigned char>(c & 0xFF));
}
inline char16_t cWiden(char c)
{
    return static_cast<char16_t>(static_cast<signed char>(c));
}
// A byte as the character of the same code (0x00-0xFF to U+0000-U+00FF), for texts whose data
// stores one 8-bit character per byte.
inline char16_t cWidenByte(char c)
{
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}

// printf-style formatting into dst of size characters (terminator included). Returns the number of
// characters written, not counting the terminator.
int cStrFormatV(char* dst, int size, const char* format, va_list args);
int cStrFormatV(char16_t* dst, int size, const char16_t* format, va_list args);
int cStrFormat(char* dst, int size, const char* format, ...) SNOW_PRINTF_FORMAT(3, 4);
// Wide formatting writes at most 4096 characters whatever the size.
int cStrFormat(char16_t* dst, int size, const char16_t* format, ...);

template <std::size_t N> SNOW_PRINTF_FORMAT(2, 3) int cStrFormat(char (&dst)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = cStrFormatV(dst, static_cast<int>(N), format, args);
    va_end(args);
    return written;
}

template <std::size_t N> int cStrFormat(char16_t (&dst)[N], const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = cStrFormatV(dst, static_cast<int>(N), format, args);
    va_end(args);
    return written;
}

// printf-style formatting behind the current text of dst (size characters in all); returns dst.
char* cStrAppendV(char* dst, int size, const char* format, va_list args);
char* cStrAppend(char* dst, int size, const char* format, ...) SNOW_PRINTF_FORMAT(3, 4);

template <std::size_t N> SNOW_PRINTF_FORMAT(2, 3) char* cStrAppend(char (&dst)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    cStrAppendV(dst, static_cast<int>(N), format, args);
    va_end(args);
    return dst;
}

// Writes the decimal form of value and a terminator (at most 12 characters with it); returns the
// number of characters written before the terminator.
int cItoA(int value, char16_t* out);

// Decimal text to int: an optional leading "-", then digits only; anything else (a "+", a blank, a
// letter) gives 0, as do null and the empty text. Wraps on 32-bit overflow.
int cAtoI(const char* text);
int cAtoI(const char16_t* text);

// Decimal float of a wide text, read as the C runtime reads it after narrowing at most 254 characters.
float cAtoF(const char16_t* text);
