// The single-instance lock: a named mutex whose existence another process
// can tell, that lasts until its process ends, however it ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lock_holder.h"
#include "named_mutex.h"

namespace {

const char *const NAME = "Sorvane - v0.1 Screensaver";
const char *const LOCK_FILE = "Sorvane%20-%20v0.1%20Screensaver.lock";

// The user the locks are made for: when the tests run as root, an ordinary
// user, so that permissions hold as they do for one; and another user, who
// must not be able to block or take the lock.
const uid_t SOME_USER = 4321;
const uid_t ANOTHER_USER = 4322;

uid_t user_uid(void)
{
    return geteuid() == 0 ? SOME_USER : geteuid();
}

void make_directory(const std::string &path, mode_t mode, uid_t owner)
{
    ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    if (owner != geteuid()) {
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    }
}

bool exists(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::string host_name(void)
{
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    return host;
}

// Runs `body` in a child process (each has its own table of mutexes), as
// `user`, and returns its exit code.
template <typename Body>
int in_child_as(uid_t user, Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (user != geteuid() && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
            _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The same as the user the locks are made for.
template <typename Body>
int in_child(Body body)
{
    return in_child_as(user_uid(), body);
}

// Whether the lock behind `handle` has no holder within two seconds.
bool wait_until_gone(HANDLE handle)
{
    for (int waited_ms = 0; waited_ms < 2000; waited_ms += 10) {
        std::string name;
        if (mutex_holder(handle, &name) == 0)
            return true;
        usleep(10000);
    }
    return false;
}

// 0: created and free before; 1: existed already; 2: no handle.
int try_create(const char *name)
{
    HANDLE handle = CreateMutexA(NULL, TRUE, name);
    if (handle == NULL)
        return 2;
    return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

// Places of the test's own: a runtime directory and a home directory, both
// private to the user the lock is made for, so that no saver running on the
// machine shares them.
class NamedMutex : public ::testing::Test {
protected:
    std::string test_dir;
    std::string runtime_dir;
    std::string home_dir;

    void SetUp() override
    {
        char path[] = "/tmp/sorvane-mutex-test-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        test_dir = path;
        ASSERT_EQ(chmod(path, 0755), 0);
        runtime_dir = test_dir + "/runtime";
        home_dir = test_dir + "/home";
        make_directory(runtime_dir, 0700, user_uid());
        make_directory(home_dir, 0700, user_uid());
        setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
        setenv("HOME", home_dir.c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + test_dir + "'").c_str());
        unsetenv("XDG_RUNTIME_DIR");
    }
};

TEST_F(NamedMutex, ASecondCreatorSeesItExistsUntilTheHolderEnds)
{
    int holder_to_test[2], test_to_holder[2];
    ASSERT_EQ(pipe(holder_to_test), 0);
    ASSERT_EQ(pipe(test_to_holder), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(SOME_USER) != 0 || setuid(SOME_USER) != 0))
            _exit(99);
        HANDLE first = CreateMutexA(NULL, TRUE, NAME);
        const int created = first == NULL ? 2 : GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
        char answer = static_cast<char>('0' + created);
        if (write(holder_to_test[1], &answer, 1) != 1)
            _exit(3);
        char go;
        while (read(test_to_holder[0], &go, 1) == 1) {
            // 'r': release ownership, and say so.
            answer = ReleaseMutex(first) ? 'y' : 'n';
            if (write(holder_to_test[1], &answer, 1) != 1)
                _exit(3);
        }
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(holder_to_test[0], &answer, 1), 1);
    EXPECT_EQ(answer, '0') << "the first creator found the lock taken";

    EXPECT_EQ(in_child([] { return try_create(NAME); }), 1);
    EXPECT_EQ(in_child([] { return try_create("Another saver"); }), 0) << "names are not kept apart";

    // A released mutex still exists while its holder lives.
    ASSERT_EQ(write(test_to_holder[1], "r", 1), 1);
    ASSERT_EQ(read(holder_to_test[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(in_child([] { return try_create(NAME); }), 1);

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(in_child([] { return try_create(NAME); }), 0) << "the lock outlived its killed holder";
}

// A second creator can tell which process holds the lock, and which file
// it is, for as long as that process holds it, and no longer.
TEST_F(NamedMutex, TheHolderIsNamedWhileItHoldsTheLock)
{
    int holder_to_test[2];
    ASSERT_EQ(pipe(holder_to_test), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(SOME_USER) != 0 || setuid(SOME_USER) != 0))
            _exit(99);
        const char answer = CreateMutexA(NULL, TRUE, NAME) != NULL && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
        if (write(holder_to_test[1], &answer, 1) != 1)
            _exit(3);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(holder_to_test[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    std::string holder_name = read_file("/proc/" + std::to_string(holder) + "/comm");
    holder_name.erase(holder_name.find_last_not_of('\n') + 1);
    const std::string lock_file = runtime_dir + "/" + LOCK_FILE;

    // 1: the holder or its name is wrong; 2: the file; 3: a holder is named
    // after it has ended.
    EXPECT_EQ(in_child([&] {
                  HANDLE second = CreateMutexA(NULL, TRUE, NAME);
                  if (second == NULL || GetLastError() != ERROR_ALREADY_EXISTS)
                      return 4;
                  std::string name;
                  if (mutex_holder(second, &name) != holder || name != holder_name)
                      return 1;
                  if (mutex_lock_file(second) != lock_file)
                      return 2;
                  kill(holder, SIGKILL);
                  const bool gone = wait_until_gone(second);
                  return gone ? 0 : 3;
              }),
              0);
    waitpid(holder, nullptr, 0);
}

// A process of its own that holds an flock on `path` until it is killed;
// 0 when it could not take it.
pid_t hold_flock(const std::string &path)
{
    int ready[2];
    if (pipe(ready) != 0)
        return 0;
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        const char answer = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(3);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    const bool held = holder > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
    if (holder > 0 && !held) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    return held ? holder : 0;
}

// Two locks on files of one device, each held by a process of its own: each
// file's holder is told by its inode, not by the device the two share.
TEST_F(NamedMutex, EachOfTwoLocksOnOneDeviceIsToldItsOwnHolder)
{
    const std::string paths[2] = {test_dir + "/first.lock", test_dir + "/second.lock"};
    int fds[2];
    pid_t holders[2];
    for (int index = 0; index < 2; index++) {
        fds[index] = open(paths[index].c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        holders[index] = hold_flock(paths[index]);
    }
    struct stat first, second;
    if (fstat(fds[0], &first) != 0 || fstat(fds[1], &second) != 0)
        ADD_FAILURE() << "cannot make the lock files";
    else if (holders[0] == 0 || holders[1] == 0)
        ADD_FAILURE() << "a holder could not take its lock";
    else if (first.st_dev != second.st_dev)
        ADD_FAILURE() << "the fixture needs both files on one device";
    else {
        EXPECT_EQ(flock_holder(fds[0]), holders[0]);
        EXPECT_EQ(flock_holder(fds[1]), holders[1]);
    }
    for (int index = 0; index < 2; index++) {
        if (holders[index] > 0) {
            kill(holders[index], SIGKILL);
            waitpid(holders[index], nullptr, 0);
        }
        if (fds[index] >= 0)
            close(fds[index]);
    }
}

TEST_F(NamedMutex, ReleaseNeedsOwnership)
{
    EXPECT_EQ(in_child([] {
                  HANDLE owned = CreateMutexA(NULL, TRUE, NAME);
                  HANDLE not_owned = CreateMutexA(NULL, FALSE, "Not owned");
                  const bool ok = ReleaseMutex(owned) && !ReleaseMutex(owned) && !ReleaseMutex(not_owned) &&
                                  !ReleaseMutex(NULL);
                  return ok ? 0 : 1;
              }),
              0);
}

// A run that takes the lock and then hands the process to another run (the
// Wayland run to the X11 one) closes its handle: the name is free again,
// to this process and to others, and the handle is gone.
TEST_F(NamedMutex, ClosingTheLastHandleFreesTheName)
{
    EXPECT_EQ(in_child([] {
                  HANDLE first = CreateMutexA(NULL, TRUE, NAME);
                  if (first == NULL || GetLastError() != ERROR_SUCCESS || !ReleaseMutex(first))
                      return 1;
                  if (try_create(NAME) != 1)
                      return 2;  // still held by the first handle's open file
                  if (!CloseHandle(first) || CloseHandle(first))
                      return 3;
                  if (in_child([] { return try_create(NAME); }) != 0)
                      return 4;
                  return try_create(NAME) == 0 ? 0 : 5;
              }),
              0);
}

TEST_F(NamedMutex, NamesThatDifferOnlyInPunctuationAreDifferentLocks)
{
    EXPECT_EQ(in_child([] { return try_create("a b") * 10 + try_create("a_b") * 3 + try_create("a%20b"); }), 0);
}

// 0: the lock was made in the private directory the user's cache holds for
// it, and nowhere else; 1: elsewhere; 2: no handle.
int where_made(const std::string &runtime_dir, const std::string &cache_dir)
{
    const int made = try_create(NAME);
    if (made != 0)
        return 2;
    const std::string fallback = cache_dir + "/sorvane-" + host_name();
    struct stat info;
    if (exists(runtime_dir + "/" + LOCK_FILE) || lstat(fallback.c_str(), &info) != 0 ||
        info.st_uid != geteuid() || (info.st_mode & 0777) != 0700 || !exists(fallback + "/" + LOCK_FILE))
        return 1;
    return 0;
}

// A runtime directory that is not the user's own private one is never used
// (another user could plant or remove the lock there): the lock goes to the
// user's cache directory instead.
struct untrusted_runtime {
    const char *name;
    mode_t mode;
    bool symlink;
};

void PrintTo(const untrusted_runtime &place, std::ostream *out)
{
    *out << place.name;
}

class UntrustedRuntimeDirectory : public NamedMutex, public ::testing::WithParamInterface<untrusted_runtime> {
};

TEST_P(UntrustedRuntimeDirectory, IsPassedOverForTheUsersCache)
{
    const untrusted_runtime &place = GetParam();
    std::string runtime = test_dir + "/other-runtime";
    make_directory(runtime, place.mode, user_uid());
    if (place.symlink) {
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        ASSERT_EQ(symlink(runtime.c_str(), (test_dir + "/link").c_str()), 0);
        runtime = test_dir + "/link";
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string cache = home_dir + "/.cache";
    EXPECT_EQ(in_child([&] { return where_made(runtime, cache); }), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UntrustedRuntimeDirectory,
    ::testing::Values(untrusted_runtime{"WorldWritable", 0777, false}, untrusted_runtime{"StickyLikeTmp", 01777, false},
                      untrusted_runtime{"GroupReadable", 0750, false},
                      untrusted_runtime{"ASymlinkToAPrivateDirectory", 0700, true}),
    [](const ::testing::TestParamInfo<untrusted_runtime> &case_info) { return std::string(case_info.param.name); });

TEST_F(NamedMutex, WithoutARuntimeDirectoryTheLockGoesToTheCacheDirectoryTheUserNames)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::string cache = home_dir + "/my-cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    EXPECT_EQ(in_child([&] { return where_made("/nonexistent", cache); }), 0);
    EXPECT_FALSE(exists(home_dir + "/.cache"));
}

TEST_F(NamedMutex, AReadOnlyRuntimeDirectoryIsPassedOverForTheUsersCache)
{
    if (geteuid() != 0 && access("/", W_OK) == 0)
        GTEST_SKIP() << "this user can write in any directory";
    ASSERT_EQ(chmod(runtime_dir.c_str(), 0500), 0);
    EXPECT_EQ(in_child([&] { return where_made(runtime_dir, home_dir + "/.cache"); }), 0);
}

// With no private place at all the lock is not made anywhere, and the
// reason names the places that were refused.
struct no_safe_place {
    const char *name;
    mode_t cache_mode;          // of $HOME/.cache; 0: leave it to be made
    bool cache_of_another;      // $HOME/.cache belongs to another user
    mode_t home_mode;           // of $HOME
    const char *lock_directory; // what stands where our directory in the cache goes; null: nothing
    const char *reason;         // what the reason says about the cache
};

void PrintTo(const no_safe_place &place, std::ostream *out)
{
    *out << place.name;
}

class NoSafePlace : public NamedMutex, public ::testing::WithParamInterface<no_safe_place> {
};

TEST_P(NoSafePlace, GivesNoHandleAndSaysWhy)
{
    const no_safe_place &place = GetParam();
    if ((place.cache_of_another || place.lock_directory != nullptr) && geteuid() != 0)
        GTEST_SKIP() << "needs root to make a directory of another user";
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(chmod(home_dir.c_str(), place.home_mode), 0);
    const std::string cache = home_dir + "/.cache";
    const std::string ours = cache + "/sorvane-" + host_name();
    if (place.cache_mode != 0)
        make_directory(cache, place.cache_mode, place.cache_of_another ? ANOTHER_USER : user_uid());
    if (place.lock_directory != nullptr) {
        if (std::string(place.lock_directory) == "another user's directory")
            make_directory(ours, 0777, ANOTHER_USER);
        else
            ASSERT_EQ(symlink(test_dir.c_str(), ours.c_str()), 0);
    }
    const std::string expected = place.reason;
    EXPECT_EQ(in_child([&] {
                  if (CreateMutexA(NULL, TRUE, NAME) != NULL || GetLastError() != ERROR_ACCESS_DENIED)
                      return 1;
                  const std::string reason = lock_place_failure();
                  return reason.find("XDG_RUNTIME_DIR is not set") != std::string::npos &&
                                 reason.find(expected) != std::string::npos
                             ? 0
                             : 2;
              }),
              0)
        << "expected the reason to mention: " << expected;
    EXPECT_FALSE(exists(ours + "/" + LOCK_FILE));
    EXPECT_FALSE(exists(test_dir + "/" + LOCK_FILE));
}

INSTANTIATE_TEST_SUITE_P(
    Places, NoSafePlace,
    ::testing::Values(
        no_safe_place{"CacheOpenToOthers", 0777, false, 0700, nullptr, "/.cache\" is open to other users"},
        no_safe_place{"CacheWritableByItsGroup", 0770, false, 0700, nullptr, "/.cache\" is open to other users"},
        no_safe_place{"CacheOfAnotherUser", 0700, true, 0700, nullptr, "/.cache\" is open to other users"},
        no_safe_place{"ReadOnlyHome", 0, false, 0500, nullptr, "cannot make"},
        no_safe_place{"ReadOnlyCache", 0500, false, 0700, nullptr, "cannot make"},
        no_safe_place{"AnotherUsersDirectoryInItsPlace", 0755, false, 0700, "another user's directory",
                      "is not a private directory of this user"},
        no_safe_place{"ASymlinkInItsPlace", 0755, false, 0700, "a symlink", "is not a private directory of this user"}),
    [](const ::testing::TestParamInfo<no_safe_place> &case_info) { return std::string(case_info.param.name); });

// A runtime directory of another user's is never taken for this user's, not
// even by root, who could write in it: the lock goes to the user's cache;
// with no cache to use either, the reason names the runtime directory.
struct runner {
    const char *name;
    bool root;  // root, or an ordinary user
};

void PrintTo(const runner &who, std::ostream *out)
{
    *out << who.name;
}

class RuntimeDirectoryOfAnotherUser : public NamedMutex, public ::testing::WithParamInterface<runner> {
};

TEST_P(RuntimeDirectoryOfAnotherUser, IsNeverUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a directory of another user and to run as root and as a user";
    const uid_t user = GetParam().root ? 0 : SOME_USER;
    const std::string runtime = test_dir + "/other-runtime";
    make_directory(runtime, 0700, ANOTHER_USER);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string cache = home_dir + "/.cache";
    make_directory(cache, 0700, user);
    EXPECT_EQ(in_child_as(user, [&] { return where_made(runtime, cache); }), 0);

    ASSERT_EQ(chmod(cache.c_str(), 0777), 0);
    const std::string expected = "\"" + runtime + "\" (XDG_RUNTIME_DIR) is not a private directory of this user";
    EXPECT_EQ(in_child_as(user,
                          [&] {
                              if (CreateMutexA(NULL, TRUE, NAME) != NULL || GetLastError() != ERROR_ACCESS_DENIED)
                                  return 1;
                              return std::string(lock_place_failure()).find(expected) == 0 ? 0 : 2;
                          }),
              0)
        << "expected the reason to begin with: " << expected;
    EXPECT_FALSE(exists(runtime + "/" + LOCK_FILE));
}

INSTANTIATE_TEST_SUITE_P(
    Runners, RuntimeDirectoryOfAnotherUser, ::testing::Values(runner{"Root", true}, runner{"AnotherUser", false}),
    [](const ::testing::TestParamInfo<runner> &case_info) { return std::string(case_info.param.name); });

// Whether a process holds an flock on the file at `path` (another open of
// it, even in the same process, cannot take one).
bool locked(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return taken;
}

// A lock file that is a symbolic link, as anything of the user's could have
// left it, is never followed: the file it names is neither made, nor
// locked, nor changed, and the place counts as one the lock cannot be kept.
struct linked_lock_file {
    const char *name;
    bool in_cache;       // the link stands in our directory in the cache, not in the runtime directory
    bool target_exists;  // it names a file of the user's, not a file that is not there
};

void PrintTo(const linked_lock_file &link, std::ostream *out)
{
    *out << link.name;
}

class LinkedLockFile : public NamedMutex, public ::testing::WithParamInterface<linked_lock_file> {
};

TEST_P(LinkedLockFile, IsNotFollowed)
{
    const linked_lock_file &link = GetParam();
    const std::string elsewhere = test_dir + "/elsewhere";
    const std::string target = elsewhere + "/target";
    make_directory(elsewhere, 0700, user_uid());
    if (link.target_exists) {
        std::ofstream(target) << "kept\n";
        ASSERT_EQ(chown(target.c_str(), user_uid(), user_uid()), 0);
    }
    const std::string ours = home_dir + "/.cache/sorvane-" + host_name();
    std::string link_path = runtime_dir + "/" + LOCK_FILE;
    if (link.in_cache) {
        unsetenv("XDG_RUNTIME_DIR");
        make_directory(home_dir + "/.cache", 0700, user_uid());
        make_directory(ours, 0700, user_uid());
        link_path = ours + "/" + LOCK_FILE;
    }
    ASSERT_EQ(symlink(target.c_str(), link_path.c_str()), 0);

    // In the runtime directory the link turns the lock to the cache; in the
    // cache there is no place left.
    const bool in_cache = link.in_cache;
    EXPECT_EQ(in_child([&] {
                  const int made = try_create(NAME);
                  if (locked(target))
                      return 3;
                  if (in_cache)
                      return made == 2 ? 0 : 1;
                  return made == 0 && locked(ours + "/" + LOCK_FILE) ? 0 : 2;
              }),
              0);
    struct stat info;
    ASSERT_EQ(lstat(link_path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    if (link.target_exists)
        EXPECT_EQ(read_file(target), "kept\n");
    else
        EXPECT_FALSE(exists(target)) << "the link was followed to make its file";
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedLockFile,
    ::testing::Values(linked_lock_file{"InTheRuntimeDirectoryToNothing", false, false},
                      linked_lock_file{"InTheRuntimeDirectoryToAFile", false, true},
                      linked_lock_file{"InTheCacheToNothing", true, false},
                      linked_lock_file{"InTheCacheToAFile", true, true}),
    [](const ::testing::TestParamInfo<linked_lock_file> &case_info) { return std::string(case_info.param.name); });

TEST_F(NamedMutex, AnEmptyNameGivesNoHandle)
{
    EXPECT_EQ(in_child([] { return try_create(""); }), 2);
}

}  // namespace
