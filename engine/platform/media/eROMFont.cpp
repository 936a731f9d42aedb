#include "engine/platform/media/eROMFont.h"

#include "platform/os/StandInRecord.h"

#include <cstdarg>
#include <cstdio>

void eROMFont::Print(const char* format, ...)
{
    char text[kBufferSize];
    text[0] = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    platform::RecordCall("eROMFont::Print");
    platform::RecordText(text);
}
