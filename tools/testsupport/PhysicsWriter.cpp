#include "tools/testsupport/PhysicsWriter.h"

namespace snowtools {

namespace {

void WriteObjects(ChunkFileWriter& w, const std::vector<PhysicsObjectData>& objects)
{
    w.U32(static_cast<uint32_t>(objects.size()));
    for (const PhysicsObjectData& object : objects) {
        w.S32(object.typeId);
        if (object.typeId >= 0 && object.write) {
            object.write(w);
        }
    }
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
    if (d.version <= 6) {
        w.U32(d.mask);
    }
    if (d.version >= 6) {
        w.U32(d.flags);
    } else {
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
    config.write = [body](ChunkFileWriter& w) { WriteRigidBodyControllerConfig(w, body); };
    d.simulated.base.configs = {config};
    return d;
}

} // namespace snowtools
