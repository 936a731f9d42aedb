/*
 * Builds a small object factory through which tests load sounds and voice-overs from disc.
 * tSoundBank makes two pools and places a tSoundFactory in the first; each load goes through
 * LoadAs to that factory, which has one group for sounds and one for voice-overs. The audio pool
 * is registered with the object pool before the factory exists, and teardown starts with the
 * factory because its memory belongs to a pool.
 */
#include "engine/platform/tests/support/AudioTestClasses.h"

#include "core/files/cReadBlock.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/audio/eSoundDataMap.h"

#include <cstdio>

SNOW_DEFINE_TYPE(tVoiceOver, eSoundData, 722, "VoiceOvers", "vo", cType::kFlagExternal)
SNOW_DEFINE_TYPE(tVoiceOverGroup, cGroup, 721, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(tSoundFactory, cFactory, 720, "SoundFactories", "sfc", cType::kFlagExternal)

bool tVoiceOver::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    return block.CheckVersion<eSoundData>(this, pool, 2);
}

void tVoiceOver::AssignCopy(const cBase* source)
{
    // A source that is not sound data gives null here, and nothing is copied.
    if (const eSoundData* other = dcast<const eSoundData*>(source)) {
        cObject::operator=(*other);
        CopySoundFields(*other);
    }
}

tSoundFactory::tSoundFactory(cBase* owner) : cFactory(owner)
{
    m_groups[kSoundSlot] = static_cast<cGroup*>(eSoundDataGroup::New(GetPool(), this));
    m_groups[kVoiceOverSlot] = static_cast<cGroup*>(tVoiceOverGroup::New(GetPool(), this));
}

tSoundFactory::~tSoundFactory()
{
    // Done here because a virtual call to GetGroups no longer reaches this class once its
    // destructor has ended.
    DeleteGroups();
}

cGroup** tSoundFactory::GetGroups(int* count)
{
    *count = kSlots;
    return m_groups;
}

tSoundBank::tSoundBank(const char* name, unsigned int poolSize, unsigned int audioPoolSize)
{
    m_pPool = new cDynamicMemPool(name, poolSize, 0);
    m_pAudioPool = new cDynamicMemPool("SoundBankAudio", audioPoolSize, 0);
    m_pPool->SetValue(eSoundData::kAudioPoolKey, m_pAudioPool);
    m_pFactory = new (m_pPool) tSoundFactory(nullptr);
    m_pFactory->SetGUID(cGUID(0x50554E44u, 0x42414E4Bu));
    m_pPool->SetOwner(m_pFactory);
}

tSoundBank::~tSoundBank()
{
    delete m_pFactory;
    delete m_pAudioPool;
    delete m_pPool;
}

eSoundData* tSoundBank::LoadAs(const cType* type, const cGUID& guid)
{
    cObject* object = m_pFactory->LoadObject(type, guid, 0, nullptr, false);
    // An object can come back with its not-loaded flag still set; callers get null for that too.
    if (object == nullptr || object->HasFlags(cObject::kFlagNotLoaded)) {
        return nullptr;
    }
    return dcast<eSoundData*>(object);
}

eSoundData* tSoundBank::Load(const cGUID& guid)
{
    return LoadAs(eSoundDataMap::Type(), guid);
}

std::string tSoundBank::SoundPath(const cGUID& guid)
{
    char text[64];
    // Sixteen hex digits follow the seven characters of the folder: (0x50554E44, 1) gives
    // Sounds/50554E4400000001.snd. AudioFixture cuts the digits out by position, so it depends on
    // this layout.
    std::snprintf(text, sizeof(text), "Sounds/%08X%08X.snd", guid.m_high, guid.m_low);
    return text;
}

std::string tSoundBank::MusPath(const cGUID& guid)
{
    char text[64];
    std::snprintf(text, sizeof(text), "Sounds/%08X%08X.mus", guid.m_high, guid.m_low);
    return text;
}
