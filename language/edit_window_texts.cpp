/*
 * Writes the current language's texts into four windows through the TextTargets each function
 * receives. A missing or empty text leaves its target alone, while colour names, and keyboard
 * letters once the first row exists, fall back to built-in lists. The functions read the language
 * section in force, so it must be chosen before they run.
 */
#include "language/edit_window_texts.h"

#include <utility>

#include "core/vb_strings.h"
#include "language/lang_text.h"
#include "language/language_values.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/form.h"

namespace sr::language {
namespace {

constexpr int kColourCells = 24; // the cell after them deletes the colour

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
    if (const std::string text = LangText("cplblDelCol"); !text.empty()) {
        t.caption("lblDelCol", Replace(text, "<br>", "\n"));
        t.accessibleName("Color", Replace(text, "<br>", " "), kColourCells);
    }
    // Read by the colour's name, not its value.
    const std::string names = LangText("cpColNames");
    // Cells 0 to 23 are named even with no language list, since ListItem then takes the built-in
    // colour.
    for (int i = 0; i < kColourCells; ++i)
        t.accessibleName("Color", ListItem(names, kBuiltinColourNames, std::size_t(i)), i);
}

void FillRenameWindowTexts(TextTargets& t) {
    title(t, "mRFTitle");
    plain(t, "mRFFileWillBeRenamedAs", "lblFileWillBeRenamedAs");
    plain(t, "rfbtOK", "btOK");
    plain(t, "rfbtCancel", "btCancel");
}

void FillSearchWindowTexts(TextTargets& t) {
    // These names are written before the keyboard check below, so they do not depend on mKb1.
    for (auto [key, control] : {std::pair{"mbtSearchJingle", "txtJSearch"}, std::pair{"mTabCt0", "lstPalRes"},
                                std::pair{"mSearchJingles", "lstJingRes"}})
        if (const std::string text = LangText(key); !text.empty())
            t.accessibleName(control, text);
    const std::string firstRow = LangText("mKb1");
    if (firstRow.empty())
        return;
    // The captions are also what the keys type: the rows give the language's keyboard layout.
    const std::string rows[3] = {firstRow, LangText("mKb2"), LangText("mKb3")};
    // Row and column give the control index: row 1, k 9 is key 19, and row 2 covers keys 20 to 26.
    constexpr int kFirstKey[3] = {0, 10, 20}, kKeys[3] = {10, 10, 7};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < kKeys[row]; ++k) {
            // An item present but empty stays empty; only an item past the row's end takes the
            // built-in letter.
            const std::string letter = ListItem(rows[row], kBuiltinKeyboardRows[row], std::size_t(k));
            t.caption("btKb", letter, kFirstKey[row] + k);
            // A key without a letter types nothing: a screen reader is not offered it.
            if (QWidget* key =
                    t.form() ? t.form()->control(QStringLiteral("btKb"), kFirstKey[row] + k) : nullptr)
                ui::leaveOffTheBus(key, letter.empty());
        }
    plain(t, "mKbEsc", "btKbEsc");
    // The title too is set only when mKb1 has a text.
    title(t, "mbtSearchJingle");
}

void FillSelectFileTexts(TextTargets& t) {
    title(t, "sffrmSelFile");
    plain(t, "sfbtCancel", "btCancel");
    plain(t, "sfbtSelect", "btSelect");
}

} // namespace sr::language
