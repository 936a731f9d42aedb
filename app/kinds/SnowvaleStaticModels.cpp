// Static models: the models of the rooms in the world, with their templates, meshes and materials, and how
// often viewport 0's view of the world drew each.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/texture/eTexture.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Ties each room's static model to the draw records of a view by comparing geometry pointers.
// Start finds the models and fixes their descriptions as text; Frame then scans the view's bins
// once per model and adds to that model's counters and to the shared m_records; Report sets each
// model's records against that shared total. The rooms are held by handle, so a room may go away
// between frames without upsetting the scan.
class StaticModels : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_models.clear();
        m_records = 0;
        content.ForEach<eRoomSet>([this](const eRoomSet& set) {
            for (int i = 0; i < set.m_tree.m_rooms.GetSize(); ++i) {
                const eRoom* room = set.m_tree.m_rooms[i].Get();
                // A room whose static model is of another class gives null here and is left out of
                // the list.
                const eStaticModel* model =
                    room != nullptr ? dcast<const eStaticModel*>(room->GetStaticModel()) : nullptr;
                if (model != nullptr) {
                    m_models.push_back({cHandleT<eRoom>(room), Describe(set, *room, *model), 0, 0});
                }
            }
        });
        return !m_models.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView& view) override
    {
        const eCameraBins* bins = view.GetBins();
        // A frame without bins adds to no counter, m_records included, so the totals cover just
        // the frames that had bins.
        if (bins == nullptr) {
            return;
        }
        // Added once per frame, outside the loop over models, because it is the common total for
        // all of them.
        m_records += bins->GetCount();
        for (Model& model : m_models) {
            const eRoom* room = model.room.Get();
            // Read again each frame, so the comparison uses the geometry the room has now, not the
            // one it had in Start.
            const eGeom* geom = room != nullptr ? room->GetStaticModel() : nullptr;
            int drawn = 0;
            // The null test on geom also keeps a missing room from matching a record whose own
            // geometry is null.
            for (int i = 0; geom != nullptr && i < bins->GetCount(); ++i) {
                drawn += bins->GetDrawInfo(i).m_pGeom == geom ? 1 : 0;
            }
            // Counts frames, while records counts draws. If two frames hold 100 and 120 records
            // and the model has 3 and 0 of them, the result is 1 cull and 3 of 220 records.
            model.culls += drawn > 0 ? 1 : 0;
            model.records += drawn;
        }
    }

    void Report(int) override
    {
        std::vector<std::string> parts;
        for (const Model& model : m_models) {
            parts.push_back(model.text + " culled " + std::to_string(model.culls) + " times into " +
                            std::to_string(model.records) + " of " + std::to_string(m_records) + " draw records");
        }
        // Joined with semicolons because the descriptions contain commas themselves.
        std::string line;
        for (const std::string& part : parts) {
            line += (line.empty() ? "" : "; ") + part;
        }
        std::printf("  static models: %s\n", line.c_str());
    }

private:
    struct Model
    {
        cHandleT<eRoom> room;
        std::string text;
        int culls;
        int records;
    };

    // The model's room set and room, template, mesh, first material and that material's texture.
    static std::string Describe(const eRoomSet& set, const eRoom& room, const eStaticModel& model)
    {
        // Each pointer from here down depends on the one before, so a missing link makes the later
        // ones null and the counts 0. The text is still built, and the naming helpers may be
        // handed null.
        const eStaticModelTemplate* geomTemplate = dcast<const eStaticModelTemplate*>(model.GetTemplate());
        const eStaticMesh* mesh = geomTemplate != nullptr ? geomTemplate->GetMesh() : nullptr;
        const eMaterialSet* materials = geomTemplate != nullptr ? geomTemplate->GetMaterialSet() : nullptr;
        // The size is checked first because element 0 exists only in a set that is not empty.
        const eMaterial* material =
            materials != nullptr && materials->m_materials.GetSize() > 0 ? materials->m_materials[0].Get() : nullptr;
        const eTexture* texture = material != nullptr ? material->m_textures[0].Get() : nullptr;
        const int levels = mesh != nullptr ? mesh->GetLODCount() : 0;
        const int lists = mesh != nullptr && mesh->m_pVisData != nullptr ? mesh->m_pVisData->m_nListCount : 0;
        return "room set " + SnowvaleQuoted(&set) + " of " + SnowvaleCount(set.m_tree.m_rooms.GetSize(), "room") +
               ", " + SnowvaleQuoted(&room) + "'s model of template " + SnowvaleQuoted(geomTemplate) + " (mesh " +
               SnowvaleQuoted(mesh) + ", " + SnowvaleCount(levels, "level") + ", " +
               SnowvaleCount(lists, "display list") + ", material " + SnowvaleQuoted(material) + " over " +
               SnowvaleTexture(texture) + ")";
    }

    std::vector<Model> m_models;
    int m_records = 0;
};

} // namespace

SnowvaleKind& SnowvaleStaticModels()
{
    static StaticModels s_kind;
    return s_kind;
}
