/*
 * Fills the Support tab of the settings dialog and, separately, the shortcut list window. Both
 * look texts up by key and hand them to a helper that skips empty ones. On the Support tab two
 * items need more: the update-channel list is rebuilt and reselected, and the licence is joined to
 * a label that has just been written.
 */
#include "language/support_texts.h"

#include "core/config/settings_values.h"
#include "language/lang_text.h"
#include "language/text_targets.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"

namespace sr::language {
namespace {

// Takes the text already looked up, not its key, so callers can build the key themselves, as the
// shortcut rows do.
void plain(TextTargets& t, const std::string& text, std::string_view control, int index = -1) {
    if (!text.empty())
        t.caption(control, text, index);
}

// The list holds only the entries that have a text; UpdateChannel selects one when it can.
void channelList(TextTargets& t) {
    auto* list = t.form() ? t.form()->get<ui::ComboBox>(QStringLiteral("cmbUpdateChannel")) : nullptr;
    if (!list)
        return;
    list->Clear();
    for (const std::string& entry : {LangText("slblUpdateChannelRelease"), LangText("slblUpdateChannelBeta")})
        if (!entry.empty())
            list->AddItem(QString::fromStdString(entry));
    const int channel = t.settingValues().UpdateChannel;
    // Both bounds are needed because the list may be shorter than the setting expects. With both
    // texts present, channel 1 selects the beta entry; with neither, the list is empty and nothing
    // is selected.
    if (channel >= 0 && channel < list->ListCount())
        list->setListIndex(channel);
}

// The licence goes under what the about label shows at that moment, after an empty line.
void licence(TextTargets& t, const std::string& text) {
    // Element 0 of the array is the about text; elements 1 to 3 hold the other description lines.
    auto* about = t.form() ? t.form()->get<ui::Label>(QStringLiteral("lblDescription"), 0) : nullptr;
    if (text.empty() || !about)
        return;
    t.caption("lblDescription", about->Caption().toStdString() + "\r\n\r\n" + text, 0);
}

} // namespace

void FillSupportTabTexts(TextTargets& t) {
    plain(t, LangText("slblVersion"), "lblVersion");
    plain(t, LangText("sbtCheckUpdate"), "btCheckUpdate");
    plain(t, LangText("slblCheckUpdate"), "lblCheckUpdate");
    plain(t, LangText("sckCheckUpdate"), "ckCheckUpdate");
    plain(t, LangText("slblUpdateChannel"), "lblUpdateChannel");
    channelList(t);
    plain(t, LangText("slblSupportAccount"), "lblSupportAccount");
    plain(t, LangText("slblSuppUser"), "lblSuppUser");
    plain(t, LangText("sbtnCheckAccount"), "btnCheckAccount");
    plain(t, LangText("slblSuppPwd"), "lblSuppPwd");
    plain(t, LangText("sbtnMyPosts"), "btnMyPosts");
    plain(t, LangText("slblOnlyASCII"), "lblOnlyASCII");
    plain(t, LangText("sbtnGoCreateAccount"), "btnGoCreateAccount");
    plain(t, LangText("alblDescriptionCreateBy"), "lblDescription", 1);
    plain(t, LangText("alblDescriptionWebsite"), "lblDescription", 2);
    plain(t, LangText("alblDescriptionEditedBy"), "lblDescription", 3);
    plain(t, LangText("alblDescriptionAbout"), "lblDescription", 0);
    // Must come after the "alblDescriptionAbout" line: the licence is added to what element 0
    // shows, and a caption written later would replace the joined text.
    licence(t, LangText("alblLic"));
    plain(t, LangText("alblThx"), "lblThx");
    plain(t, LangText("alblIntLang"), "lblIntLang");
    plain(t, LangText("alblIntLang2"), "lblIntLang2");
    plain(t, LangText("sbtResetSett"), "btResetSett");
    plain(t, LangText("sbtClearErrors"), "btClearErrors");
}

void FillShortcutTexts(TextTargets& t) {
    if (const std::string title = LangText("scShortcuts"); !title.empty())
        t.windowTitle(title);
    plain(t, LangText("scbtOK"), "btOK");
    plain(t, LangText("scbtHelp"), "btHelp");
    // Rows without a key of their own in the shipped table keep their built-in text.
    const std::string rowKey = "sclblSCDesc";
    // The number is used twice, as the end of the key and as the array index: "sclblSCDesc5" goes
    // to lblSCDesc(5). The last of the 28 rows is 27.
    for (int row = 0; row < 28; ++row)
        plain(t, LangText(rowKey + std::to_string(row)), "lblSCDesc", row);
}

} // namespace sr::language
