/*
 * Holds, loads, copies and resets the settings of a particle effect, along with the single
 * particle set its instances show under shared simulation. The constructor supplies defaults, Read
 * replaces them in file order and ends in Reset, which sizes the shared set from them and forces
 * the settings that sharing needs. AssignCopy instead takes settings and run-time state as they
 * stand, without a Reset. Code that changes the particle limit, the shared flag or the attractor
 * position directly needs a Reset before the shared set follows. A new setting belongs in the
 * constructor, in Read behind a version test, and in CopySettings.
 */
#include "engine/model/eParticleSystemTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/model/eParticleSystem.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eHandleVisit.h"

SNOW_DEFINE_TYPE(eParticleSystemTemplate, eDynamicGeomTemplate, 49)

namespace {

// The settings' file forms: three floats, a tick count, a 0xAARRGGBB word.
bool ReadVec(cReadBlock& block, mVec3* v)
{
    // The parts go into locals first, so a block that ends midway leaves the target vector as it
    // was.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (!block.Read(x) || !block.Read(y) || !block.Read(z)) {
        return false;
    }
    v->Set(x, y, z);
    return true;
}

bool ReadTime(cReadBlock& block, cTimeValue* time)
{
    // A failed read leaves the target time unchanged.
    int ticks = 0;
    if (!block.Read(ticks)) {
        return false;
    }
    *time = cTimeValue(ticks);
    return true;
}

bool ReadColor(cReadBlock& block, eColor* color)
{
    // The word is read whole, so the colour is either replaced entirely or not touched.
    unsigned int word = 0;
    if (!block.Read(word)) {
        return false;
    }
    *color = eColor(word);
    return true;
}

mVec3 Zero()
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    // The fourth component is set by hand, so the default vectors are zero throughout and copy
    // with a known value.
    v.w = 0.0f;
    return v;
}

} // namespace

// Start and end values of speed, size and colour are equal, so a default particle looks the same
// from birth to expiry until a setting says otherwise. The shared radius of -1 means that no
// extent has been measured yet.
eParticleSystemTemplate::eParticleSystemTemplate(cBase* owner)
    : eDynamicGeomTemplate(owner), m_fNearDistance(0.0f), m_bSharedSimulation(false), m_bLocalSpace(false),
      m_nMaxParticles(10), m_emissionDuration(0), m_emissionBox(Zero()), m_fGravityScale(0.0f), m_fWindScale(0.0f),
      m_bTextureAnimation(false), m_bRandomStartFrame(false), m_nAtlasColumns(1), m_nAtlasRows(1), m_nFrameRate(1),
      m_nFirstFrame(0), m_nLastFrame(0), m_bAttractorEnabled(false), m_fAttractorRate(0.0f),
      m_attractorPosition(Zero()), m_nOrientation(kFacingCamera), m_bAlignToVelocity(false), m_fReserved(90.0f),
      m_fStretchScale(1.0f), m_fMinStretch(0.1f), m_fMaxStretch(10.0f), m_lifetime(1200), m_fLifetimeTolerance(0.0f),
      m_nEmissionRate(30), m_fEmissionRateTolerance(0.0f), m_fHeadingSpread(180.0f), m_fPitchSpread(90.0f),
      m_fStartSpeed(1.0f), m_fEndSpeed(1.0f), m_fSpeedTolerance(0.0f), m_fMaxSpeed(1.0f), m_bRandomStartAngle(false),
      m_fSpinRate(0.0f), m_fSpinTolerance(0.0f), m_nSpinDirection(2), m_blinkPeriod(0), m_blinkRamp(0),
      m_startColor(0xFFFFFFFFu), m_endColor(0xFFFFFFFFu), m_fStartSize(1.0f), m_fEndSize(1.0f), m_fSizeTolerance(0.0f),
      m_fAspect(1.0f), m_fadeInTime(0), m_fadeOutTime(0), m_bTurbulenceEnabled(false), m_turbulence(Zero()),
      m_turbulencePeriod(0), m_fSharedRadius(-1.0f), m_nSharedUpdateFrame(0)
{
    // Particles fade out nearer than other dynamic geometry.
    m_fFadeDistance = 300.0f;
}

eParticleSystemTemplate::~eParticleSystemTemplate()
{
    m_sharedParticles.RemoveAll();
}

bool eParticleSystemTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 7);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so the base block is not read from an unknown layout. Skipping
    // to the block's end lets the caller go on with whatever follows it in the file.
    if (version < 5 || version > 7 || !eDynamicGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The chain is the file layout, so its order must not change, and it differs from the member
    // order in places: the speed tolerance comes before the end speed. The first failed read stops
    // everything after it. Settings read up to then keep their new values, so a short block leaves
    // a mix of new and old, with no Reset.
    bool ok = block.Read(m_bLocalSpace) && block.Read(m_bSharedSimulation) && block.Read(m_nMaxParticles) &&
              ReadTime(block, &m_emissionDuration) && ReadVec(block, &m_emissionBox);
    if (ok) {
        // The handle is emptied first, so the previous material is not kept by accident. Its read
        // gives no result here; the reads that follow and the position test at the end have to
        // reveal a block that ran out.
        m_material = cHandleT<eMaterial>();
        m_material.Read(block, pool);
    }
    ok = ok && block.Read(m_bTextureAnimation) && block.Read(m_bRandomStartFrame) && block.Read(m_nAtlasColumns) &&
         block.Read(m_nAtlasRows) && block.Read(m_nFrameRate) && block.Read(m_nFirstFrame) &&
         block.Read(m_nLastFrame) && block.Read(m_nOrientation) && block.Read(m_bAlignToVelocity) &&
         block.Read(m_fReserved) && block.Read(m_fStretchScale) && block.Read(m_fMinStretch) &&
         block.Read(m_fMaxStretch) && ReadTime(block, &m_lifetime) && block.Read(m_fLifetimeTolerance) &&
         block.Read(m_nEmissionRate) && block.Read(m_fEmissionRateTolerance) && block.Read(m_fHeadingSpread) &&
         block.Read(m_fPitchSpread) && block.Read(m_fGravityScale) && block.Read(m_fWindScale) &&
         block.Read(m_fStartSpeed) && block.Read(m_fSpeedTolerance) && block.Read(m_fEndSpeed) &&
         block.Read(m_fMaxSpeed) && block.Read(m_bRandomStartAngle) && block.Read(m_fSpinRate) &&
         block.Read(m_fSpinTolerance) && block.Read(m_nSpinDirection) && ReadTime(block, &m_blinkPeriod) &&
         ReadTime(block, &m_blinkRamp) && ReadColor(block, &m_startColor) && ReadColor(block, &m_endColor) &&
         block.Read(m_fStartSize) && block.Read(m_fSizeTolerance) && block.Read(m_fEndSize);
    // A version 5 block leaves the aspect as it is, which on a newly made template is 1: square
    // quads.
    if (ok && version >= 6) {
        ok = block.Read(m_fAspect);
    }
    ok = ok && ReadTime(block, &m_fadeInTime) && ReadTime(block, &m_fadeOutTime) && block.Read(m_bTurbulenceEnabled) &&
         ReadVec(block, &m_turbulence) && ReadTime(block, &m_turbulencePeriod) && block.Read(m_bAttractorEnabled) &&
         block.Read(m_fAttractorRate) && ReadVec(block, &m_attractorPosition);
    // Blocks before version 7 leave the near distance alone; on a newly made template it is 0, so
    // there is no near limit.
    if (ok && version >= 7) {
        ok = block.Read(m_fNearDistance);
    }
    // Reads can succeed and still have run beyond the block, so the position is tested too before
    // the settings are accepted.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // This has to follow the last read: Reset depends on the particle limit, the shared flag and
    // the attractor position, and may overwrite the duration and local space flag just loaded. It
    // has already run if Finish then reports failure.
    Reset(pool, false);
    return block.Finish();
}

void eParticleSystemTemplate::Reset(cMemPool*, bool)
{
    // A count the pool cannot hold leaves the set as it was; the updates never pass its real size.
    m_sharedParticles.SetSize(m_bSharedSimulation ? m_nMaxParticles : 0, eParticle());
    // The attractor starts from the setting, so the position must be loaded before this call.
    m_sharedInfo.Clear(m_attractorPosition);
    // One set is drawn at many places, so its particles cannot hold world positions. The forced
    // values replace the settings themselves: clearing the shared flag later does not bring the
    // old ones back.
    if (m_bSharedSimulation) {
        m_emissionDuration = 0;
        m_bLocalSpace = true;
    }
}

// Copies settings only; the shared set and its bookkeeping are left to AssignCopy. The list is
// kept by hand, so a setting left out of it would silently keep its old value in every copy.
void eParticleSystemTemplate::CopySettings(const eParticleSystemTemplate& other)
{
    m_fNearDistance = other.m_fNearDistance;
    m_bSharedSimulation = other.m_bSharedSimulation;
    m_bLocalSpace = other.m_bLocalSpace;
    m_nMaxParticles = other.m_nMaxParticles;
    m_emissionDuration = other.m_emissionDuration;
    m_emissionBox = other.m_emissionBox;
    m_fGravityScale = other.m_fGravityScale;
    m_fWindScale = other.m_fWindScale;
    m_material = other.m_material;
    m_bTextureAnimation = other.m_bTextureAnimation;
    m_bRandomStartFrame = other.m_bRandomStartFrame;
    m_nAtlasColumns = other.m_nAtlasColumns;
    m_nAtlasRows = other.m_nAtlasRows;
    m_nFrameRate = other.m_nFrameRate;
    m_nFirstFrame = other.m_nFirstFrame;
    m_nLastFrame = other.m_nLastFrame;
    m_bAttractorEnabled = other.m_bAttractorEnabled;
    m_fAttractorRate = other.m_fAttractorRate;
    m_attractorPosition = other.m_attractorPosition;
    m_nOrientation = other.m_nOrientation;
    m_bAlignToVelocity = other.m_bAlignToVelocity;
    m_fReserved = other.m_fReserved;
    m_fStretchScale = other.m_fStretchScale;
    m_fMinStretch = other.m_fMinStretch;
    m_fMaxStretch = other.m_fMaxStretch;
    m_lifetime = other.m_lifetime;
    m_fLifetimeTolerance = other.m_fLifetimeTolerance;
    m_nEmissionRate = other.m_nEmissionRate;
    m_fEmissionRateTolerance = other.m_fEmissionRateTolerance;
    m_fHeadingSpread = other.m_fHeadingSpread;
    m_fPitchSpread = other.m_fPitchSpread;
    m_fStartSpeed = other.m_fStartSpeed;
    m_fEndSpeed = other.m_fEndSpeed;
    m_fSpeedTolerance = other.m_fSpeedTolerance;
    m_fMaxSpeed = other.m_fMaxSpeed;
    m_bRandomStartAngle = other.m_bRandomStartAngle;
    m_fSpinRate = other.m_fSpinRate;
    m_fSpinTolerance = other.m_fSpinTolerance;
    m_nSpinDirection = other.m_nSpinDirection;
    m_blinkPeriod = other.m_blinkPeriod;
    m_blinkRamp = other.m_blinkRamp;
    m_startColor = other.m_startColor;
    m_endColor = other.m_endColor;
    m_fStartSize = other.m_fStartSize;
    m_fEndSize = other.m_fEndSize;
    m_fSizeTolerance = other.m_fSizeTolerance;
    m_fAspect = other.m_fAspect;
    m_fadeInTime = other.m_fadeInTime;
    m_fadeOutTime = other.m_fadeOutTime;
    m_bTurbulenceEnabled = other.m_bTurbulenceEnabled;
    m_turbulence = other.m_turbulence;
    m_turbulencePeriod = other.m_turbulencePeriod;
}

void eParticleSystemTemplate::AssignCopy(const cBase* source)
{
    const eParticleSystemTemplate* other = dcast<const eParticleSystemTemplate*>(source);
    // A source of another type, or the template itself, changes nothing.
    if (other == nullptr || other == this) {
        return;
    }
    // The base part is assigned separately, since CopySettings covers only the members this class
    // declares.
    eDynamicGeomTemplate::operator=(*other);
    CopySettings(*other);
    // Storage from this template's own pool: cArray allocates from the pool that holds the array.
    m_sharedParticles = other->m_sharedParticles;
    // The live count is copied as it is, even if the array could not get its storage;
    // FillVertChunk limits its count to the array's size for that case.
    m_sharedInfo = other->m_sharedInfo;
    m_fSharedRadius = other->m_fSharedRadius;
    // Taking the frame along with the particles keeps the copy's state consistent: a set already
    // advanced in this video frame is still marked as such.
    m_nSharedUpdateFrame = other->m_nSharedUpdateFrame;
}

void eParticleSystemTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // The material is reported with this template as its referrer, while the base part keeps the
    // referrer passed in. Another handle added to the class needs its own visit here.
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

const cType* eParticleSystemTemplate::GetInstanceType() const
{
    // This ties the template to the class that reads its settings and, when sharing, its particle
    // set.
    return eParticleSystem::Type();
}
