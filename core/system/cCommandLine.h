#pragma once
// Named values on the program's command line: a slash, the name, then a blank or "=" and the value.

class cStr;

// The command-line text (kept by cFileSystem::Initialize; null before).
extern const char* s_sCommandLine;

// Finds /name in the command line, ignoring ASCII case. True when found; value (when given) then
// receives the value in lower case: the next word, or the text inside double quotes, or empty.
// Only the first 255 characters of the command line and of the name take part.
bool cGetCommandLineValue(const char* name, cStr* value);
