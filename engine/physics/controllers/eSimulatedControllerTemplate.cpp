/*
 * Loads the settings shared by all bodies of a simulated controller and turns each configuration's
 * mass and flags into the inverse mass and inertia the simulation uses. Read fills in the plain
 * values, and SetMesh does the deriving, since the moments depend on the collision shape found
 * under the configuration's name. An inverse of 0 stands for immovable throughout, for a whole
 * body or for a single axis.
 */
#include "engine/physics/controllers/eSimulatedControllerTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/physics/controllers/eSimulatedControllerConfig.h"

#include <cmath>

SNOW_DEFINE_ABSTRACT_TYPE(eSimulatedControllerTemplate, ePhysicsControllerTemplate, 560)

namespace {

// 1 / value; a zero (or vanishing) value would give an infinite inverse, which makes the body or the axis
// immovable instead.
float Reciprocal(float value)
{
    // A mass of 4 gives 0.25; a mass of 0 gives infinity, which fails the test and becomes 0.
    const float inverse = 1.0f / value;
    return std::isfinite(inverse) ? inverse : 0.0f;
}

void MakeImmovable(eSimulatedControllerConfig* config)
{
    config->m_fInvMass = 0.0f;
    config->m_invInertia.Set(0.0f, 0.0f, 0.0f);
}

} // namespace

eSimulatedControllerTemplate::eSimulatedControllerTemplate(cBase* owner)
    : ePhysicsControllerTemplate(owner), m_fGravityMultiplier(1.0f)
{
}

eSimulatedControllerTemplate& eSimulatedControllerTemplate::operator=(const eSimulatedControllerTemplate& other)
{
    ePhysicsControllerTemplate::operator=(other);
    m_fGravityMultiplier = other.m_fGravityMultiplier;
    return *this;
}

eSimulatedControllerConfig* eSimulatedControllerTemplate::GetSimulatedConfig(int i) const
{
    // Slots may be empty or hold another class, so callers must test the result for null.
    return dcast<eSimulatedControllerConfig*>(static_cast<cBase*>(m_configs[i]));
}

bool eSimulatedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so an unsupported block never reaches the base. The base part
    // has to be read before the fields below, because it comes first in the block.
    if (version < 5 || version > 6 || !ePhysicsControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    bool ok = true;
    if (version == 5) {
        // Fields that have since moved into the first configuration and the template.
        float mass = 0.0f;
        float linear = 0.0f;
        float angular = 0.0f;
        float gravity = 0.0f;
        float drag = 0.0f;
        float buoyancy = 0.0f;
        unsigned int mask = 0;
        ok = block.Read(mass) && block.Read(linear) && block.Read(angular) && block.Read(gravity) && block.Read(drag) &&
             block.Read(buoyancy) && block.Read(mask) && file.GetCurrentPos() <= block.GetEnd();
        if (ok) {
            m_fGravityMultiplier = gravity;
            m_nCollisionMask = mask;
            // Old data made its one configuration before reading; without one its values have nowhere to go.
            if (eSimulatedControllerConfig* config = m_configs.GetSize() > 0 ? GetSimulatedConfig(0) : nullptr) {
                // Only the plain values change here; the inverse mass and inertia still follow the
                // old mass until SetMesh runs with a different handle.
                config->m_fMass = mass;
                config->m_fLinearDamping = linear;
                config->m_fAngularDamping = angular;
                config->m_fDrag = drag;
                config->m_fBuoyancy = buoyancy;
            }
        }
    } else {
        float gravity = 0.0f;
        ok = block.Read(gravity) && file.GetCurrentPos() <= block.GetEnd();
        if (ok) {
            m_fGravityMultiplier = gravity;
        }
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eSimulatedControllerTemplate::SetMesh(cHandleT<eDynamicMesh> mesh)
{
    // The inverses are derived only when the handle changes, so editing a configuration's mass or
    // flags afterwards does not reach them through a call with the same mesh.
    if (mesh == m_mesh) {
        return;
    }
    m_mesh = mesh;
    const eDynamicMesh* resolved = mesh.Get();
    // A missing or unloaded mesh does not end the call: the loop still has to run so that no
    // configuration keeps inverses derived from the previous mesh.
    const bool usable = resolved != nullptr && !resolved->HasFlags(cObject::kFlagNotLoaded);
    for (int i = 0; i < m_configs.GetSize(); ++i) {
        eSimulatedControllerConfig* config = GetSimulatedConfig(i);
        if (config == nullptr) {
            continue;
        }
        const int index = usable ? resolved->GetCollisionShapeIndex(config->m_name) : -1;
        const eShape* shape = index >= 0 ? resolved->m_collisionShapes[index] : nullptr;
        // Triangle meshes never move.
        if (shape == nullptr || shape->IsA(eMeshShape::Type())) {
            MakeImmovable(config);
            continue;
        }
        // Infinite mass clears only the inverse mass. The inertia below is still derived from
        // m_fMass, so such a body keeps its rotation unless the rotation flags take it away.
        config->m_fInvMass =
            config->HasFlags(eSimulatedControllerConfig::kFlagInfiniteMass) ? 0.0f : Reciprocal(config->m_fMass);
        if (config->HasFlags(eSimulatedControllerConfig::kFlagNoRotation)) {
            config->m_invInertia.Set(0.0f, 0.0f, 0.0f);
            continue;
        }
        mVec3 inertia(0.0f, 0.0f, 0.0f);
        shape->GetInertialTensor(config->m_fMass, &inertia);
        // Each axis is inverted on its own: moments (2, 4, 0) give (0.5, 0.25, 0), which locks z
        // alone.
        config->m_invInertia.Set(Reciprocal(inertia.x), Reciprocal(inertia.y), Reciprocal(inertia.z));
        // The axis flags must come after the inverses are set, which would otherwise overwrite the
        // zeros. They combine: with the x and y flags the body can turn only about its own z axis.
        if (config->HasFlags(eSimulatedControllerConfig::kFlagNoRotationX)) {
            config->m_invInertia.x = 0.0f;
        }
        if (config->HasFlags(eSimulatedControllerConfig::kFlagNoRotationY)) {
            config->m_invInertia.y = 0.0f;
        }
        if (config->HasFlags(eSimulatedControllerConfig::kFlagNoRotationZ)) {
            config->m_invInertia.z = 0.0f;
        }
    }
}
