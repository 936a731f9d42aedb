// Seeds of the control fuzz target (fuzz/ControlFuzz.cpp): a control, a text control with a buffer and
// parameters, a button, a check box, an edit box and a marquee, each sized, drawn and worked by texts, checks,
// edits, marquee steps, presses and copies;
// also surplus and negative sprite counts, a negative capacity, a parameter count past the block, and a
// record read twice with a smaller capacity.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/DialogWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

using namespace snowtools;

namespace {

enum Op : uint8_t
{
    kWideText = 0,
    kEntry = 1,
    kValue = 2,
    kCheck = 3,
    kPress = 4,
    kDraw = 5,
    kCopy = 6,
    kOptions = 7,
};

uint8_t Operation(Op op, unsigned int operand)
{
    return static_cast<uint8_t>(op | (operand << 3));
}

std::vector<uint8_t> Input(uint8_t mode, const std::function<void(ChunkFileWriter&)>& record,
                           const std::vector<uint8_t>& operations)
{
    ChunkFileWriter w;
    record(w);
    const std::vector<uint8_t>& bytes = w.Data();
    std::vector<uint8_t> input =
        snowseeds::Prefixed({mode, static_cast<uint8_t>(bytes.size() >> 8), static_cast<uint8_t>(bytes.size())},
                            bytes.begin(), bytes.end());
    input.insert(input.end(), operations.begin(), operations.end());
    return input;
}

TextControlData Text()
{
    TextControlData d;
    d.control.widget.handle = 0x10000;
    d.control.widget.flags = 0x0200100B;
    d.control.sprites = std::vector<RefData>(3);
    d.capacity = 8;
    d.textFlags = 0x48;
    d.numbers = 2;
    d.textParams = {6, 0};
    return d;
}

bool WriteControlSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ControlFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Texts into the buffer (cut at eight), a parameter, parameter 1 (no storage) and 2 (none); entries two on
    // and past the table; values with and without an entry; checks; presses; copies; sizes and draws.
    const std::vector<uint8_t> run = {
        Operation(kWideText, 7),
        Operation(kWideText, (1 << 3) | 5),
        Operation(kWideText, (2 << 3) | 3),
        Operation(kWideText, (3 << 3) | 1),
        Operation(kEntry, 2),
        Operation(kEntry, 7),
        Operation(kValue, 1),
        Operation(kValue, 0),
        Operation(kValue, (1 << 3) | 1),
        Operation(kCheck, 1),
        Operation(kCheck, 1),
        Operation(kCheck, 0),
        Operation(kPress, 5),
        Operation(kPress, 2),
        Operation(kDraw, 0),
        Operation(kCopy, 0),
        Operation(kOptions, 2),
        Operation(kDraw, 0),
    };
    bool ok = true;
    ControlData control;
    control.widget.handle = 0x10000;
    control.sprites = std::vector<RefData>(3);
    ok = snowseeds::WriteSeed(folder, "control.bin",
                              Input(
                                  0, [&](ChunkFileWriter& w) { WriteControlBlock(w, control); }, run)) &&
         ok;
    ControlData surplus = control;
    surplus.sprites = std::vector<RefData>(5);
    ok = snowseeds::WriteSeed(folder, "control_surplus.bin",
                              Input(
                                  8, [&](ChunkFileWriter& w) { WriteControlBlock(w, surplus); }, run)) &&
         ok;
    ControlData negative = control;
    negative.sprites.clear();
    negative.spriteCount = -5;
    ok = snowseeds::WriteSeed(folder, "control_negative.bin",
                              Input(
                                  0, [&](ChunkFileWriter& w) { WriteControlBlock(w, negative); }, run)) &&
         ok;

    const TextControlData text = Text();
    ok = snowseeds::WriteSeed(folder, "text.bin",
                              Input(
                                  0x11, [&](ChunkFileWriter& w) { WriteTextControlBlock(w, text); }, run)) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "text_twice.bin",
                              Input(
                                  0x15, [&](ChunkFileWriter& w) { WriteTextControlBlock(w, text); }, run)) &&
         ok;
    TextControlData badCapacity = Text();
    badCapacity.capacity = -1;
    ok = snowseeds::WriteSeed(folder, "text_negative_capacity.bin",
                              Input(
                                  0x11, [&](ChunkFileWriter& w) { WriteTextControlBlock(w, badCapacity); }, run)) &&
         ok;
    TextControlData badParams = Text();
    badParams.textParamCount = 0x10000;
    ok = snowseeds::WriteSeed(folder, "text_param_count.bin",
                              Input(
                                  0x11, [&](ChunkFileWriter& w) { WriteTextControlBlock(w, badParams); }, run)) &&
         ok;

    StateSpritesData button;
    button.text = Text();
    button.sprites = std::vector<RefData>(2);
    ok = snowseeds::WriteSeed(folder, "button.bin",
                              Input(
                                  0x12, [&](ChunkFileWriter& w) { WriteStateSpritesBlock(w, button, 1); }, run)) &&
         ok;
    StateSpritesData box;
    box.text = Text();
    box.sprites = std::vector<RefData>(4);
    ok = snowseeds::WriteSeed(folder, "check_box.bin",
                              Input(
                                  0x1B, [&](ChunkFileWriter& w) { WriteStateSpritesBlock(w, box, 3); }, run)) &&
         ok;

    // An edit box edited by insertions, deletions, cursor moves and keys, with surplus cursor sprites.
    EditBoxData edit;
    edit.text = Text();
    edit.sprites = std::vector<RefData>(3);
    std::vector<uint8_t> edits;
    for (unsigned int operand : {0x0Cu, 0x1Cu, 0x00u, 0x05u, 0x15u, 0x0Au, 0x03u, 0x07u, 0x0Bu, 0x0Fu, 0x13u, 0x17u,
                                 0x1Bu, 0x1Fu, 0x0Cu, 0x0Cu}) {
        edits.push_back(Operation(kCheck, operand));
    }
    edits.push_back(Operation(kWideText, 0x0F));
    edits.push_back(Operation(kCopy, 0));
    ok = snowseeds::WriteSeed(folder, "edit_box.bin",
                              Input(
                                  0x30, [&](ChunkFileWriter& w) { WriteEditBoxBlock(w, edit); }, edits)) &&
         ok;
    // A marquee whose text is wider than itself, updated past its pause.
    MarqueeData marquee;
    marquee.text = Text();
    marquee.pause = 20;
    std::vector<uint8_t> steps = {Operation(kWideText, 0x0F), Operation(kDraw, 0)};
    for (int i = 0; i < 12; ++i) {
        steps.push_back(Operation(kCheck, 10));
    }
    steps.push_back(Operation(kDraw, 0));
    steps.push_back(Operation(kCopy, 0));
    ok = snowseeds::WriteSeed(folder, "marquee.bin",
                              Input(
                                  0x31, [&](ChunkFileWriter& w) { WriteMarqueeBlock(w, marquee); }, steps)) &&
         ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Control, WriteControlSeeds);
