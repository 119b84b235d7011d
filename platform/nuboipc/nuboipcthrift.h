#pragma once

#include <QByteArray>

#include <thrift/Thrift.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <memory>
#include <string>

// Thrift binary encoding of one record into and out of bytes.
namespace nuboipc {

// The calling thread's protocol over an emptied memory buffer; the buffer and protocol are made
// once per thread and reused by every record, since a record is written or read on every call.
apache::thrift::protocol::TBinaryProtocol &writingProtocol();
// What was written through writingProtocol since it was handed out.
QByteArray writtenBytes();
// The calling thread's protocol reading the bytes in place, its string and container sizes
// bounded by their size: every string or container element takes at least one byte, so without
// the bound a forged count would make the reader allocate without limit.
apache::thrift::protocol::TBinaryProtocol &readingProtocol(const QByteArray &bytes);

template <class T> QByteArray toBytes(const T &record)
{
    try {
        record.write(&writingProtocol());
    } catch (const apache::thrift::TException &) {
        return QByteArray();
    }
    return writtenBytes();
}

// False for bytes that do not hold a complete record (a thrown Thrift error included).
template <class T> bool fromBytes(const QByteArray &bytes, T *record)
{
    try {
        record->read(&readingProtocol(bytes));
    } catch (const apache::thrift::TException &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace nuboipc
