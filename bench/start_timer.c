/* start_timer PROGRAM ARGS...: runs the program with the moment of its exec (CLOCK_MONOTONIC, in
 * nanoseconds) in QUARVEL_EXEC_NS, for swap_probe to count from, and exits with the program's status. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: start_timer PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        perror("start_timer: fork");
        return 2;
    }
    if (child == 0) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        char stamp[32];
        snprintf(stamp, sizeof stamp, "%lld", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        setenv("QUARVEL_EXEC_NS", stamp, 1);
        execvp(argv[1], argv + 1);
        perror("start_timer: exec");
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0) {
        perror("start_timer: wait");
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
