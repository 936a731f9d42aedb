// Reads arbitrary bytes as an interface manager's part of a game-state capture: the spawned-dialog list (template
// handles and instance keys), then the saved stack (handles and dialog states). Then updates and draws the
// manager, writes its stack and reads it back into a second manager, and closes and frees everything. The stack
// must stay within its 32 slots with every entry distinct and naming its manager, and no instance may outlive
// the input.
//
// Input: a mode byte (bits 0-1: update frames; bit 2: the manager is a surface in the world; bit 3: the mouse is
// present; bit 4: remote 0's pointer is on; bit 5: the letterbox bars run; bit 6: the screen fade runs), then the
// bit stream. The harness's loaded dialogs have the GUIDs {0x44494100, 1..4} (keys 0x44494101..0x44494104):
// "Title", "Notice" (spawnable, two at once), "Pause" (pauses the game) and "Cover" (covers the one below).

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "math/mOCS.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "UIStackFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

constexpr unsigned int kGuidHigh = 0x44494100;

struct Harness
{
    cDynamicMemPool pool{"UIStackFuzz", 0x40000, 0};
    cDynamicMemPool instances{"Dynamic Instances", 0x40000, 0};
    gcGame game;
    std::vector<gcUIDialog*> dialogs;
    std::vector<unsigned int> flags;
    eCamera screen;
    eRect rect;

    // A saved state read into a dialog stays with it: each input starts from the dialogs as made.
    void ResetDialogs()
    {
        for (std::size_t i = 0; i < dialogs.size(); ++i) {
            gcUIDialog* dialog = dialogs[i];
            dialog->m_nFlags = flags[i];
            dialog->m_nRunTimeFlags = 0;
            dialog->m_opacity = 1.0f;
            dialog->m_firstObject = cHandle();
            dialog->m_secondObject = cHandle();
            for (float& value : dialog->m_variables) {
                value = 0.0f;
            }
            dialog->m_timeOpen = cTimeValue(0);
        }
    }

    Harness()
    {
        const char* const kNames[] = {"Title", "Notice", "Pause", "Cover"};
        for (unsigned int i = 0; i < 4; ++i) {
            auto* dialog = new (&pool) gcUIDialog(nullptr);
            dialog->SetGUID(cGUID(kGuidHigh, i + 1));
            Check(cManager::Add(dialog));
            dialog->SetName(kNames[i]);
            dialog->AddFlags(cObject::kFlagLoaded);
            dialogs.push_back(dialog);
        }
        dialogs[1]->m_nFlags |= gcUIDialog::kFlagSpawnable;
        dialogs[1]->m_nSpawnLimit = 2;
        dialogs[2]->m_nFlags |= gcUIDialog::kFlagPausesGame;
        dialogs[3]->m_nFlags |= gcUIDialog::kFlagCoversBelow;
        for (const gcUIDialog* dialog : dialogs) {
            flags.push_back(dialog->m_nFlags);
        }
        screen.MakeOrtho(nullptr);
        screen.GetOrthoRect(&rect);
    }
};

// The stack's invariants: within its room, distinct entries that name the manager.
void CheckStack(const gcUI& ui)
{
    Check(ui.GetNumOpenDialogs() >= 0 && ui.GetNumOpenDialogs() <= gcUI::kMaxDialogs);
    for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
        const gcUIDialog* dialog = ui.GetDialog(i);
        Check(dialog != nullptr && dialog->m_pUI == &ui);
        for (int j = 0; j < i; ++j) {
            Check(ui.GetDialog(j) != dialog);
        }
    }
}

// Spawned instances the list made but no stack took: the map's end would take them with its pool.
void FreeLeftInstances()
{
    for (int i = 0; i < cManager::kSlotCount; ++i) {
        auto* dialog = dcast<gcUIDialog*>(cManager::GetSlot(i));
        if (dialog != nullptr && dialog->IsSpawnedInstance() && !dialog->IsOpen()) {
            gcUIDialog::FreeDynamicInstance(dialog);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    std::vector<uint8_t> bits(data + 1, data + size);
    h.ResetDialogs();
    gcGame::s_pGame = &h.game;
    h.game.m_pDynamicInstancesPool = &h.instances;
    const unsigned int instancesUsed = h.instances.GetAllocator()->GetUsedSize();
    eInputMouse::s_state.m_present = (mode & 0x8) != 0;
    eInputMouse::s_state.m_posX = 100;
    eInputMouse::s_state.m_posY = -40;
    eInputJoystick::s_state[0].m_present = (mode & 0x10) != 0;
    eInputJoystick::s_state[0].m_pointerEnabled = (mode & 0x10) != 0;
    {
        gcUI ui(nullptr, (mode & 0x4) != 0 ? gcUI::kFlagWorldSpace : 0);
        gcUI copy(nullptr, 0);
        gcUI* const saved = gcUI::s_pCurUI;
        gcUI::s_pCurUI = &ui;
        if ((mode & 0x20) != 0) {
            ui.GetLetterboxFader().Fade(true, true, cHandleT<eMaterial>(), 0.0f, cTimeValue(30), nullptr, cHandle(),
                                        0.0f);
        }
        if ((mode & 0x40) != 0) {
            ui.GetScreenFader().Fade(true, false, cHandleT<eMaterial>(), 0.0f, cTimeValue(30), nullptr, cHandle(),
                                     0.0f);
        }

        cInStream in(bits.data(), static_cast<int>(bits.size()));
        gcReplicationVisitor reader(&in);
        ui.MemoryCardReplicateDynamic(reader);
        ui.Read(in);
        Check(gcEvent::s_nEnableEvents == 1);
        CheckStack(ui);

        for (int frame = 0; frame < (mode & 3); ++frame) {
            ui.Update(cTimeValue(10));
            CheckStack(ui);
        }
        ui.Draw(h.screen, mOCS::Identity(), 1.0f, h.rect);

        // What is written reads back whole into a manager that is empty.
        // 32 records of about 430 bits each; kept between inputs, as clearing a fresh one costs more than the rest.
        static uint8_t buffer[4096];
        cOutStream out(buffer, static_cast<int>(sizeof(buffer)));
        ui.Write(out);
        Check(!out.HasOverflowed());
        const int open = ui.GetNumOpenDialogs();
        std::vector<gcUIDialog*> stack;
        for (int i = 0; i < open; ++i) {
            stack.push_back(ui.GetDialog(i));
        }
        ui.CloseAllDialogs();
        Check(ui.GetNumOpenDialogs() == 0);
        cInStream back(buffer, out.GetByteSize());
        copy.Read(back);
        Check(back.GetPosition() == out.GetPosition() && !back.IsOverrun());
        CheckStack(copy);
        int k = 0;
        for (gcUIDialog* dialog : stack) {
            if ((dialog->m_nFlags & gcUIDialog::kFlagHidden) == 0) {
                Check(copy.GetDialog(k++) == dialog);
            }
        }
        Check(copy.GetNumOpenDialogs() == k);
        copy.Update(cTimeValue(10));
        copy.CloseAllDialogs();
        copy.FreeQueuedDialogs();
        ui.FreeQueuedDialogs();
        // The sweep costs a look at every object slot: only when an instance was left.
        if (h.instances.GetAllocator()->GetUsedSize() != instancesUsed) {
            FreeLeftInstances();
        }
        gcUI::s_pCurUI = saved;
    }
    Check(FuzzPoolUseIsBack(h.instances.GetAllocator()->GetUsedSize(), instancesUsed));
    eInputMouse::s_state.Reset();
    eInputJoystick::s_state[0].Reset();
    gcUIDialog::s_pCurDialog = nullptr;
    gcGame::s_pGame = nullptr;
    return 0;
}
