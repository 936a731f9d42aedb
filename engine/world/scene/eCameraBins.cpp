/*
 * Collects draw records in a fixed table, sorts them so that similar ones are neighbours, and
 * draws them in that order. The two add methods stamp each record with the current bin and a
 * running number, which the comparison later uses. Draw walks the sorted table and remembers the
 * last camera, layer, flags and vertex shader in order to skip repeated state changes. That memory
 * is static and so shared by all instances, which is why Draw resets it before its loop. Drawing
 * does not empty the table.
 */
#include "engine/world/scene/eCameraBins.h"

#include "core/containers/cShortSort.h"
#include "core/system/cSaturate.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTexture.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"

unsigned int eCameraBins::s_nLastSortFlags = 0xFFFF;
const eGeom* eCameraBins::s_pLastDrawnGeom = nullptr;
const eCamera* eCameraBins::s_pLastCamera = nullptr;
eRenderTarget* eCameraBins::s_pLastRenderTarget = nullptr;
const eVertexShader* eCameraBins::s_pLastVertexShader = nullptr;
int eCameraBins::s_nLastLayer = -1;

namespace {

// Gives a three-way result from less-than alone; 0 lets the comparison move on to its next key.
template <typename T> int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int eCameraBinsCompareDrawInfos::operator()(const eDrawInfo& a, const eDrawInfo& b) const
{
    if (const int c = Order(a.m_nBin, b.m_nBin)) {
        return c;
    }
    // Records of layer 0 keep the order in which they were added, whatever their other flags.
    if (a.GetLayer() == 0 && b.GetLayer() == 0) {
        return Order(a.m_nSequence, b.m_nSequence);
    }
    // The layer occupies the top bits of the flags, so this orders by layer first and then groups
    // records with equal draw state.
    if (const int c = Order(a.m_nFlags, b.m_nFlags)) {
        return c;
    }
    // The flags are equal by now, so testing one record answers for both. Depth alone decides
    // here, with the smaller key first.
    if ((a.m_nFlags & eDrawInfo::kFlagDepthSort) != 0) {
        return Order(a.m_nDepthKey, b.m_nDepthKey);
    }
    // The remaining keys only bring records with the same resources together.
    if (const int c = Order(a.m_nTextureKey, b.m_nTextureKey)) {
        return c;
    }
    if (const int c = Order(a.m_pVertexShader, b.m_pVertexShader)) {
        return c;
    }
    if (const int c = Order(a.m_pMaterial, b.m_pMaterial)) {
        return c;
    }
    if (const int c = Order(a.m_pGeom, b.m_pGeom)) {
        return c;
    }
    return Order(a.m_nSubObject, b.m_nSubObject);
}

eCameraBins::eCameraBins(unsigned short geomCullFlags, const eWorld* world)
    : m_pWorld(world), m_nGeomCullFlags(geomCullFlags), m_nCount(0)
{
}

int eCameraBins::GetBinCount(int layer, int bin) const
{
    if (layer < 0 || layer >= kNumLayers || bin < 0 || bin >= kNumBins) {
        return 0;
    }
    return m_counts[layer][bin];
}

eCamera* eCameraBins::AddBinCamera(const eCamera& source)
{
    // The cameras live in a fixed array inside this object, so a full array is refused and a
    // returned pointer stays good as long as the object does.
    if (m_nBinCameraCount >= kMaxBinCameras) {
        return nullptr;
    }
    const int i = m_nBinCameraCount++;
    m_binSourceCameras[i] = &source;
    m_binCameras[i].MakeOrtho(&source);
    return &m_binCameras[i];
}

const eCamera* eCameraBins::GetBinCamera(const eCamera* source) const
{
    for (int i = 0; i < m_nBinCameraCount; ++i) {
        // Matched by address, not by content; if a source was added twice, its first camera is
        // returned.
        if (m_binSourceCameras[i] == source) {
            return &m_binCameras[i];
        }
    }
    return nullptr;
}

eDrawInfo* eCameraBins::AddDrawInfo(const eGeomMtl* material, const eVertexShader* vertexShader, unsigned int cullFlags,
                                    unsigned short flags, const eCamera* camera, const eGeom* geom,
                                    unsigned short subObject, float depth, float opacity, float intensity)
{
    // A record needs at least one cull bit in common with this collection. Every refusal comes
    // before a slot is taken, so null means the table is unchanged.
    if ((cullFlags & m_nGeomCullFlags) == 0 || m_nCount >= kMaxDrawInfos) {
        return nullptr;
    }
    // The layer used for a record without material.
    int layer = 2;
    if (material != nullptr) {
        if ((material->m_nFlags & eGeomMtl::kFlagNeverDrawn) != 0) {
            return nullptr;
        }
        if ((material->m_nFlags & eGeomMtl::kFlagAlphaWrite) != 0) {
            flags |= eDrawInfo::kFlagAlphaWrite;
        }
        // This flag has the opposite sense: it is set when the material does not test alpha.
        if ((material->m_nFlags & eGeomMtl::kFlagAlphaTest) == 0) {
            flags |= eDrawInfo::kFlagNoAlphaTest;
        }
        layer = material->m_nLayer;
    }
    eDrawInfo& info = m_drawInfos[m_nCount++];
    // The forced layer wins over the material's.
    if (m_bForceLayer) {
        layer = m_nForcedLayer;
    }
    // A layer outside 0 to 7 (data gives signed bytes) spills into the bits above the layer field.
    flags |= static_cast<unsigned short>(static_cast<unsigned int>(layer) << eDrawInfo::kLayerShift & 0xFE00u);
    // Statistics only: a layer or bin outside the table is drawn like any other but not counted.
    if (layer >= 0 && layer < kNumLayers && m_nCurrentBin < kNumBins) {
        ++m_counts[layer][m_nCurrentBin];
    }
    info.m_pMaterial = material;
    if (opacity < 1.0f) {
        flags |= eDrawInfo::kFlagTranslucent;
    }
    info.m_nTextureKey = 0;
    if (material != nullptr) {
        if (material->m_blendMode != eMaterial::kBlendModeAlpha) {
            flags |= eDrawInfo::kFlagBlended;
        }
        if (material->m_textures[0].Get() != nullptr) {
            // Only the low 16 bits of the handle serve as the key. Two textures that share them
            // merely sort side by side, since the key is used for ordering here and not for
            // binding.
            info.m_nTextureKey = static_cast<unsigned short>(material->m_textures[0].GetWord() & 0xFFFF);
        }
    }
    // Stored only now, because the tests above keep adding bits to the local copy.
    info.m_nFlags = flags;
    info.m_pVertexShader = vertexShader;
    info.m_nSubObject = subObject;
    info.m_pGeom = geom;
    info.m_pCamera = camera;
    info.m_fOpacity = opacity;
    info.m_nBin = m_nCurrentBin;
    // Five steps per unit of depth: 12 gives 60, and depths less than 0.2 apart can share a key.
    info.m_nDepthKey = static_cast<short>(cSaturateCast<int>(5.0f * depth));
    info.m_nIntensity = static_cast<unsigned char>(cSaturateCast<int>(255.0f * intensity));
    // Taken after the count went up, so the first record gets 1.
    info.m_nSequence = static_cast<unsigned short>(m_nCount);
    return &info;
}

// Adds a record without material or cull test. Only flags, bin and sequence are written here; the
// other fields keep what the slot held until the caller sets them.
eDrawInfo* eCameraBins::AddLayerDrawInfo(int layer, unsigned short flags)
{
    if (m_nCount >= kMaxDrawInfos) {
        return nullptr;
    }
    eDrawInfo& info = m_drawInfos[m_nCount++];
    if (m_bForceLayer) {
        layer = m_nForcedLayer;
    }
    // Cut to seven bits before the shift, so a large or negative layer cannot carry into anything
    // else.
    flags |= static_cast<unsigned short>((static_cast<unsigned int>(layer) & 0x7Fu) << eDrawInfo::kLayerShift);
    // Layers from data are 32-bit: outside the table they are drawn but not counted.
    if (layer >= 0 && layer < kNumLayers && m_nCurrentBin < kNumBins) {
        ++m_counts[layer][m_nCurrentBin];
    }
    info.m_nFlags = flags;
    info.m_nBin = m_nCurrentBin;
    info.m_nSequence = static_cast<unsigned short>(m_nCount);
    return &info;
}

void eCameraBins::Sort()
{
    if (m_nCount < 2) {
        return;
    }
    // The second pointer is the last record itself, not one past it, so an empty table must not
    // get this far.
    cShortSort(m_drawInfos, m_drawInfos + (m_nCount - 1), eCameraBinsCompareDrawInfos());
}

// Clears both the member and the shared pointer, so the next camera with a target selects it
// again.
void eCameraBins::ReleaseRenderTarget()
{
    if (m_pCurrentRenderTarget != nullptr) {
        m_pCurrentRenderTarget->Unselect();
    }
    m_pCurrentRenderTarget = nullptr;
    s_pLastRenderTarget = nullptr;
}

void eCameraBins::Draw(bool sort)
{
    if (m_nCount == 0) {
        return;
    }
    if (sort) {
        Sort();
    }
    // Values that stand for nothing set yet, so the first record sets up its state instead of
    // trusting what an earlier Draw left.
    s_pLastCamera = nullptr;
    s_pLastVertexShader = nullptr;
    s_pLastDrawnGeom = nullptr;
    s_nLastSortFlags = 0xFFFF;
    s_nLastLayer = -1;
    m_nOpenStencilPasses = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const eDrawInfo& info = m_drawInfos[i];
        const eCamera* camera = info.m_pCamera;
        // A record without a camera keeps the view settings of the one before it.
        if (camera != s_pLastCamera) {
            if (camera != nullptr) {
                eVideo::SetCamera(*camera);
                eVideo::SetFogInfo(camera);
                eRenderTarget* target = dcast<eRenderTarget*>(camera->m_renderTarget.Get());
                // Cameras that share a target draw on without selecting it again, which would
                // clear it. Otherwise the old target is released before the new one is selected,
                // and a camera without a target just releases it.
                if (target != s_pLastRenderTarget && target != m_pCurrentRenderTarget) {
                    ReleaseRenderTarget();
                    if (target != nullptr) {
                        // A target that keeps alpha starts transparent; others start opaque black.
                        target->Select(cHandleT<eTexture>(), false, false, target->m_bAlpha ? 0u : 0xFF000000u,
                                       nullptr);
                        m_pCurrentRenderTarget = target;
                        s_pLastRenderTarget = target;
                    }
                }
                eVideo::SetViewport(&camera->m_viewport);
            }
            s_pLastCamera = camera;
            s_pLastDrawnGeom = nullptr;
        }
        const int layer = info.GetLayer();
        if (layer != s_nLastLayer) {
            // Fog belongs to the world's layers; the others draw without it.
            eVideo::SetFogInfo(layer >= 1 && layer <= 3 ? camera : nullptr);
            // Layers 4 and 5 each open a numbered pass, and a single end closes them all. For
            // layers 3, 4, 5, 6 that is begin 0, begin 1, and one end on reaching 6.
            if (layer == 4 || layer == 5) {
                eVideo::BeginStencil(m_nOpenStencilPasses);
                ++m_nOpenStencilPasses;
            } else if (m_nOpenStencilPasses > 0) {
                eVideo::EndStencil();
                m_nOpenStencilPasses = 0;
            }
            s_nLastLayer = layer;
        }
        eMaterial::MakeCurrent(info.m_pMaterial, camera, m_pWorld);
        // The layer is part of the flags, so a change of layer also brings the blend state up to
        // date.
        if (info.m_nFlags != s_nLastSortFlags) {
            const bool blend =
                layer == 0 || (info.m_nFlags & (eDrawInfo::kFlagTranslucent | eDrawInfo::kFlagBlended)) != 0;
            eVideo::SetAlphaBlendEnable(blend);
            if ((info.m_nFlags & eDrawInfo::kFlagAlphaWrite) != 0) {
                eVideo::SetAlphaWriteEnable(true);
            } else if ((m_nGeomCullFlags & 0x80) != 0) {
                eVideo::SetAlphaWriteEnable(false);
            }
            s_nLastSortFlags = info.m_nFlags;
        }
        // A target that keeps alpha is drawn with alpha writes on, whatever the record asks.
        if (m_pCurrentRenderTarget != nullptr && m_pCurrentRenderTarget->m_bAlpha) {
            eVideo::SetAlphaWriteEnable(true);
        }
        // A record without a vertex shader leaves the last one applied and remembered.
        if (info.m_pVertexShader != nullptr && info.m_pVertexShader != s_pLastVertexShader) {
            eVideo::ApplyVertexShader(camera, info.m_pVertexShader);
            s_pLastVertexShader = info.m_pVertexShader;
        }
        if (info.m_pGeom != nullptr) {
            info.m_pGeom->Draw(info);
        }
        // Updated after the draw, so during its own Draw a geom still sees the geom of the
        // previous record.
        s_pLastDrawnGeom = info.m_pGeom;
    }
    eMaterial::Flip();
    ReleaseRenderTarget();
    // Closes passes left open when the last records are in layer 4 or 5, since no change of layer
    // follows them.
    if (m_nOpenStencilPasses > 0) {
        eVideo::EndStencil();
        m_nOpenStencilPasses = 0;
    }
}
