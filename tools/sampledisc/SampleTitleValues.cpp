/*
 * Builds a row of widgets for the title and the script statements that drive it. Widgets and
 * statements meet only through slot numbers: the row is laid out at fixed slots, and the
 * statements address the same slots by handles made from them. Small helpers wrap selectors and
 * values into script objects, from which the update handler and the first-update statements are
 * put together. Results land in game variables picked by their index in one array, which also
 * supplies the definitions placed in the game.
 */
#include "tools/sampledisc/SampleTitleValues.h"

#include "tools/sampledisc/SampleDialogs.h"
#include "tools/sampledisc/SampleLights.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/TextWriter.h"
#include "tools/testsupport/UIValueWriter.h"

#include <array>

using snowtools::ChunkFileWriter;
using snowtools::RefData;
using snowtools::ScriptObject;

namespace snowsample {

namespace {

// Enabled, shown and focusable; pointers are taken.
constexpr uint32_t kFocusable = 0x02000000u | 0x1 | 0x2 | 0x8;
constexpr int32_t kProfileSubscriberTypeId = 495;

// Slot n with the odd serial 2n + 1.
constexpr uint32_t Slot(uint32_t n)
{
    // Slot 5 gives (11 << 16) | 5 = 0xB0005, the check box's handle below. The serial has 16 bits,
    // so n must stay below 0x8000.
    return ((2 * n + 1) << 16) | n;
}
// The slots run on from the lists without a gap. If the lists ended at 20, the row would take 21,
// the profile list 22, its two cells 23 and 24, the echo 25 and the glider 26. The assertion ties
// the last one to the header's constant, so a widget added here needs that constant raised too.
constexpr uint32_t kRowSlot = kTitleListLastSlot + 1;
constexpr uint32_t kProfilesSlot = kRowSlot + 1;
constexpr uint32_t kFirstCellSlot = kRowSlot + 2;
constexpr uint32_t kEchoSlot = kRowSlot + 4;
constexpr uint32_t kGliderSlot = kRowSlot + 5;
static_assert(kGliderSlot == kTitleValuesLastSlot);
// The check box already on the title.
constexpr uint32_t kCheckBoxHandle = 0xB0005;

// The glider starts 64 units to the left of its place (positions in 1/32).
constexpr int16_t kGlideStart = -64 * 32;

// The readings' game variables, in the order the handlers fill them.
struct Reading
{
    const char* name;
    Guid guid;
};
// Store() picks a variable by its index here, so moving an entry redirects its reading. Index 4 is
// filled at the first update, the others on every update.
constexpr std::array<Reading, 7> kReadings = {{
    {"TitleTimeOpen", {0x55495641, 1}},
    {"GlideX", {0x55495641, 2}},
    {"ListCount", {0x55495641, 3}},
    {"ListSelection", {0x55495641, 4}},
    {"SubtitlesChecked", {0x55495641, 5}},
    {"ListCountRead", {0x55495641, 6}},
    {"ListSelectionRead", {0x55495641, 7}},
}};

RefData ReadingRef(int i)
{
    const Reading& r = kReadings[static_cast<std::size_t>(i)];
    // The writer keeps a copy of this pointer, which stays valid whenever it runs because the
    // names are string literals.
    const char* name = r.name;
    return Embed(snowtools::kVariableTypeId, r.guid, name,
                 [name](ChunkFileWriter& w) { snowtools::WriteFloatDefinitionBlock(w, name, 0.0f); });
}

// Makes a statement that assigns value to the variable at index reading in kReadings. The variable
// reference embeds its definition, so the statement brings along what it assigns to.
ScriptObject Store(int reading, ScriptObject value)
{
    return snowtools::SetValueObject(0, snowtools::ValVariableObject(ReadingRef(reading)), value);
}

// A widget of the title by its sub-handle (0: the dialog itself), found with or without a running event.
snowtools::UIWidgetSelectorData Widget(uint32_t handle)
{
    snowtools::UIWidgetSelectorData s;
    s.kind = 7;
    s.dialog = Ref(snowtools::kDialogTypeId, kTitleDialog, "Title");
    s.widget = handle;
    return s;
}

// The selector is common to the title's interface values; typeId picks the kind of value and own
// supplies the fields peculiar to that kind.
ScriptObject UIValue(int32_t typeId, uint32_t handle, ScriptObject own)
{
    return snowtools::UIValueObject(typeId, Widget(handle), own);
}

// Selects the widget as Widget() does, but for its text. The result serves as target or as source:
// the echo statement uses one of each.
ScriptObject ControlText(uint32_t handle)
{
    snowtools::UIControlStringData d;
    d.kind = 7;
    d.dialog = Ref(snowtools::kDialogTypeId, kTitleDialog, "Title");
    d.widget = handle;
    return [d](ChunkFileWriter& w) { snowtools::WriteUIControlString(w, d); };
}

ScriptObject ListedProfileName(int index)
{
    snowtools::ProfileStringData d;
    d.index = snowtools::NumberObject(static_cast<float>(index));
    d.property = 2;
    return [d](ChunkFileWriter& w) { snowtools::WriteProfileString(w, d); };
}

// Takes the bare slot number, whereas group handles and script selectors take the result of
// Slot().
snowtools::TextControlData Text(uint32_t slot, const char* name)
{
    snowtools::TextControlData d = TitleSlotText(slot, name);
    d.capacity = 16;
    return d;
}

snowtools::FieldWriter ProfileCell(uint32_t slot)
{
    return snowtools::TextControl(Text(slot, "Profile"));
}

snowtools::MessageHandlerData Handler(uint32_t message, std::vector<ScriptObject> statements)
{
    snowtools::MessageHandlerData h;
    h.enumeration = SystemMessagesRef();
    h.entry = SystemMessageEntry(message);
    h.kind = 0;
    // The statements are captured by value, so the event can still be written after the caller's
    // vector is gone.
    h.event = [statements](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        snowtools::WriteEventBlock(w, statements);
    };
    return h;
}

} // namespace

snowtools::FieldWriter TitleValuesItem()
{
    snowtools::WidgetListData list;
    // The cells need consecutive slots from kFirstCellSlot, as the update handler finds them by
    // adding 0 and 1 to it.
    list.group = snowtools::MakeWidgetGroup(1, 2, {{ProfileCell(kFirstCellSlot)}, {ProfileCell(kFirstCellSlot + 1)}},
                                            Slot(kProfilesSlot));
    list.group.widget.name = "Profiles";
    list.group.widget.flags = kFocusable;
    list.listFlags = 0x1 | 0x2;
    list.subscriber = snowtools::ListSubscriber(kProfileSubscriberTypeId, 1, std::nullopt);

    snowtools::TextControlData glider = Text(kGliderSlot, "Glider");
    glider.control.widget.posX = kGlideStart;
    // Two number parameters, 0 and 1: the update handler writes the list's count and selection
    // into them and reads both back.
    glider.numbers = 2;

    snowtools::WidgetGroupData g = snowtools::MakeWidgetGroup(1, 3,
                                                              {{snowtools::WidgetList(list)},
                                                               {snowtools::TextControl(Text(kEchoSlot, "Echo"))},
                                                               {snowtools::TextControl(glider)}},
                                                              Slot(kRowSlot));
    g.widget.name = "Readings";
    return snowtools::WidgetGroup(g);
}

// Appends one handler for the update message, so the caller must not add another for it. For the
// first update it only gathers statements and makes no handler; they use the same variables as the
// rest.
void AddTitleValueHandlers(std::vector<snowtools::MessageHandlerData>& handlers,
                           std::vector<snowtools::ScriptObject>& firstUpdate)
{
    using namespace snowtools;
    constexpr int32_t kTimeOpen = 2;
    constexpr int32_t kX = 0;
    // Sharing 0 with kX does no harm: each number goes to a different kind of value, kX to
    // positions and this one to list information.
    constexpr int32_t kCount = 0;
    constexpr int32_t kSelection = 1;
    constexpr int32_t kSubtract = 9;
    constexpr uint32_t kUpdate = 27;
    const uint32_t glider = Slot(kGliderSlot);
    const uint32_t profiles = Slot(kProfilesSlot);
    const ScriptObject checked = UIValue(kValUICheckedTypeId, kCheckBoxHandle, UIFields());

    // Order matters: the glider's parameters are set before readings 5 and 6 fetch them. Readings
    // 2 and 5 both take the list's count, the first straight from the list and the second by way
    // of parameter 0; readings 3 and 6 do the same for the selection.
    std::vector<ScriptObject> update = {
        Store(0, UIValue(kValUIVarTypeId, 0, UIFields(kTimeOpen))),
        // The glider eases home from the left.
        SetValueObject(0, UIValue(kValUIPositionTypeId, glider, UIEasedFields(kX, true)), NumberObject(0.0f)),
        Store(1, UIValue(kValUIPositionTypeId, glider, UIEasedFields(kX))),
        SetValueObject(0, UIValue(kValUITextParamTypeId, glider, UIFields(0)),
                       UIValue(kValUIListInfoTypeId, profiles, UIListInfoFields(kCount))),
        SetValueObject(0, UIValue(kValUITextParamTypeId, glider, UIFields(1)),
                       UIValue(kValUIListInfoTypeId, profiles, UIListInfoFields(kSelection))),
        Store(2, UIValue(kValUIListInfoTypeId, profiles, UIListInfoFields(kCount))),
        Store(3, UIValue(kValUIListInfoTypeId, profiles, UIListInfoFields(kSelection))),
        Store(5, UIValue(kValUITextParamTypeId, glider, UIFields(0))),
        Store(6, UIValue(kValUITextParamTypeId, glider, UIFields(1))),
    };
    // The profile list's cells take the listed profiles' names; the echo reads the first cell back.
    for (int i = 0; i < 2; ++i) {
        update.push_back(
            SetStringValueObject(ControlText(Slot(kFirstCellSlot + static_cast<uint32_t>(i))), ListedProfileName(i)));
    }
    // Comes after the loop so that the echo copies the name just put into the first cell, not the
    // text of the update before.
    update.push_back(SetStringValueObject(ControlText(Slot(kEchoSlot)), ControlText(Slot(kFirstCellSlot))));
    handlers.push_back(Handler(kUpdate, update));

    // One minus the state toggles it: 0 becomes 1 and 1 becomes 0. The reading is stored
    // afterwards and so holds the new state.
    firstUpdate.push_back(SetValueObject(0, checked, BinaryObject(kSubtract, NumberObject(1.0f), checked)));
    firstUpdate.push_back(Store(4, checked));
}

void AddSampleTitleValues(SampleDisc& disc)
{
    for (int i = 0; i < static_cast<int>(kReadings.size()); ++i) {
        // The index is captured by value, so each writer keeps its own variable even if it runs
        // after the loop has ended.
        disc.PlaceInGame(kGameVariableGroup, [i](ChunkFileWriter& w) { snowtools::WriteRef(w, ReadingRef(i)); });
    }
}

} // namespace snowsample
