/* The floor for one request and its reply between two processes: a blocking echo over a Unix
 * stream socket, written plainly in C. The child process sends back each message it reads; the
 * parent times single round trips, then the throughput with 1, 4 and 16 messages in flight.
 * With --poll both sides wait as an event loop does, in poll and then read, and the parent takes
 * one more poll that does not wait after each answer, as a hand-over on a later turn costs: the
 * floor of that shape, with no work done.
 * Usage: bench_rawecho BYTES CALLS [--poll]; prints one JSON line. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const int depths[] = { 1, 4, 16 };
static const int depthCount = 3;
static const int maxBytes = 1 << 20;

static double nowUs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e6 + (double)now.tv_nsec / 1e3;
}

static int writeAll(int fd, const char *data, int size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, (size_t)size);
        if (written <= 0)
            return -1;
        data += written;
        size -= (int)written;
    }
    return 0;
}

/* 0: blocking reads; 1: poll before each read; 2: that, and a poll that does not wait after. */
static int waitMode = 0;

static int readAll(int fd, char *data, int size)
{
    struct pollfd ready = { fd, POLLIN, 0 };
    while (size > 0) {
        if (waitMode > 0 && poll(&ready, 1, -1) < 0)
            return -1;
        const ssize_t got = read(fd, data, (size_t)size);
        if (got <= 0)
            return -1;
        data += got;
        size -= (int)got;
    }
    if (waitMode > 1)
        poll(&ready, 1, 0);
    return 0;
}

static void echo(int fd, int bytes)
{
    char *message = malloc((size_t)bytes);
    while (message && readAll(fd, message, bytes) == 0 && writeAll(fd, message, bytes) == 0) { }
    free(message);
}

static int compare(const void *left, const void *right)
{
    const double a = *(const double *)left;
    const double b = *(const double *)right;
    return (a > b) - (a < b);
}

/* Messages per second with this many in flight: each answer read lets the next one go. */
static double throughput(int fd, char *message, int bytes, int calls, int depth)
{
    const double start = nowUs();
    int sent = 0;
    for (; sent < depth && sent < calls; ++sent) {
        if (writeAll(fd, message, bytes) != 0)
            return 0;
    }
    for (int answered = 0; answered < calls; ++answered) {
        if (readAll(fd, message, bytes) != 0)
            return 0;
        if (sent < calls) {
            if (writeAll(fd, message, bytes) != 0)
                return 0;
            ++sent;
        }
    }
    return (double)calls / ((nowUs() - start) / 1e6);
}

int main(int argc, char **argv)
{
    const int polling = argc == 4 && strcmp(argv[3], "--poll") == 0;
    if (argc != 3 && !polling) {
        fprintf(stderr, "usage: bench_rawecho BYTES CALLS [--poll]\n");
        return 1;
    }
    const int bytes = atoi(argv[1]);
    const int calls = atoi(argv[2]);
    if (bytes < 1 || bytes > maxBytes || calls < 1) {
        fprintf(stderr, "bench_rawecho: BYTES in 1..%d and CALLS of at least 1\n", maxBytes);
        return 1;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        perror("socketpair");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 1;
    }
    if (child == 0) {
        close(pair[0]);
        waitMode = polling;
        echo(pair[1], bytes);
        _exit(0);
    }
    close(pair[1]);
    waitMode = polling ? 2 : 0;
    const int fd = pair[0];
    char *message = malloc((size_t)bytes);
    double *times = malloc(sizeof(double) * (size_t)calls);
    if (!message || !times)
        return 1;
    memset(message, 'x', (size_t)bytes);
    for (int i = 0; i < calls; ++i) {
        const double start = nowUs();
        if (writeAll(fd, message, bytes) != 0 || readAll(fd, message, bytes) != 0) {
            fprintf(stderr, "bench_rawecho: the echo process went away\n");
            return 1;
        }
        times[i] = nowUs() - start;
    }
    double perSecond[3];
    for (int i = 0; i < depthCount; ++i)
        perSecond[i] = throughput(fd, message, bytes, calls, depths[i]);
    close(fd);
    waitpid(child, NULL, 0);

    qsort(times, (size_t)calls, sizeof(double), compare);
    const double median
        = calls % 2 ? times[calls / 2] : (times[calls / 2 - 1] + times[calls / 2]) / 2;
    int rank = (int)((95 * (long)calls + 99) / 100);
    if (rank < 1)
        rank = 1;
    printf("{\"bytes\": %d, \"calls\": %d, \"median_us\": %.3f, \"p95_us\": %.3f, "
           "\"throughput_per_s\": {\"1\": %.0f, \"4\": %.0f, \"16\": %.0f}}\n",
        bytes, calls, median, times[rank - 1], perSecond[0], perSecond[1], perSecond[2]);
    free(times);
    free(message);
    return 0;
}
