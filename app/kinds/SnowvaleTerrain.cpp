// Terrain: the heightmaps that static instances placed in the world, their templates and materials, and how
// often viewport 0's view of the world drew each.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/texture/eTexture.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "game/core/content/gcStaticInstance.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Follows heightmaps through the static instances that placed them. Start keeps the instances
// whose geometry is a heightmap with a heightmap template and writes their descriptions; Frame
// looks for that same geometry among the view's draw records; Report joins the text with the
// counts. The handle refers to the instance, not to the heightmap, so the geometry is reached
// through the instance on each frame.
class Terrain : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_heightmaps.clear();
        content.ForEach<gcStaticInstance>([this](const gcStaticInstance& instance) {
            const eHeightmap* heightmap = dcast<const eHeightmap*>(instance.pGeom);
            const eHeightmapTemplate* geomTemplate =
                heightmap != nullptr ? dcast<const eHeightmapTemplate*>(heightmap->GetTemplate()) : nullptr;
            // Covers both geometry that is not a heightmap and a heightmap without a fitting
            // template.
            if (geomTemplate == nullptr) {
                return;
            }
            // Only the first tile's material is named, and a template without tiles gives null.
            const eMaterial* material =
                geomTemplate->GetTileCount() > 0 ? geomTemplate->m_tiles[0].m_material.Get() : nullptr;
            // The tile grid is square, so the one per-row number is printed for both sides: 8
            // gives 8 x 8 tiles.
            std::string text = SnowvaleQuoted(geomTemplate) + " " + std::to_string(geomTemplate->m_nSamplesPerSide) +
                               " samples a side, " + std::to_string(geomTemplate->m_nTilesPerRow) + " x " +
                               std::to_string(geomTemplate->m_nTilesPerRow) + " tiles of " + SnowvaleQuoted(material) +
                               " over " + SnowvaleTexture(geomTemplate->m_texture.Get()) +
                               ", placed by static instance " + SnowvaleQuoted(&instance);
            m_heightmaps.push_back({cHandleT<gcStaticInstance>(&instance), text, 0, 0});
        });
        return !m_heightmaps.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView& view) override
    {
        const eCameraBins* bins = view.GetBins();
        for (Heightmap& heightmap : m_heightmaps) {
            const gcStaticInstance* instance = heightmap.instance.Get();
            // An instance that has gone, or one without geometry, gives null and adds 0 below.
            const eGeom* geom = instance != nullptr ? instance->pGeom : nullptr;
            int records = 0;
            // Missing bins end the loop at once, so such a frame leaves both counters as they
            // were.
            for (int i = 0; bins != nullptr && geom != nullptr && i < bins->GetCount(); ++i) {
                records += bins->GetDrawInfo(i).m_pGeom == geom ? 1 : 0;
            }
            // A frame with 4 matching records adds 1 to culls and 4 to records; a frame with none
            // adds nothing to either.
            heightmap.culls += records > 0 ? 1 : 0;
            heightmap.records += records;
        }
    }

    void Report(int) override
    {
        std::string line;
        for (const Heightmap& heightmap : m_heightmaps) {
            line += (line.empty() ? "" : "; ") + heightmap.text + ", culled " + std::to_string(heightmap.culls) +
                    " times into " + std::to_string(heightmap.records) + " triangle-list records";
        }
        std::printf("  heightmap: %s\n", line.c_str());
    }

private:
    struct Heightmap
    {
        cHandleT<gcStaticInstance> instance;
        std::string text;
        int culls;
        int records;
    };

    // Filled by Start alone; Frame changes just the two counters of each entry.
    std::vector<Heightmap> m_heightmaps;
};

} // namespace

SnowvaleKind& SnowvaleTerrain()
{
    // The same object serves each call, so Start has to clear the list or entries from an earlier
    // start would remain.
    static Terrain s_kind;
    return s_kind;
}
