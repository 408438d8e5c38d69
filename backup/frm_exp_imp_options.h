#pragma once
// The item chooser of a backup or a restore: eleven item boxes and the option to show the backup when
// done, the size total with its part-size warning while backing up, and OK/Cancel. One window serves
// both directions; OK and Cancel only hide it, and so do the window's close and Esc, as Cancel. UI thread
// only.
#include "backup/backup_items.h"
#include "platform/ui/check_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

#include <array>
#include <string>

namespace sr::backup {

enum class BackupMode { Export, Import };

// What OK and Cancel hand back.
class ChooserActions {
public:
    virtual ~ChooserActions() = default;
    virtual void chooserOk(BackupMode mode, const BackupItems& items) = 0;
    virtual void chooserCancel() = 0;
};

// Bytes of each item, measured when a backup is prepared.
struct ItemSizes {
    double srIni = 0, midiIni = 0, accountIni = 0, hotJinglesIni = 0, paletteIni = 0, urls = 0, fxPresets = 0,
           dispVuPresets = 0, taFile = 0, paletteFiles = 0, defFolderUsed = 0, defFolderExtra = 0;
};

class frmExpImpOptions : public ui::Form {
public:
    explicit frmExpImpOptions(ChooserActions& actions);

    BackupMode mode() const { return m_mode; }
    // Sets the items, captions and layout of a backup: `offered` says which items can be ticked.
    void prepareBackup(const ItemSizes& sizes, const BackupItems& offered, double maxPartSize);
    // The same for a restore: only what the archive holds is offered, without sizes.
    void prepareRestore(const BackupItems& offered);

    // The boxes ticked now.
    BackupItems ticked() const;
    double total() const { return m_total; }
    void CheckOptions();

    void btOK_Click();
    void btCancel_Click();

    // The controls, made by the constructor; the item boxes in the order of the item table.
    static constexpr std::size_t kItemCount = 11;
    ui::Label *lblExpImpAdv = nullptr, *lblTotalSize = nullptr;
    std::array<ui::CheckBox*, kItemCount> itemBoxes{};
    ui::CheckBox* ckAccFile = nullptr;
    ui::PictureBox* imgWarnSize = nullptr;
    ui::lvButtons_H *btCancel = nullptr, *btOK = nullptr;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void place(bool backup);
    ChooserActions& m_actions;
    BackupMode m_mode = BackupMode::Export;
    ItemSizes m_sizes;
    double m_maxPartSize = 0;
    double m_total = 0;
};

} // namespace sr::backup
