/* A host that runs a program on a Wayland connection of its own making, as a
 * locker runs its background programs: connects to the compositor, starts the
 * program with the connection in WAYLAND_SOCKET (and no WAYLAND_DISPLAY), and
 * exits with the program's code. SIGUSR1 shuts the connection down under the
 * program, as when the host goes away. With --never-answers the program's
 * connection is one end of a socket pair whose other end the host holds and
 * never reads: a compositor that has stopped.
 *   wayland_socket_host [--never-answers] PROGRAM [ARG...] */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t shut_down_asked;

static void ask_shut_down(int signal_number)
{
    (void)signal_number;
    shut_down_asked = 1;
}

static int connect_to_compositor(void)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    const char *display = getenv("WAYLAND_DISPLAY");
    if (runtime == NULL || display == NULL) {
        fprintf(stderr, "usage: XDG_RUNTIME_DIR=... WAYLAND_DISPLAY=... wayland_socket_host PROGRAM [ARG...]\n");
        return -1;
    }
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    if (display[0] == '/')  /* a whole path, as libwayland takes it */
        snprintf(address.sun_path, sizeof address.sun_path, "%s", display);
    else
        snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime, display);
    const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connection < 0 || connect(connection, (struct sockaddr *)&address, sizeof address) != 0) {
        fprintf(stderr, "wayland_socket_host: cannot connect to %s: %s\n", address.sun_path, strerror(errno));
        return -1;
    }
    return connection;
}

int main(int argc, char **argv)
{
    const int never_answers = argc > 1 && strcmp(argv[1], "--never-answers") == 0;
    if (never_answers) {
        argv++;
        argc--;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: wayland_socket_host [--never-answers] PROGRAM [ARG...]\n");
        return 2;
    }
    int pair[2] = {-1, -1};
    if (never_answers && socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 2;
    const int connection = never_answers ? pair[0] : connect_to_compositor();
    if (connection < 0)
        return 2;
    struct sigaction action = {.sa_handler = ask_shut_down};
    sigaction(SIGUSR1, &action, NULL);

    const pid_t child = fork();
    if (child == 0) {
        if (never_answers)
            close(pair[1]);
        char number[16];
        snprintf(number, sizeof number, "%d", connection);
        setenv("WAYLAND_SOCKET", number, 1);
        unsetenv("WAYLAND_DISPLAY");
        signal(SIGUSR1, SIG_DFL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 2;
        if (shut_down_asked) {
            shut_down_asked = 0;
            shutdown(connection, SHUT_RDWR);
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
