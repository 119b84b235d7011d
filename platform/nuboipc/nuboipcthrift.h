#pragma once

#include <QByteArray>

#include <thrift/Thrift.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <memory>
#include <string>

// Thrift binary encoding of one record into and out of bytes.
namespace nuboipc {

template <class T> QByteArray toBytes(const T &record)
{
    auto buffer = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    apache::thrift::protocol::TBinaryProtocol protocol(buffer);
    try {
        record.write(&protocol);
    } catch (const apache::thrift::TException &) {
        return QByteArray();
    }
    const std::string bytes = buffer->getBufferAsString();
    return QByteArray(bytes.data(), int(bytes.size()));
}

// False for bytes that do not hold a complete record (a thrown Thrift error included).
template <class T> bool fromBytes(const QByteArray &bytes, T *record)
{
    using namespace apache::thrift;
    auto buffer = std::make_shared<transport::TMemoryBuffer>(
        reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData())), uint32_t(bytes.size()),
        transport::TMemoryBuffer::OBSERVE);
    // Every string or container element takes at least one byte, so the payload size bounds
    // them; without it a forged count would make the reader allocate without limit.
    const int32_t limit = bytes.size() > 0 ? bytes.size() : 1;
    protocol::TBinaryProtocol protocol(buffer, limit, limit, false, true);
    try {
        record->read(&protocol);
    } catch (const TException &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace nuboipc
