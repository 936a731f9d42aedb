// Reads arbitrary bytes as the animation records: a configuration, a configuration set, the four
// animation events, a timed event, a sound configuration and a rumble configuration. The first byte
// chooses the reader of each of up to three blocks in a row; the harness writes the file header. A
// configuration that reads is copied, visited and played through a bare entity's transition step and
// frame events over a looping and a once-playing clip; a rumble configuration rumbles player 0.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eModelAnimationState.h"
#include "engine/platform/input/eInputJoystick.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/players/gcPlayer.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The two clips the configurations play over, made once outside the pool.
eAnimation* Clip(bool looping)
{
    static eAnimation* clips[2] = {};
    eAnimation*& clip = clips[looping ? 1 : 0];
    if (clip == nullptr) {
        clip = new eAnimation(nullptr);
        clip->SetGUID(cGUID(0x0A11, looping ? 2 : 1));
        Check(cManager::Add(clip));
        clip->m_nLength = looping ? 97 : 60;
        clip->m_bLooping = looping;
    }
    return clip;
}

// A configuration's life on a bare entity: started, then frames across its clip's end.
void Play(gcEntity& entity, const gcEntityAnimationConfig& config)
{
    for (bool looping : {true, false}) {
        const gcEntityAnimationConfig* current = nullptr;
        const gcEntityAnimationConfig* next = &config;
        Check(entity.UpdateAnimationState(10, current, next, nullptr, nullptr, nullptr, 0) == 0);
        Check(current == &config);
        eModelAnimationState state;
        state.Reset();
        state.m_animation = cHandleT<eAnimation>(Clip(looping));
        for (int position = 0; position < 130; position += 13) {
            state.SetTime(position);
            entity.UpdateAnimationState(13, current, next, &state, nullptr, nullptr, 0);
            entity.ApplyAnimationUpdateEvents(current, &state, 13);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("animationconfig");
    static cDynamicMemPool pool("AnimationConfigFuzz", 0x200000, 0);
    static const bool clips = Clip(true) != nullptr && Clip(false) != nullptr;
    Check(clips);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if (!FuzzWriteDataFile(disc, "/Entities/fuzz.ent", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Entities/fuzz.ent", mode, 6, pool, [&](int kind, cFile& file) {
        auto* entity = new (&pool) gcEntity(nullptr);
        Check(entity != nullptr);
        switch (kind) {
        case 0: {
            auto* config = new (&pool) gcEntityAnimationConfig(nullptr);
            if (config != nullptr && config->Read(file, &pool)) {
                auto* copy = static_cast<gcEntityAnimationConfig*>(config->Copy(&pool, nullptr));
                if (copy != nullptr) {
                    Check(copy->m_sounds.GetSize() == config->m_sounds.GetSize());
                    Check(copy->m_timedEvents.GetSize() == config->m_timedEvents.GetSize());
                    copy->VisitReferences(0, nullptr, nullptr, nullptr, 0);
                    Play(*entity, *copy);
                }
                delete copy;
            }
            delete config;
            break;
        }
        case 1: {
            auto* set = new (&pool) gcEntityAnimationConfigSet(nullptr);
            if (set != nullptr && set->Read(file, &pool)) {
                for (int i = 0; i < set->GetSize(); ++i) {
                    if (const gcEntityAnimationConfig* config = set->Get(i)) {
                        Play(*entity, *config);
                    }
                }
            }
            delete set;
            break;
        }
        case 2: {
            auto* events = new (&pool) gcAnimationEvents(nullptr);
            if (events != nullptr) {
                (void)events->Read(file, &pool);
            }
            delete events;
            break;
        }
        case 3: {
            auto* event = new (&pool) gcAnimationEvent(nullptr);
            if (event != nullptr) {
                (void)event->Read(file, &pool);
            }
            delete event;
            break;
        }
        case 4: {
            auto* sound = new (&pool) gcEntitySoundConfig(nullptr);
            if (sound != nullptr) {
                (void)sound->Read(file, &pool);
            }
            delete sound;
            break;
        }
        default: {
            auto* rumble = new (&pool) gcEntityRumbleConfig(nullptr);
            if (rumble != nullptr && rumble->Read(file, &pool)) {
                gcPlayer* player = gcPlayer::Get(0);
                player->SetControllerId(0);
                entity->CalcRumble(rumble, player);
                eInputJoystick::s_state[0].m_rumbleIntensity = 0.0f;
            }
            delete rumble;
            break;
        }
        }
        delete entity;
    });
    return 0;
}
