// Arbitrary bytes as an IPC argument struct: the first byte picks the struct, the rest goes to
// its read through the binary and the compact protocol. A struct that reads must write and
// read back equal.
#include "nubo_types.h"

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using apache::thrift::TException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TCompactProtocol;
using apache::thrift::protocol::TProtocol;
using apache::thrift::transport::TMemoryBuffer;
namespace nubo = orvix::nubo;

// Small enough that a made-up length cannot make the reader allocate much.
constexpr int32_t kStringLimit = 64 * 1024;
constexpr int32_t kContainerLimit = 4096;

enum class Wire { Binary, Compact };

// Both protocols get the same limits. The last two flags of the binary one turn the strict version
// check off for reading and on for writing.
std::unique_ptr<TProtocol> protocolOver(std::shared_ptr<TMemoryBuffer> buffer, Wire wire)
{
    if (wire == Wire::Binary)
        return std::make_unique<TBinaryProtocol>(
            buffer, kStringLimit, kContainerLimit, false, true);
    return std::make_unique<TCompactProtocol>(buffer, kStringLimit, kContainerLimit);
}

// Runs one struct type through read, write and read again over a single wire format. Bytes left
// over after the struct are ignored, since only the value that was read is compared.
template <typename T> void readAs(const uint8_t *data, size_t size, Wire wire)
{
    // OBSERVE makes the buffer use the bytes in place without copying or owning them, so data must
    // outlive it. The cast only satisfies the constructor; nothing is written through it.
    auto input = std::make_shared<TMemoryBuffer>(
        const_cast<uint8_t *>(data), uint32_t(size), TMemoryBuffer::OBSERVE);
    T value;
    try {
        value.read(protocolOver(input, wire).get());
    } catch (const TException &) {
        // Refusing malformed bytes is a normal outcome, so the input simply ends here.
        return;
    }

    auto output = std::make_shared<TMemoryBuffer>();
    T again;
    try {
        // Writing and reading go through separate protocol objects over one buffer, so no protocol
        // state of the writer reaches the reader.
        value.write(protocolOver(output, wire).get());
        again.read(protocolOver(output, wire).get());
    } catch (const TException &) {
        // The value came from a successful read, so a failure to write it or to read it again is a
        // finding, unlike the refusal above.
        std::abort();
    }
    if (!(again == value))
        std::abort();
}

using Reader = void (*)(const uint8_t *, size_t, Wire);

// The position in this table decides which first byte reaches which struct: with 31 entries, 33 %
// 31 = 2 picks CancelFileShareArg. Adding or moving an entry therefore changes what stored inputs
// exercise.
const Reader kReaders[] = {
    &readAs<nubo::AddGroupMembersArg>,
    &readAs<nubo::CanShareFolderArg>,
    &readAs<nubo::CancelFileShareArg>,
    &readAs<nubo::CancelLinkArg>,
    &readAs<nubo::ChangeLinkSettingArg>,
    &readAs<nubo::ChangeMemberRoleArg>,
    &readAs<nubo::CopyFileToCloudCacheArg>,
    &readAs<nubo::CreateFileArg>,
    &readAs<nubo::CreateShareFolderArg>,
    &readAs<nubo::EditLinkMemberArg>,
    &readAs<nubo::GetCloudFileInfoArg>,
    &readAs<nubo::GetFileIdByFilePathArg>,
    &readAs<nubo::GetGroupInviteLinkArg>,
    &readAs<nubo::GetGroupMembersArg>,
    &readAs<nubo::GetLinkInfoArg>,
    &readAs<nubo::GetUserThumbnailArg>,
    &readAs<nubo::GetUserThumbnailArgEntry>,
    &readAs<nubo::GetUsersArg>,
    &readAs<nubo::MakeLinkV3Arg>,
    &readAs<nubo::NotifyActionsMapArg>,
    &readAs<nubo::NuboIpcArg>,
    &readAs<nubo::OpenCloudDiskArg>,
    &readAs<nubo::OpenVirtualCloudDiskArg>,
    &readAs<nubo::OrvixBoxAsynCommandLineArg>,
    &readAs<nubo::QueryBatchFileOpTaskArg>,
    &readAs<nubo::RemoveArg>,
    &readAs<nubo::RemoveGroupArg>,
    &readAs<nubo::RemoveGroupMemberArg>,
    &readAs<nubo::SendToFileTransferArg>,
    &readAs<nubo::SetLinkChkCodeArg>,
    &readAs<nubo::UploadShareFileArg>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no byte to pick a struct with, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const Reader reader = kReaders[data[0] % (sizeof(kReaders) / sizeof(kReaders[0]))];
    reader(data + 1, size - 1, Wire::Binary);
    reader(data + 1, size - 1, Wire::Compact);
    return 0;
}
