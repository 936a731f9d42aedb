#pragma once
// A dialog shown and drawn by its owner outside the interface's own loop (the cinematic skip's
// notice while the map runs frames without drawing them). For now it draws the dialog alone over
// a cleared screen as a whole frame; the dialog stays its owner's.

class gcUIDialog;

class gcUIStackDialog
{
public:
    // dialog may be null: the frames are then blank.
    explicit gcUIStackDialog(gcUIDialog* dialog) : m_pDialog(dialog) {}
    gcUIStackDialog(const gcUIStackDialog&) = delete;
    gcUIStackDialog& operator=(const gcUIStackDialog&) = delete;

    // One whole frame: begun, cleared, the dialog drawn, ended and flipped.
    void Draw();

    gcUIDialog* GetDialog() const { return m_pDialog; }

    // Frames drawn by every stack dialog (counted until the widget tree draws).
    static int s_nDraws;

private:
    gcUIDialog* m_pDialog;
};
