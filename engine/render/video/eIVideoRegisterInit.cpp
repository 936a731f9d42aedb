/*
 * Links a hook into the circular list at construction and out of it at destruction. The head's
 * prev is the tail, so appending needs no walk.
 */
#include "engine/render/video/eIVideoRegisterInit.h"

#include "engine/render/video/eVideo.h"

eIVideoRegisterInit::eIVideoRegisterInit()
{
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    if (head == nullptr) {
        next = prev = this;
        eVideo::s_pRegisterInit = this;
        return;
    }
    // Before the head is after the last one.
    next = head;
    prev = head->prev;
    // Must come before head->prev is overwritten, which is the last link to the old tail.
    head->prev->next = this;
    head->prev = this;
}

eIVideoRegisterInit::~eIVideoRegisterInit()
{
    if (next == this) {
        if (eVideo::s_pRegisterInit == this) {
            eVideo::s_pRegisterInit = nullptr;
        }
        return;
    }
    prev->next = next;
    next->prev = prev;
    if (eVideo::s_pRegisterInit == this) {
        eVideo::s_pRegisterInit = next;
    }
}
