#pragma once
// The per-frame OS update that every frame loop and every waiting loop runs once a frame: it sits above the
// reset latches and the file system, which it only calls.

// Checks the threads, reports a drive that is not ready through cFileSystem::s_errorNotify, then dispatches
// the first latched reset, power or menu request. True, unless the host asked the run to end (every frame
// loop then ends).
bool cUpdateOS();
