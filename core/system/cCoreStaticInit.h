#pragma once
// The core module's start-up, run during static initialisation before main.

class cMemPool;

// Runs the core start-up steps once; later calls do nothing.
void cCoreStaticInit();

// The pool that holds the buffered files' read buffers (room for two open files).
cMemPool* cBufferedFilePool();

// Set by the start-up: whether static initialisation ran on the primary thread.
extern bool s_bInPrimaryThread;
