#include "support/pagefixtures.h"

#include "hux/huxdirs.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QJsonDocument>
#include <QList>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

QUrl PageFixtures::sharePage()
{
    return QUrl::fromLocalFile(
        QDir(hux::dirs::resources(QStringLiteral("marlo")))
            .filePath(QStringLiteral("mui/default/res/marlo/web/index.html")));
}

QJsonObject PageFixtures::objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonValue PageFixtures::singleAnswer(const KxFakeWebPage *page, const QString &callId)
{
    const QList<KxFakeWebPage::Answer> answers = page->answersTo(callId);
    if (answers.size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return answers.first().ok ? answers.first().value : QJsonValue(QStringLiteral("error"));
}

QString PageFixtures::evaluate(QWebEnginePage *page, const QString &expression)
{
    QString value;
    bool done = false;
    page->runJavaScript(QStringLiteral("(function(){ var v = %1; return v === undefined ? "
                                       "'undefined' : JSON.stringify(v); })()")
                            .arg(expression),
        [&](const QVariant &result) {
            value = result.toString();
            done = true;
        });
    for (int waited = 0; !done && waited < 10000; waited += 20)
        QTest::qWait(20);
    return value;
}

QWebEnginePage *PageFixtures::enginePage(const KxWebViewContainer *container)
{
    if (!container || !container->getWebView())
        return nullptr;
    auto *view = qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget());
    return view ? view->page() : nullptr;
}
