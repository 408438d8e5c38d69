// The backup row of the Audio tab: three command buttons side by side, with the progress bars, labels and
// disk pictures of a running backup or restore at the same place (hidden at design).
#include "settings/backup_row.h"

#include "core/error_trap.h"
#include "settings/frm_sett.h"

namespace sr::settings {
namespace {

// Builds the backup row on the Audio tab in one pass: three buttons first, then the hidden
// progress display laid over them, then the click handlers. No backup work is done here; a click
// goes through Trap to the matching call on backupLinks().
constexpr double kRowTop = 7080;
constexpr std::int32_t kBarGreen = 0x00C000; // BGR

} // namespace

void frmSett::buildBackupRow() {
    // Left edges step by 1815, the width of 1695 plus a gap of 120, so 120, 1935 and 3750 make the
    // row end at 5445.
    auto button = [this](const char* name, double left, const char* caption) {
        auto* b = add<ui::lvButtons_H>(QString::fromLatin1(name), -1, TabSt);
        b->Move(left, kRowTop, 1695, 375);
        b->setCaption(QString::fromUtf8(caption));
        TabSt->placeOnTab(b, 1);
        return b;
    };
    btExport = button("btExport", 120, "Backup");
    btImport = button("btImport", 1935, "Restore");
    btPurge = button("btPurge", 3750, "Purge");

    auto picture = [this](const char* name, double left, double top, double width, double height) {
        auto* p = add<ui::PictureBox>(QString::fromLatin1(name), -1, TabSt);
        p->Move(left, top, width, height);
        p->setVisible(false);
        TabSt->placeOnTab(p, 1);
        return p;
    };
    // Both disk pictures take the same square, so only one can be seen at a time.
    FloppyIn = picture("FloppyIn", 120, kRowTop, 375, 375);
    FloppyOut = picture("FloppyOut", 120, kRowTop, 375, 375);
    for (ui::PictureBox* p : {FloppyIn, FloppyOut}) {
        p->setBackColor(0x808080);
        p->setBorderStyle(1);
    }
    auto label = [this](const char* name, const char* caption) {
        auto* l = add<ui::Label>(QString::fromLatin1(name), -1, TabSt);
        l->Move(600, kRowTop, 4815, 255);
        l->setCaption(QString::fromUtf8(caption));
        l->setBackStyle(0);
        l->setVisible(false);
        TabSt->placeOnTab(l, 1);
        return l;
    };
    labProgress = label("labProgress", "File in progress");
    labRewrite = label("labRewrite", "Rewrite in progress");
    // The bars start at width 0, that is empty, and sit 30 below the label: it ends at 7080 + 255
    // = 7335, they begin at 7365.
    picProgBar = picture("picProgBar", 615, kRowTop + 285, 0, 60);
    picRewriteBar = picture("picRewriteBar", 615, kRowTop + 285, 0, 60);
    for (ui::PictureBox* p : {picProgBar, picRewriteBar}) {
        p->setBorderStyle(0); // a frame would cover a bar this thin
        p->setBackColor(kBarGreen);
    }

    // The link is fetched on the click, so the row can be built before the link is set.
    btExport->Click.connect(
        [this] { Trap("frmSett.btExport_Click", [this] { backupLinks().btExport_Click(); }); });
    btImport->Click.connect(
        [this] { Trap("frmSett.btImport_Click", [this] { backupLinks().btImport_Click(); }); });
    btPurge->Click.connect(
        [this] { Trap("frmSett.btPurge_Click", [this] { backupLinks().btPurge_Click(); }); });
}

} // namespace sr::settings
