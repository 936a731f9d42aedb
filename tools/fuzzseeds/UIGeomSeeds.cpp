// Seeds of the interface geometry fuzz target (fuzz/UIGeomFuzz.cpp): templates whose event shows the harness's
// plain and spawnable dialogs (with a slide, twice, closing all), a template of no width, another version, a
// broken dynamic template part, and an event of another statement, each updated, culled near, far and
// orthographically, drawn, copied and reset.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ShowDialogWriter.h"
#include "tools/testsupport/UIGeomWriter.h"

#include <cstdint>
#include <filesystem>
#include <vector>

using namespace snowtools;

namespace {

enum Op : uint8_t
{
    kUpdate = 0,
    kCull = 1,
    kDraw = 2,
    kEnter = 3,
    kCopyTemplate = 4,
    kCopyGeom = 5,
    kReset = 6,
    kCloseAll = 7,
};

uint8_t Operation(Op op, unsigned int operand)
{
    return static_cast<uint8_t>(op | (operand << 3));
}

std::vector<uint8_t> Input(uint8_t mode, const UIGeomTemplateData& d, const std::vector<uint8_t>& operations)
{
    ChunkFileWriter w;
    WriteUIGeomTemplate(w, d);
    const std::vector<uint8_t>& bytes = w.Data();
    std::vector<uint8_t> input =
        snowseeds::Prefixed({mode, static_cast<uint8_t>(bytes.size() >> 8), static_cast<uint8_t>(bytes.size())},
                            bytes.begin(), bytes.end());
    input.insert(input.end(), operations.begin(), operations.end());
    return input;
}

// A statement showing harness dialog n (1 plain, 2 spawnable) on the current manager.
ScriptObject Show(uint32_t n, uint32_t flags = 0x51, uint32_t kind = 0)
{
    ShowDialogData d;
    d.flags = flags;
    d.kind = kind;
    d.events = false;
    d.store = false;
    d.dialogPrimary = 7;
    d.dialog.type = 129;
    d.dialog.high = 0x55494745;
    d.dialog.low = n;
    d.dialog.name = "Harness";
    d.duration = 0.05f;
    return ShowDialogObject(d);
}

bool WriteUIGeomSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "UIGeomFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::vector<uint8_t> run = {
        Operation(kUpdate, 5),       Operation(kCull, 2),     Operation(kDraw, 0),  Operation(kCull, 31),
        Operation(kCull, 1),         Operation(kDraw, 0),     Operation(kEnter, 0), Operation(kUpdate, 20),
        Operation(kCopyTemplate, 0), Operation(kCopyGeom, 0), Operation(kReset, 9), Operation(kCull, 0),
        Operation(kDraw, 0),         Operation(kReset, 0x13), Operation(kDraw, 0),  Operation(kCloseAll, 0),
        Operation(kUpdate, 1),
    };
    bool ok = true;
    UIGeomTemplateData panel;
    panel.event = {Show(1), Show(2), Show(2, 0x135, 4)};
    ok = snowseeds::WriteSeed(folder, "panel.bin", Input(0, panel, run)) && ok;
    ok = snowseeds::WriteSeed(folder, "panel_twice_events_off.bin", Input(3, panel, run)) && ok;
    UIGeomTemplateData closing = panel;
    closing.event.push_back(Show(0, 0xA0));
    ok = snowseeds::WriteSeed(folder, "close_all.bin", Input(0, closing, run)) && ok;
    UIGeomTemplateData narrow;
    narrow.width = 0;
    narrow.size = 3.0f;
    narrow.event = {Show(1)};
    ok = snowseeds::WriteSeed(folder, "no_width.bin", Input(0, narrow, run)) && ok;
    UIGeomTemplateData other = panel;
    other.version = 2;
    ok = snowseeds::WriteSeed(folder, "other_version.bin", Input(0, other, run)) && ok;
    UIGeomTemplateData broken = panel;
    broken.base.version = 3;
    ok = snowseeds::WriteSeed(folder, "broken_base.bin", Input(0, broken, run)) && ok;
    UIGeomTemplateData foreign;
    foreign.event = {NumberObject(1.0f), Show(1)};
    ok = snowseeds::WriteSeed(folder, "other_statement.bin", Input(0, foreign, run)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(UIGeom, WriteUIGeomSeeds);
