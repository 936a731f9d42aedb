// Particle systems: the world's particle systems (found by class among its geometry and its static instances'), their
// templates and materials; the game updates them (an entity's particle-system controller drives the one it carries).
// How many particles lived at the last frame, how many were emitted in all and how many quads viewport 0's view drew.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleGeoms.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/render/material/eMaterial.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcStaticInstance.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class ParticleSystems : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        const std::vector<eParticleSystem*> systems = SnowvaleFindGeoms<eParticleSystem>(content);
        std::vector<std::string> templates;
        for (const eParticleSystem* system : systems) {
            const eParticleSystemTemplate* t = system->GetParticleTemplate();
            const std::string text =
                t != nullptr ? "template " + SnowvaleQuoted(t) + " (" + SnowvaleCount(t->m_nMaxParticles, "particle") +
                                   " at most, material " + SnowvaleQuoted(t->m_material.Get()) + ")"
                             : "no template";
            if (std::find(templates.begin(), templates.end(), text) == templates.end()) {
                templates.push_back(text);
            }
        }
        m_text = SnowvaleCount(static_cast<int>(systems.size()), "particle system") + " of " + SnowvaleJoin(templates);
        m_alive = 0;
        m_emitted = 0;
        m_quads = 0;
        m_lastAge.clear();
        return !systems.empty();
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView& view) override
    {
        const std::vector<eParticleSystem*> systems = SnowvaleFindGeoms<eParticleSystem>(content);
        // The map drew this frame before the report: each record in the view stands for a chunk of the set's quads.
        const eCameraBins* bins = view.GetBins();
        for (int i = 0; bins != nullptr && i < bins->GetCount(); ++i) {
            const eParticleSystem* system = dcast<const eParticleSystem*>(bins->GetDrawInfo(i).m_pGeom);
            if (system != nullptr && std::find(systems.begin(), systems.end(), system) != systems.end()) {
                const int count = system->GetUpdateInfo()->m_nCount;
                m_quads += count <= kMaxQuads ? count : 0;
            }
        }
        // A set that advanced since the last frame holds its newborn particles at age 0.
        std::set<const eParticleSystemUpdateInfo*> advanced;
        for (const eParticleSystem* system : systems) {
            const eParticleSystemUpdateInfo* info = system->GetUpdateInfo();
            auto last = m_lastAge.find(info);
            const bool moved = last == m_lastAge.end() || last->second != info->m_age;
            m_lastAge[info] = info->m_age;
            if (moved && advanced.insert(info).second) {
                const cArrayBase<eParticle>* particles = system->GetParticles();
                for (int p = 0; p < info->m_nCount; ++p) {
                    m_emitted += (*particles)[p].m_age == 0 ? 1 : 0;
                }
            }
        }
        std::set<const eParticleSystemUpdateInfo*> counted;
        m_alive = 0;
        for (const eParticleSystem* system : systems) {
            if (counted.insert(system->GetUpdateInfo()).second) {
                m_alive += system->GetUpdateInfo()->m_nCount;
            }
        }
    }

    void Report(int frames) override
    {
        std::printf("  particles: %s: %s alive at the last frame, %lld emitted in all, %lld quads drawn in %d frames\n",
                    m_text.c_str(), SnowvaleCount(m_alive, "particle").c_str(), m_emitted, m_quads, frames);
    }

private:
    // One chunk draws at most this many quads.
    static constexpr int kMaxQuads = 16384;

    std::string m_text;
    int m_alive = 0;
    long long m_emitted = 0;
    long long m_quads = 0;
    // The age of each set when last seen.
    std::map<const eParticleSystemUpdateInfo*, cTimeValue> m_lastAge;
};

} // namespace

SnowvaleKind& SnowvaleParticleSystems()
{
    static ParticleSystems s_kind;
    return s_kind;
}
