#include "app/SnowvaleText.h"

#include "core/objects/cObject.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureMap.h"

#include <cstdarg>
#include <cstdio>

std::string SnowvaleQuoted(const cObject* object)
{
    return object != nullptr ? "\"" + std::string(object->GetName().Get()) + "\"" : "(none)";
}

std::string SnowvaleCount(int count, const char* noun, const char* plural)
{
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
    const char* kind = dcast<const eTextureMap*>(texture)        ? "texture map"
                       : dcast<const eRenderTarget*>(texture)    ? "render target"
                       : dcast<const eFilteredTexture*>(texture) ? "filtered texture"
                                                                 : "texture";
    return std::string(kind) + " " + SnowvaleQuoted(texture);
}

std::string SnowvaleFormat(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}
