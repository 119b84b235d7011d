// Reply and event records of the cloud IPC library; global scope, named as the reply slots name
// them. Every record that answers a request carries a result code (0 = success) and an error text.

struct NuboIpcResult {
  1: i32 code = 0,
  2: map<string, string> result,
  3: list<string> values,
}

// Carries KRpcResponse (string-list replies) and the action-map events.
struct RpcResponseRecord {
  1: map<string, string> values,
}

struct LinkMemberItem {
  1: string id,
  2: string name,
  3: string avatarUrl,
  4: string permission,
}

struct GroupMemberItem {
  1: string id,
  2: string name,
  3: string avatar,
  4: string userRole,
}

struct AddMemberFailItem {
  1: string userId,
  2: string name,
  3: string result,
  4: string msg,
}

struct UserThumbnailItem {
  1: string url,
  2: string userId,
  3: string localPath,
}

struct GetLinkInfoResult {
  1: i32 code = 0,
  2: string msg,
  3: string fileId,
  4: string sid,
  5: string groupId,
  6: string creatorId,
  7: string creatorName,
  8: i64 createTime = 0,
  9: i64 expireTime = 0,
  10: i64 period = 0,
  11: string permission,
  12: string status,
  13: string range,
  14: string groupName,
  15: string groupStatus,
  // "state" or "state****server link url"
  16: string state,
  17: string fileName,
  18: string userPermission,
  19: string checkCode,
  20: list<LinkMemberItem> members,
}

struct MakeLinkV3Result {
  1: i32 code = 0,
  2: string msg,
  3: string sid,
  4: string url,
}

struct CreateFileResult {
  1: i32 code = 0,
  2: string msg,
  3: string fileId,
}

struct GetCloudFileInfoResult {
  1: i32 code = 0,
  2: string msg,
  3: string fileId,
  4: string groupId,
  5: string parentId,
  6: string fileName,
  7: i64 fileSize = 0,
  // backslash-separated
  8: string cloudPath,
  9: string cloudIdPath,
}

struct GetFileIdByFilePathResult {
  1: i32 code = 0,
  2: string msg,
  3: string fileId,
}

struct CanShareFolderResult {
  1: i32 code = 0,
  2: string msg,
  3: bool canShare = false,
  4: i32 reason = 0,
}

struct CreateShareFolderResult {
  1: i32 code = 0,
  2: string msg,
  3: string groupId,
  4: string errorKey,
}

struct GetGroupInviteLinkResult {
  1: i32 code = 0,
  2: string msg,
  3: string url,
  4: string groupName,
  5: string inviteCode,
}

struct GetGroupMembersResult {
  1: i32 code = 0,
  2: string msg,
  3: list<GroupMemberItem> members,
}

struct AddGroupMembersResult {
  1: i32 code = 0,
  2: string msg,
  3: list<GroupMemberItem> members,
  4: list<AddMemberFailItem> failList,
}

struct RemoveGroupMemberResult {
  1: i32 code = 0,
  2: string msg,
}

struct ChangeMemberRoleResult {
  1: i32 code = 0,
  2: string msg,
}

struct GetUsersResult {
  1: i32 code = 0,
  2: string msg,
  3: string id,
  4: string name,
  5: string avatar,
  6: string corpId,
  7: string status,
  8: string account,
}

struct QueryBatchFileOpTaskResult {
  1: i32 code = 0,
  2: string msg,
  3: i32 progress = 0,
}

struct BatchMoveChildResult {
  1: i32 code = 0,
  2: string msg,
  3: string taskId,
  4: string errorKey,
}

struct RemoveResult {
  1: i32 code = 0,
  2: string msg,
}

struct RemoveGroupResult {
  1: i32 code = 0,
  2: string msg,
}

struct CancelLinkResult {
  1: i32 code = 0,
  2: string msg,
}

struct CancelFileShareResult {
  1: i32 code = 0,
  2: string msg,
}

struct ChangeLinkSettingResult {
  1: i32 code = 0,
  2: string msg,
}

struct SetLinkChkCodeResult {
  1: i32 code = 0,
  2: string msg,
  3: string checkCode,
}

struct EditLinkMemberResult {
  1: i32 code = 0,
  2: string msg,
}

struct UploadShareFileResult {
  1: i32 code = 0,
  2: string msg,
  3: string fileId,
  4: string taskId,
  5: i32 errorCode = 0,
  6: string fileCachePath,
}

struct CopyFileToCloudCacheResult {
  1: i32 code = 0,
  2: string msg,
}

struct NotifyAllClientActionsMapResult {
  1: i32 code = 0,
  2: string msg,
}

struct GetUserThumbnailResult {
  1: i32 code = 0,
  2: string msg,
  3: list<UserThumbnailItem> items,
}

// Pushed with signal_notifyUserThumbnail.
struct NotifyUserThumbnailArg {
  1: list<UserThumbnailItem> items,
}
