#include "tools/sampledisc/SampleSurfaces.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/SurfaceWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// Contacts between snow and wood: little bounce, enough friction that a crate does not slide off a slope.
void Table(ChunkFileWriter& w)
{
    snowtools::SurfacePropertyTableData d;
    d.name = "Materials";
    d.properties = {{"Snow", 0}, {"Wood", 1}};
    snowtools::SurfacePairData snowOnSnow{0.0f, 0.3f, 0.1f, 0.01f};
    snowtools::SurfacePairData woodOnSnow{0.1f, 0.6f, 0.1f, 0.01f};
    snowtools::SurfacePairData woodOnWood{0.2f, 0.5f, 0.1f, 0.01f};
    d.rows = {{snowOnSnow, woodOnSnow}, {woodOnWood}};
    snowtools::WriteSurfacePropertyTable(w, d);
}

// A game surface: the engine surface's block, then its touch event (version 2 carries only that one). A surface
// of a property gets its contact values from the table; one without (-1) touches nothing solidly.
void Surface(ChunkFileWriter& w, const char* name, uint32_t colour, int property = -1)
{
    w.BeginBlock(2);
    snowtools::SurfaceData surface;
    surface.name = name;
    surface.colour = colour;
    if (property >= 0) {
        surface.table = Embed(snowtools::kSurfacePropertyTableTypeId, kSurfaceTable, "Materials", Table);
        surface.propertyIndex = static_cast<uint32_t>(property);
    }
    snowtools::WriteSurface(w, surface);
    snowtools::EmptyEvent(w);
    w.EndBlock();
}

} // namespace

snowtools::RefData SnowSurface()
{
    return Embed(kGameSurfaceId, kSnowSurface, "Snow", [](ChunkFileWriter& w) { Surface(w, "Snow", 0xFFF0F4FFu, 0); });
}

snowtools::RefData QuadSurfaces()
{
    return Embed(kSurfaceSetId, kQuadSurfaces, "QuadSurfaces", [](ChunkFileWriter& w) {
        snowtools::WriteSurfaceSet(w, "QuadSurfaces",
                                   {Embed(kGameSurfaceId, kStoneSurface, "Stone",
                                          [](ChunkFileWriter& s) { Surface(s, "Stone", 0xFF808080u); })});
    });
}

snowtools::RefData CrateSurfaces()
{
    return Embed(kSurfaceSetId, kCrateSurfaces, "CrateSurfaces", [](ChunkFileWriter& w) {
        snowtools::WriteSurfaceSet(w, "CrateSurfaces",
                                   {Embed(kGameSurfaceId, kWoodSurface, "Wood",
                                          [](ChunkFileWriter& s) { Surface(s, "Wood", 0xFF906030u, 1); })});
    });
}

} // namespace snowsample
