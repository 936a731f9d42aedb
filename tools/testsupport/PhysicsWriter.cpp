/*
 * Builds physics controller, constraint, motor and fluid volume records by nesting blocks: a
 * specific writer opens its own block, calls the writer of the more general block inside it, then
 * appends its own fields. Each level has its own version, which decides the fields of that level
 * only, so old and new layouts can be mixed. Polymorphic elements bring their own write function,
 * which runs when the enclosing list is written. Every BeginBlock needs its EndBlock in reverse
 * order, or later fields land at the wrong level.
 */
#include "tools/testsupport/PhysicsWriter.h"

namespace snowtools {

namespace {

void WriteObjects(ChunkFileWriter& w, const std::vector<PhysicsObjectData>& objects)
{
    // The count includes empty slots, since each of them still writes its type id.
    w.U32(static_cast<uint32_t>(objects.size()));
    for (const PhysicsObjectData& object : objects) {
        w.S32(object.typeId);
        // A negative id ends the element even if a write function is set. The second test matters
        // because calling an empty std::function throws.
        if (object.typeId >= 0 && object.write) {
            object.write(w);
        }
    }
}

void WritePlaneLists(ChunkFileWriter& w, const std::vector<std::array<float, 4>>& planes)
{
    w.U32(static_cast<uint32_t>(planes.size()));
    // Chains the planes through their second byte, with 255 ending the chain: three planes give
    // (0, 1, 254), (1, 2, 254) and (2, 255, 254). Indices are cut to one byte, so with 256 planes
    // the link from plane 254 would already equal the end mark. An empty list writes just the two
    // zero counts.
    for (std::size_t i = 0; i < planes.size(); ++i) {
        w.U8(static_cast<uint8_t>(i));
        w.U8(i + 1 == planes.size() ? 255 : static_cast<uint8_t>(i + 1));
        w.U8(254);
    }
    w.U32(static_cast<uint32_t>(planes.size()));
    for (const auto& p : planes) {
        w.Vec3(p[0], p[1], p[2]);
        w.F32(p[3]);
    }
}

void WriteRegion(ChunkFileWriter& w, const FluidVolumeData& d)
{
    // Without a region the planes are ignored, even if the list is filled.
    if (!d.region) {
        w.NoObject();
        return;
    }
    w.BeginObject(602, 1);
    WritePlaneLists(w, d.planes);
    // Closes the block BeginObject opened, so the hull block follows it as a sibling instead of
    // nesting inside.
    w.EndBlock();
    // The platform's hull block, empty here.
    w.BeginBlock(1);
    w.EndBlock();
}

} // namespace

void WritePhysicsNameBlock(ChunkFileWriter& w, const std::string& name, uint32_t version)
{
    w.BeginBlock(version);
    w.Name(name);
    w.EndBlock();
}

void WritePhysicsControllerTemplate(ChunkFileWriter& w, const PhysicsTemplateData& d)
{
    w.BeginBlock(d.version);
    if (d.version == 1) {
        w.Name(d.firstName);
    }
    // The lists accumulate with the version: version 3 writes configurations and constraints but
    // neither motors nor mask. Version 1 has the name alone.
    if (d.version >= 2) {
        WriteObjects(w, d.configs);
    }
    if (d.version >= 3) {
        WriteObjects(w, d.constraints);
    }
    if (d.version >= 4) {
        WriteObjects(w, d.motors);
    }
    if (d.version >= 5) {
        w.U32(d.mask);
    }
    w.EndBlock();
}

void WriteSimulatedControllerConfig(ChunkFileWriter& w, const SimulatedConfigData& d)
{
    w.BeginBlock(d.version);
    WritePhysicsNameBlock(w, d.name, d.nameVersion);
    w.F32(d.mass);
    w.F32(d.linearDamping);
    w.F32(d.angularDamping);
    if (d.version >= 4) {
        w.F32(d.linearDampingInFluid);
        w.F32(d.angularDampingInFluid);
    }
    w.F32(d.drag);
    if (d.version >= 4) {
        w.F32(d.verticalDrag);
    }
    w.F32(d.buoyancy);
    // Version 6 is the overlap: it writes this mask and then the flags word. Version 5 writes the
    // mask and then flag bytes, version 7 the flags word alone.
    if (d.version <= 6) {
        w.U32(d.mask);
    }
    if (d.version >= 6) {
        w.U32(d.flags);
    } else {
        // Rows are in record order, not version order, so don't sort them. Version 4 skips 0x40
        // but still writes 0x80: flags of 0x81 with a flagByte of 1 give the bytes 1, 0, 0, 1.
        // Version 1 writes none.
        const struct
        {
            uint32_t minVersion;
            uint32_t flag;
        } bytes[] = {{2, 0x01}, {2, 0x02}, {3, 0x04}, {5, 0x40}, {4, 0x80}};
        for (const auto& byte : bytes) {
            if (d.version >= byte.minVersion) {
                w.U8((d.flags & byte.flag) != 0 ? d.flagByte : 0);
            }
        }
    }
    w.EndBlock();
}

void WriteSimulatedControllerTemplate(ChunkFileWriter& w, const SimulatedTemplateData& d)
{
    w.BeginBlock(d.version);
    WritePhysicsControllerTemplate(w, d.base);
    // An exact match, as every other version writes the gravity multiplier alone. In version 5 it
    // comes fourth, between the angular damping and the drag.
    if (d.version == 5) {
        w.F32(d.mass);
        w.F32(d.linearDamping);
        w.F32(d.angularDamping);
        w.F32(d.gravityMultiplier);
        w.F32(d.drag);
        w.F32(d.buoyancy);
        w.U32(d.mask);
    } else {
        w.F32(d.gravityMultiplier);
    }
    w.EndBlock();
}

void WriteKeyframedControllerTemplate(ChunkFileWriter& w, const PhysicsTemplateData& d, uint32_t version)
{
    // This version covers the outer block only; the nested template block takes d.version.
    w.BeginBlock(version);
    WritePhysicsControllerTemplate(w, d);
    w.EndBlock();
}

void WriteKeyframedControllerConfig(ChunkFileWriter& w, const std::string& name, uint32_t version)
{
    w.BeginBlock(version);
    WritePhysicsNameBlock(w, name);
    w.EndBlock();
}

void WriteBodyWorldConstraintConfig(ChunkFileWriter& w, const BodyWorldConstraintConfigData& d)
{
    w.BeginBlock(d.version);
    WritePhysicsNameBlock(w, d.name);
    w.Vec3(d.axis[0], d.axis[1], d.axis[2]);
    w.F32(d.coneLimit);
    w.Vec3(d.pivot[0], d.pivot[1], d.pivot[2]);
    w.Vec3(d.slack[0], d.slack[1], d.slack[2]);
    w.S32(d.bodyIndex);
    w.Bool(d.pin);
    w.Bool(d.cone);
    w.EndBlock();
}

void WriteSimpleMotorConfig(ChunkFileWriter& w, const SimpleMotorConfigData& d)
{
    w.BeginBlock(d.version);
    WritePhysicsNameBlock(w, d.name);
    w.Vec3(d.axis[0], d.axis[1], d.axis[2]);
    w.F32(d.speed);
    w.F32(d.torque);
    w.S32(d.bodyIndex);
    if (d.version >= 2) {
        w.Bool(d.enabled);
    }
    if (d.version >= 3) {
        w.Bool(d.velocityMode);
    }
    w.EndBlock();
}

void WriteFluidVolume(ChunkFileWriter& w, const FluidVolumeData& d)
{
    w.BeginBlock(d.version);
    WriteRegion(w, d);
    w.F32(d.densityScale);
    w.F32(d.extraDrag);
    w.EndBlock();
}

void WriteOldFluidVolume(ChunkFileWriter& w, const FluidVolumeData& d)
{
    w.BeginBlock(d.version);
    // Below version 3 the region flag has no effect and the planes are always written.
    if (d.version >= 3) {
        WriteRegion(w, d);
    } else {
        WritePlaneLists(w, d.planes);
    }
    w.F32(d.densityScale);
    w.F32(d.extraDrag);
    if (d.version == 1) {
        w.U32(0);
    }
    w.EndBlock();
}

void WriteBipedControllerConfig(ChunkFileWriter& w, const BipedConfigData& d)
{
    w.BeginBlock(d.version);
    WritePhysicsNameBlock(w, d.name);
    // Version 2 has the mask, version 3 the mask and then the mass, version 4 the mass alone;
    // other versions end after the name.
    if (d.version == 2 || d.version == 3) {
        w.U32(d.mask);
    }
    if (d.version == 3 || d.version == 4) {
        w.F32(d.mass);
    }
    w.EndBlock();
}

void WriteBipedControllerTemplate(ChunkFileWriter& w, const BipedTemplateData& d)
{
    w.BeginBlock(d.version);
    WritePhysicsControllerTemplate(w, d.base);
    w.F32(d.gravityScale);
    w.F32(d.maxSlope);
    w.EndBlock();
}

void WriteRigidBodyControllerConfig(ChunkFileWriter& w, const SimulatedConfigData& d, uint32_t version)
{
    w.BeginBlock(version);
    WriteSimulatedControllerConfig(w, d);
    w.EndBlock();
}

void WriteRigidBodyControllerTemplate(ChunkFileWriter& w, const RigidBodyTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteSimulatedControllerTemplate(w, d.simulated);
    w.EndBlock();
}

RigidBodyTemplateData OneBodyTemplate(const SimulatedConfigData& body)
{
    RigidBodyTemplateData d;
    PhysicsObjectData config;
    config.typeId = kRigidBodyControllerConfigTypeId;
    // The body is captured by value because the function runs after this call has returned, when a
    // reference could dangle.
    config.write = [body](ChunkFileWriter& w) { WriteRigidBodyControllerConfig(w, body); };
    // Reaches the output only while the base template's version is 2 or higher, as its default is;
    // version 1 would write firstName instead.
    d.simulated.base.configs = {config};
    return d;
}

} // namespace snowtools
