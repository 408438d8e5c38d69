// Entry point of the player: puts the program together, hands control to the start-up sequence, then
// runs the event loop.
#include <QApplication>
#include <string>
#include <vector>

#include "app/assembly.h"
#include "app/program_state.h"
#include "app/session_exit.h"
#include "app/startup_wiring.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_main.h"
#include "core/version.h"

int main(int argc, char** argv) {
    sr::app::CatchSessionEndEarly();
    QApplication app(argc, argv);
    QApplication::setApplicationName(sr::kProgramName);
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    // Never destroyed: windows torn down after main returns may still reach what it holds. Held from a
    // static, so that the leak checker of the sanitizer builds sees it held to the end.
    static sr::app::Assembly* const held = new sr::app::Assembly;
    auto& player = *held;
    // The state comes first: even a start without its audio library reads the settings and its values.
    sr::app::InstallProgramState(player);
    // Without its audio library the player is not assembled: the start-up only says what is missing.
    const bool audio = sr::startup::LoadAudioLibrary(folder);
    if (audio)
        sr::app::AssemblePlayer(player);

    std::vector<std::string> args(argv + 1, argv + argc);
    // Without the assembly start-up runs on the plain hooks, which say what is missing.
    sr::startup::PlainStartupHooks plain;
    plain.run = &sr::app::ProgramRunState(player);
    sr::startup::StartupHooks& hooks = audio ? sr::app::StartupHooksOf(player) : plain;
    // Two copies on one folder would interleave their writes to the same files.
    // The session end is watched first: the box that tells of another copy also ends on SIGTERM.
    sr::app::InstallSessionEnd(sr::app::ProgramMainValues(player), hooks, sr::app::ProgramGrid(player),
                               sr::app::ProgramRunState(player));
    sr::os::InstanceLock folderLock;
    if (!sr::app::LockProgramFolder(folder, folderLock))
        return 1;
    if (sr::startup::Main(hooks, sr::app::ProgramSettings(player), sr::app::ProgramRunState(player), args,
                          folder) == sr::startup::StartResult::EndAtOnce ||
        !audio)
        return 1;
    sr::app::StartFinished();
    const int code = app.exec();
    sr::app::DisassemblePlayer(player);
    return code;
}
