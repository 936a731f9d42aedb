#pragma once
// Small text helpers of the program's lines.

#include <string>
#include <vector>

class cObject;
class eTexture;
class gcEntity;

// The object's name in double quotes; "(none)" for no object.
std::string SnowvaleQuoted(const cObject* object);
// A text in double quotes; null is the empty text.
std::string SnowvaleQuoted(const char* text);
// A wide text in double quotes, as UTF-8; null is the empty text.
std::string SnowvaleQuoted(const char16_t* text);
// "1 room", "2 rooms": the count and the noun, with an "s" (or the plural given) unless the count is 1.
std::string SnowvaleCount(int count, const char* noun, const char* plural = nullptr);
// The parts joined with ", ".
std::string SnowvaleJoin(const std::vector<std::string>& parts);
// A texture by its class and name: texture map "Snow", render target "Haze", ...
std::string SnowvaleTexture(const eTexture* texture);
// A placed entity by its name; a dynamic instance, whose name is made at run time, by its template: "an
// instance of "Walker"".
std::string SnowvaleEntity(const gcEntity* entity);
// printf into a string.
std::string SnowvaleFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
