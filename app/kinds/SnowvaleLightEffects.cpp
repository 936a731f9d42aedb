// Dynamic lights and fluids: the world's dynamic lights and dynamic fluids (found by class among its geometry and
// its static instances'); in how many frames viewport 0's view drew a light, and whether the room that holds each
// fluid's centre finds that centre in fluid and the point just above the fluid's top out of it.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleGeoms.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/model/effects/eDynamicLight.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcStaticInstance.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The distinct texts, in the order first met.
void AddOnce(std::vector<std::string>* texts, const std::string& text)
{
    // Compares the whole text, so lights that share a template are named once, and so are two
    // templates whose texts come out the same.
    if (std::find(texts->begin(), texts->end(), text) == texts->end()) {
        texts->push_back(text);
    }
}

class LightEffects : public SnowvaleKind
{
public:
    // Builds the texts for the report once, from what the world holds at the start, and clears the
    // counters that Frame fills. One light or one fluid is enough to succeed.
    bool Start(const SnowvaleContent& content) override
    {
        const std::vector<eDynamicLight*> lights = SnowvaleFindGeoms<eDynamicLight>(content);
        const std::vector<eDynamicFluid*> fluids = SnowvaleFindGeoms<eDynamicFluid>(content);
        std::vector<std::string> lightTemplates;
        for (const eDynamicLight* light : lights) {
            const eDynamicLightTemplate* t = light->GetLightTemplate();
            AddOnce(&lightTemplates,
                    t != nullptr ? SnowvaleFormat("%s (radius %.2f, %s)", SnowvaleQuoted(t).c_str(), t->m_fRadius,
                                                  SnowvaleCount(t->m_materials.GetSize(), "material").c_str())
                                 : "no template");
        }
        std::vector<std::string> fluidTemplates;
        for (const eDynamicFluid* fluid : fluids) {
            // A fluid whose template is of another class is described as having none, just like
            // one without a template.
            const eDynamicFluidTemplate* t = dcast<const eDynamicFluidTemplate*>(fluid->GetTemplate());
            AddOnce(&fluidTemplates, t != nullptr ? SnowvaleFormat("%s (%.2f x %.2f x %.2f)", SnowvaleQuoted(t).c_str(),
                                                                   t->m_fSizeX, t->m_fSizeY, t->m_fSizeZ)
                                                  : "no template");
        }
        // The count covers all lights while the list names distinct templates: five lights of two
        // templates give a count of 5 followed by two descriptions.
        m_lights = SnowvaleCount(static_cast<int>(lights.size()), "dynamic light");
        if (!lights.empty()) {
            m_lights += " of " + SnowvaleJoin(lightTemplates);
        }
        m_fluids = SnowvaleCount(static_cast<int>(fluids.size()), "dynamic fluid");
        if (!fluids.empty()) {
            m_fluids += " of " + SnowvaleJoin(fluidTemplates);
        }
        // The object is static, and Frame adds to m_drawn without ever resetting it.
        m_drawn = 0;
        m_fluidCount = 0;
        m_wet = 0;
        m_dry = 0;
        return !lights.empty() || !fluids.empty();
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView& view) override
    {
        const eCameraBins* bins = view.GetBins();
        for (int i = 0; bins != nullptr && i < bins->GetCount(); ++i) {
            if (dcast<const eDynamicLight*>(bins->GetDrawInfo(i).m_pGeom) != nullptr) {
                ++m_drawn;
                // One light is enough: m_drawn counts frames, not lights, so a frame that draws
                // three adds 1.
                break;
            }
        }
        // The fluids as the last frame left them.
        const eWorld* world = content.GetWorld();
        // Searched again each frame and not kept from Start, so no pointer to a fluid that has
        // since gone is used. The fluid counts are replaced each time, while m_drawn adds up.
        const std::vector<eDynamicFluid*> fluids = SnowvaleFindGeoms<eDynamicFluid>(content);
        m_fluidCount = static_cast<int>(fluids.size());
        m_wet = 0;
        m_dry = 0;
        for (const eDynamicFluid* fluid : fluids) {
            const eDynamicFluidTemplate* t = dcast<const eDynamicFluidTemplate*>(fluid->GetTemplate());
            // Such a fluid is already in m_fluidCount but adds to neither m_wet nor m_dry. With
            // four fluids, one of them without a template, the report reaches at most 3 of 4.
            if (t == nullptr || world == nullptr) {
                continue;
            }
            const mOCS& frame = fluid->GetLocalToWorld();
            // Half the height leads from the centre to the top, and 0.1 more clears the surface: a
            // fluid 2.0 high is tested 1.1 from its centre. The offset runs along the fluid's own
            // up axis, so a tilted fluid is measured correctly too.
            const float above = 0.5f * t->m_fSizeZ + 0.1f;
            mVec3 top(frame.origin.x + frame.up.x * above, frame.origin.y + frame.up.y * above,
                      frame.origin.z + frame.up.z * above);
            m_wet += world->IsPointInFluidVolume(nullptr, frame.origin) ? 1 : 0;
            // Counts the other way round from the line above: here a point outside the fluid adds
            // 1.
            m_dry += world->IsPointInFluidVolume(nullptr, top) ? 0 : 1;
        }
    }

    void Report(int frames) override
    {
        // The drawn count covers the whole run, but the wet and dry counts are those of the last
        // frame.
        std::printf("  dynamic lights and fluids: %s drawn in %d of %d frames; %s: the room finds %d of %d centres "
                    "wet and %d of %d points above the top dry\n",
                    m_lights.c_str(), m_drawn, frames, m_fluids.c_str(), m_wet, m_fluidCount, m_dry, m_fluidCount);
    }

private:
    // Both texts date from Start, so the number of fluids in m_fluids can differ from m_fluidCount
    // if fluids come or go during the run.
    std::string m_lights;
    std::string m_fluids;
    int m_drawn = 0;
    int m_fluidCount = 0;
    int m_wet = 0;
    int m_dry = 0;
};

} // namespace

SnowvaleKind& SnowvaleLightEffects()
{
    static LightEffects s_kind;
    return s_kind;
}
