#pragma once
// Test controls of the remote stand-in's speaker calls. Nothing in the engine calls these.

#include <cstdint>
#include <vector>

namespace platform::remote {

// Everything back to its start: no commands or sends recorded, every remote able to take data,
// speaker commands succeeding.
void Reset();

// Scripts WPADCanSendStreamData's answer for a remote.
void SetCanSendStreamData(int chan, bool can);
// The result speaker commands report from now on (WPAD_ERR_NONE by default).
void SetSpeakerResult(std::int32_t result);

// Speaker commands a remote was sent with the given command code, and the last one (-1 for none).
int SpeakerCommandCount(int chan, std::int32_t command);
std::int32_t LastSpeakerCommand(int chan);
// Blocks of speaker data a remote was sent, and the last block.
int StreamSendCount(int chan);
std::vector<std::uint8_t> LastStreamData(int chan);

} // namespace platform::remote
