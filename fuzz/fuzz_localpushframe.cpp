// The local push frame reader on arbitrary bytes, fed in two parts.
#include "services/localpush/klocalpushframe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KLocalPushFrame reader(size % 2 == 0, int(size % 4));
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int half = bytes.size() / 2;
    if (reader.feed(bytes.left(half)))
        (void)reader.feed(bytes.mid(half));
    return 0;
}
