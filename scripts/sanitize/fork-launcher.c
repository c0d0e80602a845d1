/*
 * Runs a program, and every process it starts (a seccomp filter is inherited across fork and
 * exec), as on a kernel whose waitid knows no process descriptors: waitid with P_PIDFD fails with
 * EINVAL. pidfd_open still works, so that code which pins a peer or watches a child by its
 * descriptor runs as it does everywhere.
 *
 *   fork-launcher <program> [arguments...]
 *
 * Qt's QProcess starts a child with clone(CLONE_PIDFD | CLONE_VFORK | CLONE_VM) where the kernel
 * offers process descriptors. Clang 14's ThreadSanitizer cannot follow that call: it stops the
 * parent with "CHECK failed: tsan_rtl.cpp". Qt asks the kernel first with a waitid on a process
 * descriptor, and where that is refused as unknown it starts children with fork(), which the
 * sanitizer's runtime intercepts and follows. scripts/sanitize.sh thread runs the tests through
 * this program, so that every QProcess of a test and of the programs it starts takes that road.
 */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

/* waitid's kind of id for a process descriptor (Linux 5.4). */
#define LAUNCHER_P_PIDFD 3

#if defined(__x86_64__)
#define LAUNCHER_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define LAUNCHER_ARCH AUDIT_ARCH_AARCH64
#else
#error "fork-launcher: no seccomp architecture value for this machine"
#endif

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s program [arguments...]\n", argv[0]);
        return 2;
    }
    struct sock_filter filter[] = {
        /* Calls of another architecture's numbering pass unchanged. */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, LAUNCHER_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_waitid, 0, 3),
        /* The low half of the first argument, the kind of id (little-endian machines only). */
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, LAUNCHER_P_PIDFD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {(unsigned short)(sizeof filter / sizeof filter[0]), filter};
    /* Root may install the filter as it is; any other user only with no_new_privs, which keeps
     * set-user-ID programs from gaining their owner's rights. */
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        if (errno != EACCES || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            fprintf(stderr, "fork-launcher: cannot install the filter: %s\n", strerror(errno));
            return 125;
        }
    }
    execvp(argv[1], argv + 1);
    fprintf(stderr, "fork-launcher: cannot run %s: %s\n", argv[1], strerror(errno));
    return 127;
}
