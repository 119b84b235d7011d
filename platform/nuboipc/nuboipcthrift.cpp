#include "nuboipc/nuboipcthrift.h"

namespace nuboipc {
namespace {

// A buffer grown past this by a large record is given up rather than kept for the thread's life.
const uint32_t keptBufferBytes = 256 * 1024;

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

struct Writing
{
    std::shared_ptr<TMemoryBuffer> buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol { buffer };
};

struct Reading
{
    std::shared_ptr<TMemoryBuffer> buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol { buffer, 1, 1, false, true };
};

Writing &writing()
{
    thread_local Writing state;
    return state;
}

} // namespace

TBinaryProtocol &writingProtocol()
{
    Writing &state = writing();
    if (state.buffer->getBufferSize() > keptBufferBytes)
        state.buffer->resetBuffer(keptBufferBytes);
    state.buffer->resetBuffer();
    return state.protocol;
}

QByteArray writtenBytes()
{
    uint8_t *bytes = nullptr;
    uint32_t size = 0;
    writing().buffer->getBuffer(&bytes, &size);
    return QByteArray(reinterpret_cast<const char *>(bytes), int(size));
}

TBinaryProtocol &readingProtocol(const QByteArray &bytes)
{
    thread_local Reading state;
    // The transport counts what it has read against its largest message; each record starts
    // its own count, or a long-lived thread would refuse every record past that total.
    state.buffer->readEnd();
    state.buffer->resetBuffer(reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData())),
        uint32_t(bytes.size()), TMemoryBuffer::OBSERVE);
    const int32_t limit = bytes.size() > 0 ? bytes.size() : 1;
    state.protocol.setStringSizeLimit(limit);
    state.protocol.setContainerSizeLimit(limit);
    return state.protocol;
}

} // namespace nuboipc
