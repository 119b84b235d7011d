// Arbitrary text as a page's call of window.<name>.call(method, args), as the page script posts
// it to the dispatcher of a container on the fake engine: "<name>\n<method>\n<call id>\n<args>".
// The objects cover each kind of bridge the dispatcher hands calls to; every call must get
// exactly one answer, under the page's own call id.
#include "zeqlite/kxcommonjsapi.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewasynjsobject.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/kxwebviewjsobject.h"
#include "zeqlite/webview/kxwebviewdispatcher.h"

#include <QApplication>
#include <QSize>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const int callFieldCount = 4;
// The fake page keeps every answer; a fresh one now and then keeps the memory flat.
const int callsPerPage = 20000;

// A bridge whose methods answer at once, later from the event loop, or read the arguments.
class AsyncBridge : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    using KxWebViewAsynJSObject::KxWebViewAsynJSObject;

public slots:
    void echo(KxWebViewJSContext &context)
    {
        const QVariantMap args = parseContextArgs(context, true);
        context.result()["echo"] = args.value(QStringLiteral("text")).toString().toStdString();
        context.result()["list"]
            = static_cast<int>(context.getArray(QStringLiteral("items")).size());
        context.result()["map"]
            = static_cast<int>(context.getMap(QStringLiteral("options")).size());
    }

    void later(KxWebViewJSContext &context)
    {
        KxWebViewJSContext kept = context;
        QMetaObject::invokeMethod(
            this, [this, kept]() mutable { publishResult(kept); }, Qt::QueuedConnection);
    }
};

class ClassicBridge : public KxWebViewJSObject
{
    Q_OBJECT

public:
    using KxWebViewJSObject::KxWebViewJSObject;

public slots:
    void getFileId(KxWebViewJSContext &context)
    {
        context.result()["FileId"]
            = context.getValue(QStringLiteral("id")).toString().toStdString();
    }
};

class CommonBridge : public KxCommonJsApi
{
    Q_OBJECT

public:
    using KxCommonJsApi::KxCommonJsApi;

public slots:
    void notifyWebPageInitialed(KxWebViewJSContext &context) { context.result()["seen"] = true; }
};

// An object whose own public slots take positional arguments of the types pages send.
class PlainObject : public QObject
{
    Q_OBJECT

public slots:
    void onSetDlgSize(QSize value) { size = value; }
    QString jsAsynCall(QString value) { return value; }
    int add(int left, int right) { return left + right; }
    bool flip(bool value) { return !value; }
    double half(double value) { return value / 2; }
    QVariantMap wrap(QVariant value) { return { { QStringLiteral("value"), value } }; }
    QStringList names(QStringList values) { return values; }
    void four(QString a, int b, bool c, QVariant d)
    {
        Q_UNUSED(a)
        Q_UNUSED(b)
        Q_UNUSED(c)
        Q_UNUSED(d)
    }

private:
    QSize size;
};

struct Page
{
    KxWebViewContainer container { nullptr, 0, QStringLiteral("fuzz_container"), 0,
        QStringLiteral("velmarimg") };
    AsyncBridge async { &container, &container };
    ClassicBridge classic { &container, &container };
    CommonBridge common { &container, &container };
    PlainObject plain;

    Page()
    {
        container.setJavaScriptObject(QStringLiteral("clientAPI"), &async);
        container.setJavaScriptObject(QStringLiteral("classicAPI"), &classic);
        container.setJavaScriptObject(QStringLiteral("commonAPI"), &common);
        container.setJavaScriptObject(QStringLiteral("plainAPI"), &plain);
        container.createBrowser(QUrl(QStringLiteral("qrc:/fuzz/page.html")));
        container.fakePage()->finishLoad(true);
    }
};

// Never destroyed: the application object it needs goes first at exit.
Page *page = nullptr;
int callsOnPage = 0;

} // namespace

// Qt and the font library keep for good what the first window needs: leaks are not looked for.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

// The application and the page are made once, before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_pagecall";
    static char *argv[] = { name, nullptr };
    static QTemporaryDir home;
    qputenv("MARLO_HOST_HOME", home.path().toUtf8());
    qputenv("MARLO_WEB_BACKEND", "fake");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    page = new Page;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (++callsOnPage > callsPerPage) {
        delete page;
        page = new Page;
        callsOnPage = 1;
    }
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QStringList fields = text.split(QLatin1Char('\n'));
    while (fields.size() > callFieldCount)
        fields[callFieldCount - 1] += QLatin1Char('\n') + fields.takeAt(callFieldCount);
    while (fields.size() < callFieldCount)
        fields.append(QString());
    const QString pageCallId = fields.at(2);

    int answers = 0;
    bool ownId = true;
    const QMetaObject::Connection connection = QObject::connect(page->container.dispatcher(),
        &KxWebViewDispatcher::answered, [&](const QString &callId, bool, const QString &) {
            ++answers;
            ownId = ownId && callId == pageCallId;
        });
    page->container.dispatcher()->call(fields.at(0), fields.at(1), fields.at(3), pageCallId);
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    if (answers != 1 || !ownId)
        __builtin_trap();
    return 0;
}

#include "fuzz_pagecall.moc"
