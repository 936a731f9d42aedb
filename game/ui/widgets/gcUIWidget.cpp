#include "game/ui/widgets/gcUIWidget.h"

#include "game/ui/dialogs/gcUIDialog.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcUIWidget, cNamed, 132)

namespace {

// Tags of widget ids: nonzero, so that no widget's id is 0 whatever its slot.
unsigned int s_nextTag = 0;

unsigned int NextTag()
{
    s_nextTag = (s_nextTag & 0xFFFFu) + 1u;
    if (s_nextTag > 0xFFFFu) {
        s_nextTag = 1u;
    }
    return s_nextTag;
}

} // namespace

gcUIWidget::~gcUIWidget()
{
    if (m_pDialog != nullptr) {
        m_pDialog->RemoveControl(this);
    }
}

void gcUIWidget::InsertIntoDialog(gcUIDialog* dialog)
{
    if (m_pDialog != nullptr) {
        m_pDialog->RemoveControl(this);
    }
    m_pDialog = nullptr;
    m_id = cSubHandleT<gcUIWidget>();
    if (dialog == nullptr) {
        return;
    }
    const int slot = dialog->AddControl(this);
    if (slot < 0) {
        return;
    }
    m_pDialog = dialog;
    m_id = cSubHandleT<gcUIWidget>((NextTag() << 16) | static_cast<unsigned int>(slot));
}
