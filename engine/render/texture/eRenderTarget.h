#pragma once
// Textures drawn into. So far only the frame stamp that says whether a target's content is current.

class eRenderTarget
{
public:
    // Adds 1 to the frame stamp, so that targets drawn earlier in the frame are drawn again.
    static void Flip();

    // The frame stamp: starts at 1, advanced at every video flip and by Flip.
    static unsigned int s_nMagicNum;
};
