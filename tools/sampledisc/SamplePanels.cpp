/*
 * Builds the notice board as nested writers, each level embedding the next: the entity template
 * holds a geometry configuration, that the panel's template, that the "Board" dialog, and that its
 * sprite and material. The placed entity stands apart from this chain and names its template by
 * key. AddSamplePanels hands the outermost writers to the disc.
 */
#include "tools/sampledisc/SamplePanels.h"

#include "tools/sampledisc/SampleDialogs.h"
#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleLights.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/sampledisc/SampleWalker.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/ShowDialogWriter.h"
#include "tools/testsupport/SubGeomWriter.h"
#include "tools/testsupport/UIGeomWriter.h"

using snowtools::ChunkFileWriter;
using snowtools::RefData;

namespace snowsample {

namespace {

constexpr int32_t kEntityGeomConfigTypeId = 160;

RefData BoardSprite()
{
    return Embed(kSpriteId, kBoardSprite, "Board", [](ChunkFileWriter& w) {
        // The material is made first because WriteSprite takes a finished reference to it. It sets
        // a colour and no texture, which is what makes the cell plain green.
        const RefData material = Embed(kSpriteMtlId, kBoardMaterial, "BoardColour", [](ChunkFileWriter& m) {
            snowtools::MaterialKindData colour;
            colour.name = "BoardColour";
            colour.spriteColour = kBoardColour;
            snowtools::WriteMaterialKind(m, kSpriteMtlId, colour);
        });
        snowtools::WriteSprite(w, 4, "Board", 0, 64.0f, 64.0f, material, 0.0f, 0.0f, 1.0f, 1.0f);
    });
}

// The panel's backing: one green background cell over the whole panel; it never takes the focus or pointers.
void Board(ChunkFileWriter& w)
{
    snowtools::DialogData d;
    d.name = "Board";
    d.flags = 0x400 | 0x10000 | 0x40000;
    d.numControls = 1;
    snowtools::WidgetGroupData message = snowtools::MakeWidgetGroup(1, 1, {}, 0x70000);
    message.widget.name = "Message";
    d.root = snowtools::MakeWidgetGroup(1, 1, {{snowtools::WidgetGroup(message)}});
    // One row by one column gives one cell, so the sprite list has one entry; a larger grid needs
    // a longer list.
    d.backgroundRows = 1;
    d.backgroundCols = 1;
    d.backgroundSprites = {BoardSprite()};
    // The same constants set the panel's width and height in PanelTemplate, so the dialog stays as
    // large as the panel, 320 by 120, when they change.
    d.size[0] = static_cast<float>(kBoardWidth);
    d.size[1] = static_cast<float>(kBoardHeight);
    snowtools::WriteDialogBlock(w, d);
}

// Opens a dialog on the manager current while the event runs (the panel's), at once and without events.
snowtools::ScriptObject OpenOnPanel(const snowtools::EntityRef& dialog)
{
    snowtools::ShowDialogData show;
    show.flags = 0x1 | 0x40;
    show.kind = 0;
    show.events = false;
    show.store = false;
    show.slot = 0;
    show.dialogPrimary = 7;
    show.dialog = dialog;
    show.duration = 0.0f;
    return snowtools::ShowDialogObject(show);
}

void PanelTemplate(ChunkFileWriter& w)
{
    snowtools::UIGeomTemplateData d;
    d.base.name = "NoticeBoard";
    d.width = kBoardWidth;
    d.height = kBoardHeight;
    d.size = kBoardSize;
    snowtools::EntityRef board = Carrying(Embed(snowtools::kDialogTypeId, kBoardDialog, "Board", Board));
    board.load = true;
    // "Notice" is the game's: found loaded, named only.
    snowtools::EntityRef notice;
    notice.type = static_cast<int16_t>(snowtools::kDialogTypeId);
    notice.high = kNoticeDialog.high;
    notice.low = kNoticeDialog.low;
    notice.name = "Notice";
    notice.load = true;
    // The order decides what is on top: "Board" opens first and "Notice" second, so the green
    // background lies under the notice instead of covering it.
    d.event = {OpenOnPanel(board), OpenOnPanel(notice)};
    snowtools::WriteUIGeomTemplate(w, d);
}

// No model of its own: the panel, from the entity's first update on.
void EntityTemplate(ChunkFileWriter& w)
{
    snowtools::EntityTemplateData d;
    d.name = "NoticeBoard";
    // The same 0x2000 (8192 bytes) that AddSamplePanels sets as the memory size of the placed
    // board, twice the 0x1000 set for the panel's template below.
    d.blockSize = 0x2000;
    d.geomConfigs = {[](ChunkFileWriter& out) {
        snowtools::GeomConfigData config;
        config.geomTemplateRef = [](ChunkFileWriter& ref) {
            RefData panel = Embed(snowtools::kUIGeomTemplateTypeId, kBoardPanelTemplate, "NoticeBoard", PanelTemplate);
            // Set after Embed and before WriteRef, so that the written reference carries this
            // size.
            panel.memorySize = 0x1000;
            snowtools::WriteRef(ref, panel);
        };
        // The type id goes ahead of the block, as it tells which kind of configuration follows.
        out.S32(kEntityGeomConfigTypeId);
        snowtools::WriteGeomConfigBlock(out, config);
    }};
    snowtools::WriteEntityTemplate(w, d);
}

void Entity(ChunkFileWriter& w)
{
    snowtools::EntityData d;
    // AddSampleScripts switches on placed entities by this category bit; without it that statement
    // would pass the board over.
    d.dataWord = kPlacedEntityCategory;
    d.name = "NoticeBoard";
    // Named by type and key, with no content embedded. The template itself travels in the map,
    // which is read before its regions, so it is there when the region's board asks for it. Key
    // and type must match those used in AddSamplePanels.
    d.templateRef.type = snowtools::kEntityTemplateTypeId;
    d.templateRef.high = kBoardEntityTemplate.high;
    d.templateRef.low = kBoardEntityTemplate.low;
    d.templateRef.name = "NoticeBoard";
    // The position (3, 8, 2) comes first, then three unit axes, so the board is not turned. It
    // stands 8 units from the origin along +y, the way the spawn point looks.
    d.frame = {3.0f, 8.0f, 2.0f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.model.hasColors = false;
    snowtools::WriteEntity(w, d);
}

} // namespace

void AddSamplePanels(SampleDisc& disc)
{
    disc.PlaceInMap(kMapEntityTemplateGroup, [](ChunkFileWriter& w) {
        snowtools::WriteRef(
            w, Embed(snowtools::kEntityTemplateTypeId, kBoardEntityTemplate, "NoticeBoard", EntityTemplate));
    });
    disc.PlaceInRegion(kRegionEntityGroup, [](ChunkFileWriter& w) {
        RefData ref = Embed(snowtools::kEntityTypeId, kBoardEntity, "NoticeBoard", Entity);
        // The entity's block also holds the panel and its manager.
        ref.memorySize = 0x2000;
        snowtools::WriteRef(w, ref);
    });
}

} // namespace snowsample
