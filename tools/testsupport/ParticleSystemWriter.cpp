/*
 * Serialises particle system data into nested, versioned blocks through a ChunkFileWriter. The
 * calls pass bare values, so their order is the layout: moving, adding or dropping one shifts what
 * follows it. The template's version both goes into the block header and selects the optional
 * fields, which keeps the two in step.
 */
#include "tools/testsupport/ParticleSystemWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

std::size_t WriteParticleSystemTemplate(ChunkFileWriter& w, const ParticleSystemTemplateData& d)
{
    // Only the outer block's offset is returned. The geometry block closes before the fade is
    // written because the fade belongs to the block around it.
    const std::size_t lead = w.BeginBlock(d.version);
    w.BeginBlock(d.baseVersion);
    w.BeginBlock(d.geomVersion);
    WriteObjectPart(w, d.name);
    w.EndBlock();
    w.F32(d.fade);
    w.EndBlock();
    w.U8(d.localSpace);
    w.U8(d.sharedSimulation);
    w.S32(d.maxParticles);
    w.S32(d.emissionDuration);
    w.Vec3(d.emissionBox[0], d.emissionBox[1], d.emissionBox[2]);
    WriteRef(w, d.material);
    w.U8(d.textureAnimation);
    w.U8(d.randomStartFrame);
    w.S32(d.atlasColumns);
    w.S32(d.atlasRows);
    w.S32(d.frameRate);
    w.S32(d.firstFrame);
    w.S32(d.lastFrame);
    w.S32(d.orientation);
    w.U8(d.alignToVelocity);
    w.F32(d.reserved);
    w.F32(d.stretchScale);
    w.F32(d.minStretch);
    w.F32(d.maxStretch);
    w.S32(d.lifetime);
    w.F32(d.lifetimeTolerance);
    w.S32(d.emissionRate);
    w.F32(d.emissionRateTolerance);
    w.F32(d.headingSpread);
    w.F32(d.pitchSpread);
    w.F32(d.gravityScale);
    w.F32(d.windScale);
    w.F32(d.startSpeed);
    w.F32(d.speedTolerance);
    w.F32(d.endSpeed);
    w.F32(d.maxSpeed);
    w.U8(d.randomStartAngle);
    w.F32(d.spinRate);
    w.F32(d.spinTolerance);
    w.S32(d.spinDirection);
    w.S32(d.blinkPeriod);
    w.S32(d.blinkRamp);
    w.U32(d.startColour);
    w.U32(d.endColour);
    w.F32(d.startSize);
    w.F32(d.sizeTolerance);
    w.F32(d.endSize);
    // Version 5 goes straight from the end size to the fade-in time; version 6 puts the aspect
    // between them.
    if (d.version >= 6) {
        w.F32(d.aspect);
    }
    w.S32(d.fadeInTime);
    w.S32(d.fadeOutTime);
    w.U8(d.turbulenceEnabled);
    w.Vec3(d.turbulence[0], d.turbulence[1], d.turbulence[2]);
    w.S32(d.turbulencePeriod);
    w.U8(d.attractorEnabled);
    w.F32(d.attractorRate);
    w.Vec3(d.attractorPosition[0], d.attractorPosition[1], d.attractorPosition[2]);
    // A version 6 block ends with the attractor position.
    if (d.version >= 7) {
        w.F32(d.nearDistance);
    }
    w.EndBlock();
    return lead;
}

void WriteParticleSystem(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    // The inner blocks stay at version 1 whatever the parameter says.
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

} // namespace snowtools
