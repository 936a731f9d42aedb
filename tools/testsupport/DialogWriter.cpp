/*
 * Writes dialogs and their widgets as blocks nested from the general to the particular: the widget
 * part lies in a control's block, that in a text control's, and that in a button's, edit box's or
 * marquee's. Functions whose names end in Block leave out the type id; the ones returning a
 * FieldWriter put it in front and keep a copy of their data. Such writers fill the cells of a
 * widget group, and a dialog holds one group as its root. Fields must be written in the order
 * shown, since nothing in the code here marks them by name.
 */
#include "tools/testsupport/DialogWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

void WriteMessageHandler(ChunkFileWriter& w, const MessageHandlerData& h)
{
    // The replacement supplies the whole record, type id included. WriteMessageHandlers still
    // counts it as one handler, so it should write exactly one object.
    if (h.replacement) {
        h.replacement(w);
        return;
    }
    w.BeginObject(kMessageHandlerTypeId, 2);
    WriteRef(w, h.enumeration);
    w.U32(h.entry);
    w.S32(h.kind);
    WriteRef(w, h.function);
    // The event writes its own type id. Without one the no-object mark takes its place, so the
    // handler's block has the same fields either way.
    if (h.event) {
        h.event(w);
    } else {
        w.NoObject();
    }
    w.EndBlock();
}

void WriteMessageHandlers(ChunkFileWriter& w, const std::vector<MessageHandlerData>& handlers)
{
    w.U32(static_cast<uint32_t>(handlers.size()));
    for (const MessageHandlerData& h : handlers) {
        WriteMessageHandler(w, h);
    }
}

void WriteSpriteList(ChunkFileWriter& w, const std::vector<RefData>& sprites)
{
    w.U32(static_cast<uint32_t>(sprites.size()));
    for (const RefData& sprite : sprites) {
        WriteRef(w, sprite);
    }
}

// A given count is written as it is, without changing how many references follow: a count of 5
// with two sprites gives 5 and then two references. It is signed, so a negative count can be
// written too.
void WriteSpriteList(ChunkFileWriter& w, const std::vector<RefData>& sprites, std::optional<int32_t> count)
{
    w.S32(count.value_or(static_cast<int32_t>(sprites.size())));
    for (const RefData& sprite : sprites) {
        WriteRef(w, sprite);
    }
}

void WriteWidgetPart(ChunkFileWriter& w, const WidgetData& d)
{
    w.BeginBlock(d.version);
    // The name lies in a small block of its own, always of version 1, whatever the widget part's
    // version.
    w.BeginBlock(1);
    w.Name(d.name);
    w.EndBlock();
    w.U32(d.flags);
    w.U32(d.handle);
    // The reference is always a default one, so only the sub-handle of a neighbour can be varied
    // through the data.
    for (uint32_t neighbor : d.neighbors) {
        WriteRef(w, RefData{});
        w.U32(neighbor);
    }
    w.S32(d.anchor);
    w.S16(d.posX);
    w.S16(d.posY);
    for (int16_t pad : d.padding) {
        w.S16(pad);
    }
    // The angle comes between the padding and the handlers; a version 5 part goes straight from
    // one to the other.
    if (d.version >= 6) {
        w.F32(d.angle);
    }
    WriteMessageHandlers(w, d.handlers);
    w.EndBlock();
}

void WriteTestWidget(ChunkFileWriter& w, const WidgetData& d)
{
    w.BeginObject(kTestWidgetTypeId, 1);
    WriteWidgetPart(w, d);
    w.EndBlock();
}

FieldWriter TestWidget(const WidgetData& d)
{
    // Captures the whole WidgetData by copy, so the writer can outlive d and be run more than once
    // with the same result.
    return [d](ChunkFileWriter& w) { WriteTestWidget(w, d); };
}

FieldWriter TestWidget(uint32_t handle, const std::string& name)
{
    WidgetData d;
    d.name = name;
    d.handle = handle;
    return TestWidget(d);
}

void WriteControlBlock(ChunkFileWriter& w, const ControlData& d)
{
    w.BeginBlock(d.version);
    WriteWidgetPart(w, d.widget);
    w.U32(d.flags);
    w.U8(d.opacity);
    w.F32(d.size[0]);
    w.F32(d.size[1]);
    WriteSpriteList(w, d.sprites, d.spriteCount);
    w.EndBlock();
}

void WriteTextControlBlock(ChunkFileWriter& w, const TextControlData& d)
{
    // This version and the nested control's are set separately; no field here depends on either.
    w.BeginBlock(d.version);
    WriteControlBlock(w, d.control);
    WriteRef(w, d.table);
    w.U32(d.entry);
    w.S32(d.capacity);
    for (int16_t margin : d.margins) {
        w.S16(margin);
    }
    WriteRef(w, d.font);
    w.S32(d.anchor);
    for (uint32_t colour : d.colors) {
        w.U32(colour);
    }
    w.S16(d.wrapWidth);
    w.U16(d.textFlags);
    w.S32(d.numbers);
    // As with sprites, a given count replaces only the number written; the capacities that follow
    // are still those in textParams.
    w.S32(d.textParamCount.value_or(static_cast<int32_t>(d.textParams.size())));
    for (int32_t capacity : d.textParams) {
        w.S32(capacity);
    }
    w.EndBlock();
}

FieldWriter Control(const ControlData& d)
{
    return [d](ChunkFileWriter& w) {
        w.S32(kControlTypeId);
        WriteControlBlock(w, d);
    };
}

FieldWriter TextControl(const TextControlData& d)
{
    return [d](ChunkFileWriter& w) {
        w.S32(kTextControlTypeId);
        WriteTextControlBlock(w, d);
    };
}

void WriteStateSpritesBlock(ChunkFileWriter& w, const StateSpritesData& d, uint32_t version)
{
    // The version belongs to the outer block alone. The text part inside keeps the one in d.text.
    w.BeginBlock(version);
    WriteTextControlBlock(w, d.text);
    WriteSpriteList(w, d.sprites, d.spriteCount);
    w.EndBlock();
}

namespace {

// A button and a check box have the same layout and differ only in type id and version, so both
// are built here.
FieldWriter StateSprites(int32_t typeId, const StateSpritesData& d, uint32_t version)
{
    return [typeId, d, version](ChunkFileWriter& w) {
        w.S32(typeId);
        WriteStateSpritesBlock(w, d, version);
    };
}

} // namespace

FieldWriter Button(const StateSpritesData& d, uint32_t version)
{
    return StateSprites(kButtonTypeId, d, version);
}

FieldWriter CheckBox(const StateSpritesData& d, uint32_t version)
{
    return StateSprites(kCheckBoxTypeId, d, version);
}

FieldWriter ListSubscriber(int32_t typeId, uint32_t version, std::optional<int32_t> capacity)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(typeId, version);
        w.BeginBlock(1);
        w.EndBlock();
        // Without a capacity the field is left out altogether, not written as zero.
        if (capacity) {
            w.S32(*capacity);
        }
        w.EndBlock();
    };
}

void WriteEditBoxBlock(ChunkFileWriter& w, const EditBoxData& d)
{
    w.BeginBlock(d.version);
    WriteTextControlBlock(w, d.text);
    w.U32(d.flags);
    w.S32(d.blinkPeriod);
    WriteSpriteList(w, d.sprites, d.spriteCount);
    w.EndBlock();
}

void WriteMarqueeBlock(ChunkFileWriter& w, const MarqueeData& d)
{
    w.BeginBlock(d.version);
    WriteTextControlBlock(w, d.text);
    w.U32(d.flags);
    w.S32(d.pause);
    w.S32(d.speed);
    w.EndBlock();
}

FieldWriter EditBox(const EditBoxData& d)
{
    return [d](ChunkFileWriter& w) {
        w.S32(kEditBoxTypeId);
        WriteEditBoxBlock(w, d);
    };
}

FieldWriter Marquee(const MarqueeData& d)
{
    return [d](ChunkFileWriter& w) {
        w.S32(kMarqueeTypeId);
        WriteMarqueeBlock(w, d);
    };
}

FieldWriter WidgetList(const WidgetListData& d)
{
    return [d](ChunkFileWriter& w) {
        w.S32(kWidgetListTypeId);
        w.BeginBlock(d.version);
        // The block form is used because the list's type id has already been written;
        // WriteWidgetGroup would put a second id inside.
        WriteWidgetGroupBlock(w, d.group);
        w.U32(d.listFlags);
        if (d.subscriber) {
            d.subscriber(w);
        } else {
            w.NoObject();
        }
        w.EndBlock();
    };
}

WidgetGroupData MakeWidgetGroup(int32_t rows, int32_t cols, std::vector<std::vector<FieldWriter>> cells,
                                uint32_t handle)
{
    WidgetGroupData g;
    g.widget.name = "Group";
    g.widget.handle = handle;
    g.rows = rows;
    g.cols = cols;
    g.cells = std::move(cells);
    // Fits the cells to the grid: for 2 x 3, four given cells grow to six with the last two empty,
    // and a seventh would be dropped. Without a positive row and column count the cells stay as
    // passed, which also keeps a negative number from turning into a huge size.
    if (rows > 0 && cols > 0) {
        g.cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    }
    return g;
}

void WriteWidgetGroupBlock(ChunkFileWriter& w, const WidgetGroupData& d)
{
    w.BeginBlock(d.version);
    WriteWidgetPart(w, d.widget);
    w.U32(d.groupFlags);
    w.S32(d.rows);
    w.S32(d.cols);
    // Walks the cells present, not rows x cols, so a group filled by hand must hold one list per
    // grid cell to agree with the sizes just written. The no-object mark ends each cell; an empty
    // cell is that mark alone.
    for (const std::vector<FieldWriter>& cell : d.cells) {
        for (const FieldWriter& widget : cell) {
            widget(w);
        }
        w.NoObject();
    }
    w.U8(d.opacity);
    WriteSpriteList(w, d.frameSprites);
    w.S16(d.scrollX);
    w.S16(d.scrollY);
    w.F32(d.width);
    w.F32(d.height);
    w.EndBlock();
}

void WriteWidgetGroup(ChunkFileWriter& w, const WidgetGroupData& d)
{
    w.S32(kWidgetGroupTypeId);
    WriteWidgetGroupBlock(w, d);
}

FieldWriter WidgetGroup(const WidgetGroupData& d)
{
    return [d](ChunkFileWriter& w) { WriteWidgetGroup(w, d); };
}

void WriteDialogBlock(ChunkFileWriter& w, const DialogData& d)
{
    w.BeginBlock(d.version);
    WriteObjectPart(w, d.name);
    w.U32(d.flags);
    if (d.version >= 10) {
        w.S32(d.spawnLimit);
    }
    w.S32(d.numControls);
    w.U32(d.firstControl);
    WriteWidgetGroupBlock(w, d.root);
    w.U8(d.backgroundRows);
    w.U8(d.backgroundCols);
    WriteSpriteList(w, d.backgroundSprites);
    // Without the flag not even a zero count is written. The default flags, 0x400, therefore leave
    // this list out, and sprites set in borderSprites have no effect.
    if ((d.flags & 0x800) != 0) {
        WriteSpriteList(w, d.borderSprites);
    }
    WriteSpriteList(w, d.frameSprites);
    w.S32(d.anchor);
    w.F32(d.pos[0]);
    w.F32(d.pos[1]);
    w.F32(d.size[0]);
    w.F32(d.size[1]);
    WriteRef(w, d.backdrop);
    w.F32(d.backdropOpacity);
    WriteMessageHandlers(w, d.handlers);
    // The duration has a block of its own that is present even when it holds only the no-object
    // mark.
    if (d.version >= 8) {
        w.U8(d.transitionKind);
        w.BeginBlock(1);
        if (d.duration) {
            d.duration(w);
        } else {
            w.NoObject();
        }
        w.EndBlock();
        w.F32(d.slideStart[0]);
        w.F32(d.slideStart[1]);
        w.F32(d.slideEnd[0]);
        w.F32(d.slideEnd[1]);
    }
    if (d.version >= 9) {
        WriteRef(w, d.fadeMaterial);
    }
    // Comes last in each version, after whatever the version tests above added.
    w.S32(d.instanceBlockSize);
    w.EndBlock();
}

} // namespace snowtools
