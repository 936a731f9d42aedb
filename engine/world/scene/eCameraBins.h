#pragma once
// The draw list of one pass: culling adds a draw record for every visible piece of geometry and material pass,
// drawing sorts the records and draws them, switching camera, render target, viewport, fog, material and blend
// state only where the next record needs another. The list lives for one draw, on its caller's stack.

#include "engine/world/camera/eCamera.h"

class eGeom;
class eGeomMtl;
class eMaterial;
class eRenderTarget;
class eVertexShader;
class eWorld;

// One draw record: what a geometry's Draw receives back.
class eDrawInfo
{
public:
    enum eFlags : unsigned short
    {
        kFlagPassMask = 0x0003, // the caller's pass number
        kFlagNoAlphaTest = 0x0004,
        kFlagAlphaWrite = 0x0008,
        kFlagTranslucent = 0x0010, // opacity below 1
        kFlagBlended = 0x0020,     // the material's blend mode is not 0
        kFlagDepthSort = 0x0080,   // ordered by depth key instead of by state
        kLayerShift = 9,
    };

    // The layer (0 to 7) in bits 9 to 11 of the flags.
    int GetLayer() const { return (m_nFlags >> kLayerShift) & 7; }

    // Fields, in order.
    unsigned short m_nFlags;
    // Slot of the material's first texture handle; 0 without one.
    unsigned short m_nTextureKey;
    unsigned short m_nSubObject;
    unsigned char m_nBin;
    unsigned char m_nIntensity;
    const eVertexShader* m_pVertexShader;
    // A geometry material, or the sprite material of a camera-effect layer.
    const eMaterial* m_pMaterial;
    const eGeom* m_pGeom;
    const eCamera* m_pCamera;
    float m_fOpacity;
    // 1-based position in the order of adding.
    unsigned short m_nSequence;
    // Distance in units of 0.2.
    short m_nDepthKey;
};

// The order of the draw list, returning -1, 0 or 1: by bin; layer-0 records in the order of adding; then the
// flags word (layer first); then depth for depth-sorted records, else texture, vertex shader, material,
// geometry and sub-object.
class eCameraBinsCompareDrawInfos
{
public:
    int operator()(const eDrawInfo& a, const eDrawInfo& b) const;
};

class eCameraBins
{
public:
    static constexpr int kMaxDrawInfos = 3000;
    // Per-bin cameras available to the passes of one list.
    static constexpr int kMaxBinCameras = 4;
    // Rows and columns of the statistics table: layers 0 to 6, bins 0 to 4.
    static constexpr int kNumLayers = 7;
    static constexpr int kNumBins = 5;

    // An empty list that takes only records whose cull flags share a bit with geomCullFlags.
    eCameraBins(unsigned short geomCullFlags, const eWorld* world);
    eCameraBins(const eCameraBins&) = delete;
    eCameraBins& operator=(const eCameraBins&) = delete;

    unsigned short GetGeomCullFlags() const { return m_nGeomCullFlags; }
    int GetCount() const { return m_nCount; }
    const eDrawInfo& GetDrawInfo(int i) const { return m_drawInfos[i]; }
    const eWorld* GetWorld() const { return m_pWorld; }
    // Records added to a layer (0 to 6) in a bin (0 to 4); 0 outside the table.
    int GetBinCount(int layer, int bin) const;
    // The target selected while drawing; null outside Draw.
    eRenderTarget* GetCurrentRenderTarget() const { return m_pCurrentRenderTarget; }
    // Stencil passes opened by the current Draw (layers 4 and 5) and not yet closed.
    int GetOpenStencilPasses() const { return m_nOpenStencilPasses; }

    // Takes the next bin camera for a view: records source and makes the bin camera an orthographic copy of it,
    // for the screen-space drawing of that view's effects. Null when all four are in use.
    eCamera* AddBinCamera(const eCamera& source);
    // The bin camera made from source; null when none was.
    const eCamera* GetBinCamera(const eCamera* source) const;
    int GetBinCameraCount() const { return m_nBinCameraCount; }

    // Adds a record and returns it, or null: when cullFlags shares no bit with the list's flags, when the list
    // is full, or when the material is never drawn (its flag 0x80). The caller may change the record until
    // Draw.
    eDrawInfo* AddDrawInfo(const eGeomMtl* material, const eVertexShader* vertexShader, unsigned int cullFlags,
                           unsigned short flags, const eCamera* camera, const eGeom* geom, unsigned short subObject,
                           float depth, float opacity, float intensity);
    // The add operation for records that carry no geometry material's options (camera-effect layers): null when
    // the list is full. Takes the next record with the forced layer applied to layer, puts the layer (low seven
    // bits) into flags, counts the record for (layer, current bin) when both lie in the table, and sets the
    // flags, bin and sequence; the caller fills in the rest.
    eDrawInfo* AddLayerDrawInfo(int layer, unsigned short flags);
    // Orders the records: by bin, then layer 0 in the order of adding, then the flags word, then depth for
    // depth-sorted records, else texture, vertex shader, material, geometry and sub-object.
    void Sort();
    // Draws every record in order (sorted first when asked): camera and fog where they change, the material
    // switch, blending and alpha writes where the flags change, then the record's geometry. The last material
    // is unapplied at the end.
    void Draw(bool sort);

    // The order of two records: -1, 0 or 1 (eCameraBinsCompareDrawInfos).
    static int Compare(const eDrawInfo& a, const eDrawInfo& b) { return eCameraBinsCompareDrawInfos()(a, b); }

    // Forces every record added from now on into one layer.
    bool m_bForceLayer = false;
    int m_nForcedLayer = 2;
    // The bin new records go to.
    unsigned char m_nCurrentBin = 0;

    // Flags of the last drawn record, whose render state the bins re-send only when the flags change;
    // 0xFFFF matches no record, so the next one re-sends its blending and alpha writes.
    static unsigned int s_nLastSortFlags;
    // The geometry last drawn; null makes the next record set its geometry state again.
    static const eGeom* s_pLastDrawnGeom;
    static const eCamera* s_pLastCamera;
    static eRenderTarget* s_pLastRenderTarget;
    static const eVertexShader* s_pLastVertexShader;
    static int s_nLastLayer;

private:
    // Unselects the target the list selected, if any, and forgets it.
    void ReleaseRenderTarget();

    const eWorld* m_pWorld;
    unsigned short m_nGeomCullFlags;
    int m_nCount;
    eDrawInfo m_drawInfos[kMaxDrawInfos];
    int m_nBinCameraCount = 0;
    const eCamera* m_binSourceCameras[kMaxBinCameras] = {};
    eCamera m_binCameras[kMaxBinCameras];
    eRenderTarget* m_pCurrentRenderTarget = nullptr;
    // Kept for statistics; nothing reads them while drawing.
    int m_counts[kNumLayers][kNumBins] = {};
    int m_nOpenStencilPasses = 0;
};
