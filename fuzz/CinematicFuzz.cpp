// Reads arbitrary bytes as cinematic data and as the playing runs' save record.
//
// Input: a mode byte, then the payload. With bit 7 clear the payload is a data file (the harness writes its
// header) of up to three blocks, each read, as the mode chooses, as a cinematic, a cinematic event, an external
// cinematic or a voice-over; a cinematic that reads (or the one an external cinematic embeds) is then played
// to its end. With bit 7 set the payload is the runs' save record, read over one playing run; the restored runs
// are updated and stopped. Everything read or made is freed again.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcExternalCinematic.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcReplicationVisitor.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

cDynamicMemPool& Instances()
{
    static cDynamicMemPool pool("Dynamic Instances", 0x10000, 0);
    return pool;
}

// Plays cinematic to its end in steps of a fifth of a second, then stops whatever still plays.
void PlayOut(gcCinematic* cinematic)
{
    auto* run = static_cast<gcCinematicInstance*>(gcCinematicInstance::New(&Instances(), cinematic));
    if (run == nullptr || !run->Play(cHandle(), 0.5f, true)) {
        return;
    }
    for (int i = 0; i < 200 && gcCinematicInstance::s_pFirstActive != nullptr; ++i) {
        gcCinematicInstance::UpdateAll(120);
    }
    while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
        instance->Stop(false);
    }
}

// The cinematics that save records name by key: made once, each in a group so that it has a handle.
struct Stage
{
    cDynamicMemPool kept{"CinematicFuzzKept", 0x20000, 0};
    gcGame game;
    gcCinematicGroup* group = nullptr;

    Stage()
    {
        gcGame::s_pGame = &game;
        game.m_pDynamicInstancesPool = &Instances();
        group = new (&kept) gcCinematicGroup(nullptr);
        Check(group != nullptr);
        const int times[2][3] = {{0, 300, 900}, {600, 600, 1200}};
        for (unsigned int c = 0; c < 2; ++c) {
            auto* cinematic = new (&kept) gcCinematic(group);
            Check(cinematic != nullptr && group->AddObject(cinematic, cGUID(0xC1, c + 1), false, false));
            cinematic->AddFlags(cObject::kFlagLoaded);
            cinematic->m_events.SetSize(3);
            for (int i = 0; i < 3; ++i) {
                auto* event = new (&kept) gcCinematicEvent(cinematic);
                Check(event != nullptr);
                event->m_time = times[c][i];
                cinematic->m_events[i] = event;
            }
        }
    }
};

void RestoreRuns(Stage& stage, const uint8_t* data, size_t size)
{
    // One run plays already: the restore stops it first.
    auto* playing = static_cast<gcCinematic*>(stage.group->GetFirstObject());
    auto* run = static_cast<gcCinematicInstance*>(gcCinematicInstance::New(&Instances(), playing));
    Check(run != nullptr && run->Play(cHandle(), 0.0f, false));
    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor reader(&in);
    gcCinematicInstance::MemCardReplicate(reader);
    for (int i = 0; i < 50 && gcCinematicInstance::s_pFirstActive != nullptr; ++i) {
        gcCinematicInstance::UpdateAll(60);
    }
    // What survives is written back without trouble.
    unsigned char buffer[1024];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    gcCinematicInstance::MemCardReplicate(writer);
    while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
        instance->m_chainedCinematic = cHandle();
        instance->Stop(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("cinematic");
    static cDynamicMemPool pool("CinematicFuzz", 0x100000, 0);
    static Stage stage;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    gcGame::s_pGame = &stage.game;
    if ((mode & 0x80) != 0) {
        RestoreRuns(stage, data + 1, size - 1);
        Check(Instances().GetAllocator()->GetUsedSize() == 0);
        return 0;
    }
    if (!FuzzWriteDataFile(disc, "/Cinematics/fuzz.cin", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Cinematics/fuzz.cin", mode, 4, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            auto* cinematic = new (&pool) gcCinematic(nullptr);
            if (cinematic != nullptr && cinematic->Read(file, &pool)) {
                PlayOut(cinematic);
            }
            delete cinematic;
            break;
        }
        case 1: {
            auto* event = new (&pool) gcCinematicEvent(nullptr);
            if (event != nullptr && event->Read(file, &pool)) {
                cBase* copy = gcCinematicEvent::New(&pool, nullptr);
                if (copy != nullptr) {
                    copy->AssignCopy(event);
                }
                delete copy;
            }
            delete event;
            break;
        }
        case 2: {
            auto* external = new (&pool) gcExternalCinematic(nullptr);
            if (external != nullptr && external->Read(file, &pool)) {
                external->Reset(&pool, true);
                PlayOut(&external->m_cinematic);
            }
            delete external;
            break;
        }
        default: {
            auto* voiceOver = new (&pool) gcVoiceOver(nullptr);
            if (voiceOver != nullptr) {
                (void)voiceOver->Read(file, &pool);
            }
            delete voiceOver;
            break;
        }
        }
    });
    Check(Instances().GetAllocator()->GetUsedSize() == 0);
    return 0;
}
