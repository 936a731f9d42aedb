// Dynamic models: the world's animated models (found by class among its geometry and its static instances'), their
// templates and meshes. Until entities wear skins and play clips, each model without a skin wears its template's
// first, and each plays, looping, the first loaded clip that fits its mesh (a full-body clip of as many nodes),
// updated every map frame. The line gives the models, the loops, the vertices skinned in the last frame and the
// batches and triangles drawn.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleGeoms.h"
#include "app/SnowvaleText.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicMeshExtrudedShadow.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/camera/eCamera.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/content/gcStaticInstance.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Triangles a draw record of model draws: the shadow volume on the shadow's slot, else the slot's skinned batches
// (when skinned this frame) and its rigid batches.
int TrianglesOf(const eDynamicModel& model, int slot)
{
    const eDynamicMesh* mesh = model.GetMesh();
    const eDynamicMeshVisData* data = mesh != nullptr ? mesh->m_pVisData : nullptr;
    if (data == nullptr || slot < 0 || slot >= eDynamicMeshVisData::kSlotCount) {
        return 0;
    }
    const eDynamicMeshExtrudedShadow* shadow = mesh->m_pExtrudedShadow;
    if (shadow != nullptr && slot == shadow->m_nMaterialSlot) {
        return model.IsShadowExtrudedThisFrame() ? model.m_shadowChunk.m_nCount / 3 : 0;
    }
    const eDynamicMeshVisSlot& visSlot = data->m_slots[slot];
    int triangles = 0;
    if (mesh->HasSkin() && model.IsSlotSkinnedThisFrame(slot)) {
        for (int b = 0; b < visSlot.m_nSkinnedBatchCount; ++b) {
            triangles += static_cast<int>(visSlot.m_pSkinnedBatches[b].m_nTriangleCount);
        }
    }
    for (int b = 0; visSlot.m_pRigidBatches != nullptr && b < visSlot.m_nRigidBatchCount; ++b) {
        if (visSlot.m_pRigidBatches[b].m_nNode < model.m_nodeMatrices.GetSize()) {
            triangles += static_cast<int>(visSlot.m_pRigidBatches[b].m_nTriangleCount);
        }
    }
    return triangles;
}

class DynamicModels : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        const std::vector<eDynamicModel*> models = SnowvaleFindGeoms<eDynamicModel>(content);
        std::vector<eAnimation*> clips;
        content.ForEach<eAnimation>([&clips](eAnimation& clip) { clips.push_back(&clip); });
        std::vector<std::string> templates;
        std::vector<std::string> loops;
        for (eDynamicModel* model : models) {
            const eDynamicModelTemplate* t = model->GetModelTemplate();
            const eDynamicMesh* mesh = model->GetMesh();
            const std::string text = "template " + SnowvaleQuoted(t) + " (mesh " + SnowvaleQuoted(mesh) + ", " +
                                     SnowvaleCount(mesh != nullptr ? mesh->GetNodeCount() : 0, "node") + ", " +
                                     SnowvaleCount(mesh != nullptr ? mesh->GetBoneCount() : 0, "bone") + ")";
            if (std::find(templates.begin(), templates.end(), text) == templates.end()) {
                templates.push_back(text);
            }
            if (model->m_skin.Get() == nullptr && t != nullptr && t->m_skins.GetSize() > 0) {
                model->SetSkin(0, 0, 0, cTimeValue(0));
            }
            if (mesh == nullptr) {
                continue;
            }
            for (eAnimation* clip : clips) {
                if (clip->m_bPartialOnly || clip->GetNodeCount() != mesh->GetNodeCount()) {
                    continue;
                }
                if (model->PlayAnimation(cHandleT<eAnimation>(clip), cTimeValue(0), 1, cTimeValue(-1)) >= 0) {
                    loops.push_back(SnowvaleQuoted(clip));
                }
                break;
            }
        }
        m_text = SnowvaleCount(static_cast<int>(models.size()), "dynamic model") + " of " + SnowvaleJoin(templates);
        m_loops = loops.empty() ? "no clip played"
                                : SnowvaleCount(static_cast<int>(loops.size()), "looping") + " " + SnowvaleJoin(loops);
        m_lastTime = eVideo::s_engineTime;
        m_lastSkinned = eDynamicModel::s_nSkinnedVertexCount;
        m_lastBatches = eDynamicModel::s_nDrawnBatchCount;
        m_skinned = 0;
        m_batches = 0;
        m_triangles = 0;
        return !models.empty();
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView& view) override
    {
        const std::vector<eDynamicModel*> models = SnowvaleFindGeoms<eDynamicModel>(content);
        // The map culled, skinned and drew this frame before the report; the view's cull of the same frame reuses
        // the skinned vertices and draws nothing.
        m_skinned = eDynamicModel::s_nSkinnedVertexCount - m_lastSkinned;
        m_batches += eDynamicModel::s_nDrawnBatchCount - m_lastBatches;
        const eCameraBins* bins = view.GetBins();
        for (int i = 0; bins != nullptr && i < bins->GetCount(); ++i) {
            const eDrawInfo& record = bins->GetDrawInfo(i);
            const eDynamicModel* model = dcast<const eDynamicModel*>(record.m_pGeom);
            if (model != nullptr && std::find(models.begin(), models.end(), model) != models.end()) {
                m_triangles += TrianglesOf(*model, record.m_nSubObject);
            }
        }
        const cTimeValue now = eVideo::s_engineTime;
        const cTimeValue elapsed = static_cast<int>(now) - static_cast<int>(m_lastTime);
        m_lastTime = now;
        for (eDynamicModel* model : models) {
            if (elapsed > 0) {
                model->Update(elapsed);
            }
        }
        m_lastSkinned = eDynamicModel::s_nSkinnedVertexCount;
        m_lastBatches = eDynamicModel::s_nDrawnBatchCount;
    }

    void Report(int frames) override
    {
        std::printf("  dynamic models: %s; %s; %s skinned in the last frame, %lld batches and %lld triangles drawn "
                    "in %d frames\n",
                    m_text.c_str(), m_loops.c_str(), SnowvaleCount(m_skinned, "vertex", "vertices").c_str(), m_batches,
                    m_triangles, frames);
    }

private:
    std::string m_text;
    std::string m_loops;
    cTimeValue m_lastTime;
    int m_lastSkinned = 0;
    int m_lastBatches = 0;
    int m_skinned = 0;
    long long m_batches = 0;
    long long m_triangles = 0;
};

} // namespace

SnowvaleKind& SnowvaleDynamicModels()
{
    static DynamicModels s_kind;
    return s_kind;
}
