// Request schema of the IPC channel to the cloud-document process. Field ids, types and
// requiredness are a wire contract with the cloud process: change nothing here on one side only.
// A field without a keyword is neither required nor optional: `write` always sends it.
namespace cpp orvix.nubo

struct AddGroupMembersArg {
  1: required string userId,
  2: required string groupId,
  3: required list<string> memberIds,
  4: required string memberRole,
  5: map<string, string> extraParam,
}

struct CanShareFolderArg {
  1: required string groupId,
  2: required string fileId,
  3: map<string, string> extraParam,
}

struct CancelFileShareArg {
  1: required string userId,
  2: required string groupId,
  3: required string fileId,
  4: map<string, string> extraParam,
}

struct CancelLinkArg {
  1: required string userId,
  2: required string groupId,
  3: required string fileId,
  4: required string linkType,
  5: map<string, string> extraParam,
}

struct ChangeLinkSettingArg {
  1: required string linkSid,
  2: required string range,
  3: required string permission,
  4: required string period,
  5: map<string, string> extraParam,
}

struct ChangeMemberRoleArg {
  1: required string userId,
  2: required string groupId,
  3: required string memberId,
  4: required string role,
  5: map<string, string> extraParam,
}

struct CopyFileToCloudCacheArg {
  1: required string currentFilePath,
  2: required string cacheFilePath,
  3: required string taskId,
  4: map<string, string> extraParam,
}

struct CreateFileArg {
  1: required string userId,
  2: required string groupId,
  3: required string parentId,
  4: required string fileName,
  5: required string source,
  6: bool createRoamingRecord = false,
  7: bool fromHomePageCreate = false,
  8: map<string, string> extraParam,
}

struct CreateShareFolderArg {
  1: required string userId,
  2: required string folderId,
  3: map<string, string> extraParam,
}

struct EditLinkMemberArg {
  1: required string userId,
  2: required i32 type,
  3: required string sid,
  4: required list<string> idList,
  5: required string permission,
  6: map<string, string> extraParam,
}

// "groudId" is the cloud process's spelling.
struct GetCloudFileInfoArg {
  1: required string groudId,
  2: required string fileId,
  3: bool cacheOnly = false,
  4: bool subFileInfo = false,
  5: map<string, string> extraParam,
}

struct GetFileIdByFilePathArg {
  1: required string currentFilePath,
  2: map<string, string> extraParam,
}

struct GetGroupInviteLinkArg {
  1: required string userId,
  2: required string groupId,
  3: map<string, string> extraParam,
}

struct GetGroupMembersArg {
  1: required string userId,
  2: required string groupId,
  3: map<string, string> extraParam,
}

struct GetLinkInfoArg {
  1: required string userId,
  2: required string fileId,
  3: map<string, string> extraParam,
}

struct GetUserThumbnailArgEntry {
  1: required string url,
  2: required string userId,
  3: i32 size = 0,
  4: bool checkCache = false,
  5: string savePath = "",
  6: map<string, string> extraParam,
}

struct GetUserThumbnailArg {
  1: required string userId,
  2: required list<GetUserThumbnailArgEntry> thumbnailItems,
  3: map<string, string> extraParam,
}

struct GetUsersArg {
  1: required string email,
  2: required i64 phone,
  3: map<string, string> extraParam,
}

struct MakeLinkV3Arg {
  1: required string filePath,
  2: required string fileId,
  3: required bool bReset,
  4: required string linkType,
  5: map<string, string> extraParam,
}

struct NotifyActionsMapArg {
  1: required i32 nActionType,
  2: required map<string, string> mapArgs,
  3: map<string, string> extraParam,
}

struct NuboIpcArg {
  1: required string nameSpace,
  2: required string method,
  3: required map<string, string> argMap,
}

struct OpenCloudDiskArg {
  1: required string fileId,
  2: required string groupId,
  3: required string openFrom,
  4: map<string, string> extraParam,
}

struct OpenVirtualCloudDiskArg {
  1: required string userId,
  2: required string openFrom,
  3: required string fileId,
  4: required string cloudPath,
  5: required bool createWhenNoExists = true,
  6: string entryIdentifier,
  7: map<string, string> extraParam,
}

struct OrvixBoxAsynCommandLineArg {
  1: required string commandline,
  2: map<string, string> extraParam,
}

struct QueryBatchFileOpTaskArg {
  1: required string groupId,
  2: required string taskId,
  3: map<string, string> extraParam,
}

struct RemoveArg {
  1: required string userId,
  2: required string groupId,
  3: required string id,
  4: required string taskId,
  5: required string parentId,
  6: required string fileType,
  7: string fileId,
  8: bool removeCompletely = false,
  9: bool showErrorBubble = true,
  10: string filePath,
  11: map<string, string> extraParam,
}

struct RemoveGroupArg {
  1: required string userId,
  2: required string groupId,
  3: map<string, string> extraParam,
}

struct RemoveGroupMemberArg {
  1: required string userId,
  2: required string groupId,
  3: required string memberId,
  4: map<string, string> extraParam,
}

struct SendToFileTransferArg {
  1: required bool isLocal,
  2: required string localFilePath,
  3: required i32 appId,
  4: required i32 srcTerminal,
  5: required i32 notifyType,
  6: required list<i32> notifyTerminals,
  7: required string fileId,
  8: required string fileName,
  9: required i32 fileVersion,
  10: required i64 fileSize,
  11: required i64 fileMtime,
  12: required string groupId,
  13: required string ext,
  14: required bool isAutoSend,
  15: required string source,
  16: map<string, string> extraParam,
}

struct SetLinkChkCodeArg {
  1: required string linkSid,
  2: required bool bChkCode,
  3: map<string, string> extraParam,
}

struct UploadShareFileArg {
  1: required i32 step,
  2: required string userId,
  3: required string filePath,
  4: required i64 fileSize,
  5: required bool linkViewonly,
  6: required string processId,
  7: map<string, string> extraParam,
}
