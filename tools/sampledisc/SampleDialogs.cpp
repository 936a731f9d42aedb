#include "tools/sampledisc/SampleDialogs.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleLights.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/sampledisc/SampleTexts.h"
#include "tools/sampledisc/SampleTitleValues.h"
#include "tools/sampledisc/SampleWidgetLists.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/PlayerScriptWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ShowDialogWriter.h"
#include "tools/testsupport/TextSourceWriter.h"
#include "tools/testsupport/TextWriter.h"
#include "tools/testsupport/UIActionWriter.h"

using snowtools::ChunkFileWriter;
using snowtools::RefData;

namespace snowsample {

namespace {

constexpr GroupSlot kGameDialogGroup{8, 139};
constexpr int32_t kFontId = 64;
// Enabled, shown, focusable, with a resizable frame; pointers are taken.
constexpr uint32_t kFramedFlags = 0x02000000u | 0x1 | 0x2 | 0x8 | 0x100;

RefData Sprite(const Guid& guid, const char* name, float size, const RefData& material = {})
{
    return Embed(kSpriteId, guid, name, [name, size, material](ChunkFileWriter& w) {
        snowtools::WriteSprite(w, 4, name, 0, size, size, material, 0.0f, 0.0f, 1.0f, 1.0f);
    });
}

// The frames' and controls' colour: a warm orange over the snow texture, seen at once on the snowy frame.
RefData FrameMaterial()
{
    return Embed(kSpriteMtlId, kFrameMaterial, "FrameColour", [](ChunkFileWriter& w) {
        snowtools::MaterialKindData frame;
        frame.name = "FrameColour";
        frame.spriteColour = kFrameColour;
        frame.textures = {SnowTexture()};
        snowtools::WriteMaterialKind(w, kSpriteMtlId, frame);
    });
}

RefData FrameSprite()
{
    return Sprite(kFrameSprite, "Frame", 8.0f, FrameMaterial());
}

RefData Backdrop()
{
    return Embed(kSpriteMtlId, kBackdropMaterial, "Backdrop", [](ChunkFileWriter& w) {
        snowtools::MaterialKindData backdrop;
        backdrop.name = "Backdrop";
        backdrop.blendMode = 1;
        snowtools::WriteMaterialKind(w, kSpriteMtlId, backdrop);
    });
}

// A font of one page whose letters, digits and space advance 8.
RefData Font()
{
    return Embed(kFontId, kControlFont, "Body", [](ChunkFileWriter& w) {
        std::vector<snowtools::FontCharData> chars;
        auto add = [&chars](char16_t c) { chars.push_back({c, 0, 0, 7, 12, 0, 0, 8, 0, 0}); };
        add(u' ');
        for (char16_t c = u'0'; c <= u'9'; ++c) {
            add(c);
        }
        for (char16_t c = u'A'; c <= u'Z'; ++c) {
            add(c);
        }
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            add(c);
        }
        snowtools::WriteFont(w, 8, "Body", 1, 1.0f, 16.0f, 0.0f, chars);
    });
}

// Enabled, shown and focusable controls in slots 3 to 5 (odd serials 7, 9 and 11): a text control that shows the
// string table's title, a button and a check box, each with a frame sprite of 8 x 8 as its look.
snowtools::TextControlData ControlText(uint32_t slot, const char* name)
{
    snowtools::TextControlData d;
    d.control.widget.name = name;
    d.control.widget.handle = slot;
    d.control.widget.flags = 0x02000000u | 0x1 | 0x2 | 0x8;
    d.font = Font();
    return d;
}

snowtools::FieldWriter TitleText()
{
    snowtools::TextControlData d = ControlText(0x70003, "Heading");
    d.table = Ref(snowtools::kStringTableTypeId, kTexts, "Texts");
    d.entry = kTitleEntry;
    return snowtools::TextControl(d);
}

snowtools::FieldWriter TitleButton()
{
    snowtools::StateSpritesData d;
    d.text = ControlText(0x90004, "Play");
    d.text.control.sprites = {FrameSprite()};
    d.sprites = {Sprite(kTileSprite, "Tile", 64.0f)};
    return snowtools::Button(d);
}

snowtools::FieldWriter TitleCheckBox()
{
    snowtools::StateSpritesData d;
    d.text = ControlText(0xB0005, "Subtitles");
    d.text.control.sprites = {FrameSprite()};
    d.sprites = {Sprite(kTileSprite, "Tile", 64.0f)};
    return snowtools::CheckBox(d);
}

// A framed, focusable group of one cell in slot, holding content when given, linked to the slots above and below
// (0: none).
snowtools::FieldWriter Item(const char* name, uint32_t slot, uint32_t up, uint32_t down,
                            snowtools::FieldWriter content = nullptr,
                            std::vector<snowtools::MessageHandlerData> handlers = {})
{
    snowtools::WidgetGroupData g = snowtools::MakeWidgetGroup(1, 1, {}, slot);
    if (content) {
        g.cells[0].push_back(content);
    }
    g.widget.name = name;
    g.widget.flags = kFramedFlags;
    g.widget.neighbors = {0, 0, up, down};
    g.widget.padding = {4, 4, 4, 4};
    g.widget.handlers = std::move(handlers);
    return snowtools::WidgetGroup(g);
}

// A handler of system message n that only marks it handled.
snowtools::MessageHandlerData Handled(uint32_t n)
{
    snowtools::MessageHandlerData h;
    h.enumeration = SystemMessagesRef();
    h.entry = SystemMessageEntry(n);
    h.kind = 2;
    return h;
}

constexpr uint32_t kHeading = 0x70003;
constexpr uint32_t kBackMessage = 21;
constexpr uint32_t kConfirmMessage = 20;

snowtools::RefData TitleRef()
{
    return Ref(snowtools::kDialogTypeId, kTitleDialog, "Title");
}

// The title's widget of the sub-handle, named by the dialog's reference (selector kind 7).
snowtools::UIWidgetSelectorData TitleWidget(uint32_t widget)
{
    return {7, TitleRef(), widget};
}

// A handler of system message n that runs statements.
snowtools::MessageHandlerData Running(uint32_t n, std::vector<snowtools::ScriptObject> statements)
{
    snowtools::MessageHandlerData h;
    h.enumeration = SystemMessagesRef();
    h.entry = SystemMessageEntry(n);
    h.kind = 0;
    h.event = [statements](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        snowtools::WriteEventBlock(w, statements);
    };
    return h;
}

// The title's statements at its first update: its list filled with the values 0 to 9, its language's name typed into
// the edit box, a Back sent to itself (which it answers), and every widget of the list group made fully opaque; then more.
snowtools::MessageHandlerData TitleFirstUpdate(std::vector<snowtools::ScriptObject> more)
{
    using namespace snowtools;
    constexpr uint32_t kFirstUpdate = 12;
    constexpr int32_t kResetToCount = 4;
    constexpr int32_t kAppend = 0;
    constexpr uint32_t kOpacity = 0x010;
    constexpr uint32_t kIterator = 5;
    EntrySelectorData back;
    back.enumeration = SystemMessagesRef();
    back.sub = SystemMessageEntry(kBackMessage);
    const ScriptObject opaque = UISetStateObject(
        kOpacity, {ScriptObject(), ScriptObject(), ScriptObject(), ScriptObject(), NumberObject(1.0f)}, 0, kIterator);
    std::vector<ScriptObject> statements = {
        UIListOpObject(kResetToCount, NumberObject(10.0f), TitleWidget(kTitleList)),
        UIEditBoxOpObject(kAppend, LanguageStringsObject({}), {}, TitleWidget(kTitleEditBox)),
        UISendMessageObject(back, {}, true, TitleWidget(kHeading)),
        UIWidgetForEachObject({opaque}, TitleWidget(kTitleListsGroup))};
    statements.insert(statements.end(), more.begin(), more.end());
    return Running(kFirstUpdate, std::move(statements));
}

// Confirming the first item drops the letterbox bars in and fades them out (the player's name goes into the heading
// once they are gone), and closes the title with a fade; the world is then seen edge to edge.
snowtools::MessageHandlerData StartConfirmed()
{
    using namespace snowtools;
    UIFadeData fade;
    // The first to name the backdrop's material in the title's data, so its data travels here.
    fade.material = Backdrop();
    // Its own fader: the closing fade takes the screen fader. A fade down from full (full screen, restart): a fade
    // up would leave the bars drawn at full strength for good.
    fade.fader = 1;
    fade.flags = 0x1 | 0x4;
    fade.duration = NumberObject(0.25f);
    fade.completed = {
        UISetTextEntryObject(Ref(kStringTableTypeId, kTexts, "Texts"), kPlayerNameEntry, TitleWidget(kHeading))};
    ShowDialogData close;
    close.flags = 0x100;
    close.kind = 1;
    close.events = false;
    close.store = false;
    close.dialogPrimary = 7;
    const RefData title = TitleRef();
    close.dialog.type = static_cast<int16_t>(title.typeId);
    close.dialog.high = title.high;
    close.dialog.low = title.low;
    close.dialog.name = title.name;
    const RefData backdrop = Backdrop();
    close.fadeMaterial.type = backdrop.typeId;
    close.fadeMaterial.high = backdrop.high;
    close.fadeMaterial.low = backdrop.low;
    close.fadeMaterial.name = backdrop.name;
    close.fadeMaterial.memorySize = backdrop.memorySize;
    close.fadeMaterial.data = backdrop.data;
    close.duration = 0.25f;
    return Running(kConfirmMessage, {UIFadeObject(fade), ShowDialogObject(close)});
}

// On entering, the title hands its language name to the online lobby as the player's name and files the
// build's date under it in the stats document (neither service exists on the console).
snowtools::MessageHandlerData TitleEntered()
{
    snowtools::MessageHandlerData h;
    h.enumeration = SystemMessagesRef();
    h.entry = SystemMessageEntry(0);
    h.kind = 0;
    h.event = [](ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        const snowtools::ScriptObject language = snowtools::LanguageStringsObject({});
        snowtools::WriteEventBlock(
            w, {snowtools::SetStringValueObject(snowtools::LobbyConfigStringsObject(0), language),
                snowtools::SetStringValueObject(
                    snowtools::StatsTrackingStringsObject(0, snowtools::NumberObject(0.0f), language),
                    snowtools::GameStringsObject(0))});
    };
    return h;
}

void Title(ChunkFileWriter& w)
{
    // Slots 0 to 2 with odd serials 1, 3 and 5.
    constexpr uint32_t kStart = 0x10000, kOptions = 0x30001, kQuit = 0x50002;
    snowtools::DialogData d;
    d.name = "Title";
    d.flags = 0x400 | 0x8;
    d.handlers.push_back(TitleEntered());
    std::vector<snowtools::ScriptObject> firstUpdate;
    AddTitleValueHandlers(d.handlers, firstUpdate);
    d.handlers.push_back(TitleFirstUpdate(std::move(firstUpdate)));
    d.handlers.push_back(Handled(kBackMessage));
    d.numControls = kTitleValuesLastSlot + 1;
    d.firstControl = kStart;
    d.root = snowtools::MakeWidgetGroup(5, 1,
                                        {{Item("Start", kStart, 0, kOptions, TitleText(), {StartConfirmed()})},
                                         {Item("Options", kOptions, kStart, kQuit, TitleButton())},
                                         {Item("Quit", kQuit, kOptions, 0, TitleCheckBox())},
                                         {TitleListItem()},
                                         {TitleValuesItem()}});
    d.backgroundRows = 2;
    d.backgroundCols = 2;
    d.backgroundSprites = std::vector<RefData>(4, Sprite(kTileSprite, "Tile", 64.0f));
    d.frameSprites = std::vector<RefData>(9, FrameSprite());
    d.backdrop = Backdrop();
    // A light veil: the world stays clear under the title.
    d.backdropOpacity = 0.25f;
    snowtools::WriteDialogBlock(w, d);
}

void Notice(ChunkFileWriter& w)
{
    snowtools::DialogData d;
    d.name = "Notice";
    d.flags = 0x400 | 0x200 | 0x2 | 0x4000;
    d.spawnLimit = 2;
    d.numControls = 1;
    snowtools::WidgetGroupData message = snowtools::MakeWidgetGroup(1, 1, {}, 0x70000);
    message.widget.name = "Message";
    d.root = snowtools::MakeWidgetGroup(1, 1, {{snowtools::WidgetGroup(message)}});
    d.size[0] = 320.0f;
    d.size[1] = 120.0f;
    d.instanceBlockSize = 0x4000;
    snowtools::WriteDialogBlock(w, d);
}

// A dialog over the whole screen holding one message group in slot 0 (serial 7), answering the given
// system messages.
void Message(ChunkFileWriter& w, const char* name, uint32_t flags, const std::vector<uint32_t>& answers = {})
{
    snowtools::DialogData d;
    d.name = name;
    d.flags = 0x400 | flags;
    for (uint32_t n : answers) {
        d.handlers.push_back(Handled(n));
    }
    d.numControls = 1;
    snowtools::WidgetGroupData message = snowtools::MakeWidgetGroup(1, 1, {}, 0x70000);
    message.widget.name = "Message";
    d.root = snowtools::MakeWidgetGroup(1, 1, {{snowtools::WidgetGroup(message)}});
    snowtools::WriteDialogBlock(w, d);
}

// The loading screen the game names: no resources of its own, its dialog is the game's.
ChunkFileWriter LoadingScreenFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    snowtools::MapHeader(w, "LoadingScreen", 0);
    w.BeginBlock(2);
    w.BeginBlock(1); // factory
    w.BeginBlock(1); // object
    w.BeginBlock(1); // name
    w.Name("LoadingScreen");
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
    w.U32(0); // groups
    RefData dialog = Ref(snowtools::kDialogTypeId, kLoadingDialog, "Loading");
    dialog.load = true;
    snowtools::WriteRef(w, dialog);
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace

void AddSampleDialogs(SampleDisc& disc)
{
    disc.PlaceInGame(kGameDialogGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kDialogTypeId, kTitleDialog, "Title", Title));
    });
    disc.PlaceInGame(kGameDialogGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kDialogTypeId, kNoticeDialog, "Notice", Notice));
    });
    disc.PlaceInGame(kGameDialogGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kDialogTypeId, kLoadingDialog, "Loading", [](ChunkFileWriter& d) {
                                Message(d, "Loading", 0, {12, 26});
                            }));
    });
    // Shown while regions load; it never takes the focus.
    disc.PlaceInGame(kGameDialogGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Embed(snowtools::kDialogTypeId, kRegionLoadingDialog, "RegionLoading",
                                     [](ChunkFileWriter& d) { Message(d, "RegionLoading", 0x10000); }));
    });
    disc.gameRegionLoadingDialog = [](ChunkFileWriter& w) {
        snowtools::WriteRef(w, Ref(snowtools::kDialogTypeId, kRegionLoadingDialog, "RegionLoading"));
    };
    // The map's start shows "Title" over the whole screen, sliding in from the left, eased, focusing its first
    // control.
    snowtools::ShowDialogData title;
    title.flags = 0x1 | 0x4 | 0x10 | 0x20 | 0x100;
    title.kind = 4;
    title.events = false;
    title.store = false;
    title.slot = 0;
    title.dialogPrimary = 7;
    // Found loaded in the game's factory, above the map's, and its data here skipped; a map played without the
    // game's dialogs still has it.
    const RefData embedded = Embed(snowtools::kDialogTypeId, kTitleDialog, "Title", Title);
    title.dialog.type = static_cast<int16_t>(embedded.typeId);
    title.dialog.high = embedded.high;
    title.dialog.low = embedded.low;
    title.dialog.name = embedded.name;
    title.dialog.load = true;
    title.dialog.memorySize = embedded.memorySize;
    title.dialog.data = embedded.data;
    title.duration = 0.02f;
    title.slide[0] = -640.0f;
    title.slide[1] = 0.0f;
    title.slide[2] = 0.0f;
    title.slide[3] = 0.0f;
    disc.mapStartedStatements.push_back(snowtools::ShowDialogObject(title));
    // Remote 0's pointer points into the title (and holds its button).
    constexpr int32_t kEnablePointer = 9;
    constexpr int32_t kChannelFromValue = 2;
    snowtools::InputOpData pointer;
    pointer.channelSource = kChannelFromValue;
    pointer.op = kEnablePointer;
    pointer.channel = snowtools::NumberObject(0.0f);
    pointer.b = snowtools::NumberObject(1.0f);
    disc.mapStartedStatements.push_back(snowtools::DoInputOpObject(pointer));
    disc.AddFile("LoadingScreens/" + GuidText(kLoadingScreen) + ".ls", LoadingScreenFile());
}

} // namespace snowsample
