#include "engine/world/effects/eDecalSystem.h"

#include "core/files/cReadBlock.h"
#include "engine/world/scene/eWorld.h"
#include "platform/os/StandInRecord.h"

SNOW_DEFINE_TYPE(eDecalSystem, eGeom, 409, nullptr, nullptr, 0x02)

bool eDecalSystem::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !eGeom::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

void eDecalSystem::AssignCopy(const cBase* source)
{
    const eDecalSystem* other = dcast<const eDecalSystem*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eGeom::operator=(*other);
}

void eDecalSystem::Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
                        const cHandleT<eMaterial>*, float) const
{
}

void eDecalSystem::Draw(const eDrawInfo&) const {}

void eDecalSystem::OnAddedToWorld()
{
    if (m_pWorld != nullptr) {
        m_pWorld->AddBinGeom(this, eWorld::kGeomBin2);
    }
}

void eDecalSystem::OnRemovedFromWorld()
{
    if (m_pWorld != nullptr) {
        m_pWorld->RemoveBinGeom(this, eWorld::kGeomBin2);
    }
}

void eDecalSystem::Update(cTimeValue)
{
    platform::RecordCall("eDecalSystem::Update");
}
