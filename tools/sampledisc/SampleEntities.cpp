#include "tools/sampledisc/SampleEntities.h"

#include "tools/sampledisc/SampleDynamicModels.h"
#include "tools/sampledisc/SampleEntityLoops.h"
#include "tools/sampledisc/SampleEntityValues.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleWalker.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/sampledisc/SampleSentry.h"
#include "tools/testsupport/EntityWriter.h"

namespace snowsample {

namespace {

using snowtools::ChunkFileWriter;

// The sentry: a stationary controller with the sentry's sets and machine, what the entity looks like coming from
// the entity's geometry. The walker: the walking model and a player biped controller whose one animation set holds the
// walk. Dynamic instances get a block of their own for the entity and all it allocates.
void TemplateData(ChunkFileWriter& w, const char* name, bool walker)
{
    snowtools::EntityTemplateData d;
    d.name = name;
    d.blockSize = 0x2000;
    if (walker) {
        d.geomTemplate.type = static_cast<int16_t>(kDynamicModelTemplateId);
        d.geomTemplate.high = kWalkerModel.high;
        d.geomTemplate.low = kWalkerModel.low;
        d.geomTemplate.name = "Walker";
        snowtools::ControllerTemplateData c;
        c.typeId = snowtools::kPCBipedControllerTemplateTypeId;
        c.kinds = snowtools::PCBipedKinds(false);
        c.animationSets = WriteWalkerAnimationSets;
        d.controllers = {c};
        AddWalkerNumbers(d);
    } else {
        d.blockSize = 0x4000;
        d.controllers = {SentryController()};
        AddGuardEquipment(d);
    }
    snowtools::WriteEntityTemplate(w, d);
}

// An entity of template at x along the banner's row. A sentry wears the banner's template (loaded by the region's
// static instance before its entities); a walker its template's own model.
void EntityData(ChunkFileWriter& w, const char* name, const Guid& tmpl, const char* tmplName, float x, bool banner)
{
    snowtools::EntityData d;
    d.dataWord = kPlacedEntityCategory;
    d.name = name;
    d.templateRef.type = snowtools::kEntityTemplateTypeId;
    d.templateRef.high = tmpl.high;
    d.templateRef.low = tmpl.low;
    d.templateRef.name = tmplName;
    if (banner) {
        d.geomOverride.type = static_cast<int16_t>(kDynamicModelTemplateId);
        d.geomOverride.high = kBannerTemplate.high;
        d.geomOverride.low = kBannerTemplate.low;
        d.geomOverride.name = "Banner";
    }
    d.frame = {x, 6.0f, 0.0f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.model.hasColors = false;
    snowtools::WriteEntity(w, d);
}

} // namespace

void AddSampleEntities(SampleDisc& disc)
{
    disc.PlaceInMap(kMapEntityTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kEntityTemplateTypeId, kWalkerTemplate, "Walker",
                                     [](ChunkFileWriter& data) { TemplateData(data, "Walker", true); }));
    });
    disc.PlaceInMap(kMapEntityTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kEntityTemplateTypeId, kSentryTemplate, "Sentry",
                                     [](ChunkFileWriter& data) { TemplateData(data, "Sentry", false); }));
    });
    struct Placed
    {
        Guid guid;
        const char* name;
        Guid tmpl;
        const char* tmplName;
        float x;
    };
    for (const Placed& p : {Placed{kWalkerA, "WalkerA", kWalkerTemplate, "Walker", -2.0f},
                            Placed{kWalkerB, "WalkerB", kWalkerTemplate, "Walker", 2.0f},
                            Placed{kSentry, "Sentry", kSentryTemplate, "Sentry", 0.0f}}) {
        disc.PlaceInRegion(kRegionEntityGroup, [p](ChunkFileWriter& w) {
            snowtools::RefData ref = Embed(snowtools::kEntityTypeId, p.guid, p.name, [p](ChunkFileWriter& data) {
                EntityData(data, p.name, p.tmpl, p.tmplName, p.x, p.tmpl.low == kSentryTemplate.low);
            });
            ref.memorySize = 0x800;
            snowtools::WriteRef(w, ref);
        });
    }
}

} // namespace snowsample
