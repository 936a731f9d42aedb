/*
 * Registers the abstract table type, whose stream methods transfer nothing.
 */
#include "game/script/definitions/gcTableTemplate.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcTableTemplate, cObject, 534, "TableTemplates", "tt", 5)

void gcTableTemplate::Write(cOutStream&) const {}

void gcTableTemplate::Read(cInStream&) {}
