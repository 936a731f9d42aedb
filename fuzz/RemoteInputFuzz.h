#pragma once
// The script the remote-input fuzz target plays, shared with its seed writer: a run of commands, each an
// opcode byte and its operands (missing bytes read as 0).
//
//   kFrame     remote, count (bit 7: an error read; else count % 17 samples, 0 an empty read), then count
//              KPADStatus records as host bytes
//   kProbe     remote, result (0 none, 1 busy, else answers), device type
//   kConnect   channel (signed), reason (signed): the connect callback as the library would call it
//   kExtension channel (signed), device type: the extension callback
//   kUpdate    dt (signed 16-bit, little-endian), flags (bit 0 read the devices, bit 1 count idle time)
//   kStatus    remote, battery level, MotionPlus status, WPADGetInfo fails (bit 0)
//   kOperation operation, index (signed), two floats: one of the per-remote operations
//   kKeys      three key numbers held (key % 107), mouse buttons, mouse movement x and y (signed bytes)

#include <cstdint>

namespace remotefuzz {

enum Op : std::uint8_t
{
    kFrame = 0,
    kProbe = 1,
    kConnect = 2,
    kExtension = 3,
    kUpdate = 4,
    kStatus = 5,
    kOperation = 6,
    kKeys = 7,
    kOpCount = 8,
};

} // namespace remotefuzz
