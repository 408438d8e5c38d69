/*
 * Children are started through posix_spawn with stdout and stderr sent to /dev/null, and WaitExit
 * later reaps them by pid.
 */
#include "tests/support/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sr::test {

pid_t SpawnQuiet(const std::vector<std::string>& args, const std::vector<std::string>* env,
                 const std::string& folder) {
    if (args.empty())
        return -1;
    // These hold pointers into the strings of args and env, not copies, so the strings must stay
    // unchanged until posix_spawn returns.
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (env) {
        for (const auto& e : *env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int rc =
        posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitExit(pid_t pid) {
    int status = 0;
    // Turning away pid <= 0 keeps the -1 of a failed SpawnQuiet from waitpid, where it would mean
    // any child.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sr::test
