/*
 * Supplies what the purge of unused audio needs from the running program: the folders, the ini
 * files and paths in use, the audio extensions and the user's answer. PurgeClick drives it through
 * a host object that lives only for that one click.
 */
#include "app/purge_wiring.h"

#include "audio/jingle_slot.h"
#include "backup/purge.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/program_folder.h"
#include "core/startup/program_values.h"
#include "core/version.h"
#include "platform/ui/message_box.h"

namespace sr::app {
namespace {

class ProgramPurgeHost final : public backup::PurgeHost {
public:
    explicit ProgramPurgeHost(QWidget* dialog) : m_dialog(dialog) {}

    backup::PurgeInput purgeInput() override {
        backup::PurgeInput in;
        in.programFolder = ProgramFolder();
        in.sampleDir = config::settings().SampleDir;
        in.iniFiles = {config::runState().PaletteIniPath, config::runState().HotJinglesIniPath};
        // Taken from memory, so a jingle not yet written to an ini file is listed too. Paths are
        // added unfiltered, empty ones included.
        for (const auto& slot : Jingles())
            in.heldPaths.push_back(slot.Path);
        in.heldPaths.push_back(config::settings().TimeAnnouncer);
        const auto& ext = startup::programValues().AudioExt;
        in.audioExt.assign(ext.begin(), ext.end());
        return in;
    }
    bool confirmPurge(const std::string& question) override {
        // The second button, No, is the default, so Enter alone does not confirm; any answer but
        // Yes counts as a refusal.
        return ui::MsgBox(QString::fromStdString(question), ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2,
                          kProgramName, m_dialog) == ui::vbYes;
    }
    void showPurgeDone(const std::string& message) override {
        ui::MsgBox(QString::fromStdString(message), ui::vbOKOnly, kProgramName);
    }

private:
    QWidget* m_dialog;
};

} // namespace

void PurgeUnusedAudio(QWidget* dialog) {
    ProgramPurgeHost host(dialog);
    backup::PurgeClick(host, "frmSett.btPurge_Click");
}

} // namespace sr::app
