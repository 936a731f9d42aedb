// Reads arbitrary bytes as an interface geometry's template (sizes and the event run on entering the world,
// typically show-dialog statements naming the harness's two loaded dialogs), then works a geometry of it: reset,
// entering the world with its manager current, updates, culls at chosen distances, draws, copies and resets,
// and deletes it; no dialog may stay open on the freed manager, and every byte of the pool must go.
//
// Input: a mode byte (bit 0: the record is read twice; bit 1: script events held off while entering), then the
// record, whose first 16 bits (big-endian) give its size, then at most 24 operations, each a byte whose low three
// bits choose it and whose high bits are its operand: 0 an update of operand ticks, 1 a cull with the camera
// operand x 64 units away (odd operands: orthographic), 2 a draw of every record the last cull made, 3 entering
// the world again, 4 a copy of the template into a second one, 5 a copy of the geometry into a second one, 6 a
// reset with the template's width and size changed by the operand, 7 closing the manager's dialogs.
// An event holding anything but show-dialog statements is read, copied and visited but never run: the other
// statements have their own targets with the world they need.
// The harness writes the record into a data file after its header.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzReader.h"
#include "game/core/gcGame.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUIGeom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "UIGeomFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Require(condition) CheckAt((condition), __LINE__)

constexpr int kMaxOperations = 24;

bool OnlyShowDialogs(const gcEvent& event)
{
    for (const gcExpression* s = event.GetStatements().GetHead(); s != nullptr; s = s->GetNext()) {
        if (dcast<const gcDoUIShowDialog*>(s) == nullptr) {
            return false;
        }
    }
    return true;
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

// Runs the template's event unless it holds other statements or mode holds events off.
void Enter(gcUIGeom* geom, bool runnable, bool eventsOff)
{
    const bool off = eventsOff || !runnable;
    if (off) {
        --gcEvent::s_nEnableEvents;
    }
    geom->OnAddedToWorld();
    if (off) {
        ++gcEvent::s_nEnableEvents;
    }
}

void Drive(FuzzByteReader& in, gcUIGeomTemplate* geomTemplate, gcUIGeomTemplate* templateCopy, gcUIGeom* geom,
           gcUIGeom* geomCopy, eCameraBins* bins, bool runnable, bool eventsOff)
{
    eCamera camera;
    unsigned int stamp = 1;
    // The last input's records name its freed geometry.
    new (bins) eCameraBins(0x01, nullptr);
    for (int n = 0; n < kMaxOperations && in.Has(1); ++n) {
        const uint8_t op = in.Byte();
        const int operand = op >> 3;
        switch (op & 7) {
        case 0:
            geom->Update(cTimeValue(operand));
            break;
        case 1: {
            camera = eCamera();
            if ((operand & 1) != 0) {
                camera.SetOrtho(10.0f);
            }
            mOCS frame = mOCS::Identity();
            frame.origin.Set(0.0f, -64.0f * static_cast<float>(operand), 0.0f);
            camera.SetCameraToWorld(frame, true);
            new (bins) eCameraBins(0x01, nullptr);
            geom->Cull(stamp++, camera, camera.m_frustum, bins, 0, 0, nullptr, 1.0f);
            Require(bins->GetCount() <= 1);
            break;
        }
        case 2:
            for (int i = 0; i < bins->GetCount(); ++i) {
                Require(bins->GetDrawInfo(i).m_pGeom == geom);
                geom->Draw(bins->GetDrawInfo(i));
            }
            break;
        case 3:
            Enter(geom, runnable, eventsOff);
            break;
        case 4:
            templateCopy->AssignCopy(geomTemplate);
            break;
        case 5:
            geomCopy->AssignCopy(geom);
            Require(geomCopy->GetUI().GetNumOpenDialogs() == 0 && geomCopy->GetUI().GetNumQueuedDialogs() == 0);
            break;
        case 6:
            geomTemplate->m_nWidth = (operand & 0x10) != 0 ? -operand : operand * 40;
            geomTemplate->m_fSize = static_cast<float>(operand & 7) * 0.5f;
            geom->Reset(nullptr, false);
            break;
        default:
            geom->GetUI().CloseAllDialogs();
            break;
        }
    }
    int visits = 0;
    geomTemplate->VisitReferences(0x200, nullptr, &CountVisit, &visits, 0);
    geomTemplate->ClearFlags(0x200);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("uigeom");
    static cDynamicMemPool pool("UIGeomFuzz", 0x200000, 0);
    static cDynamicMemPool instances("Dynamic Instances", 0x80000, 0);
    static gcGame game;
    static auto* bins = static_cast<eCameraBins*>(::operator new(sizeof(eCameraBins)));
    // The two dialogs the seeds' statements name: a plain one and a spawnable template of two at once.
    static gcUIDialog* dialogs[2] = {};
    static const bool ready = [] {
        for (int i = 0; i < 2; ++i) {
            dialogs[i] = new gcUIDialog(nullptr);
            dialogs[i]->SetGUID(cGUID(0x55494745, static_cast<unsigned int>(i + 1)));
            if (!cManager::Add(dialogs[i])) {
                return false;
            }
        }
        dialogs[1]->m_nFlags |= gcUIDialog::kFlagSpawnable;
        dialogs[1]->m_nSpawnLimit = 2;
        return gcUIGeom::Type() != nullptr && gcUIGeomTemplate::Type() != nullptr &&
               gcDoUIShowDialog::Type() != nullptr;
    }();
    Require(ready);
    const FuzzInput scope;
    if (size < 3) {
        return 0;
    }
    FuzzByteReader in{data, size};
    const uint8_t mode = in.Byte();
    if (!FuzzTakeDataFile(in, disc, "/Geoms/panel.geo")) {
        return 0;
    }

    gcGame::s_pGame = &game;
    game.m_pDynamicInstancesPool = &instances;
    gcUI::s_pCurUI = nullptr;
    const unsigned int poolUsed = pool.GetAllocator()->GetUsedSize();
    const unsigned int instancesUsed = instances.GetAllocator()->GetUsedSize();
    {
        auto* geomTemplate = new (&pool) gcUIGeomTemplate(nullptr);
        auto* templateCopy = new (&pool) gcUIGeomTemplate(nullptr);
        Require(geomTemplate != nullptr && templateCopy != nullptr);
        for (int pass = 0; pass < ((mode & 1) != 0 ? 2 : 1); ++pass) {
            cFile file;
            Require(file.Open("/Geoms/panel.geo"));
            geomTemplate->Read(file, &pool);
            Require(file.GetCurrentPos() <= file.GetSize());
            file.Close(false);
        }
        auto* geom = new (&pool) gcUIGeom(nullptr);
        auto* geomCopy = new (&pool) gcUIGeom(nullptr);
        Require(geom != nullptr && geomCopy != nullptr);
        geom->m_pTemplate = geomTemplate;
        geom->Reset(&pool, false);
        const bool runnable = OnlyShowDialogs(geomTemplate->m_event);
        const bool eventsOff = (mode & 2) != 0;
        Enter(geom, runnable, eventsOff);
        Require(gcUI::s_pCurUI == nullptr);
        Drive(in, geomTemplate, templateCopy, geom, geomCopy, bins, runnable, eventsOff);
        const gcUI* ui = &geom->GetUI();
        delete geomCopy;
        delete geom;
        for (const gcUIDialog* dialog : dialogs) {
            Require(dialog->m_pUI != ui);
        }
        delete templateCopy;
        delete geomTemplate;
    }
    Require(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), poolUsed));
    Require(FuzzPoolUseIsBack(instances.GetAllocator()->GetUsedSize(), instancesUsed));
    gcUI::s_pCurUI = nullptr;
    gcUIDialog::s_pCurDialog = nullptr;
    gcGame::s_pGame = nullptr;
    return 0;
}
