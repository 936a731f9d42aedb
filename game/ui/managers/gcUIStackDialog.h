#pragma once
// A dialog put on the screen while the normal frame loop does not run (the cinematic skip's notice
// while the map runs frames without drawing them): opened on the full-screen interface, drawn alone in
// whole frames, closed again at once when this object goes. The full-screen interface owns the dialog.

class gcUIDialog;

class gcUIStackDialog
{
public:
    // Opens dialog (may be null: the frames are then blank) on the full-screen interface and draws two
    // frames.
    explicit gcUIStackDialog(gcUIDialog* dialog);
    // Closes the dialog without transition or notification, then flushes two cleared frames.
    ~gcUIStackDialog();
    gcUIStackDialog(const gcUIStackDialog&) = delete;
    gcUIStackDialog& operator=(const gcUIStackDialog&) = delete;

    // One whole frame: begun, cleared, the dialog drawn alone, ended and flipped.
    void Draw();

    // The dialog opened (a template's instance); null when none was given or opening failed.
    gcUIDialog* GetDialog() const { return m_pDialog; }

    // Frames drawn by every stack dialog.
    static int s_nDraws;

private:
    // Whether the held dialog may still be used: a spawned instance only while it stands on the
    // full-screen stack, since the map updates run between draws and their scripts may close it, and
    // the manager frees a closed instance at the end of its update.
    bool IsHeld() const;

    gcUIDialog* m_pDialog = nullptr;
    bool m_bInstance = false;
};
