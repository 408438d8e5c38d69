#include "editing/playlists.h"

#include <random>

#include "core/cimpulse.h"
#include "core/config/data_files.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/startup/console_window.h"
#include "core/text_utils.h"
#include "core/version.h"
#include "mainwindow/grid_state.h"
#include "platform/os/atomic_file.h"
#include "platform/ui/label.h"
#include "platform/ui/picture_box.h"

#include <QFile>
#include <QFileInfo>

namespace sr::editing {
namespace {

cImpulse& playlistIni() {
    static cImpulse ini;
    return ini;
}

std::string item(const std::string& palette, int slot) {
    return palette + ">" + std::to_string(slot);
}

// "palette>button": the button after the last ">", the palette before it.
std::string normalised(const std::string& entry) {
    const auto gt = entry.rfind('>');
    if (gt == std::string::npos)
        return {};
    return entry.substr(0, gt) + ">" + entry.substr(gt + 1);
}

void copyIfMissing(const std::string& from, const std::string& to) {
    if (!QFileInfo::exists(QString::fromStdString(to)))
        QFile::copy(QString::fromStdString(from), QString::fromStdString(to));
}

} // namespace

PlaylistState& playlists() {
    static PlaylistState s;
    return s;
}

void PreparePlaylistFile(const std::string& folder) {
    PlaylistState& p = playlists();
    if (!p.PlaylistsEnabled)
        return;
    p.PlaylistIniPath = folder + "/playlist.ini";
    if (!FileExists(p.PlaylistIniPath))
        WriteFileAtomic(p.PlaylistIniPath, std::string());
    copyIfMissing(p.PlaylistIniPath, folder + "/playlist_pre" + std::to_string(kVersionMajor) +
                                         std::to_string(kVersionMinor) + std::to_string(kVersionRevision) +
                                         ".ini");
    config::RotateBackups(folder, "playlist");
    playlistIni().SetFileName(p.PlaylistIniPath);
    LoadLockedFiles();
    startup::Console("playlist.ini");
}

void LoadLockedFiles() {
    PlaylistState& p = playlists();
    try {
        p.LockedFiles.assign(1, std::string());
        if (p.PlaylistIniPath.empty() || QFileInfo(QString::fromStdString(p.PlaylistIniPath)).size() == 0)
            return;
        cImpulse& ini = playlistIni();
        ini.SetFileName(p.PlaylistIniPath);
        ini.LoadSectionNames();
        for (std::int32_t i = 1; i <= ini.SectionCount(); ++i) {
            const std::string list = ini.ReadValue("List", 0, ini.SectionName(i), "");
            std::size_t from = 0;
            while (from < list.size()) {
                const std::size_t to = std::min(list.find(':', from), list.size());
                const std::string entry = normalised(list.substr(from, to - from));
                if (!entry.empty())
                    AddToArray(entry, p.LockedFiles, true);
                from = to + 1;
            }
        }
    } catch (...) {
        ErrorTrap("modMain.LoadLockedFiles");
    }
}

bool IsLocked(int slot) {
    const PlaylistState& p = playlists();
    return p.PlaylistsEnabled && in_array(item(config::settings().PaletteIndex, slot), p.LockedFiles);
}

void PLicon(int slot) {
    try {
        auto* pic = mainwindow::Ctl<ui::PictureBox>("picPlaylist", slot);
        if (pic)
            pic->setVisible(false);
        if (!IsLocked(slot))
            return;
        if (auto* l = mainwindow::Ctl<ui::Label>("lblPlaylist", slot))
            l->setCaption(QStringLiteral("K"));
        if (pic)
            pic->setVisible(true);
    } catch (...) {
        ErrorTrap("modClick.PLicon");
    }
}

std::string NewPlaylistId(const std::vector<std::string>& taken) {
    static std::mt19937 random{std::random_device{}()};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char kAll[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        std::string id(1, kLetters[std::uniform_int_distribution<int>(0, 25)(random)]);
        while (id.size() < 6)
            id += kAll[std::uniform_int_distribution<int>(0, 35)(random)];
        bool clash = false;
        for (const std::string& t : taken)
            clash = clash || EqualsNoCase(t, id);
        if (!clash)
            return id;
    }
}

} // namespace sr::editing
