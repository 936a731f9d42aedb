/*
 * Assembles the title's list, edit box and marquee from the inside out: cells first, then the list
 * around them, then the group around all three. Widget handles come from Slot, and the header
 * repeats three of them as constants for scripts. A slot changed here must therefore be changed
 * there too, along with the last slot number if the range grows.
 */
#include "tools/sampledisc/SampleWidgetLists.h"

#include "tools/sampledisc/SampleDialogs.h"
#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleLights.h"
#include "tools/sampledisc/SampleTexts.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/TextWriter.h"

namespace snowsample {

namespace {

constexpr int32_t kFontId = 64;
// Enabled, shown and focusable; pointers are taken.
constexpr uint32_t kFocusable = 0x02000000u | 0x1 | 0x2 | 0x8;
// Slot n with the odd serial 2n + 1.
constexpr uint32_t Slot(uint32_t n)
{
    // Slot 7 gives serial 15, so the handle is (15 << 16) | 7, which equals kTitleList. The serial
    // fits its 16 bits for n up to 32767.
    return ((2 * n + 1) << 16) | n;
}

snowtools::FieldWriter Cell(uint32_t slot)
{
    snowtools::ControlData d;
    d.widget.name = "Value";
    d.widget.handle = Slot(slot);
    d.widget.flags = kFocusable;
    d.sprites = {Ref(kSpriteId, kFrameSprite, "Frame")};
    return snowtools::Control(d);
}


} // namespace

snowtools::TextControlData TitleSlotText(uint32_t slot, const char* name)
{
    snowtools::TextControlData d;
    d.control.widget.name = name;
    d.control.widget.handle = Slot(slot);
    d.control.widget.flags = kFocusable;
    d.control.flags = 0;
    d.font = Ref(kFontId, kControlFont, "Body");
    return d;
}

snowtools::FieldWriter TitleListItem()
{
    snowtools::WidgetListData list;
    // The four cells take slots 8 to 11 and the list itself slot 7; the edit box and marquee below
    // continue at 12 and 13.
    list.group = snowtools::MakeWidgetGroup(1, 4, {{Cell(8)}, {Cell(9)}, {Cell(10)}, {Cell(11)}}, Slot(7));
    list.group.widget.name = "Values";
    list.group.widget.flags = kFocusable;
    // Directions move the selection; items run along the row.
    list.listFlags = 0x1 | 0x2;
    list.subscriber = snowtools::ListSubscriber(snowtools::kGenericSubscriberTypeId, 2, 10);

    snowtools::EditBoxData edit;
    edit.text = TitleSlotText(12, "Name");
    edit.text.capacity = 16;
    edit.sprites = {Ref(kSpriteId, kFrameSprite, "Frame")};

    snowtools::MarqueeData marquee;
    marquee.text = TitleSlotText(13, "Ticker");
    marquee.text.control.size[0] = 64.0f;
    marquee.text.control.size[1] = 16.0f;
    marquee.text.table = Ref(snowtools::kStringTableTypeId, kTexts, "Texts");
    marquee.text.entry = kTitleEntry;

    snowtools::WidgetGroupData g = snowtools::MakeWidgetGroup(
        1, 3, {{snowtools::WidgetList(list)}, {snowtools::EditBox(edit)}, {snowtools::Marquee(marquee)}}, Slot(6));
    g.widget.name = "Lists";
    return snowtools::WidgetGroup(g);
}

} // namespace snowsample
