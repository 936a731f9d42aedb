#pragma once
// The world of rooms into which geometry, volumes and sound emitters are placed, culled and queried.
// For now only its emitter list; the world issue grows the rest around it.

class eSound;
class mOCS;

class eWorld
{
public:
    eWorld() = default;
    // Emitters still listed leave the list (they are not deleted).
    ~eWorld();
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;

    // Puts an emitter at the head of the emitter list (through its two link words); nothing when
    // it is listed already.
    void AddSound(eSound* sound);
    // Takes an emitter out of the list; nothing when it is not listed.
    void RemoveSound(eSound* sound);
    // Lists in out (at most capacity) the emitters with resolvable sound data and a maximum distance
    // above 0 that some listener lies within; releases at once the channel of an emitter out of every
    // listener's range. Returns the count; without listeners nothing is reported or released.
    int CullSounds(int listenerCount, const mOCS* listeners, int capacity, eSound** out) const;

    // The head of the emitter list (null when empty).
    eSound* GetFirstSound() const { return m_pFirstSound; }

private:
    bool IsListed(const eSound* sound) const;

    eSound* m_pFirstSound = nullptr;
};
