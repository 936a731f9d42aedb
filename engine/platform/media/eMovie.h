#pragma once
// A full-screen movie played through the console's simple movie player: each Update decodes one frame
// into its Y, U and V planes, draws them as one colour picture over the whole frame buffer (the
// conversion runs in the graphics processor's texture environment) and flips. The planes and the
// player's work memory borrow the video layer's auxiliary memory. The HOME menu is off while a movie
// plays. Main thread only.

#include "core/memory/cPoolObject.h"
#include "core/system/cTimeValue.h"
#include "platform/movie/THP.h"
#include "platform/os/OS.h"

class eMovie : public cPoolObject
{
public:
    // Nothing to prepare: true.
    static bool Initialize();
    static void Uninitialize();

    eMovie();
    // Closes the movie.
    ~eMovie();
    eMovie(const eMovie&) = delete;
    eMovie& operator=(const eMovie&) = delete;

    static void SetDrawCallback(void (*callback)());
    // Opens "Movies/<name>.thp", else the game language's "Movies/<language>/<name>.thp", and shows two
    // blank frames. False when neither opens, the movie does not fit the auxiliary memory, that memory is
    // missing or the player cannot read ahead; the HOME menu is then given back.
    bool Open(const char* name);
    // Shows the next frame. False on a decode failure, when no frame came, or once the last frame is
    // shown (that frame is still drawn). With delta: the ticks since the previous timed call (0 first).
    bool Update(cTimeValue* delta);
    // Stops the player, shows two blank frames and gives the HOME menu back; nothing when closed.
    void Close();

    // Called after each movie frame is drawn; null for none.
    static void (*s_pDrawCallback)();
    // Movie volume factor (the game settings set it).
    static float s_fVolume;
    static unsigned char* s_pMovieBuffer;
    static THPVideoInfo s_videoInfo;
    static THPAudioInfo s_audioInfo;
    // The spare plane set: the planes drawn last, which the player is not decoding into.
    static THPTextureSet s_prevTextureSet;

private:
    OSTime m_startTime;
    cTimeValue m_elapsed;
};

// The render state around one movie frame: the planes as textures and the conversion to colour.
void SetMovieRenderState(THPTextureSet* set, int width, int height);
void RestoreMovieRenderState();
// The player's read-error callback: the disc's state goes to the game's disc-error handling.
void eMovieReadCallback();
