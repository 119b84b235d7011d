// Arbitrary bytes into the IPC frame decoder, and the frames' payloads into the record readers.
#include "nuboipc/nuboipcframereader.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcstructs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    NuboIpcFrameReader reader;
    // The first byte picks the chunk size, so frames also arrive split.
    const int chunk = size > 0 ? 1 + data[0] % 64 : 1;
    NuboIpcFrame frame;
    for (int pos = 1; pos < bytes.size(); pos += chunk) {
        reader.feed(bytes.mid(pos, chunk));
        while (reader.takeFrame(&frame)) {
            QVariant record;
            if (frame.kind == NuboIpcFrame::Request && !frame.stringList)
                nuboipc::checkArg(frame.structName, frame.payload);
            else if (frame.kind == NuboIpcFrame::Reply)
                nuboipc::decodeRecord(QStringLiteral("GetLinkInfoResult"), frame.payload, &record);
            else
                nuboipc::decodeRecord(QStringLiteral("KRpcResponse"), frame.payload, &record);
        }
    }
    return 0;
}
