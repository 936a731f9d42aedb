#pragma once
// What the network statements and values share: their texts narrowed for the online services.

#include "game/script/core/gcStringValue.h"

namespace gcNetworkScript {

// Characters of the wide buffer a text is fetched through.
constexpr int kFetchSize = 4096;

// The text of value (the empty text when there is none) narrowed to its low bytes into out of size
// bytes: at most size - 1 characters, always terminated.
void GetNarrowText(const gcStringValue* value, char* out, int size);

// A key given as text: its first 19 characters narrowed and read as a decimal integer (an optional sign
// and the leading digits, saturated to the int range); 0 without digits or without a text.
int GetTextKey(const gcStringValue* value);

} // namespace gcNetworkScript
