<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>KEasyUiHeadWidget</name>
    <message>
        <source>Orvix office</source>
        <translation>Orvix 办公</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>反馈</translation>
    </message>
</context>
<context>
    <name>KCommomHeadWidget</name>
    <message>
        <source>Share File</source>
        <translation>分享文件</translation>
    </message>
</context>
<context>
    <name>MarloSetUp</name>
    <message>
        <source>The network is abnormal. Please try again later.</source>
        <translation>网络异常，请稍后重试。</translation>
    </message>
</context>
</TS>
