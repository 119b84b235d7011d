// Linked into every test executable: shortly before the test's time-out it prints which test
// function was running and every thread's stack, so that a test the harness kills shows where
// it waited. The time-out comes in MARLO_TEST_TIMEOUT_S; without it the watchdog stays off.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <execinfo.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long before the harness's time-out the stacks are printed.
const int reportLeadSeconds = 15;
// The longest the debugger may take to print the stacks.
const int debuggerBoundSeconds = 20;
const int debuggerPollMs = 100;
const int backtraceFrameCount = 64;

pthread_t mainThread;
std::atomic<bool> mainStackPrinted { false };

void writeText(const char *text)
{
    const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

// Runs on the main thread when the debugger could not print it.
void printMainStack(int)
{
    void *frames[backtraceFrameCount];
    const int count = backtrace(frames, backtraceFrameCount);
    writeText("watchdog: main thread:\n");
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    mainStackPrinted = true;
}

bool printStacksWithDebugger()
{
    char pidText[32];
    std::snprintf(pidText, sizeof pidText, "%d", int(::getpid()));
    // Lets the debugger attach where the kernel only allows a parent to trace its child.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-batch", "-nx", "-p", pidText, "-ex", "set pagination off", "-ex",
            "thread apply all bt", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    for (int waitedMs = 0; waitedMs < debuggerBoundSeconds * 1000; waitedMs += debuggerPollMs) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(debuggerPollMs));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

void reportWhereItWaits(int timeoutSeconds)
{
    char line[512];
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    std::snprintf(line, sizeof line,
        "watchdog: still running %d s before the %d s time-out, in test function %s%s%s%s\n",
        reportLeadSeconds, timeoutSeconds,
        function ? function : "(none: before or after the tests)", tag ? "(" : "", tag ? tag : "",
        tag ? ")" : "");
    writeText(line);
    if (printStacksWithDebugger())
        return;
    writeText("watchdog: no debugger to print the threads; the main thread's stack follows\n");
    std::signal(SIGUSR2, printMainStack);
    pthread_kill(mainThread, SIGUSR2);
    for (int waitedMs = 0; !mainStackPrinted && waitedMs < debuggerBoundSeconds * 1000;
         waitedMs += debuggerPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(debuggerPollMs));
}

struct Watchdog
{
    Watchdog()
    {
        const char *text = std::getenv("MARLO_TEST_TIMEOUT_S");
        const int timeoutSeconds = text ? std::atoi(text) : 0;
        if (timeoutSeconds <= reportLeadSeconds)
            return;
        mainThread = pthread_self();
        std::thread([timeoutSeconds] {
            std::this_thread::sleep_for(std::chrono::seconds(timeoutSeconds - reportLeadSeconds));
            reportWhereItWaits(timeoutSeconds);
        }).detach();
    }
};

const Watchdog watchdog;

} // namespace
