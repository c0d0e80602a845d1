/*
 * Tells how this process's kernel answers the calls that scripts/sanitize/fork-launcher.c is
 * about, one line each, then does the same in a child it starts with fork and exec:
 *
 *   pidfd_open ok|<errno name>         a descriptor of a child process
 *   waitid pidfd ok|<errno name>       waitid(P_PIDFD) on that descriptor
 *   waitid pid ok|<errno name>         waitid(P_PID) on another child
 *
 *   waitid-probe [--child]
 */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#define PROBE_P_PIDFD 3

static const char *answer(long result)
{
    if (result >= 0)
        return "ok";
    switch (errno) {
    case EINVAL: return "EINVAL";
    case ENOSYS: return "ENOSYS";
    case EBADF: return "EBADF";
    case EPERM: return "EPERM";
    default: return strerror(errno);
    }
}

static pid_t child_that_ends(void)
{
    pid_t child = fork();
    if (child == 0)
        _exit(7);
    return child;
}

int main(int argc, char **argv)
{
    const char *who = argc > 1 ? "child " : "";
    siginfo_t info;

    pid_t first = child_that_ends();
    long pidfd = syscall(SYS_pidfd_open, first, 0);
    printf("%spidfd_open %s\n", who, answer(pidfd));
    if (pidfd >= 0) {
        memset(&info, 0, sizeof info);
        printf("%swaitid pidfd %s\n", who, answer(syscall(SYS_waitid, PROBE_P_PIDFD, (int)pidfd, &info, WEXITED, NULL)));
        close((int)pidfd);
    }
    waitpid(first, NULL, 0);

    pid_t second = child_that_ends();
    memset(&info, 0, sizeof info);
    printf("%swaitid pid %s\n", who, answer(syscall(SYS_waitid, P_PID, second, &info, WEXITED, NULL)));
    fflush(stdout);

    if (argc == 1) {
        pid_t again = fork();
        if (again == 0) {
            execl("/proc/self/exe", argv[0], "--child", (char *)NULL);
            _exit(127);
        }
        int status = 0;
        waitpid(again, &status, 0);
    }
    return 0;
}
