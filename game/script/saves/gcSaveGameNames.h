#pragma once
// The profile names the save-game statement and value hand to the save storage: a listed header's name
// and a script's text, each taken only when it is a name the storage may be given.

#include "game/core/gcProfile.h"

class gcGameSettings;
class gcStringValue;

namespace gcSaveGameNames {

using Name = char[gcProfileHeader::kNameSize];

// The name of found profile header index: true when index is below both the found count and the header
// list's size and the name ends within its bytes and passes gcGameSettings::IsSafeName.
bool GetHeaderName(const gcGameSettings& settings, int index, Name& name);
// text's characters (fetched into a 4,096-character buffer) as a narrow name: the low byte of each of
// at most the first 10. False, with name empty, when text is null or gives no characters.
bool GetTextName(const gcStringValue* text, Name& name);
// The first found profile header (below the found count and the list's size) whose name equals name,
// ASCII case ignored; -1 when none does or name is empty.
int Find(const gcGameSettings& settings, const char* name);

} // namespace gcSaveGameNames
