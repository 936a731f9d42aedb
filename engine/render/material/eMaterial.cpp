/*
 * Carries a material's blend mode and textures through copying, reading and reference visits, and
 * switches the graphics state from one material to the next. MakeCurrent and Flip share
 * s_pLastMaterial, which tells them whose Unapply is still due. A switch runs the old material's
 * Unapply, then the new one's ApplyVirtual and Apply.
 */
#include "engine/render/material/eMaterial.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/texture/eTexture.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/render/video/eVideoPlatform.h"

SNOW_DEFINE_ABSTRACT_TYPE(eMaterial, cObject, 16, "Materials", "mtl", 5)

const eMaterial* eMaterial::s_pLastMaterial = nullptr;
const eCamera* eMaterial::s_pLastVirtualTextureCamera = nullptr;

eMaterial::eMaterial(cBase* owner)
    : cObject(owner), m_blendMode(kBlendModeAlpha), m_pVertexShader(nullptr), m_pData(nullptr)
{
}

eMaterial::~eMaterial()
{
    PlatformFree();
}

eMaterial& eMaterial::operator=(const eMaterial& other)
{
    cObject::operator=(other);
    m_blendMode = other.m_blendMode;
    m_textures[0] = other.m_textures[0];
    m_textures[1] = other.m_textures[1];
    m_pVertexShader = other.m_pVertexShader;
    CopyMaterialData(other.m_pData);
    return *this;
}

bool eMaterial::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    int mode = 0;
    if (!block.Read(mode)) {
        block.Skip();
        return false;
    }
    m_blendMode = static_cast<eBlendMode>(mode);
    return block.Finish();
}

void eMaterial::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    // The base part reports the referrer it was given, while the textures are reported as referred
    // to by this material.
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_textures[0], flags, this, visit, context, mode);
    eVisitHandle(m_textures[1], flags, this, visit, context, mode);
}

void eMaterial::ApplyVirtual(const eCamera* camera, const eWorld* world) const
{
    for (const cHandleT<eTexture>& handle : m_textures) {
        const eTexture* texture = handle.Get();
        if (texture == nullptr || !texture->IsVirtual()) {
            continue;
        }
        s_pLastVirtualTextureCamera = camera;
        // Rendering the texture draws other geometry: the next draw-bin entry sets its geometry state again.
        eCameraBins::s_pLastDrawnGeom = nullptr;
        // Binding a virtual texture renders its contents; unbinding leaves the bound-pair cache empty, so
        // that Apply binds the material's textures afresh.
        eVideoPlatform::SetTextures(texture, nullptr, camera, world);
        eVideoPlatform::SetTextures(nullptr, nullptr, camera, world);
        // Cleared a second time because the drawing inside SetTextures may have recorded a
        // geometry since the first reset.
        eCameraBins::s_pLastDrawnGeom = nullptr;
    }
}

void eMaterial::PlatformFree() {}

void eMaterial::CopyMaterialData(const eMaterialData*) {}

void eMaterial::MakeCurrent(const eMaterial* material, const eCamera* camera, const eWorld* world)
{
    // The test compares pointers only, so changed fields of the applied material reach the
    // graphics state only after Flip or a switch to another material.
    if (material == nullptr || material == s_pLastMaterial) {
        return;
    }
    if (s_pLastMaterial != nullptr) {
        const eMaterial* last = s_pLastMaterial;
        // The pointer is cleared before Unapply, so a nested MakeCurrent or Flip would not unapply
        // the same material twice. It also stays null until the virtual textures have been started
        // below, as the old state no longer holds.
        s_pLastMaterial = nullptr;
        last->Unapply();
    }
    material->ApplyVirtual(camera, world);
    s_pLastMaterial = material;
    material->Apply(camera, world);
}

void eMaterial::Flip()
{
    if (s_pLastMaterial == nullptr) {
        return;
    }
    const eMaterial* last = s_pLastMaterial;
    s_pLastMaterial = nullptr;
    last->Unapply();
}
