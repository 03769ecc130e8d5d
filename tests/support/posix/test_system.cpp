// The tests' system helpers on POSIX systems: mkdtemp, setenv, and a child process that runs
// as the user nobody.
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

std::string make_temp_folder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tarnholm-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A null value removes the variable; otherwise an existing value is overwritten.
void set_env(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// Returns what fn returned, cut to 8 bits by the exit status. -1 means that it could not run or
// was killed by a signal; 125 is reserved for a failed change of user, so fn must not return it.
int run_as_nobody(int (*fn)(void*), void* context) {
    passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    // Output still buffered here would be copied into the child and could be written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The groups go first, because after setuid the process no longer has the right to change
        // them. When not started as root, fn runs as the current user.
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                              setuid(nobody->pw_uid) != 0))
            _exit(125);
        // _exit skips the exit handlers and stream flushing that belong to the parent.
        _exit(fn(context));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return -1;
    return WEXITSTATUS(status);
}
