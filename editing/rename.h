#pragma once
// Renaming a jingle's file on disk: a small modeless window shows the name without its extension and a
// preview of the valid file name it gives; Rename renames the file (never over an existing one), assigns
// it to the button again keeping its play mode and loop, and saves the open palette at once.
// UI thread only.
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/text_box.h"

namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;

class frmRenameFile : public ui::Form {
public:
    frmRenameFile();
    void btOK_Click();
    void btCancel_Click();
    void txtFilename_Change();
    // The file name the entry gives: a valid name, a dot, the extension.
    std::string PreviewName() const;

    // The controls, made by the constructor.
    ui::TextBox* txtFilename = nullptr;
    ui::Label *lblFileWillBeRenamedAs = nullptr, *lblNewFilename = nullptr;
    ui::lvButtons_H *btOK = nullptr, *btCancel = nullptr;

    // The settings the window acts on (the window's stacking, the import and the list of the palette
    // save), kept from the clRename that opened it.
    config::Settings* settings = nullptr;
    // The grid's edits it renames for and the open palette it saves, kept from the same clRename.
    const EditContext* edit = nullptr;

    // What clRename found out about the file, for the preview and Rename.
    std::string RenameFolder, RenameExt, RenameOrigName;

protected:
    void Form_Load() override;
};

void clRename(const EditContext& ed, config::Settings& settings, int slot);

// Renames `from` to `to` unless `to` exists (never replaced); false with errno kept on failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

} // namespace sr::editing
