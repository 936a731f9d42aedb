#pragma once
// Cinematic data as the game reads it: cinematic events (type 356, block version 5), cinematics (block
// version 5, stored in their owner's group records) and external cinematics (block version 1 around an
// embedded cinematic). References are written empty and events without statements.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kCinematicTypeId = 355;
constexpr int32_t kCinematicEventTypeId = 356;
constexpr int32_t kCinematicGroupTypeId = 360;
constexpr int32_t kExternalCinematicTypeId = 521;
constexpr int32_t kStreamedCinematicConfigTypeId = 446;
constexpr int32_t kStreamedCinematicConfigGroupTypeId = 276;

struct CinematicEventData
{
    uint32_t version = 5;
    std::string label;
    int32_t time = 0;
    // How many empty listed-object references follow.
    uint32_t listed = 0;
    bool nonPositional = false;
    // Written instead of the real label length or listed-object count when not negative (damage).
    int64_t labelCountOverride = -1;
    int64_t listedCountOverride = -1;
    // The text table and relationship enumeration references: a type id (-1: empty) and the GUID named.
    int16_t textTableType = -1;
    uint32_t textTableGuid[2] = {0, 0};
    int16_t relationshipType = -1;
    uint32_t relationshipGuid[2] = {0, 0};
};

struct CinematicData
{
    uint32_t version = 5;
    std::string name = "Cinematic";
    std::vector<CinematicEventData> events;
    // First option byte, stoppable, full screen.
    bool options[3] = {false, false, false};
    uint32_t subtitleControl = 0;
    uint32_t secondControl = 0;
    // Written instead of the real event count when not negative (damage).
    int64_t eventCountOverride = -1;
};

// One event as a polymorphic object: its type id, then its block.
void WriteCinematicEventObject(ChunkFileWriter& w, const CinematicEventData& event);
// The event's block alone, as the event's own reader takes it.
void WriteCinematicEventBlock(ChunkFileWriter& w, const CinematicEventData& event);
// A cinematic's own block.
void WriteCinematicBlock(ChunkFileWriter& w, const CinematicData& cinematic);
// An external cinematic's block (version given) around the embedded cinematic's block.
void WriteExternalCinematicBlock(ChunkFileWriter& w, const std::string& name, const CinematicData& cinematic,
                                 uint32_t version = 1);

// A streamed cinematic's block (version given): its factory part, from version 2 an empty group
// record list, then the embedded cinematic's block.
void WriteStreamedCinematicBlock(ChunkFileWriter& w, const std::string& name, const CinematicData& cinematic,
                                 uint32_t version = 2);

struct StreamedCinematicEntryData
{
    uint32_t version = 3;
    uint32_t guid[2] = {0, 0};
    bool fullScreen = false;
    uint32_t secondGuid[2] = {0, 0};
    bool chain = false;
};

// A configuration entry's block, the initiator reference written empty.
void WriteStreamedCinematicEntryBlock(ChunkFileWriter& w, const StreamedCinematicEntryData& entry);
// A list of entries: its block (version given) with the name and the entries as polymorphic objects.
void WriteStreamedCinematicListBlock(ChunkFileWriter& w, const std::string& name,
                                     const std::vector<StreamedCinematicEntryData>& entries, uint32_t version = 1);

} // namespace snowtools
