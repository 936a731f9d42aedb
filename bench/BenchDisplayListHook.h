#pragma once
// The video start-up hooks by name, for benchmarks that bring up parts of video (the display lists, the vertex
// cache) without the rest.

#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"

#include <cstring>

inline eIVideoRegisterInit* FindVideoHook(const char* name)
{
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    eIVideoRegisterInit* hook = head;
    while (hook != nullptr) {
        if (std::strcmp(hook->GetName(), name) == 0) {
            return hook;
        }
        hook = hook->next;
        if (hook == head) {
            break;
        }
    }
    return nullptr;
}

inline eIVideoRegisterInit* DisplayListHook()
{
    return FindVideoHook("eDisplayListInit");
}
