#pragma once
// The live game object. For now only the queue of entity messages waiting to be sent; the entity
// grows here later.

#include "core/files/cOutStream.h"

class gcEntity
{
public:
    static constexpr int kMsgQueueBufferSize = 16384;

    // The queued messages: two streams, each over one half of the buffer.
    static unsigned char s_msgQueueBuffer[kMsgQueueBufferSize];
    static cOutStream s_msgQueueStream1;
    static cOutStream s_msgQueueStream2;
};
