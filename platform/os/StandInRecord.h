#pragma once
// The stand-ins' shared call record and failure switches, for tests. A stand-in (and every narrow
// engine service that stands in until its own is built) notes each call here under its name, in
// call order, and asks whether a test made that call fail. Nothing is recorded for the program's
// own use; the record only lets a test check what ran, and in which order.

#include <string>
#include <vector>

namespace platform {

// Appends name to the record (the oldest entries go once the record is long), then tells the
// observer, if any.
void RecordCall(const char* name);
// The recorded names, oldest first.
std::vector<std::string> GetCallRecord();
void ClearCallRecord();

// Texts that stand-ins put out (what a console would have shown), oldest first.
void RecordText(const char* text);
std::vector<std::string> GetRecordedTexts();

// Makes the named call fail while set (its stand-in reports the failure it would report).
void SetCallFails(const char* name, bool fail);
bool CallFails(const char* name);

// Called with each name right after it is recorded, outside the record's lock; null for none.
using CallObserver = void (*)(const char* name);
void SetCallObserver(CallObserver observer);

// Records, failure switches and observer cleared.
void ResetStandIns();

} // namespace platform
