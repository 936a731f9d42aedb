#pragma once
// Physics controller blocks as dynamic model templates hold them: the named block of the configurations, the
// controller template block, and the simulated controller's configuration and template blocks in every version.

#include "tools/testsupport/ChunkFileWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

// An element of a polymorphic list: its type id (-1: an empty slot) and what writes its blocks.
struct PhysicsObjectData
{
    int32_t typeId = -1;
    std::function<void(ChunkFileWriter&)> write;
};

// The named block of controller, constraint and motor configurations (version 1 unless given).
void WritePhysicsNameBlock(ChunkFileWriter& w, const std::string& name, uint32_t version = 1);

// A controller template block.
struct PhysicsTemplateData
{
    uint32_t version = 5;
    // Version 1: the first configuration's name.
    std::string firstName;
    // From version 2, 3 and 4.
    std::vector<PhysicsObjectData> configs;
    std::vector<PhysicsObjectData> constraints;
    std::vector<PhysicsObjectData> motors;
    // From version 5.
    uint32_t mask = 1;
};
void WritePhysicsControllerTemplate(ChunkFileWriter& w, const PhysicsTemplateData& d);

// A simulated controller configuration block: the name block, then the fields each version carries.
struct SimulatedConfigData
{
    uint32_t version = 7;
    std::string name = "body";
    uint32_t nameVersion = 1;
    float mass = 1.0f;
    float linearDamping = 1.0f;
    float angularDamping = 1.0f;
    // From version 4.
    float linearDampingInFluid = 0.98f;
    float angularDampingInFluid = 0.96f;
    float drag = 0.25f;
    // From version 4.
    float verticalDrag = 0.25f;
    float buoyancy = 1.3f;
    // Up to version 6.
    uint32_t mask = 1;
    // From version 6 as a word; before that one byte per flag the version carries (0x01 and 0x02 from 2, 0x04
    // from 3, 0x40 from 5, 0x80 from 4, in that order), each written as flagByte when set.
    uint32_t flags = 0;
    uint8_t flagByte = 1;
};
void WriteSimulatedControllerConfig(ChunkFileWriter& w, const SimulatedConfigData& d);

// A simulated controller template block: the template block, then version 5's seven legacy words or version 6's
// gravity multiplier.
struct SimulatedTemplateData
{
    uint32_t version = 6;
    PhysicsTemplateData base;
    float gravityMultiplier = 1.0f;
    // Version 5: the first configuration's values and the template's mask.
    float mass = 1.0f;
    float linearDamping = 1.0f;
    float angularDamping = 1.0f;
    float drag = 0.25f;
    float buoyancy = 1.3f;
    uint32_t mask = 1;
};
void WriteSimulatedControllerTemplate(ChunkFileWriter& w, const SimulatedTemplateData& d);

// A keyframed controller template block: version 1 (unless given) holding the controller template block.
void WriteKeyframedControllerTemplate(ChunkFileWriter& w, const PhysicsTemplateData& d, uint32_t version = 1);
// A keyframed controller configuration block: version 1 (unless given) holding the named block.
void WriteKeyframedControllerConfig(ChunkFileWriter& w, const std::string& name, uint32_t version = 1);

// A body-world constraint configuration block.
struct BodyWorldConstraintConfigData
{
    uint32_t version = 1;
    std::string name = "pin";
    float axis[3] = {0.0f, 0.0f, 1.0f};
    float coneLimit = 45.0f;
    float pivot[3] = {0.0f, 0.0f, 0.0f};
    float slack[3] = {0.0f, 0.0f, 0.0f};
    int32_t bodyIndex = 0;
    bool pin = true;
    bool cone = false;
};
void WriteBodyWorldConstraintConfig(ChunkFileWriter& w, const BodyWorldConstraintConfigData& d);

// A simple motor configuration block; version 2 adds the enabled byte, 3 the velocity-mode byte.
struct SimpleMotorConfigData
{
    uint32_t version = 3;
    std::string name = "motor";
    float axis[3] = {0.0f, 0.0f, 1.0f};
    float speed = 45.0f;
    float torque = 0.1f;
    int32_t bodyIndex = 0;
    bool enabled = true;
    bool velocityMode = false;
};
void WriteSimpleMotorConfig(ChunkFileWriter& w, const SimpleMotorConfigData& d);

// A fluid volume: a region made of planes (normal and distance, each node's back child the next plane and the
// last one's the fluid), its density scale and extra drag.
struct FluidVolumeData
{
    uint32_t version = 1;
    // False: stored without a region.
    bool region = true;
    std::vector<std::array<float, 4>> planes = {{0.0f, 0.0f, 1.0f, 0.0f}};
    float densityScale = 1.0f;
    float extraDrag = 0.0f;
};
// The block of a fluid volume's own file form.
void WriteFluidVolume(ChunkFileWriter& w, const FluidVolumeData& d);
// The nested block of older room data (versions 1 to 3 of d.version): from 3 a typed region, before that the
// bare plane lists; version 1 ends with an unused word.
void WriteOldFluidVolume(ChunkFileWriter& w, const FluidVolumeData& d);

// A biped controller configuration block: the name block, versions 2 and 3 a mask, versions 3 and 4 the mass.
struct BipedConfigData
{
    uint32_t version = 4;
    std::string name = "Stand";
    uint32_t mask = 1;
    float mass = 1.0f;
};
void WriteBipedControllerConfig(ChunkFileWriter& w, const BipedConfigData& d);

// A biped controller template block: the template block, the gravity scale and the maximum slope.
struct BipedTemplateData
{
    uint32_t version = 4;
    PhysicsTemplateData base;
    float gravityScale = 1.0f;
    float maxSlope = 50.0f;
};
void WriteBipedControllerTemplate(ChunkFileWriter& w, const BipedTemplateData& d);

// Type ids of the rigid-body controller, its configuration and its template in data files.
constexpr int32_t kRigidBodyControllerTypeId = 564;
constexpr int32_t kRigidBodyControllerConfigTypeId = 575;
constexpr int32_t kRigidBodyControllerTemplateTypeId = 561;

// A rigid-body configuration block (version 1 unless given) holding the simulated configuration block.
void WriteRigidBodyControllerConfig(ChunkFileWriter& w, const SimulatedConfigData& d, uint32_t version = 1);

// A rigid-body template block (version 2 unless given) holding the simulated template block.
struct RigidBodyTemplateData
{
    uint32_t version = 2;
    SimulatedTemplateData simulated;
};
void WriteRigidBodyControllerTemplate(ChunkFileWriter& w, const RigidBodyTemplateData& d);
// The template of one free body: its one rigid-body configuration (whose name is the collision shape it moves).
RigidBodyTemplateData OneBodyTemplate(const SimulatedConfigData& body);

} // namespace snowtools
