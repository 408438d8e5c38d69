/*
 * Drives the item chooser from one table, in which each row ties a check box to its captions, its
 * size, its place and its BackupItems flag. prepareBackup or prepareRestore must run before each
 * use: it sets the mode, fills the boxes from what is offered, lays them out through place and
 * ends in CheckOptions. After that, each box click runs CheckOptions again, which recomputes the
 * total, the size warning and the state of OK from ticked(). The answer leaves through
 * ChooserActions, after the window is hidden. The boxes themselves hold the selection, so nothing
 * has to be kept in step with them.
 */
#include "backup/frm_exp_imp_options.h"

#include "core/error_trap.h"
#include "core/text_utils.h"
#include "core/vb_strings.h"
#include "language/lang_text.h"

#include <QKeyEvent>
#include <tuple>

namespace sr::backup {
namespace {

// The pointers to members let one loop read or set any item without a switch. A row's index is
// also its box's index in itemBoxes, so a new row needs kItemCount raised with it.
struct Item {
    const char* box;
    const char* backupKey;
    // Null for an item that a restore does not offer; prepareRestore then leaves its box
    // untouched.
    const char* restoreKey;
    const char* builtin;
    double ItemSizes::*size; // appended to the backup caption; nullptr: none
    bool BackupItems::*flag;
    double leftTwips, widthTwips, topBackup, topRestore; // topRestore < 0: hidden in a restore
};

// Wide enough for each item with its size ("(1023.99 KB)") in both shipped languages.
const Item kItems[frmExpImpOptions::kItemCount] = {
    {"ckSRconfig", "iockSRconfig", "iockSRconfig", "Configuration (sr.ini)", &ItemSizes::srIni,
     &BackupItems::config, 120, 3120, 360, 600},
    {"ckSRaccount", "iockSRaccount", "iockSRaccount", "Support account (account.ini)", nullptr,
     &BackupItems::account, 3300, 3720, 360, 600},
    {"ckSRHotJingles", "iockSRHotJingles", "iockSRHotJingles", "Hot Jingles (HotJingles.ini)",
     &ItemSizes::hotJinglesIni, &BackupItems::hotJingles, 3300, 3720, 600, 840},
    {"ckSRPalette", "iockSRPalette", "iockSRPalette", "Palettes (palette.ini)", &ItemSizes::paletteIni,
     &BackupItems::palette, 120, 3120, 600, 840},
    {"ckSRTAfile", "iockTAfile", "iockTAfile", "Time announce signal audio file", &ItemSizes::taFile,
     &BackupItems::timeAnnounceFile, 120, 6900, 840, 1080},
    {"ckSRPalettefiles", "iockSRPalettefiles", "iockSRAudiofiles", "Palettes audio files",
     &ItemSizes::paletteFiles, &BackupItems::paletteFiles, 120, 6900, 1080, 1320},
    {"ckSRAllDefFoldfiles", "iockSRAllDefFoldfiles", nullptr,
     "Default jingles folder audio files (even unused)", nullptr, &BackupItems::defaultFolderFiles, 120, 6900,
     1320, -1},
    {"ckSRurls", "iockSRurls", "iockSRurls", "Live streams list", &ItemSizes::urls, &BackupItems::urls, 120,
     6900, 1560, 1560},
    {"ckSRFXpresets", "iockSRFXpresets", "iockSRFXpresets", "Effects presets", &ItemSizes::fxPresets,
     &BackupItems::fxPresets, 120, 6900, 1800, 1800},
    {"ckSRMIDIpresets", "iockSRMIDIpresets", "iockSRMIDIpresets", "MIDI presets", nullptr,
     &BackupItems::midiPresets, 3300, 3720, 1800, 1800},
    {"ckSRDISPpresets", "iockSRDISPVUpresets", "iockSRDISPVUpresets", "Display and VU-meters presets",
     &ItemSizes::dispVuPresets, &BackupItems::dispPresets, 120, 6900, 2040, 2040},
};

QString text(const char* key, const char* builtin) {
    return QString::fromStdString(language::LangText(key, builtin));
}

QString sizeText(double bytes) {
    return QString::fromStdString(BytesToUnits(bytes, 2));
}

} // namespace

frmExpImpOptions::frmExpImpOptions(ChooserActions& actions)
    : ui::Form(QStringLiteral("frmExpImpOptions")), m_actions(actions) {
    setFixedToolWindow();
    setFontSize(8); // as the settings window: the items' captions fit their boxes
    lblExpImpAdv = add<ui::Label>(QStringLiteral("lblExpImpAdv"));
    lblExpImpAdv->Move(120, 120, 6900, 480);
    lblExpImpAdv->setBackStyle(0);
    lblExpImpAdv->setWordWrap(true);
    for (std::size_t i = 0; i < kItemCount; ++i) {
        const Item& it = kItems[i];
        auto* box = itemBoxes[i] = add<ui::CheckBox>(QString::fromLatin1(it.box));
        box->Move(it.leftTwips, it.topBackup, it.widthTwips, 240);
        box->setCaption(QString::fromUtf8(it.builtin));
        // The account starts unticked and disabled, so it takes part in nothing until a prepare
        // call offers it.
        box->setValue(it.flag == &BackupItems::account ? ui::vbUnchecked : ui::vbChecked);
        box->setEnabled(it.flag != &BackupItems::account);
    }
    ckAccFile = add<ui::CheckBox>(QStringLiteral("ckAccFile"));
    ckAccFile->Move(120, 2280, 6900, 240);
    ckAccFile->setCaption(QStringLiteral("Acceed backup file once done"));
    ckAccFile->setValue(ui::vbChecked);
    lblTotalSize = add<ui::Label>(QStringLiteral("lblTotalSize"));
    lblTotalSize->Move(480, 2520, 6765, 240);
    lblTotalSize->setBackStyle(0);
    imgWarnSize = add<ui::PictureBox>(QStringLiteral("imgWarnSize"));
    // The icon ends at 455 twips, just left of the total's label at 480.
    imgWarnSize->Move(255, 2535, 200, 180);
    imgWarnSize->setAccessibleName(QStringLiteral("imgWarnSize"));
    imgWarnSize->setStyleSheet(QStringLiteral("background-color: #e0a000;"));
    imgWarnSize->hide();
    // Each tuple carries the address of a member pointer, so that the loop can store the new
    // button in btCancel or btOK.
    for (auto [member, name, left, caption] :
         {std::tuple{&btCancel, "btCancel", 1095.0, "Cancel"}, std::tuple{&btOK, "btOK", 3735.0, "Backup"}}) {
        auto* b = *member = add<ui::lvButtons_H>(QString::fromLatin1(name));
        b->Move(left, 2760, 2295, 735);
        b->setCaption(QString::fromLatin1(caption));
    }
    // Wired once every control exists: a tick from code runs CheckOptions like a click.
    for (std::size_t i = 0; i < kItemCount; ++i)
        itemBoxes[i]->Click = [this, name = kItems[i].box] {
            // The box name is captured by value, because the loop index is gone by the time the
            // box is clicked.
            Trap(std::string("frmExpImpOptions.") + name + "_Click", [this] { CheckOptions(); });
        };
    btOK->Click = [this] { btOK_Click(); };
    btCancel->Click = [this] { btCancel_Click(); };
    Move(0, 0, 7140, 4050);
}

void frmExpImpOptions::Form_Load() {
    reachByKeyboard();
}

void frmExpImpOptions::Form_QueryUnload(int& cancel, int unloadMode) {
    // The window's close answers as Cancel and keeps the window for the next use.
    if (unloadMode != ui::vbFormControlMenu)
        return;
    // Stops the unload, so the controls and their state survive for the next prepare call. Other
    // unload modes return above and do close the window.
    cancel = 1;
    // A window already hidden has given its answer; without this test a late close would report a
    // second cancel.
    if (isVisible())
        btCancel_Click();
}

void frmExpImpOptions::keyPressEvent(QKeyEvent* e) {
    // Only a plain Esc cancels; Esc with a modifier goes on to the base form like the other keys.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        btCancel_Click();
        return;
    }
    ui::Form::keyPressEvent(e);
}

// Moves the controls between the two layouts. A restore starts its rows 240 twips lower, leaving
// the advice its full 480 twips of height. The hidden default-folder row makes up for this: the
// palette audio files move from 1080 to 1320, its old place, and the rows from 1560 down stay put.
void frmExpImpOptions::place(bool backup) {
    for (std::size_t i = 0; i < kItemCount; ++i) {
        const Item& it = kItems[i];
        auto* box = itemBoxes[i];
        const double top = backup ? it.topBackup : it.topRestore;
        box->setVisible(top >= 0);
        if (top >= 0)
            box->Move(it.leftTwips, top, it.widthTwips, 240);
    }
    ckAccFile->setVisible(backup);
    lblTotalSize->setVisible(backup);
    // Only hidden here, never shown: whether a backup needs the warning depends on the total,
    // which CheckOptions knows.
    if (!backup)
        imgWarnSize->hide();
    // A restore hides the two rows above the buttons, so the buttons rise by 480 twips and the
    // window loses the same height, 4050 to 3570.
    const double buttonsTop = backup ? 2760 : 2280;
    for (ui::lvButtons_H* b : {btCancel, btOK})
        b->Move(b->Left(), buttonsTop);
    Move(Left(), Top(), 7140, backup ? 4050 : 3570);
}

void frmExpImpOptions::prepareBackup(const ItemSizes& sizes, const BackupItems& offered, double maxPartSize) {
    // Mode, sizes and limit are set before any box changes, because a tick set from code already
    // runs CheckOptions, which reads them.
    m_mode = BackupMode::Export;
    m_sizes = sizes;
    m_maxPartSize = maxPartSize;
    // Undoes what an earlier use left behind, since a restore may have disabled or unticked boxes
    // that this backup offers.
    for (ui::CheckBox* box : itemBoxes) {
        box->setEnabled(true);
        box->setValue(ui::vbChecked);
    }
    setCaption(QStringLiteral("  ") + text("iofrmExportOptions", "Select items to backup"));
    lblExpImpAdv->setCaption(
        text("iolblExportAdv", "Selected items will be included in the backup Zip file."));
    // Only the caption is set: the tick stays as the user last left it.
    ckAccFile->setCaption(text("iockAccFile", "Acceed backup file once done"));
    for (std::size_t i = 0; i < kItemCount; ++i) {
        const Item& it = kItems[i];
        auto* box = itemBoxes[i];
        QString caption = text(it.backupKey, it.builtin);
        if (it.size)
            caption += QStringLiteral(" (") + sizeText(sizes.*(it.size)) + QStringLiteral(")");
        // This row has no single size to point at. Its caption shows the whole folder, the files
        // palettes use plus the rest: 40 MB used and 10 MB extra show as 50 MB.
        if (it.flag == &BackupItems::defaultFolderFiles)
            caption += QStringLiteral(" (") + sizeText(sizes.defFolderUsed + sizes.defFolderExtra) +
                       QStringLiteral(")");
        box->setCaption(caption);
        // An item not offered must be unticked as well as disabled, because ticked() looks only at
        // the value and would still hand it back.
        if (!(offered.*(it.flag))) {
            box->setValue(ui::vbUnchecked);
            box->setEnabled(false);
        }
    }
    btCancel->setCaption(text("sbtCancel", "Cancel"));
    btOK->setCaption(text("sbtExport", "Backup"));
    place(true);
    // Runs once more with every box settled, so the total, the warning and OK match the final
    // ticks.
    CheckOptions();
}

// Leaves m_sizes as the last backup set them, so total() means something only after prepareBackup;
// the label that shows it is hidden here.
void frmExpImpOptions::prepareRestore(const BackupItems& offered) {
    m_mode = BackupMode::Import;
    for (std::size_t i = 0; i < kItemCount; ++i) {
        const Item& it = kItems[i];
        // The box keeps whatever tick it had, out of sight; btOK_Click clears its flag before the
        // answer goes out.
        if (!it.restoreKey)
            continue;
        auto* box = itemBoxes[i];
        const bool on = offered.*(it.flag);
        box->setValue(on ? ui::vbChecked : ui::vbUnchecked);
        box->setEnabled(on);
        box->setCaption(text(it.restoreKey, it.builtin));
    }
    setCaption(QStringLiteral("  ") + text("iofrmImportOptions", "Select available items to restore"));
    lblExpImpAdv->setCaption(text("iolblImportAdv",
                                  "Selected items will be restored, replacing the current ones. Be "
                                  "careful, all jingles will be stopped during the process!"));
    btOK->setCaption(text("sbtImport", "Restore"));
    btCancel->setCaption(text("sbtCancel", "Cancel"));
    place(false);
    CheckOptions();
}

// Reads every box, also hidden or disabled ones, so callers must allow for a tick the user cannot
// see. Any value other than unchecked counts as ticked.
BackupItems frmExpImpOptions::ticked() const {
    BackupItems items;
    for (std::size_t i = 0; i < kItemCount; ++i)
        items.*(kItems[i].flag) = itemBoxes[i]->Value() != ui::vbUnchecked;
    items.openFolder = ckAccFile->Value() != ui::vbUnchecked;
    return items;
}

void frmExpImpOptions::CheckOptions() {
    const BackupItems t = ticked();
    // The MIDI presets and the account alone are not worth a backup.
    const bool any = t.config || t.timeAnnounceFile || t.hotJingles || t.palette || t.paletteFiles ||
                     t.defaultFolderFiles || t.fxPresets || t.dispPresets || t.urls;
    const ItemSizes& s = m_sizes;
    // The MIDI presets and the account count here although their captions show no size, so the
    // total can exceed the sum of the sizes on view.
    double total = (t.timeAnnounceFile ? s.taFile : 0) + (t.midiPresets ? s.midiIni : 0) +
                   (t.account ? s.accountIni : 0) + (t.config ? s.srIni : 0) +
                   (t.hotJingles ? s.hotJinglesIni : 0) + (t.palette ? s.paletteIni : 0) +
                   (t.urls ? s.urls : 0) + (t.fxPresets ? s.fxPresets : 0) +
                   (t.dispPresets ? s.dispVuPresets : 0);
    // With 300 MB of palette files, 100 MB of them in the default folder, and 50 MB of other files
    // there, both ticks give 350 MB, the palette files alone 300 and the folder alone 150.
    if (t.paletteFiles && t.defaultFolderFiles)
        total += s.paletteFiles + s.defFolderExtra; // a palette file inside the default folder counts once
    else if (t.paletteFiles)
        total += s.paletteFiles;
    else if (t.defaultFolderFiles)
        total += s.defFolderExtra + s.defFolderUsed;
    m_total = total;

    auto* label = lblTotalSize;
    auto* warn = imgWarnSize;
    label->setCaption(
        QString::fromStdString(Replace(language::LangText("iolbllblTotalSize", "<size> of data to backup"),
                                       "<size>", BytesToUnits(total, 2))));
    // A limit of zero or less turns the warning off; a total exactly at the limit already sets it
    // off.
    const bool tooBig = m_maxPartSize > 0 && total >= m_maxPartSize;
    const QString tip = tooBig ? QString::fromStdString(Replace(
                                     language::LangText("ioWarnSizeTip", "<maxsize> of data to backup"),
                                     "<maxsize>", BytesToUnits(m_maxPartSize, 2)))
                               : QString();
    // Set on every run, so an empty tip clears the one left from a larger selection.
    label->setToolTipText(tip);
    warn->setToolTipText(tip);
    warn->setVisible(tooBig && m_mode == BackupMode::Export);
    btOK->setEnabled(any);
}

void frmExpImpOptions::btOK_Click() {
    Trap("frmExpImpOptions.btOK_Click", [this] {
        BackupItems items = ticked();
        if (m_mode == BackupMode::Import) {
            // A restore has neither choice, yet both hidden boxes may still be ticked from a
            // backup, so their flags are dropped.
            items.defaultFolderFiles = false;
            items.openFolder = false;
        }
        // The ticks were copied above, and the window goes first so that it is out of the way
        // while chooserOk runs.
        Hide();
        m_actions.chooserOk(m_mode, items);
    });
}

// Cancel, Esc and the window's close all end here, so chooserCancel is told in the same way for
// each.
void frmExpImpOptions::btCancel_Click() {
    Trap("frmExpImpOptions.btCancel_Click", [this] {
        Hide();
        m_actions.chooserCancel();
    });
}

} // namespace sr::backup
