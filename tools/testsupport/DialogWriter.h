#pragma once
// Writers of dialog records (dialog, widget group, widget part and message handler), byte for byte as
// their readers expect, for test fixtures, fuzz seeds and the sample disc. Tests stand a widget of their
// own (type kTestWidgetTypeId: one block of version 1 around the widget part) for the controls.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kDialogTypeId = 129;
constexpr int32_t kWidgetGroupTypeId = 133;
constexpr int32_t kMessageHandlerTypeId = 278;
// The widget class that tests and fuzz targets define for themselves.
constexpr int32_t kTestWidgetTypeId = 736;
constexpr int32_t kControlTypeId = 513;
constexpr int32_t kTextControlTypeId = 512;
constexpr int32_t kButtonTypeId = 517;
constexpr int32_t kCheckBoxTypeId = 127;
constexpr int32_t kEditBoxTypeId = 371;
constexpr int32_t kMarqueeTypeId = 191;
constexpr int32_t kWidgetListTypeId = 134;
constexpr int32_t kGenericSubscriberTypeId = 515;

// A message handler: the message (enumeration reference and entry), the kind, the function and the
// event object (none when not given).
struct MessageHandlerData
{
    RefData enumeration;
    uint32_t entry = 0;
    int32_t kind = 2;
    RefData function;
    FieldWriter event;
    // When given, written in the handler's place (a record of another class, say).
    FieldWriter replacement;
};

// The widget part of every widget record.
struct WidgetData
{
    std::string name = "Widget";
    uint32_t version = 6;
    uint32_t flags = 0x02001003;
    uint32_t handle = 0;
    // The neighbours' sub-handles, left, right, up, down; each after an empty dialog reference.
    std::array<uint32_t, 4> neighbors = {};
    int32_t anchor = 5;
    int16_t posX = 0;
    int16_t posY = 0;
    std::array<int16_t, 4> padding = {};
    float angle = 0.0f;
    std::vector<MessageHandlerData> handlers;
};

// A widget group. cells holds rows x cols lists (row-major); each entry writes one typed widget record.
struct WidgetGroupData
{
    WidgetData widget;
    uint32_t version = 9;
    uint32_t groupFlags = 0x21;
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<std::vector<FieldWriter>> cells;
    uint8_t opacity = 255;
    std::vector<RefData> frameSprites;
    int16_t scrollX = 0;
    int16_t scrollY = 0;
    float width = 0.0f;
    float height = 0.0f;
};

struct DialogData
{
    std::string name = "Dialog";
    uint32_t version = 10;
    uint32_t flags = 0x400;
    int32_t spawnLimit = 1;
    int32_t numControls = 0;
    uint32_t firstControl = 0;
    WidgetGroupData root;
    uint8_t backgroundRows = 0;
    uint8_t backgroundCols = 0;
    std::vector<RefData> backgroundSprites;
    // Written only with flag 0x800.
    std::vector<RefData> borderSprites;
    std::vector<RefData> frameSprites;
    int32_t anchor = 5;
    float pos[2] = {0.0f, 0.0f};
    float size[2] = {640.0f, 480.0f};
    RefData backdrop;
    float backdropOpacity = 0.5f;
    std::vector<MessageHandlerData> handlers;
    // Version 8 on.
    uint8_t transitionKind = 0;
    // The duration value: one typed value record; none when not given.
    FieldWriter duration;
    float slideStart[2] = {0.0f, 0.0f};
    float slideEnd[2] = {0.0f, 0.0f};
    // Version 9 on.
    RefData fadeMaterial;
    int32_t instanceBlockSize = 0;
};

// A control's block: the widget part, flags, opacity, own size and its sprites (the count written is
// spriteCount when given, else the number of sprites).
struct ControlData
{
    WidgetData widget;
    uint32_t version = 7;
    uint32_t flags = 0x4;
    uint8_t opacity = 255;
    float size[2] = {32.0f, 32.0f};
    std::vector<RefData> sprites;
    std::optional<int32_t> spriteCount;
};

// A text control's block around its control part. The parameter texts are given by their capacities;
// textParamCount, when given, is written in place of their number.
struct TextControlData
{
    TextControlData() { control.size[1] = 4.0f; }
    ControlData control;
    uint32_t version = 1;
    RefData table;
    uint32_t entry = 0;
    int32_t capacity = 0;
    std::array<int16_t, 4> margins = {};
    RefData font;
    int32_t anchor = 4;
    std::array<uint32_t, 4> colors = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFF808080u, 0xFF000000u};
    int16_t wrapWidth = 320;
    uint16_t textFlags = 0;
    int32_t numbers = 0;
    std::vector<int32_t> textParams;
    std::optional<int32_t> textParamCount;
};

// A button's or check box's block around the text-control part: its extra sprites.
struct StateSpritesData
{
    TextControlData text;
    std::vector<RefData> sprites;
    std::optional<int32_t> spriteCount;
};

// An edit box's block around the text-control part: edit flags, blink period in ticks, then the cursor
// sprites (the count written is spriteCount when given, else their number).
struct EditBoxData
{
    TextControlData text;
    uint32_t version = 4;
    uint32_t flags = 0x80000001u;
    int32_t blinkPeriod = 600;
    std::vector<RefData> sprites;
    std::optional<int32_t> spriteCount;
};

// A marquee's block around the text-control part: flags, pause in ticks and speed.
struct MarqueeData
{
    TextControlData text;
    uint32_t version = 1;
    uint32_t flags = 0;
    int32_t pause = 600;
    int32_t speed = 32;
};

// A widget list's block around the group part: list flags, then the subscriber as one typed object
// (the no-object mark when not given).
struct WidgetListData
{
    WidgetGroupData group;
    uint32_t version = 3;
    uint32_t listFlags = 0;
    FieldWriter subscriber;
};

// A count (given or the list's) and the sprite references.
void WriteSpriteList(ChunkFileWriter& w, const std::vector<RefData>& sprites, std::optional<int32_t> count);
void WriteControlBlock(ChunkFileWriter& w, const ControlData& d);
void WriteTextControlBlock(ChunkFileWriter& w, const TextControlData& d);
// A button's (version 1) or check box's (version 3) block.
void WriteStateSpritesBlock(ChunkFileWriter& w, const StateSpritesData& d, uint32_t version);
// The typed records: a control, a text control, a button (version 1) and a check box (version 3).
FieldWriter Control(const ControlData& d);
FieldWriter TextControl(const TextControlData& d);
FieldWriter Button(const StateSpritesData& d, uint32_t version = 1);
FieldWriter CheckBox(const StateSpritesData& d, uint32_t version = 3);
// A list subscriber of class typeId: its block of version around the subscriber part (an empty block of
// version 1), then the slot count when given (the generic list's).
FieldWriter ListSubscriber(int32_t typeId, uint32_t version, std::optional<int32_t> capacity);
// The blocks of an edit box and a marquee, and both as typed records.
void WriteEditBoxBlock(ChunkFileWriter& w, const EditBoxData& d);
void WriteMarqueeBlock(ChunkFileWriter& w, const MarqueeData& d);
FieldWriter EditBox(const EditBoxData& d);
FieldWriter Marquee(const MarqueeData& d);
FieldWriter WidgetList(const WidgetListData& d);

// A handler as a typed object.
void WriteMessageHandler(ChunkFileWriter& w, const MessageHandlerData& h);
// A count and the handlers.
void WriteMessageHandlers(ChunkFileWriter& w, const std::vector<MessageHandlerData>& handlers);
// A count and the sprite references.
void WriteSpriteList(ChunkFileWriter& w, const std::vector<RefData>& sprites);
// The widget part's block (named part, fields, handlers).
void WriteWidgetPart(ChunkFileWriter& w, const WidgetData& d);
// A test widget as a typed object.
void WriteTestWidget(ChunkFileWriter& w, const WidgetData& d);
FieldWriter TestWidget(const WidgetData& d);
// A test widget of the defaults with a name and a sub-handle.
FieldWriter TestWidget(uint32_t handle, const std::string& name);
// A group of the defaults named "Group" with a sub-handle, of rows x cols cells holding the given records
// (missing cells empty).
WidgetGroupData MakeWidgetGroup(int32_t rows, int32_t cols, std::vector<std::vector<FieldWriter>> cells,
                                uint32_t handle = 0);
// A group's block, and a group as a typed object.
void WriteWidgetGroupBlock(ChunkFileWriter& w, const WidgetGroupData& d);
void WriteWidgetGroup(ChunkFileWriter& w, const WidgetGroupData& d);
FieldWriter WidgetGroup(const WidgetGroupData& d);
// The dialog's block (the object part first).
void WriteDialogBlock(ChunkFileWriter& w, const DialogData& d);

} // namespace snowtools
