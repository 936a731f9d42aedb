// Weather: the map's wind and its weather effects, each with its flakes and how many of them viewport 0's view
// drew at the last frame.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/material/eMaterial.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eCameraBins.h"
#include "game/core/gcMap.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Follows the map's weather effects through the run. Start describes each usable effect and
// remembers its slot, Frame finds the effect again by that slot, looks for it among the view's
// draws and counts its visible flakes, and Report prints the wind and the gathered numbers. The
// wind and the flake counts are those of the latest Frame, while the draw count adds up over the
// run.
class Weather : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_effects.clear();
        const eWeatherSystem* weather = content.GetMap().GetWeatherSystem();
        // Without a weather system the loop does not run, m_effects stays empty and Start returns
        // false.
        for (int i = 0; weather != nullptr && i < weather->m_effectGeoms.GetSize(); ++i) {
            const eWeatherEffect* effect = dcast<const eWeatherEffect*>(weather->m_effectGeoms[i]);
            const eWeatherEffectTemplate* geomTemplate = effect != nullptr ? effect->GetWeatherTemplate() : nullptr;
            if (geomTemplate == nullptr) {
                continue;
            }
            const std::string text = SnowvaleQuoted(geomTemplate) + " (" +
                                     SnowvaleCount(effect->m_particles.GetSize(), "flake") +
                                     SnowvaleFormat(" in a %.1f-unit tile, material ", geomTemplate->GetTileSize()) +
                                     SnowvaleQuoted(geomTemplate->m_material.Get()) + ")";
            // The slot i is stored, not the position in m_effects, because skipped slots make the
            // two differ: if slot 1 has no template, the second entry holds index 2.
            m_effects.push_back({i, text, 0, 0});
        }
        return !m_effects.empty();
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView& view) override
    {
        const eWeatherSystem* weather = content.GetMap().GetWeatherSystem();
        // If the weather system is missing in a frame, the last wind seen is kept.
        if (weather != nullptr) {
            m_wind = weather->GetWind();
        }
        const eCameraBins* bins = view.GetBins();
        // One buffer serves all effects in turn; its size is passed along with it as the limit on
        // what may be written.
        std::vector<eWeatherEffect::Visible> visible(eWeatherEffectTemplate::kMaxParticles);
        for (Effect& effect : m_effects) {
            // Cleared before the search, so an effect that is not drawn in the last frame reports
            // 0 flakes and not an older count.
            effect.drawn = 0;
            // Looked up each frame: the weather system owns its effects.
            const eWeatherEffect* geom = weather != nullptr && effect.index < weather->m_effectGeoms.GetSize()
                                             ? dcast<const eWeatherEffect*>(weather->m_effectGeoms[effect.index])
                                             : nullptr;
            for (int i = 0; geom != nullptr && bins != nullptr && i < bins->GetCount(); ++i) {
                const eDrawInfo& info = bins->GetDrawInfo(i);
                // An effect counts as drawn only if the view's bins hold an entry for its
                // geometry. The entry also needs a camera, whose matrix the flake count below
                // depends on.
                if (info.m_pGeom != geom || info.m_pCamera == nullptr) {
                    continue;
                }
                // Only the returned number is used; the gathered flakes are overwritten by the
                // next call.
                effect.drawn = geom->GatherVisible(info.m_pCamera->m_cameraToWorld, visible.data(),
                                                   static_cast<int>(visible.size()), nullptr);
                ++effect.frames;
            }
        }
    }

    void Report(int frames) override
    {
        std::string line = SnowvaleFormat("wind (%.2f, %.2f, %.2f) a second", m_wind.x, m_wind.y, m_wind.z);
        for (const Effect& effect : m_effects) {
            line += "; " + effect.text +
                    SnowvaleFormat(": drawn in %d of %d frames, %d flakes at the last", effect.frames, frames,
                                   effect.drawn);
        }
        std::printf("  weather: %s\n", line.c_str());
    }

private:
    struct Effect
    {
        // Slot in the weather system's effects.
        int index;
        // Made once in Start, so name, flake total, tile size and material are those from the
        // start of the run.
        std::string text;
        int frames;
        int drawn;
    };

    std::vector<Effect> m_effects;
    // Stays zero until a Frame finds a weather system.
    mVec3 m_wind{0.0f, 0.0f, 0.0f};
};

} // namespace

SnowvaleKind& SnowvaleWeather()
{
    static Weather s_kind;
    return s_kind;
}
