/*
 * Decodes Thrift bytes into Qt variants chosen by record name, and converts string maps both ways.
 * One macro list feeds two function-local statics: a table of decoders keyed by type name, and a
 * one-time registration with Qt's meta-type system. A name returned by replyRecordForMethod is
 * always a key of that table, so it can be passed straight to decodeRecord. KRpcResponse stands
 * outside the list because its bytes are read as a string map and then put into its values. The
 * encoding itself goes through toBytes and fromBytes, which reuse protocol state held per thread.
 */
#include "nuboipc/nuboipcrecords.h"

#include "nuboipc/nuboipcthrift.h"

#include <QHash>

#include <functional>

// Every name here gets both a decoder and a meta-type registration. It also needs its
// Q_DECLARE_METATYPE in the header, or qMetaTypeId will not compile for it.
#define NUBOIPC_THRIFT_RECORDS(X)                                                                  \
    X(NuboIpcResult)                                                                               \
    X(NotifyUserThumbnailArg)                                                                      \
    X(GetLinkInfoResult)                                                                           \
    X(MakeLinkV3Result)                                                                            \
    X(CreateFileResult)                                                                            \
    X(GetCloudFileInfoResult)                                                                      \
    X(GetFileIdByFilePathResult)                                                                   \
    X(CanShareFolderResult)                                                                        \
    X(CreateShareFolderResult)                                                                     \
    X(GetGroupInviteLinkResult)                                                                    \
    X(GetGroupMembersResult)                                                                       \
    X(AddGroupMembersResult)                                                                       \
    X(RemoveGroupMemberResult)                                                                     \
    X(ChangeMemberRoleResult)                                                                      \
    X(GetUsersResult)                                                                              \
    X(QueryBatchFileOpTaskResult)                                                                  \
    X(BatchMoveChildResult)                                                                        \
    X(RemoveResult)                                                                                \
    X(RemoveGroupResult)                                                                           \
    X(CancelLinkResult)                                                                            \
    X(CancelFileShareResult)                                                                       \
    X(ChangeLinkSettingResult)                                                                     \
    X(SetLinkChkCodeResult)                                                                        \
    X(EditLinkMemberResult)                                                                        \
    X(UploadShareFileResult)                                                                       \
    X(CopyFileToCloudCacheResult)                                                                  \
    X(NotifyAllClientActionsMapResult)                                                             \
    X(GetUserThumbnailResult)

namespace nuboipc {

namespace {

using Decoder = std::function<bool(const QByteArray &, QVariant *)>;

// Builds a default T inside a variant and lets Thrift fill it in place. The cast holds because the
// variant was made with T's own type id. The caller's variant is assigned only after a full read,
// so a failure leaves it as it was.
template <class T> bool decodeAs(const QByteArray &bytes, QVariant *record)
{
    // Read into the variant's own value: a record copied into it would cost its reading again.
    QVariant value(qMetaTypeId<T>(), nullptr);
    if (!fromBytes(bytes, static_cast<T *>(value.data())))
        return false;
    *record = std::move(value);
    return true;
}

// Has the same signature as decodeAs so that it fits the same table, but reads through the string
// map because KRpcResponse is not read by Thrift directly.
bool decodeRpcResponse(const QByteArray &bytes, QVariant *record)
{
    KRpcResponse response;
    if (!decodeStringMap(bytes, &response.values))
        return false;
    *record = QVariant::fromValue(response);
    return true;
}

const QHash<QString, Decoder> &decoders()
{
    // Built on the first call and only read afterwards; C++ makes the initialisation of a local
    // static thread-safe.
    static const QHash<QString, Decoder> table = [] {
        QHash<QString, Decoder> t;
#define NUBOIPC_ADD_DECODER(Type) t.insert(QStringLiteral(#Type), &decodeAs<Type>);
        NUBOIPC_THRIFT_RECORDS(NUBOIPC_ADD_DECODER)
#undef NUBOIPC_ADD_DECODER
        t.insert(QStringLiteral("KRpcResponse"), &decodeRpcResponse);
        return t;
    }();
    return table;
}

} // namespace

void registerRecordTypes()
{
    // The static's initialiser runs once, so repeated calls cost next to nothing.
    static const bool registered = [] {
#define NUBOIPC_REGISTER(Type) qRegisterMetaType<Type>(#Type);
        NUBOIPC_THRIFT_RECORDS(NUBOIPC_REGISTER)
#undef NUBOIPC_REGISTER
        qRegisterMetaType<KRpcResponse>("KRpcResponse");
        // Spelled without a space after the comma, as Qt's normalised signatures spell it, so that
        // a look-up by name matches.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        return true;
    }();
    Q_UNUSED(registered);
}

QString replyRecordForMethod(const QString &method, bool stringList)
{
    if (stringList)
        return QStringLiteral("KRpcResponse");
    if (method.isEmpty() || method == QLatin1String("nuboIpcCall"))
        return QStringLiteral("NuboIpcResult");
    // "getLinkInfo" becomes "GetLinkInfoResult", which is in the table and is returned.
    // "openCloudDisk" becomes "OpenCloudDiskResult", which is not, so the generic record is used
    // instead.
    const QString name = method.left(1).toUpper() + method.mid(1) + QLatin1String("Result");
    if (name == QLatin1String("NuboIpcResult") || !decoders().contains(name))
        return QStringLiteral("NuboIpcResult");
    return name;
}

bool decodeRecord(const QString &typeName, const QByteArray &bytes, QVariant *record)
{
    const auto it = decoders().constFind(typeName);
    if (it == decoders().constEnd())
        return false;
    return it.value()(bytes, record);
}

QVariant defaultRecord(const QString &typeName)
{
    // QMetaType::type finds only names already registered, so registration has to come before the
    // look-up.
    registerRecordTypes();
    const int id = QMetaType::type(typeName.toLatin1().constData());
    if (id == QMetaType::UnknownType)
        return QVariant();
    // A null copy source makes the variant default-construct the type.
    return QVariant(id, nullptr);
}

// Keys and values are stored as UTF-8. The result is empty when Thrift throws while writing.
QByteArray encodeStringMap(const QMap<QString, QString> &values)
{
    RpcResponseRecord record;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        record.values[it.key().toStdString()] = it.value().toStdString();
    return toBytes(record);
}

bool decodeStringMap(const QByteArray &bytes, QMap<QString, QString> *values)
{
    RpcResponseRecord record;
    if (!fromBytes(bytes, &record))
        return false;
    // Cleared only after a successful read: a failure keeps the caller's entries, and a success
    // replaces them rather than merging.
    values->clear();
    for (const auto &entry : record.values)
        values->insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second));
    return true;
}

} // namespace nuboipc
