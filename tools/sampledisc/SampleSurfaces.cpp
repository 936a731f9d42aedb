#include "tools/sampledisc/SampleSurfaces.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/SurfaceWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// A game surface: the engine surface's block, then its touch event (version 2 carries only that one).
void Surface(ChunkFileWriter& w, const char* name, uint32_t colour)
{
    w.BeginBlock(2);
    snowtools::SurfaceData surface;
    surface.name = name;
    surface.colour = colour;
    snowtools::WriteSurface(w, surface);
    snowtools::EmptyEvent(w);
    w.EndBlock();
}

} // namespace

snowtools::RefData SnowSurface()
{
    return Embed(kGameSurfaceId, kSnowSurface, "Snow", [](ChunkFileWriter& w) { Surface(w, "Snow", 0xFFF0F4FFu); });
}

snowtools::RefData QuadSurfaces()
{
    return Embed(kSurfaceSetId, kQuadSurfaces, "QuadSurfaces", [](ChunkFileWriter& w) {
        snowtools::WriteSurfaceSet(w, "QuadSurfaces",
                                   {Embed(kGameSurfaceId, kStoneSurface, "Stone",
                                          [](ChunkFileWriter& s) { Surface(s, "Stone", 0xFF808080u); })});
    });
}

} // namespace snowsample
