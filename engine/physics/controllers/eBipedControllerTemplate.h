#pragma once
// What walking characters are made from: a template of biped controllers, holding one configuration per
// collision shape the character may use (standing, crouching, ...), how strongly gravity pulls it and the
// steepest slope it stands on.

#include "engine/physics/controllers/ePhysicsControllerConfig.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"

class eBipedControllerConfig : public ePhysicsControllerConfig
{
    SNOW_TYPE(eBipedControllerConfig)
public:
    // The empty name, mass 1.
    explicit eBipedControllerConfig(cBase* owner);
    eBipedControllerConfig& operator=(const eBipedControllerConfig& other);

    // cBase: a block of versions 2 to 4: the name block, in versions 2 and 3 a collision mask (which now
    // belongs to the template: it goes there while the template's mask is still the default), in 3 and 4 the
    // mass. Another version, or a block that ends early, is skipped, answers false and changes nothing.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: name and mass.
    void AssignCopy(const cBase* source) override;

    // Fields after the name, in order.
    float m_fMass;
};

class eBipedControllerTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(eBipedControllerTemplate)
public:
    static constexpr float kDefaultMaxSlope = 50.0f;

    // No configurations, gravity scale 1, maximum slope 50 degrees.
    explicit eBipedControllerTemplate(cBase* owner);
    eBipedControllerTemplate& operator=(const eBipedControllerTemplate& other);

    // cBase: a block of versions 3 and 4 (the same fields): the template block, the gravity scale and the
    // maximum slope. Another version, or a block that ends early, is skipped and answers false; the two own
    // fields then stay as they were.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: deep copies of the three lists, the mask and mesh, the gravity scale and the maximum slope.
    void AssignCopy(const cBase* source) override;

    // ePhysicsControllerTemplate: bipeds look their bodies up by name when reset; nothing to prepare.
    void SetMesh(cHandleT<eDynamicMesh> mesh) override;
    // ePhysicsControllerTemplate: the biped controller.
    const cType* GetInstanceType() const override;

    // Configuration i as a biped configuration; null for an empty slot or another class.
    const eBipedControllerConfig* GetBipedConfig(int i) const;

    // Fields after the base's, in order.
    // Multiplies gravity as the fall speed grows.
    float m_fGravityScale;
    // Degrees: the steepest surface that counts as ground.
    float m_fMaxSlope;
};
