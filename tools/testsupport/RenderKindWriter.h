#pragma once
// Writers of the material kinds', fonts' and sprites' blocks, byte for byte as their readers expect, for
// test fixtures and fuzz seeds. Texture and material references are written empty unless given.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

// What a material kind's block holds; each kind writes the fields it has. Version 0 writes the kind's
// current version.
struct MaterialKindData
{
    uint32_t version = 0;
    std::string name = "Kind";
    int32_t blendMode = 0;
    // The geometry block.
    uint8_t layer = 2;
    uint8_t flags = 0;
    uint8_t passMask = 1;
    uint8_t cullMode = 0;
    // The family colour (model, heightmap, particle, trail, weather, projected-dynamic).
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t ambient = 0;
    uint32_t texCoordMode = 0;
    uint32_t combineMode = 0;
    uint32_t projectedStage = 1;
    uint32_t colour2 = 0xFFFFFFFFu;
    // The owned generator's type id (71 or -1) and its block version; embedded generators use the version.
    int32_t generatorId = -1;
    uint32_t generatorVersion = 2;
    uint8_t generatorMode = 1;
    // Light-emitting values, the refraction value.
    float emission = 1.0f;
    uint32_t emissionColour = 0xFFFFFFFFu;
    float refraction = 0.75f;
    // Shadow volumes.
    bool cullFront = true;
    bool firstLayer = true;
    // Silhouettes: each width before its distance in the file.
    float nearWidth = 0.002f;
    float nearDistance = 0.5f;
    float farWidth = 0.015f;
    float farDistance = 5.0f;
    // Sprite materials.
    uint32_t spriteFlags = 0x18;
    uint32_t spriteColour = 0xFFFFFFFFu;
    uint32_t platformVersion = 1;
    // The kind's texture references in the order its block stores them; those not given are written empty.
    std::vector<RefData> textures;
};

// A model material set: the name and the references of its materials, in order.
void WriteModelMaterialSet(ChunkFileWriter& w, const std::string& name, const std::vector<RefData>& materials);

// The object part of a resource block: version 2 around the name block, then the flags word.
void WriteObjectPart(ChunkFileWriter& w, const std::string& name);
// An empty reference record.
void WriteNoRef(ChunkFileWriter& w);
// A texture-coordinate generator block of the given version and mode, with five waves.
void WriteTexCoordGen(ChunkFileWriter& w, uint32_t version, uint8_t mode);
// The block of the material kind with type id typeId (the ids of the concrete kinds); false for another id.
bool WriteMaterialKind(ChunkFileWriter& w, int typeId, const MaterialKindData& d);
// The type ids of every concrete material kind.
const std::vector<int>& MaterialKindIds();

// One character record of a font.
struct FontCharData
{
    uint16_t character;
    uint16_t pageX;
    uint16_t pageY;
    uint8_t width;
    uint8_t height;
    int8_t yOffset;
    int8_t leftBearing;
    uint8_t advance;
    int8_t rightBearing;
    uint8_t page;
};

// A font block of the given version: pages empty references (version 8: pageCount of them; earlier one),
// the metrics, and in version 8 the records.
void WriteFont(ChunkFileWriter& w, uint32_t version, const std::string& name, uint32_t pageCount, float scale,
               float lineHeight, float baseline, const std::vector<FontCharData>& chars);
// A sprite block of the given version with an empty material reference.
void WriteSprite(ChunkFileWriter& w, uint32_t version, const std::string& name, uint32_t orientation, float width,
                 float height, float s0, float t0, float s1, float t1);
// The same with a material reference.
void WriteSprite(ChunkFileWriter& w, uint32_t version, const std::string& name, uint32_t orientation, float width,
                 float height, const RefData& material, float s0, float t0, float s1, float t1);

} // namespace snowtools
