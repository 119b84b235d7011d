/*
 * Gives access by type name to the argument structs of orvix::nubo, which callers hold as untyped
 * pointers or as bytes. A macro list fills a table that maps each name to a pair of functions
 * instantiated for that struct, one writing it and one test-reading it. serializeArg and checkArg
 * look the name up and call through the pair, so an unknown name fails before any data is touched.
 * The two remoteMethod functions bypass the table, since only NuboIpcArg carries the name of
 * another operation inside it.
 */
#include "nuboipc/nuboipcstructs.h"

#include "nuboipc/nuboipcthrift.h"

#include <QHash>

#include "nubo_types.h"

// Each entry serves both as the look-up key and as the type name within orvix::nubo, so it must
// match the generated struct's spelling exactly. Adding a struct here is enough to make it known
// to all the functions below.
#define NUBOIPC_ARG_STRUCTS(X)                                                                     \
    X(AddGroupMembersArg)                                                                          \
    X(CanShareFolderArg)                                                                           \
    X(CancelFileShareArg)                                                                          \
    X(CancelLinkArg)                                                                               \
    X(ChangeLinkSettingArg)                                                                        \
    X(ChangeMemberRoleArg)                                                                         \
    X(CopyFileToCloudCacheArg)                                                                     \
    X(CreateFileArg)                                                                               \
    X(CreateShareFolderArg)                                                                        \
    X(EditLinkMemberArg)                                                                           \
    X(GetCloudFileInfoArg)                                                                         \
    X(GetFileIdByFilePathArg)                                                                      \
    X(GetGroupInviteLinkArg)                                                                       \
    X(GetGroupMembersArg)                                                                          \
    X(GetLinkInfoArg)                                                                              \
    X(GetUserThumbnailArg)                                                                         \
    X(GetUserThumbnailArgEntry)                                                                    \
    X(GetUsersArg)                                                                                 \
    X(MakeLinkV3Arg)                                                                               \
    X(NotifyActionsMapArg)                                                                         \
    X(NuboIpcArg)                                                                                  \
    X(OpenCloudDiskArg)                                                                            \
    X(OpenVirtualCloudDiskArg)                                                                     \
    X(OrvixBoxAsynCommandLineArg)                                                                  \
    X(QueryBatchFileOpTaskArg)                                                                     \
    X(RemoveArg)                                                                                   \
    X(RemoveGroupArg)                                                                              \
    X(RemoveGroupMemberArg)                                                                        \
    X(SendToFileTransferArg)                                                                       \
    X(SetLinkChkCodeArg)                                                                           \
    X(UploadShareFileArg)

namespace nuboipc {

namespace {

// The type is erased behind plain function pointers, which lets structs that share no base class
// sit in one table.
struct StructOps
{
    QByteArray (*write)(const void *data);
    bool (*check)(const QByteArray &bytes);
};

// Nothing can verify the cast: data must point to a live T, so the type name a caller passes has
// to be the true type of its object.
template <class T> QByteArray writeAs(const void *data)
{
    return toBytes(*static_cast<const T *>(data));
}

// The decoded value is thrown away; only whether the read succeeded matters.
template <class T> bool checkAs(const QByteArray &bytes)
{
    T value;
    return fromBytes(bytes, &value);
}

const QHash<QString, StructOps> &structs()
{
    // Filled once on first use and not changed afterwards, so iterators into it stay valid in the
    // functions below.
    static const QHash<QString, StructOps> table = [] {
        QHash<QString, StructOps> t;
#define NUBOIPC_ADD_STRUCT(Type)                                                                   \
    t.insert(QStringLiteral(#Type),                                                                \
        StructOps { &writeAs<orvix::nubo::Type>, &checkAs<orvix::nubo::Type> });
        NUBOIPC_ARG_STRUCTS(NUBOIPC_ADD_STRUCT)
#undef NUBOIPC_ADD_STRUCT
        return t;
    }();
    return table;
}

} // namespace

QStringList argStructNames()
{
    QStringList names = structs().keys();
    // QHash returns its keys in no fixed order; sorting makes the list the same from run to run.
    names.sort();
    return names;
}

bool isArgStruct(const QString &typeName)
{
    return structs().contains(typeName);
}

bool serializeArg(const QString &typeName, const void *data, QByteArray *bytes)
{
    const auto it = structs().constFind(typeName);
    // An unknown name or null data returns before the output is written, so the caller's bytes
    // stay unchanged.
    if (it == structs().constEnd() || !data)
        return false;
    *bytes = it->write(data);
    return true;
}

bool checkArg(const QString &typeName, const QByteArray &bytes, QString *error)
{
    const auto it = structs().constFind(typeName);
    if (it == structs().constEnd()) {
        // The error pointer is optional and is set only on failure; after a success it still holds
        // whatever the caller had in it.
        if (error)
            *error = QStringLiteral("unknown struct %1").arg(typeName);
        return false;
    }
    if (!it->check(bytes)) {
        if (error)
            *error = QStringLiteral("undecodable %1").arg(typeName);
        return false;
    }
    return true;
}

// For "nuboIpcCall" with a NuboIpcArg, decodes the bytes and returns the method named inside. Any
// other pairing returns the method as given without decoding, so "getLinkInfo" stays
// "getLinkInfo".
QString remoteMethod(const QString &method, const QString &typeName, const QByteArray &bytes)
{
    if (method != QLatin1String("nuboIpcCall") || typeName != QLatin1String("NuboIpcArg"))
        return method;
    orvix::nubo::NuboIpcArg arg;
    // Bytes that cannot be read fall back to the outer name, so the caller gets "nuboIpcCall"
    // rather than an empty string.
    if (!fromBytes(bytes, &arg))
        return method;
    return QString::fromStdString(arg.method);
}

QString remoteMethodOfStruct(const QString &method, const QString &typeName, const void *data)
{
    // Both names are checked before the cast below, because data may point to any of the structs
    // and only NuboIpcArg may be read as one.
    if (!data || method != QLatin1String("nuboIpcCall") || typeName != QLatin1String("NuboIpcArg"))
        return method;
    return QString::fromStdString(static_cast<const orvix::nubo::NuboIpcArg *>(data)->method);
}

} // namespace nuboipc
