// Textures: the texture maps, render targets and filtered textures the game and the map loaded.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureMap.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Describes each texture in a line of text when Start runs and prints the joined list in Report.
// How much is said depends on the class: a texture map gives its size and which images it has, a
// render target its size, a filtered texture the target it writes into, and another texture just
// its name.
class Textures : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_textures.clear();
        content.ForEach<eTexture>([this](const eTexture& texture) {
            std::string text = SnowvaleTexture(&texture);
            if (const eTextureMap* map = dcast<const eTextureMap*>(&texture)) {
                // A map can be without data, which reads as neither image. A 64 x 32 map with just
                // a colour image adds " 64 x 32 (colour, no alpha)".
                const eTextureMapData* data = map->m_pData;
                text += SnowvaleFormat(" %d x %d (%s, %s)", map->m_nWidth, map->m_nHeight,
                                       data != nullptr && data->m_pColorImage != nullptr ? "colour" : "no colour",
                                       data != nullptr && data->m_pAlphaImage != nullptr ? "alpha" : "no alpha");
            } else if (dcast<const eRenderTarget*>(&texture) != nullptr) {
                text += SnowvaleFormat(" %d x %d", texture.m_nWidth, texture.m_nHeight);
            } else if (const eFilteredTexture* filtered = dcast<const eFilteredTexture*>(&texture)) {
                text += " into " + SnowvaleTexture(filtered->m_target.Get());
            }
            m_textures.push_back(text);
        });
        // With no texture found there is nothing to list, and Start says so by returning false.
        return !m_textures.empty();
    }

    void Report(int) override { std::printf("  textures: %s\n", SnowvaleJoin(m_textures).c_str()); }

private:
    std::vector<std::string> m_textures;
};

} // namespace

SnowvaleKind& SnowvaleTextures()
{
    static Textures s_kind;
    return s_kind;
}
