// The single-instance lock: a named mutex whose existence another process
// can tell, that lasts until its process ends, however it ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const NAME = "Sorvane - v0.1 Screensaver";

// Runs `body` in a child process (each has its own table of mutexes) and
// returns its exit code.
template <typename Body>
int in_child(Body body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// 0: created and free before; 1: existed already; 2: no handle.
int try_create(const char *name)
{
    HANDLE handle = CreateMutexA(NULL, TRUE, name);
    if (handle == NULL)
        return 2;
    return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

class NamedMutex : public ::testing::Test {
protected:
    std::string runtime_dir;

    void SetUp() override
    {
        char path[] = "/tmp/sorvane-mutex-test-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        runtime_dir = path;
        setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + runtime_dir + "'").c_str());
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

TEST_F(NamedMutex, NamesThatDifferOnlyInPunctuationAreDifferentLocks)
{
    EXPECT_EQ(in_child([] { return try_create("a b") * 10 + try_create("a_b") * 3 + try_create("a%20b"); }), 0);
}

TEST_F(NamedMutex, ASharedRuntimeDirectoryIsNotTrusted)
{
    // Group- or world-writable: another user could plant or remove the lock.
    ASSERT_EQ(chmod(runtime_dir.c_str(), 0777), 0);
    EXPECT_EQ(in_child([] { return try_create(NAME); }), 0);
    struct stat info;
    EXPECT_NE(stat((runtime_dir + "/Sorvane%20-%20v0.1%20Screensaver.lock").c_str(), &info), 0)
        << "the lock was made in a directory others can write";
}

TEST_F(NamedMutex, AnEmptyNameGivesNoHandle)
{
    EXPECT_EQ(in_child([] { return try_create(""); }), 2);
}

}  // namespace
