#pragma once
// The factory loads running on a thread, and what runs when the outermost of them ends.

// Counts one factory load (a factory's Load, or an object's LoadObject) on the calling thread for
// its lifetime. When the outermost load on a thread ends, the load-end hook runs there, before the
// loader hands anything it read to another thread: objects that can only be finished once
// everything they name is loaded are finished then.
class cFactoryLoad
{
public:
    cFactoryLoad();
    ~cFactoryLoad();
    cFactoryLoad(const cFactoryLoad&) = delete;
    cFactoryLoad& operator=(const cFactoryLoad&) = delete;

    // Whether a factory load runs on the calling thread.
    static bool IsRunning();

    // Run when the outermost load on a thread ends; null unless a layer above installs one.
    static void (*s_pOnEnded)();
};
