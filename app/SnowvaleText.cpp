/*
 * Builds the strings that the report lines print, each returned by value. The SnowvaleQuoted
 * overloads are the base: SnowvaleTexture and SnowvaleEntity put a description before the quoted
 * name, and null objects come out as words instead of being dereferenced.
 */
#include "app/SnowvaleText.h"

#include "core/objects/cObject.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <cstdarg>
#include <cstdio>

std::string SnowvaleQuoted(const cObject* object)
{
    // "(none)" carries no quotes, which tells a missing object from one whose name is empty.
    return object != nullptr ? SnowvaleQuoted(object->GetName().Get()) : "(none)";
}

// Appended piece by piece: GCC 12 reports a false overlap (-Wrestrict) where a literal is put before a string.
std::string SnowvaleQuoted(const char* text)
{
    std::string out = "\"";
    if (text != nullptr) {
        out += text;
    }
    out += '"';
    return out;
}

// Converts UTF-16 to UTF-8 one character at a time, up to the terminating zero.
std::string SnowvaleQuoted(const char16_t* text)
{
    std::string out = "\"";
    for (const char16_t* c = text; c != nullptr && *c != 0; ++c) {
        // Looking ahead at c[1] stays inside the text: at the last unit it is the terminator,
        // which fails the low surrogate test.
        char32_t code = *c;
        // A surrogate pair is one character; a lone surrogate shows as the replacement character.
        if (code >= 0xD800 && code < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (c[1] - 0xDC00);
            // Steps over the low half, which the loop would otherwise read as a lone surrogate.
            ++c;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two bytes: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // Three bytes: the replacement character 0xFFFD becomes EF BF BD.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Four bytes: 0x1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out + "\"";
}

std::string SnowvaleCount(int count, const char* noun, const char* plural)
{
    // The plural serves nouns that an added "s" would spoil, such as "blend completed"; 0 takes
    // the plural as well.
    if (count != 1 && plural != nullptr) {
        return std::to_string(count) + " " + plural;
    }
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string SnowvaleJoin(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : ", ") + part;
    }
    return joined;
}

std::string SnowvaleTexture(const eTexture* texture)
{
    if (texture == nullptr) {
        return "no texture";
    }
    // The first cast that succeeds names the kind; a texture of none of the three classes is plain
    // "texture".
    const char* kind = dcast<const eTextureMap*>(texture)        ? "texture map"
                       : dcast<const eRenderTarget*>(texture)    ? "render target"
                       : dcast<const eFilteredTexture*>(texture) ? "filtered texture"
                                                                 : "texture";
    return std::string(kind) + " " + SnowvaleQuoted(texture);
}

std::string SnowvaleEntity(const gcEntity* entity)
{
    // A null entity skips this branch and comes out as "(none)" below.
    if (entity != nullptr && (entity->GetFlags() & gcEntity::kFlagDynamic) != 0) {
        return "an instance of " + SnowvaleQuoted(entity->GetEntityTemplate());
    }
    return SnowvaleQuoted(entity);
}

std::string SnowvaleFormat(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Writes at most 1023 characters and the terminator, so longer text is cut off.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}
