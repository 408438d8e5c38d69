// The dialog's lists the settings load prepares before the window filling selects their items.
#include "settings/dialog_fill.h"

#include "settings/frm_sett.h"

namespace sr::settings {
namespace {

void numbers(ui::ComboBox* c, int from, int to) {
    c->Clear();
    for (int i = from; i <= to; ++i)
        c->AddItem(QString::number(i));
}

} // namespace

void PrepareSettingsWindow(DialogState& state) {
    frmSett& f = Sett(state);
    numbers(f.cmbHotJinglesHeight, 1, 10);
    numbers(f.cmbHotJinglesRows, 1, 2);
}

} // namespace sr::settings
