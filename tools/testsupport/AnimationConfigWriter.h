#pragma once
// Writers of the animation configuration records (configuration, set, animation events, timed event)
// and of the entity template's sound and rumble configurations, byte for byte as their readers
// expect, for test fixtures and fuzz seeds.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace snowtools {

constexpr int32_t kAnimationConfigTypeId = 176;
constexpr int32_t kAnimationConfigSetTypeId = 177;
constexpr int32_t kAnimationEventTypeId = 377;
constexpr int32_t kAnimationEventsTypeId = 419;
constexpr int32_t kSoundConfigTypeId = 161;
constexpr int32_t kRumbleConfigTypeId = 162;

// An empty reference record.
void WriteNullReference(ChunkFileWriter& w);
// A script event's own record with no statements.
void WriteEmptyEventRecord(ChunkFileWriter& w, uint32_t version = 2);
// The four events of a configuration, each empty.
void WriteAnimationEvents(ChunkFileWriter& w, uint32_t version = 1);
// A timed event's block: its time, then an empty event.
void WriteTimedEvent(ChunkFileWriter& w, int32_t time, uint32_t version = 1);

struct AnimationConfigData
{
    uint32_t version = 5;
    // Writes the clip's reference; an empty reference when not set.
    std::function<void(ChunkFileWriter&)> animation;
    // Written as the sound count; the sounds written are empty references.
    uint32_t soundCount = 2;
    int sounds = 2;
    uint32_t flags = 0;
    bool events = true;
    uint32_t eventsVersion = 1;
    std::vector<int32_t> times;
    // The nested block around the (empty) sound slot expression.
    uint32_t expressionVersion = 1;
};
// The configuration's block (no type id in front).
void WriteAnimationConfig(ChunkFileWriter& w, const AnimationConfigData& d);
// A set's block with its enumeration's reference (written by enumeration; an empty reference when not set) and
// the configurations, an empty slot for each version of 0.
void WriteAnimationConfigSet(ChunkFileWriter& w, const std::vector<AnimationConfigData>& configs, uint32_t version = 1,
                             uint32_t setVersion = 1, const std::function<void(ChunkFileWriter&)>& enumeration = {});
// The sound configuration's block: an empty sound, the node, the start time and the flags.
void WriteSoundConfig(ChunkFileWriter& w, const char* node, int32_t start, uint16_t flags, uint32_t version = 2);
// The rumble configuration's block.
void WriteRumbleConfig(ChunkFileWriter& w, int32_t start, int32_t end, float falloff, float strength, float shake,
                       uint32_t version = 1);

} // namespace snowtools
