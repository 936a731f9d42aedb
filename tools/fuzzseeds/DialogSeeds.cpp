// Seeds of the dialog fuzz target (fuzz/DialogFuzz.cpp): a dialog with nested groups, the harness's widgets and
// message handlers worked by copies, spawns, destroyed and moved controls, a resized table and the saved state;
// also a version 7 record, a record with a border and a duration value, two widgets sharing a slot, a record
// read twice, and damaged counts; focus steps over a tree whose links form a loop of unfocusable widgets;
// pointer frames and draws over a tree whose widgets take pointers; widget lists of each subscriber kind with an
// edit box and a marquee.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <tuple>
#include <vector>

using namespace snowtools;

namespace {

enum Op : uint8_t
{
    kCopy = 0,
    kSpawn = 1,
    kDestroy = 2,
    kDeleteCell = 3,
    kMove = 4,
    kResize = 5,
    kSaveState = 6,
    kFree = 7,
};

uint8_t Operation(Op op, unsigned int operand)
{
    return static_cast<uint8_t>(op | (operand << 3));
}

FieldWriter Widget(uint32_t handle, const char* name)
{
    WidgetData d;
    d.name = name;
    d.handle = handle;
    d.neighbors = {0, 0x30001, 0, 0x50002};
    d.handlers = {MessageHandlerData{}};
    return TestWidget(d);
}

// A widget with its own flags and neighbour links (left, right, up, down).
FieldWriter Linked(uint32_t handle, const char* name, uint32_t flags, std::array<uint32_t, 4> neighbors)
{
    WidgetData d;
    d.name = name;
    d.handle = handle;
    d.flags = flags;
    d.neighbors = neighbors;
    return TestWidget(d);
}

// Focus steps: a direction in the low two bits, the step in the next three, the control in the top three.
uint8_t Step(unsigned int kind, unsigned int direction, unsigned int control = 0)
{
    return static_cast<uint8_t>(direction | (kind << 2) | (control << 5));
}

DialogData Tree()
{
    DialogData d;
    d.name = "Menu1";
    d.numControls = 7;
    d.firstControl = 0x10000;
    WidgetGroupData inner =
        MakeWidgetGroup(2, 1, {{Widget(0x30001, "B"), Widget(0x50002, "C")}, {Widget(0x70003, "D")}}, 0x90004);
    inner.groupFlags = 0x18;
    inner.frameSprites = std::vector<RefData>(9);
    d.root = MakeWidgetGroup(1, 3, {{Widget(0x10000, "A")}, {WidgetGroup(inner)}, {Widget(0xB0005, "E")}}, 0);
    d.handlers = {MessageHandlerData{}, MessageHandlerData{}};
    d.instanceBlockSize = 0x2000;
    return d;
}

std::vector<uint8_t> Input(uint8_t mode, const DialogData& d, const std::vector<uint8_t>& operations)
{
    ChunkFileWriter w;
    WriteDialogBlock(w, d);
    const std::vector<uint8_t>& record = w.Data();
    std::vector<uint8_t> bytes =
        snowseeds::Prefixed({mode, static_cast<uint8_t>(record.size() >> 8), static_cast<uint8_t>(record.size())},
                            record.begin(), record.end());
    bytes.insert(bytes.end(), operations.begin(), operations.end());
    return bytes;
}

bool WriteDialogSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "DialogFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::vector<uint8_t> run = {
        Operation(kSpawn, 1),      Operation(kCopy, 0),      Operation(kSpawn, 0),
        Operation(kDestroy, 2),    Operation(kMove, 0),      0x09,
        Operation(kDeleteCell, 8), Operation(kSaveState, 0), Operation(kDestroy, 3),
        Operation(kFree, 0),       Operation(kResize, 3),    Operation(kSpawn, 1),
        Operation(kDestroy, 0),    Operation(kCopy, 0),
    };
    bool ok = true;
    ok = snowseeds::WriteSeed(folder, "tree.bin", Input(2, Tree(), run)) && ok;
    ok = snowseeds::WriteSeed(folder, "tree_twice.bin", Input(3, Tree(), run)) && ok;

    DialogData old = Tree();
    old.version = 7;
    ok = snowseeds::WriteSeed(folder, "version7.bin", Input(2, old, run)) && ok;

    DialogData framed = Tree();
    framed.flags = 0x400 | 0x800 | 0x200;
    framed.borderSprites = std::vector<RefData>(9);
    framed.backgroundRows = 1;
    framed.backgroundCols = 2;
    framed.backgroundSprites = std::vector<RefData>(2);
    framed.transitionKind = 3;
    framed.duration = [](ChunkFileWriter& w) { WriteNumberValue(w, 0.5f); };
    ok = snowseeds::WriteSeed(folder, "border_duration.bin", Input(0, framed, run)) && ok;

    // Two widgets with one index: the later takes the slot.
    DialogData shared = Tree();
    shared.root = MakeWidgetGroup(1, 2, {{Widget(0x10001, "Earlier")}, {Widget(0x30001, "Later")}}, 0);
    shared.numControls = 2;
    const std::vector<uint8_t> deletes = {Operation(kDeleteCell, 0), Operation(kSpawn, 0), Operation(kDeleteCell, 2),
                                          Operation(kFree, 0)};
    ok = snowseeds::WriteSeed(folder, "shared_slot.bin", Input(2, shared, deletes)) && ok;

    DialogData damaged = Tree();
    damaged.numControls = -1;
    ok = snowseeds::WriteSeed(folder, "negative_table.bin", Input(0, damaged, run)) && ok;
    DialogData grid = Tree();
    grid.root.rows = 0x10000;
    grid.root.cols = 0x10000;
    ok = snowseeds::WriteSeed(folder, "huge_grid.bin", Input(0, grid, run)) && ok;

    // A focusable A whose right link leads into B -> C -> D -> C, none of them focusable, and E below A.
    constexpr uint32_t kFocusable = 0x0200100B;
    constexpr uint32_t kDisabled = 0x0200100A;
    DialogData ring = Tree();
    ring.numControls = 5;
    ring.root = MakeWidgetGroup(1, 5,
                                {{Linked(0x10000, "A", kFocusable, {0, 0x30001, 0, 0x90004})},
                                 {Linked(0x30001, "B", kDisabled, {0, 0x50002, 0, 0})},
                                 {Linked(0x50002, "C", kDisabled, {0, 0x70003, 0, 0})},
                                 {Linked(0x70003, "D", kDisabled, {0, 0x50002, 0, 0})},
                                 {Linked(0x90004, "E", kFocusable, {0, 0, 0x10000, 0})}},
                                0);
    const std::vector<uint8_t> walks = {
        Operation(kSaveState, 0), Step(2, 0),    Operation(kSaveState, 0), Step(0, 1),
        Operation(kSaveState, 0), Step(0, 3),    Operation(kSaveState, 0), Step(6, 0, 4),
        Operation(kSaveState, 0), Step(5, 0, 1), Operation(kSaveState, 0), Step(7, 1, 0),
        Operation(kSaveState, 0), Step(4, 0, 2), Operation(kDestroy, 0),   Step(1, 0),
        Operation(kSaveState, 0), Step(3, 0),
    };
    ok = snowseeds::WriteSeed(folder, "focus_walks.bin", Input(4, ring, walks)) && ok;

    // Pointer frames over the same tree, its widgets taking pointers: the mouse onto A and pressed, a
    // remote onto B then off, a widget destroyed under the mouse, and draws of the root between them.
    constexpr uint32_t kPointed = 0x0200000B;
    DialogData pointed = Tree();
    pointed.numControls = 3;
    pointed.root = MakeWidgetGroup(1, 3,
                                   {{Linked(0x10000, "A", kPointed, {0, 0x30001, 0, 0})},
                                    {Linked(0x30001, "B", kPointed, {0x10000, 0x50002, 0, 0})},
                                    {Linked(0x50002, "C", kPointed, {0x30001, 0, 0, 0})}},
                                   0);
    const auto frame = [](unsigned int pointer, bool press, bool release, unsigned int slot) {
        return std::array<uint8_t, 2>{static_cast<uint8_t>(pointer | (press ? 8 : 0) | (release ? 16 : 0) | 32),
                                      static_cast<uint8_t>(slot << 1)};
    };
    std::vector<uint8_t> frames;
    const std::array<uint8_t, 2> sequence[] = {
        frame(0, true, false, 0),  frame(0, false, true, 0),  frame(1, true, false, 1),
        frame(6, false, false, 0), frame(1, false, false, 2), frame(2, true, false, 1),
    };
    for (const std::array<uint8_t, 2>& f : sequence) {
        frames.push_back(Operation(kSaveState, 0));
        frames.push_back(Step(0, 1));
        frames.insert(frames.end(), f.begin(), f.end());
    }
    frames.push_back(Operation(kDestroy, 0));
    frames.push_back(Step(1, 0));
    frames.push_back(0x20);
    frames.push_back(0x01);
    ok = snowseeds::WriteSeed(folder, "pointer_frames.bin", Input(12, pointed, frames)) && ok;
    // Controls of every built kind in the tree: copied, spawned, destroyed and moved like the others.
    DialogData controls = Tree();
    ControlData control;
    control.widget.handle = 0x10000;
    control.sprites = std::vector<RefData>(4);
    TextControlData text;
    text.control.widget.handle = 0x30001;
    text.capacity = 8;
    text.textParams = {4};
    StateSpritesData button;
    button.text.control.widget.handle = 0x50002;
    button.sprites = std::vector<RefData>(2);
    StateSpritesData box;
    box.text.control.widget.handle = 0x70003;
    box.sprites = std::vector<RefData>(3);
    controls.numControls = 4;
    controls.root =
        MakeWidgetGroup(1, 4, {{Control(control)}, {TextControl(text)}, {Button(button)}, {CheckBox(box)}}, 0);
    ok = snowseeds::WriteSeed(folder, "controls.bin", Input(6, controls, run)) && ok;
    // A widget list of each subscriber kind beside an edit box and a marquee.
    for (const auto& [name, typeId, version, capacity, mode] :
         {std::tuple{"list_generic.bin", 515, 2u, std::optional<int32_t>(8), 6},
          std::tuple{"list_profiles.bin", 495, 1u, std::optional<int32_t>(), 6},
          std::tuple{"list_save_games.bin", 437, 1u, std::optional<int32_t>(), 12}}) {
        DialogData lists = Tree();
        WidgetListData list;
        list.group = MakeWidgetGroup(2, 2,
                                     {{Widget(0x70003, "Item0")},
                                      {Widget(0x90004, "Item1")},
                                      {Widget(0xB0005, "Item2")},
                                      {Widget(0xD0006, "Item3")}},
                                     0x10000);
        list.listFlags = 0x7;
        list.subscriber = ListSubscriber(typeId, version, capacity);
        EditBoxData edit;
        edit.text.control.widget.handle = 0x30001;
        edit.text.capacity = 8;
        edit.sprites = std::vector<RefData>(3);
        MarqueeData marquee;
        marquee.text.control.widget.handle = 0x50002;
        marquee.text.capacity = 16;
        lists.numControls = 7;
        lists.root = MakeWidgetGroup(1, 3, {{WidgetList(list)}, {EditBox(edit)}, {Marquee(marquee)}}, 0);
        ok = snowseeds::WriteSeed(folder, name, Input(mode, lists, mode == 12 ? frames : run)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Dialog, WriteDialogSeeds);
