<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>KShare19Dlg</name>
    <message>
        <source>is never expires</source>
        <translation>Never expires</translation>
    </message>
    <message>
        <source>1hour expires</source>
        <translation>Expires in 1 hour</translation>
    </message>
    <message>
        <source>6hour expires</source>
        <translation>Expires in 6 hours</translation>
    </message>
    <message>
        <source>1day expires</source>
        <translation>Expires in 1 day</translation>
    </message>
    <message>
        <source>3day expires</source>
        <translation>Expires in 3 days</translation>
    </message>
    <message>
        <source>7day expires</source>
        <translation>Expires in 7 days</translation>
    </message>
    <message>
        <source>30day expires</source>
        <translation>Expires in 30 days</translation>
    </message>
    <message>
        <source>%1day expires</source>
        <translation>Expires in %1 days</translation>
    </message>
    <message>
        <source>about to expires</source>
        <translation>Expires soon</translation>
    </message>
    <message>
        <source>Link is expire</source>
        <translation>Link has expired</translation>
    </message>
    <message>
        <source>Revmoe friend</source>
        <translation>Remove friend</translation>
    </message>
    <message>
        <source>Receive a shared friend to view the document</source>
        <translation>Friends you share with can view the document</translation>
    </message>
    <message>
        <source>Receive a shared friend to edit the document</source>
        <translation>Friends you share with can edit the document</translation>
    </message>
    <message>
        <source>Share with assigner</source>
        <translation>Share with chosen friends</translation>
    </message>
    <message>
        <source>Use WeChat scan</source>
        <translation>Scan with WeChat</translation>
    </message>
    <message>
        <source>please select a friend</source>
        <translation>Please select a friend</translation>
    </message>
    <message>
        <source>No assignee has been added yet</source>
        <translation>No friend has been added yet</translation>
    </message>
    <message>
        <source>Get share link error</source>
        <translation>Could not get the share link</translation>
    </message>
</context>
<context>
    <name>KShare19Logic</name>
    <message>
        <source>Document link and password had copyed, you can send it directly.</source>
        <translation>Document link and password copied. You can send them now.</translation>
    </message>
    <message>
        <source>Document link had copyed, you can send it directly.</source>
        <translation>Document link copied. You can send it now.</translation>
    </message>
    <message>
        <source>File link and password had copyed, you can send it directly.</source>
        <translation>File link and password copied. You can send them now.</translation>
    </message>
    <message>
        <source>File link had copyed, you can send it directly.</source>
        <translation>File link copied. You can send it now.</translation>
    </message>
</context>
<context>
    <name>KFileSharingLogic</name>
    <message>
        <source>Link and password had copyed automatic, you can send it directly.</source>
        <translation>Link and password copied. You can send them now.</translation>
    </message>
    <message>
        <source>Folder link and password had copyed automatic, you can send it directly.</source>
        <translation>Folder link and password copied. You can send them now.</translation>
    </message>
    <message>
        <source>Link had copyed automatic, you can send it directly.</source>
        <translation>Link copied. You can send it now.</translation>
    </message>
    <message>
        <source>Folder Link had copyed automatic, you can send it directly.</source>
        <translation>Folder link copied. You can send it now.</translation>
    </message>
    <message>
        <source>Link had reseted and copyed, you can send it directly.</source>
        <translation>Link reset and copied. You can send it now.</translation>
    </message>
    <message>
        <source>Folder link had reseted and copyed, you can send it directly.</source>
        <translation>Folder link reset and copied. You can send it now.</translation>
    </message>
</context>
<context>
    <name>KFileSharingDlgUi</name>
    <message>
        <source>copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>make password</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>more</source>
        <translation>More</translation>
    </message>
    <message>
        <source>cancel chk</source>
        <translation>Remove password</translation>
    </message>
    <message>
        <source>Access friend to edit</source>
        <translation>Let friends edit</translation>
    </message>
    <message>
        <source>Shared links only support viewing</source>
        <translation>Shared links can only be viewed</translation>
    </message>
    <message>
        <source>QRCode Share</source>
        <translation>Share by QR code</translation>
    </message>
    <message>
        <source>Share With QQ</source>
        <translation>Share with QQ</translation>
    </message>
    <message>
        <source>Share With DingDing</source>
        <translation>Share with DingTalk</translation>
    </message>
    <message>
        <source>Share With QWeChat</source>
        <translation>Share with WeChat Work</translation>
    </message>
    <message>
        <source>Share With Mail</source>
        <translation>Share by mail</translation>
    </message>
    <message>
        <source>Now is uploading</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>Feedback</translation>
    </message>
</context>
<context>
    <name>KFileSharingDlg</name>
    <message>
        <source>make password</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>had password</source>
        <translation>Password set</translation>
    </message>
</context>
<context>
    <name>KSettingLocalWidget</name>
    <message>
        <source>closeLink</source>
        <translation>Close link</translation>
    </message>
    <message>
        <source>Are you sure close the share link?</source>
        <translation>Close the share link?</translation>
    </message>
</context>
<context>
    <name>KShare19HeadWidget</name>
    <message>
        <source>feedback</source>
        <translation>Feedback</translation>
    </message>
</context>
<context>
    <name>KEasyUiHeadWidget</name>
    <message>
        <source>feedback</source>
        <translation>Feedback</translation>
    </message>
</context>
<context>
    <name>KFolderSharingLogic</name>
    <message>
        <source>serverError</source>
        <translation>Server error,</translation>
    </message>
</context>
</TS>
