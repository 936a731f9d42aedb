// Model materials: how many the game and the map loaded, of how many drawing kinds, over which textures.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/texture/eTexture.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// Sums up the loaded model materials in one line, built whole in Start and printed unchanged by
// Report. Start returns false when there are none.
class ModelMaterials : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        int count = 0;
        std::set<const cType*> kinds;
        std::vector<std::string> textures;
        content.ForEach<eModelMtl>([&](const eModelMtl& material) {
            ++count;
            // Kinds are told apart by type object, so materials of the same class add one entry.
            kinds.insert(material.GetType());
            for (const cHandleT<eTexture>& handle : material.m_textures) {
                const std::string name = handle.Get() != nullptr ? SnowvaleTexture(handle.Get()) : "";
                // An empty texture slot has an empty name and is passed off as known, which keeps
                // it out of the list.
                bool known = name.empty();
                // A plain search instead of a set keeps the order of first sight: materials over
                // A, B and then B, C give A, B, C.
                for (const std::string& seen : textures) {
                    known = known || seen == name;
                }
                if (!known) {
                    textures.push_back(name);
                }
            }
        });
        m_line = SnowvaleCount(count, "model material") + " of " +
                 SnowvaleCount(static_cast<int>(kinds.size()), "kind") +
                 (textures.empty() ? "" : " over " + SnowvaleJoin(textures));
        return count > 0;
    }

    void Report(int) override { std::printf("  model materials: %s\n", m_line.c_str()); }

private:
    std::string m_line;
};

} // namespace

SnowvaleKind& SnowvaleModelMaterials()
{
    static ModelMaterials s_kind;
    return s_kind;
}
