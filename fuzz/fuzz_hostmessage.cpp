// Arbitrary bytes as a UTF-16 host message: through the command-line parser and the
// AcceptHostMessage path of the module object.
#include "core/khostcommandline.h"
#include "core/khostmessagecallback.h"
#include "core/marlomodule.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Counts how often the host message path calls back, so that the check after the call can tell a
// missing, single or repeated notification apart.
class CountingCallback : public KHostMessageCallback
{
public:
    void notify() override { ++count; }
    int count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_hostmessage";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);

    // One unit more than the input fills stays zero, because both readers below get only a
    // pointer. Five bytes give two units and the terminator; the odd last byte is dropped.
    std::vector<WCHAR> text(size / 2 + 1, 0);
    if (size >= 2)
        std::memcpy(text.data(), data, (size / 2) * sizeof(WCHAR));

    const QString message = QString::fromUtf16(text.data());
    for (bool hasProgram : { true, false }) {
        KHostCommandLine commandLine;
        if (commandLine.parse(message, hasProgram)) {
            // A successful parse promises at least one argument and a leading count that stays
            // within the arguments.
            if (commandLine.args().isEmpty()
                || commandLine.leadingCount() > commandLine.args().size())
                __builtin_trap();
        }
    }

    CountingCallback callback;
    const int answer = MarloModule::instance()->acceptHostMessage(text.data(), &callback);
    // The callback may run at most once, and only together with the answer 99.
    if ((answer != 99 && answer != 100) || callback.count > 1
        || (callback.count == 1 && answer != 99))
        __builtin_trap();
    return 0;
}
