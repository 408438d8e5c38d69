#include "language/edit_window_texts.h"

#include "core/vb_strings.h"
#include "language/lang_text.h"
#include "language/language_values.h"

namespace sr::language {
namespace {

void title(TextTargets& t, const char* key) {
    if (const std::string text = LangText(key); !text.empty())
        t.windowTitle(text);
}

void plain(TextTargets& t, const char* key, const char* control, int index = -1) {
    if (const std::string text = LangText(key); !text.empty())
        t.caption(control, text, index);
}

} // namespace

void FillColourPickerTexts(TextTargets& t) {
    title(t, "sfrmColPick");
    if (const std::string text = LangText("cplblDelCol"); !text.empty())
        t.caption("lblDelCol", Replace(text, "<br>", "\n"));
}

void FillRenameWindowTexts(TextTargets& t) {
    title(t, "mRFTitle");
    plain(t, "mRFFileWillBeRenamedAs", "lblFileWillBeRenamedAs");
    plain(t, "rfbtOK", "btOK");
    plain(t, "rfbtCancel", "btCancel");
}

void FillSearchWindowTexts(TextTargets& t) {
    const std::string firstRow = LangText("mKb1");
    if (firstRow.empty())
        return;
    // The captions are also what the keys type: the rows give the language's keyboard layout.
    const std::string rows[3] = {firstRow, LangText("mKb2"), LangText("mKb3")};
    constexpr int kFirstKey[3] = {0, 10, 20}, kKeys[3] = {10, 10, 7};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < kKeys[row]; ++k)
            t.caption("btKb", ListItem(rows[row], kBuiltinKeyboardRows[row], std::size_t(k)),
                      kFirstKey[row] + k);
    plain(t, "mKbEsc", "btKbEsc");
    title(t, "mbtSearchJingle");
}

void FillSelectFileTexts(TextTargets& t) {
    title(t, "sffrmSelFile");
    plain(t, "sfbtCancel", "btCancel");
    plain(t, "sfbtSelect", "btSelect");
}

} // namespace sr::language
