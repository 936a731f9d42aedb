#pragma once
// The built-in system messages: indices of entries of the game's system-message enumeration. Only
// the entries the game core sends are named so far.

struct gcStateMessages
{
    enum gcSystemMessage : int
    {
        kDynamicObjectsDeleted = 7,
        kDynamicObjectLoaded = 44,
    };
};
