// The tests' system helpers on POSIX systems (Linux): mkdtemp, setenv, file modes, child
// processes that run as the user nobody or under a resource limit, opens watched with inotify,
// and programs run with fork and exec.
#include "tests/support/test_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Folders, modes, pipes and environment are changed directly in the test process, while anything
// that cannot be undone there, such as dropping root or lowering a limit, happens in a forked
// child. run_barred and run_limited differ only in the preparation they hand to run_in_child, and
// both give -1 when the child could not be set up. Barred and ReadOnlyFile hold a changed mode for
// as long as the object lives.
std::string make_temp_folder() {
    // A writable array, because mkdtemp replaces the six X in place.
    char pattern[] = "/tmp/tarnholm-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

const char* null_device_path() {
    return "/dev/null";
}

void set_env(const char* name, const char* value) {
    // Null removes the variable; an empty string still sets it, to nothing.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

Barred::Barred(const std::string& path, unsigned posix_mode) : path_(path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || chmod(path.c_str(), posix_mode) != 0)
        throw std::runtime_error("cannot set the mode of " + path);
    // Taken from the stat made before the chmod, so it is the mode the destructor puts back.
    old_mode_ = info.st_mode & 07777;
}

Barred::~Barred() {
    chmod(path_.c_str(), old_mode_);
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
    if (chmod(path.c_str(), 0444) != 0)
        throw std::runtime_error("cannot make " + path + " read-only");
}

// The file ends as 0644, whatever its mode was before.
ReadOnlyFile::~ReadOnlyFile() {
    chmod(path_.c_str(), 0644);
}

bool make_named_pipe(const std::string& path) {
    return mkfifo(path.c_str(), 0644) == 0;
}

OpenWatch::OpenWatch(const std::string& folder) {
    // Non-blocking, so names() stops once the queue is empty instead of waiting for another open.
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
        close(fd_);
        fd_ = -1;
    }
}

OpenWatch::~OpenWatch() {
    if (fd_ >= 0)
        close(fd_);
}

// Reading consumes the events, so a second call gives only later opens. Without a working watch
// the list is empty.
std::vector<std::string> OpenWatch::names() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : 0;
        if (got <= 0)
            return names;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) // not the folder itself
                names.emplace_back(event->name);
            // len counts the null padding after the name, so the step uses it and not the length
            // of the string.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

namespace {

// Runs fn in a child process once prepare, run in the child, has succeeded; fn's result, or
// -1 when the child cannot be made or prepared, or does not end by itself.
template <typename Prepare> int run_in_child(Prepare prepare, int (*fn)(void*), void* context) {
    // Flushed before the fork, or the child would inherit pending output and could print it again.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (!prepare())
            _exit(125);
        // _exit skips the exit handlers and static destructors copied from the parent. Only the
        // low 8 bits of the result survive: 256 would arrive as 0.
        _exit(fn(context));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 125 is reserved for a failed preparation, so fn must not return it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

int run_barred(int (*fn)(void*), void* context) {
    passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return -1;
    const auto drop_privileges = [nobody] {
        // A user other than root is already bound by file modes and stays as it is. Root gives up
        // its groups first, since after setuid it could no longer change them.
        return getuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
                                 setuid(nobody->pw_uid) == 0);
    };
    return run_in_child(drop_privileges, fn, context);
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd) {
    // Lives until the return, so both captures are read before the folder goes.
    const TempDir captures;
    const std::string out_path = captures.file("stdout");
    const std::string err_path = captures.file("stderr");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Runs after the chdir, so a relative program path is resolved against cwd.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        status = -1;
    const std::vector<uint8_t> out = read_file(out_path);
    const std::vector<uint8_t> err = read_file(err_path);
    // An exit with 3 gives 3; an end by signal gives -1.
    return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(out.begin(), out.end()), std::string(err.begin(), err.end())};
}

int run_limited(ChildLimit limit, uint64_t bytes, int (*fn)(void*), void* context) {
    const auto set_limit = [limit, bytes] {
        // Soft and hard limit are equal, so an unprivileged child cannot raise its own again.
        const rlimit bound{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        // A write past the file size limit fails with EFBIG instead of ending the process.
        if (limit == ChildLimit::FileSize)
            std::signal(SIGXFSZ, SIG_IGN);
        return setrlimit(limit == ChildLimit::FileSize ? RLIMIT_FSIZE : RLIMIT_DATA, &bound) == 0;
    };
    return run_in_child(set_limit, fn, context);
}
