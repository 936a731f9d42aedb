#pragma once
// The per-viewport user-interface manager. For now only the full-screen manager that the game's
// static initialiser builds; dialogs, focus and drawing grow here later.

class cBase;

class gcUI
{
public:
    // A manager for parent (null for the full-screen one) with the given flags.
    gcUI(cBase* parent, unsigned int flags);
    ~gcUI();
    gcUI(const gcUI&) = delete;
    gcUI& operator=(const gcUI&) = delete;

    cBase* GetParent() const { return m_pParent; }
    unsigned int GetFlags() const { return m_flags; }

    // The interface drawn over the whole screen (loading screens, disc and system dialogs).
    static gcUI s_fullscreenUI;

private:
    cBase* m_pParent;
    unsigned int m_flags;
};
