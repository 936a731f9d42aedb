#pragma once
// Writers of the data values' records (constants, variables, event variables, enumeration entries,
// random numbers, the state timer, object and string tests), byte for byte as their readers expect,
// for test fixtures, fuzz seeds and the sample disc. Each returns a polymorphic object writer.

#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <string>

namespace snowtools {

constexpr int32_t kValVariableTypeId = 157;
constexpr int32_t kValConstantTypeId = 158;
constexpr int32_t kValEventVarTypeId = 159;
constexpr int32_t kValStateTimerTypeId = 279;
constexpr int32_t kValRandomNumberTypeId = 282;
constexpr int32_t kValObjectHasCategoryTypeId = 307;
constexpr int32_t kValObjectHasRelationTypeId = 320;
constexpr int32_t kValObjectCompareTypeId = 321;
constexpr int32_t kValEnumerationEntryTypeId = 341;
constexpr int32_t kValExternalVariableTypeId = 358;
constexpr int32_t kValObjectIsValidTypeId = 444;
constexpr int32_t kValStringCompareTypeId = 492;
constexpr int32_t kValStringIndexTypeId = 527;

// The definitions' type ids, for references to them.
constexpr int16_t kConstantTypeId = 123;
constexpr int16_t kVariableTypeId = 121;
constexpr int16_t kExternalVariableTypeId = 357;

// The own block's version of each record below; a test writes others to see them refused.
ScriptObject ValConstantObject(const RefData& constant, uint32_t version = 1);
ScriptObject ValVariableObject(const RefData& variable, uint32_t version = 1);
ScriptObject ValExternalVariableObject(const RefData& variable, uint32_t version = 1);
ScriptObject ValEventVarObject(int32_t kind, int32_t index, uint32_t version = 1);
ScriptObject ValEnumerationEntryObject(const EntrySelectorData& entry, uint32_t version = 1);
// Mode, integer flag, then each bound in a nested block.
ScriptObject ValRandomNumberObject(int32_t mode, bool integer, ScriptObject first, ScriptObject second,
                                   uint32_t version = 1);
ScriptObject ValStateTimerObject(uint32_t version = 1);
// Selectors are polymorphic objects written directly in the own block.
ScriptObject ValObjectIsValidObject(ScriptObject selector, uint32_t version = 1);
ScriptObject ValObjectHasRelationObject(ScriptObject selector, const EntrySelectorData& entry, bool exact,
                                        uint32_t version = 3);
ScriptObject ValObjectHasCategoryObject(ScriptObject selector, const EntrySelectorData& entry, uint32_t version = 3);
ScriptObject ValObjectCompareObject(ScriptObject first, ScriptObject second, uint32_t version = 3);
// Version 1 writes no equality flag.
ScriptObject ValStringCompareObject(ScriptObject first, ScriptObject second, bool ignoreCase = true,
                                    bool equality = true, uint32_t version = 2);
ScriptObject ValStringIndexObject(const RefData& table, uint32_t sub, uint32_t version = 1);

// A constant's, variable's or external variable's block: the object part named name, then the number.
void WriteFloatDefinitionBlock(ChunkFileWriter& w, const std::string& name, float value);

} // namespace snowtools
