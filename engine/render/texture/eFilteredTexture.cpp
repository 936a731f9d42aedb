#include "engine/render/texture/eFilteredTexture.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eFilteredTexture, eVirtualTexture, 316)

eFilteredTexture::eFilteredTexture(cBase* owner) : eVirtualTexture(owner), m_filters(this) {}

eFilteredTexture::~eFilteredTexture()
{
    m_filters.RemoveAll();
}

bool eFilteredTexture::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eVirtualTexture>(this, pool, 1)) {
        return false;
    }
    // A refused filter is left out, its slot empty, rather than run half read; only a count the
    // block cannot hold fails.
    const bool filtersRead = m_filters.ReadEach(block, true);
    // The array makes whatever class the data names: anything but a filter would be run as one.
    for (int i = 0; i < m_filters.GetSize(); ++i) {
        cBase* element = m_filters.GetData()[i];
        if (element != nullptr && dcast<eTextureFilter*>(element) == nullptr) {
            delete element;
            m_filters.GetData()[i] = nullptr;
        }
    }
    if (!filtersRead) {
        block.Skip();
        return false;
    }
    if (const eRenderTarget* target = m_target.Get()) {
        m_nWidth = target->m_nWidth;
        m_nHeight = target->m_nHeight;
    }
    return block.Finish();
}

void eFilteredTexture::AssignCopy(const cBase* source)
{
    if (const eFilteredTexture* other = dcast<const eFilteredTexture*>(source)) {
        eVirtualTexture::operator=(*other);
        m_filters = other->m_filters;
    }
}

void eFilteredTexture::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    eVirtualTexture::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_filters.GetSize(); ++i) {
        if (eTextureFilter* filter = m_filters[i]) {
            filter->VisitReferences(flags, this, visit, context, mode);
        }
    }
}

void eFilteredTexture::Apply(int stage, const eCamera* camera, const eWorld* world) const
{
    eRenderTarget* target = GetUsableTarget();
    if (target == nullptr || m_bRunning) {
        return;
    }
    const cHandleT<eTexture> self = GetSelfHandle();
    if (target->NeedsRefresh(self)) {
        m_bRunning = true;
        const int count = m_filters.GetSize();
        for (int i = 0; i < count; ++i) {
            const eTextureFilter* filter = m_filters[i];
            if (filter == nullptr) {
                continue;
            }
            // Only the last filter draws into this texture's target; the others draw into their own.
            filter->Apply(i == count - 1 ? cHandleT<eTexture>(target) : cHandleT<eTexture>(), camera, world);
        }
        m_bRunning = false;
        target->SetRefreshed(self);
    }
    target->Apply(stage, camera, world);
}

void eFilteredTexture::GetFullTexCoords(mVec4* out) const
{
    if (const eRenderTarget* target = m_target.Get()) {
        target->GetFullTexCoords(out);
        return;
    }
    eTexture::GetFullTexCoords(out);
}
