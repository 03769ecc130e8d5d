// The tests' system helpers on POSIX systems: mkdtemp, setenv, and child processes that run
// as the user nobody or under a resource limit.
#include "tests/support/test_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string make_temp_folder() {
    char pattern[] = "/tmp/tarnholm-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void set_env(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

int run_as_nobody(int (*fn)(void*), void* context) {
    passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                              setuid(nobody->pw_uid) != 0))
            _exit(125);
        _exit(fn(context));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return -1;
    return WEXITSTATUS(status);
}

int run_limited(ChildLimit limit, uint64_t bytes, int (*fn)(void*), void* context) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const rlimit bound{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        // A write past the file size limit fails with EFBIG instead of ending the process.
        if (limit == ChildLimit::FileSize)
            std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(limit == ChildLimit::FileSize ? RLIMIT_FSIZE : RLIMIT_DATA, &bound) != 0)
            _exit(125);
        _exit(fn(context));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return -1;
    return WEXITSTATUS(status);
}
