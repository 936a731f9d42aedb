#pragma once
// Widgets of the user interface: the controls and groups of a dialog. For now what the script
// selectors use of them (the name, the dialog they are inserted into and their id there) and the
// extra cell padding of widget lists; the widget tree grows here later.

#include "core/objects/cHandle.h"
#include "core/objects/cNamed.h"
#include "math/mVec2.h"

class gcUIDialog;

// Abstract: the controls, groups and lists build on it.
class gcUIWidget : public cNamed
{
    SNOW_TYPE(gcUIWidget)
public:
    explicit gcUIWidget(cBase* owner = nullptr) : cNamed(owner) {}
    // Leaves its dialog, so that the dialog never names a widget that has gone.
    ~gcUIWidget() override;
    gcUIWidget(const gcUIWidget&) = delete;
    gcUIWidget& operator=(const gcUIWidget&) = delete;

    // Leaves the dialog it is in, then takes the next control slot of dialog and an id made of
    // that slot (low 16 bits) and a nonzero tag (high 16 bits). A null dialog, or one whose slots
    // are all taken, leaves the widget in no dialog with id 0.
    void InsertIntoDialog(gcUIDialog* dialog);

    // The dialog it is inserted into; null when none.
    gcUIDialog* GetDialog() const { return m_pDialog; }
    // Its id in that dialog; 0 when it is in none.
    cSubHandleT<gcUIWidget> GetId() const { return m_id; }
    // Sets the id without moving the widget (spawned copies keep their template's ids).
    void SetId(cSubHandleT<gcUIWidget> id) { m_id = id; }
    // The handle that finds it again in its dialog (or a spawned copy of it): its id.
    cSubHandleT<gcUIWidget> GetHandle() const { return m_id; }

    // Padding added around every cell of a widget list: left and top, right and bottom.
    static mVec2 s_extraCellPadLeftTop;
    static mVec2 s_extraCellPadRightBottom;

private:
    friend class gcUIDialog;

    gcUIDialog* m_pDialog = nullptr;
    cSubHandleT<gcUIWidget> m_id;
};
