/* Preloaded into a windowed program (LD_PRELOAD) to tell when its first frame reached the window: the first
 * SDL_GL_SwapWindow that returns writes, to the file named by QUARVEL_SWAP_REPORT, the microseconds since
 * the moment start_timer put in QUARVEL_EXEC_NS just before exec, the drawable's size, and the CPU time
 * all the process's threads had used by then (which a loaded machine stretches less than the wall clock).
 * With QUARVEL_SWAP_EXIT set, the process ends right there, so that a turn costs no more than its start-up.
 * The same probe in the game and in the trivial window, so that both are timed alike. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFunction)(SDL_Window*);

static long long nowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    static SwapFunction real = NULL;
    static int swaps = 0;
    if (!real) {
        real = (SwapFunction)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
        if (!real) {
            abort();
        }
    }
    real(window);
    if (swaps++ > 0) {
        return;
    }
    const long long finished = nowNs();
    const char* const start = getenv("QUARVEL_EXEC_NS");
    const char* const report = getenv("QUARVEL_SWAP_REPORT");
    if (start && report) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        struct rusage used;
        getrusage(RUSAGE_SELF, &used);
        const double cpuUs = (double)(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e6 +
                             (double)(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
        FILE* const out = fopen(report, "w");
        if (out) {
            fprintf(out, "%.1f %dx%d %.1f\n", (double)(finished - atoll(start)) / 1000.0, width, height,
                    cpuUs);
            fclose(out);
        }
    }
    if (getenv("QUARVEL_SWAP_EXIT")) {
        _exit(0);
    }
}
