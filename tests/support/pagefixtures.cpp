/*
 * Sets up and ends test cases around a fake cloud peer and a web view container, and reads results
 * back from pages. freshPage builds on freshPeer, which resets the host home and replaces the
 * peer. The caller owns both objects; they are passed as references to its pointers so that old
 * and new ones change places in a fixed order. singleAnswer reads what a fake page recorded, while
 * evaluate runs script on an engine page.
 */
#include "support/pagefixtures.h"

#include "support/fakenubopeer.h"
#include "support/signedinhome.h"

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
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

const int evaluateTimeoutMs = 10000;

} // namespace

QUrl PageFixtures::sharePage()
{
    return QUrl::fromLocalFile(
        QDir(hux::dirs::resources(QStringLiteral("marlo")))
            .filePath(QStringLiteral("mui/default/res/marlo/web/index.html")));
}

bool PageFixtures::freshPage(
    std::unique_ptr<FakeNuboPeer> &peer, std::unique_ptr<KxWebViewContainer> &container)
{
    // A failure in a later step leaves the container null.
    container.reset();
    if (!freshPeer(peer))
        return false;
    // Undoes a setIpcLibraryAbsent(true) that an earlier case may have left in force.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    if (!peer->answersAgain())
        return false;
    container = std::make_unique<KxWebViewContainer>();
    return true;
}

bool PageFixtures::freshPeer(std::unique_ptr<FakeNuboPeer> &peer)
{
    if (!SignedInHome::reset())
        return false;
    // The old peer has to go before the new one is built: its destructor sets the library's peer
    // to null, which would otherwise unregister the new one.
    peer.reset();
    peer = std::make_unique<FakeNuboPeer>();
    return true;
}

void PageFixtures::endCase(QWidget *dialog, std::unique_ptr<FakeNuboPeer> &peer)
{
    delete dialog;
    // Runs the pending deleteLater calls now, while the peer still exists, instead of in some
    // later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    peer.reset();
}

QJsonObject PageFixtures::objectOf(const QString &text)
{
    // Text that does not hold a JSON object gives an empty object.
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
    // The answer may come after the wait gave up, so it lands in state this call does not own.
    struct Evaluation
    {
        QString value;
        bool done = false;
    };
    const auto evaluation = std::make_shared<Evaluation>();
    // JSON.stringify gives no text for undefined, so that case is spelled out. The expression 1 +
    // 1 gives 2, while a string comes back inside its JSON quotes.
    page->runJavaScript(QStringLiteral("(function(){ var v = %1; return v === undefined ? "
                                       "'undefined' : JSON.stringify(v); })()")
                            .arg(expression),
        [evaluation](const QVariant &result) {
            evaluation->value = result.toString();
            evaluation->done = true;
        });
    // A deadline, not a count of short waits, each of which may take far longer under load.
    if (!QTest::qWaitFor([&evaluation] { return evaluation->done; }, evaluateTimeoutMs))
        return QString();
    return evaluation->value;
}

QWebEnginePage *PageFixtures::enginePage(const KxWebViewContainer *container)
{
    if (!container || !container->getWebView())
        return nullptr;
    // The cast gives null when the content widget is not an engine view.
    auto *view = qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget());
    return view ? view->page() : nullptr;
}
