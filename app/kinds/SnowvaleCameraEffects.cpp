// Camera effects: the effects the game gave the viewports' cameras, their layers' materials and the filtered
// textures those draw, how many draw records viewport 0's view gave them and how often a filter rendered.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureFilter.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eCameraBins.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Describes each camera effect once, then counts how it is used while frames go by. Start builds
// an entry per loaded effect with its finished text. Frame goes back from the entry's handle to
// the live object, adds the draw records that carry its geometry and watches its render target's
// stamp for new filter renderings. Report joins the text and the totals into one line. Start has
// to come first, since the other two work on the list it fills.
class CameraEffects : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_effects.clear();
        const eCamera& camera = content.GetCamera();
        content.ForEach<eCameraEffect>([this, &camera](const eCameraEffect& effect) {
            bool shown = false;
            // An effect counts as shown only if the camera's permanent list holds this very
            // object; the handles are compared by address.
            for (const cHandleT<eCameraEffect>& permanent : camera.m_effects.m_permanent) {
                shown = shown || permanent.Get() == &effect;
            }
            // Only the first layer, its material's first texture and that texture's first filter
            // are followed. A missing link gives null, and the text is then built from what was
            // found.
            const eCameraEffectLayer* layer = effect.m_layers.GetSize() > 0 ? effect.m_layers[0] : nullptr;
            const eMaterial* material = layer != nullptr ? layer->m_material.Get() : nullptr;
            const eFilteredTexture* filtered =
                material != nullptr ? dcast<const eFilteredTexture*>(material->m_textures[0].Get()) : nullptr;
            std::string text = SnowvaleQuoted(&effect) + " (" + SnowvaleCount(effect.m_layers.GetSize(), "layer") +
                               ", material " + SnowvaleQuoted(material);
            if (filtered != nullptr) {
                const eTextureFilter* filter = filtered->m_filters.GetSize() > 0 ? filtered->m_filters[0] : nullptr;
                const eRenderTarget* target = filtered->m_target.Get();
                text += " over " + SnowvaleTexture(filtered) + ", a filter of " +
                        SnowvaleTexture(filter != nullptr ? filter->m_source.Get() : nullptr) + " into " +
                        (target != nullptr ? SnowvaleFormat("%d x %d ", target->m_nWidth, target->m_nHeight) : "") +
                        SnowvaleTexture(target);
            } else if (material != nullptr) {
                text += " over " + SnowvaleTexture(material->m_textures[0].Get());
            }
            // Closes the bracket opened after the effect's name, so both branches above must leave
            // it open.
            text += shown ? ") on viewport 0's camera" : ") on no camera";
            // The zeros are records, frames, filters and stamp, in the order Effect declares them.
            // With the stamp at 0, a target this texture has already stamped otherwise counts as
            // one rendering at the first frame.
            m_effects.push_back({cHandleT<eCameraEffect>(&effect), text, 0, 0, 0, 0});
        });
        m_frames = 0;
        return !m_effects.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView& view) override
    {
        ++m_frames;
        const eCameraBins* bins = view.GetBins();
        for (Effect& effect : m_effects) {
            const eCameraEffect* object = effect.effect.Get();
            // An effect that is gone keeps its totals and its line, as the text was copied at
            // Start.
            if (object == nullptr) {
                continue;
            }
            int records = 0;
            // Without bins the loop is skipped and records stays 0, but the filter check below
            // still runs. Three matching records in one frame add 3 to records and 1 to frames.
            for (int i = 0; bins != nullptr && i < bins->GetCount(); ++i) {
                records += bins->GetDrawInfo(i).m_pGeom == &object->m_geom ? 1 : 0;
            }
            effect.records += records;
            effect.frames += records > 0 ? 1 : 0;
            // A filter that rendered since the last frame left a new stamp, its texture's, on the target.
            const eCameraEffectLayer* layer = object->m_layers.GetSize() > 0 ? object->m_layers[0] : nullptr;
            const eMaterial* material = layer != nullptr ? layer->m_material.Get() : nullptr;
            const eTexture* texture = material != nullptr ? material->m_textures[0].Get() : nullptr;
            const eFilteredTexture* filtered = dcast<const eFilteredTexture*>(texture);
            const eRenderTarget* target = filtered != nullptr ? filtered->m_target.Get() : nullptr;
            // The target must still name this texture as its owner, otherwise the stamp tells of
            // another texture's rendering. Several renderings between two frames count once,
            // because only the latest stamp is seen.
            if (target != nullptr && target->m_owner.Get() == filtered && target->m_nStamp != effect.stamp) {
                effect.stamp = target->m_nStamp;
                ++effect.filters;
            }
        }
    }

    void Report(int) override
    {
        std::string line;
        for (const Effect& effect : m_effects) {
            line += (line.empty() ? "" : "; ") + effect.text +
                    SnowvaleFormat(": %d records in %d of %d frames, the filter rendered %d times", effect.records,
                                   effect.frames, m_frames, effect.filters);
        }
        std::printf("  camera effect: %s\n", line.c_str());
    }

private:
    struct Effect
    {
        cHandleT<eCameraEffect> effect;
        std::string text;
        int records;
        int frames;
        int filters;
        unsigned int stamp;
    };

    std::vector<Effect> m_effects;
    // Frames since Start, the shared "of %d frames" figure for all effects.
    int m_frames = 0;
};

} // namespace

SnowvaleKind& SnowvaleCameraEffects()
{
    static CameraEffects s_kind;
    return s_kind;
}
