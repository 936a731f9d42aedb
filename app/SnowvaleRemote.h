#pragma once
// Remote 0 played from a sequence of steps through the remote stand-in, from the map's first frame on: the
// host's /remote_sequence option, the sample sequence when it is absent, nothing with /remote_sequence=none.
//
// A sequence is steps joined by commas; a step is one map frame of what the remote holds, items joined by
// '+', and may repeat with '*N':
//   idle                  nothing held, the pointer off the screen
//   up, down, left, right the cross key
//   a, b                  the A and B buttons
//   point@X:Y             the pointer on the screen at X, Y (-1 to 1 from the centre, y down)
// e.g. "idle*10,down,idle,point@0:-0.2+a*5". After the last step the remote stays connected, holding nothing.

#include <string>

// The sample sequence: down, down, the pointer holding the button, the pointer onto the list and the cross key
// moving its selection, then the pointer onto the first item and A to confirm. It waits some frames first, so a
// short run's frames show the title as it opened.
extern const char* const kSnowvaleSampleRemoteSequence;

// Reads the sequence; false (with what is wrong in error) for a malformed one. "none" reads as no steps.
bool SnowvaleParseRemoteSequence(const std::string& text, std::string* error);
// Whether a sequence is set (the remote connects).
bool SnowvaleRemoteActive();
// Connects remote 0 and queues the sequence's frames for the map's next reads.
void SnowvaleRemoteMapStarted();
