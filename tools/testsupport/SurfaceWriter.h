#pragma once
// Writers of the surface, surface-set, surface-property and surface-property-table blocks, byte for byte as
// their readers expect, for test fixtures and fuzz seeds.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

// Type ids of the surface classes in data files.
constexpr int32_t kSurfacePropertyTypeId = 695;
constexpr int32_t kSurfacePropertyTableTypeId = 696;

// The engine surface's block (versions 6 to 14): each version writes the fields it carries.
struct SurfaceData
{
    uint32_t version = 14;
    std::string name = "Surface";
    uint32_t collisionMask = 1;
    uint32_t flags = 0;
    uint32_t colour = 0xFFA0A0A0u;
    RefData table;
    uint32_t propertyIndex = 0;
    float slideGravityScale = 1.0f;
    float slideMinSpeed = 5.0f;
    float conveyorHeading = 0.0f;
    float conveyorSpeed = 0.0f;
    // Version 13 only.
    uint8_t geometrySpaceConveyor = 0;
};
void WriteSurface(ChunkFileWriter& w, const SurfaceData& d);

// A surface set's block (version 1 unless given): the object part, then the references.
void WriteSurfaceSet(ChunkFileWriter& w, const std::string& name, const std::vector<RefData>& surfaces,
                     uint32_t version = 1);

struct SurfacePairData
{
    float restitution = 0.3f;
    float friction = 0.5f;
    float rollingFriction = 0.1f;
    // Written from version 2 on.
    float minContactRadius = 0.01f;
};

struct SurfacePropertyData
{
    std::string name = "Property";
    uint32_t value = 0;
    // The block version the table writes it with.
    uint32_t version = 1;
};

// A table's block (version 2 unless given): the object part, the properties as typed objects, then the rows.
struct SurfacePropertyTableData
{
    uint32_t version = 2;
    std::string name = "Properties";
    std::vector<SurfacePropertyData> properties;
    std::vector<std::vector<SurfacePairData>> rows;
};
void WriteSurfacePropertyTable(ChunkFileWriter& w, const SurfacePropertyTableData& d);
// A property's block (version 1 unless given): the name part, then the value.
void WriteSurfaceProperty(ChunkFileWriter& w, const SurfacePropertyData& d, uint32_t version = 1);
// A table of n properties named "P0", "P1", ... with values 0, 1, ..., and a full triangle of rows whose pair
// (i, j) has restitution i / 10 and friction j / 10.
SurfacePropertyTableData TriangleTable(int n);

} // namespace snowtools
