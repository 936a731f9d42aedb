#include "engine/world/scene/eWorld.h"

#include "engine/world/geometry/eGeom.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSound.h"
#include "math/mOCS.h"

eRoom* eWorld::GetRoomFromPos(const eRoom*, const mVec3&) const
{
    return nullptr;
}

void eWorld::AddBinGeom(eGeom* geom, eWorldGeomBin bin)
{
    eGeom::AppendToList(m_pGeomBins[bin], geom);
}

void eWorld::RemoveBinGeom(eGeom* geom, eWorldGeomBin bin)
{
    eGeom::RemoveFromList(m_pGeomBins[bin], geom);
}

void eWorld::UpdateGeomLocation(eGeom* geom)
{
    if (IsLocked()) {
        return;
    }
    if ((geom->GetGeomFlags() & eGeom::kGeomWorldBin) != 0) {
        RemoveBinGeom(geom, kGeomBin2);
        AddBinGeom(geom, kGeomBin2);
        return;
    }
    const mOCS& frame = geom->GetLocalToWorld();
    const float radius = geom->GetRadius();
    if (radius <= 0.0f) {
        return;
    }
    // No rooms yet: every placed geometry is unplaced, kept with a margin so small moves stay put.
    geom->m_placement = mSphere(frame.origin, radius + 2.0f);
    if (!geom->IsListed() && (geom->GetGeomFlags() & eGeom::kGeomActive) != 0) {
        eGeom::AppendToList(m_pUnplacedGeom, geom);
    }
}

eWorld::~eWorld()
{
    while (m_pFirstSound != nullptr) {
        RemoveSound(m_pFirstSound);
    }
}

bool eWorld::IsListed(const eSound* sound) const
{
    return sound->GetPrevInWorld() != nullptr || m_pFirstSound == sound;
}

void eWorld::AddSound(eSound* sound)
{
    if (sound == nullptr || IsListed(sound)) {
        return;
    }
    sound->SetWorldLinks(nullptr, m_pFirstSound);
    if (m_pFirstSound != nullptr) {
        m_pFirstSound->SetWorldLinks(sound, m_pFirstSound->GetNextInWorld());
    }
    m_pFirstSound = sound;
}

void eWorld::RemoveSound(eSound* sound)
{
    if (sound == nullptr || !IsListed(sound)) {
        return;
    }
    eSound* previous = sound->GetPrevInWorld();
    eSound* next = sound->GetNextInWorld();
    if (previous != nullptr) {
        previous->SetWorldLinks(previous->GetPrevInWorld(), next);
    } else {
        m_pFirstSound = next;
    }
    if (next != nullptr) {
        next->SetWorldLinks(previous, next->GetNextInWorld());
    }
    sound->SetWorldLinks(nullptr, nullptr);
}

int eWorld::CullSounds(int listenerCount, const mOCS* listeners, int capacity, eSound** out) const
{
    if (listenerCount <= 0 || listeners == nullptr) {
        return 0;
    }
    int count = 0;
    eSound* sound = m_pFirstSound;
    while (sound != nullptr && count < capacity) {
        // Releasing a channel may switch the emitter off and so take it out of the list.
        eSound* next = sound->GetNextInWorld();
        const eSoundData* data = sound->m_soundData.Get();
        bool inRange = false;
        if (data != nullptr && data->m_fMaxDistance > 0.0f) {
            for (int i = 0; i < listenerCount && !inRange; ++i) {
                inRange = sound->m_position.Distance(listeners[i].origin) <= data->m_fMaxDistance;
            }
        }
        if (inRange) {
            out[count++] = sound;
        } else if (sound->m_nChannel != -1 && eAudio::IsPlayingSound(sound->m_nChannel)) {
            sound->Stop();
        }
        sound = next;
    }
    return count;
}

namespace {
// The audio layer reaches the emitter lists through these.
struct eWorldSoundHooksInstaller
{
    eWorldSoundHooksInstaller()
    {
        eSound::s_worldHooks.addSound = [](eWorld* world, eSound* sound) { world->AddSound(sound); };
        eSound::s_worldHooks.removeSound = [](eWorld* world, eSound* sound) { world->RemoveSound(sound); };
        eSound::s_worldHooks.cullSounds = [](const eWorld* world, int listenerCount, const mOCS* listeners,
                                             int capacity, eSound** out) {
            return world->CullSounds(listenerCount, listeners, capacity, out);
        };
    }
} s_installer;
} // namespace
