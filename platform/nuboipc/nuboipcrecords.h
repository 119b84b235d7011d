#pragma once

#include "nuboipc/krpcresponse.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "nuboipc_types.h"

// The reply and event records of the IPC library, known to Qt's meta-type system under their
// own names so that reply slots receive them by name.
Q_DECLARE_METATYPE(NuboIpcResult)
Q_DECLARE_METATYPE(KRpcResponse)
Q_DECLARE_METATYPE(NotifyUserThumbnailArg)
Q_DECLARE_METATYPE(GetLinkInfoResult)
Q_DECLARE_METATYPE(MakeLinkV3Result)
Q_DECLARE_METATYPE(CreateFileResult)
Q_DECLARE_METATYPE(GetCloudFileInfoResult)
Q_DECLARE_METATYPE(GetFileIdByFilePathResult)
Q_DECLARE_METATYPE(CanShareFolderResult)
Q_DECLARE_METATYPE(CreateShareFolderResult)
Q_DECLARE_METATYPE(GetGroupInviteLinkResult)
Q_DECLARE_METATYPE(GetGroupMembersResult)
Q_DECLARE_METATYPE(AddGroupMembersResult)
Q_DECLARE_METATYPE(RemoveGroupMemberResult)
Q_DECLARE_METATYPE(ChangeMemberRoleResult)
Q_DECLARE_METATYPE(GetUsersResult)
Q_DECLARE_METATYPE(QueryBatchFileOpTaskResult)
Q_DECLARE_METATYPE(BatchMoveChildResult)
Q_DECLARE_METATYPE(RemoveResult)
Q_DECLARE_METATYPE(RemoveGroupResult)
Q_DECLARE_METATYPE(CancelLinkResult)
Q_DECLARE_METATYPE(CancelFileShareResult)
Q_DECLARE_METATYPE(ChangeLinkSettingResult)
Q_DECLARE_METATYPE(SetLinkChkCodeResult)
Q_DECLARE_METATYPE(EditLinkMemberResult)
Q_DECLARE_METATYPE(UploadShareFileResult)
Q_DECLARE_METATYPE(CopyFileToCloudCacheResult)
Q_DECLARE_METATYPE(NotifyAllClientActionsMapResult)
Q_DECLARE_METATYPE(GetUserThumbnailResult)

namespace nuboipc {

// Registers every record under its own name (NuboIpcInit does it too).
void registerRecordTypes();

// The reply record type of a method: "KRpcResponse" for a string-list request, "NuboIpcResult"
// for "nuboIpcCall" and for typed methods that have no record of their own, else the method
// with its first letter upper-cased and "Result" appended.
QString replyRecordForMethod(const QString &method, bool stringList);

// Decodes a record's Thrift bytes into a variant of the named type; false when they do not
// hold one or the type is unknown.
bool decodeRecord(const QString &typeName, const QByteArray &bytes, QVariant *record);
// A default record of the named type (an invalid variant for an unknown name).
QVariant defaultRecord(const QString &typeName);

// KRpcResponse and action-map events travel as a string map record.
QByteArray encodeStringMap(const QMap<QString, QString> &values);
bool decodeStringMap(const QByteArray &bytes, QMap<QString, QString> *values);

} // namespace nuboipc
