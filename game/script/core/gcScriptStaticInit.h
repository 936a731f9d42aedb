#pragma once
// The script module's start-up, run during static initialisation before main.

// Registers the script core's classes once (after the core's start-up); later calls do nothing.
void gcScriptStaticInit();
