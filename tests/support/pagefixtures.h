#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <memory>

class FakeNuboPeer;
class KxFakeWebPage;
class KxWebViewContainer;
class QWebEnginePage;
class QWidget;

// Helpers for tests that drive a web page: the shipped share page, JSON arguments, the one
// answer the page got to a call, and the value of an expression on a live page.
class PageFixtures
{
public:
    // The share page in the module's resource folder.
    static QUrl sharePage();
    static QJsonObject objectOf(const QString &text);
    // The single answer to callId; undefined when there is none or more than one, "error" when
    // the call failed.
    static QJsonValue singleAnswer(const KxFakeWebPage *page, const QString &callId);
    // The value of a page expression, as JSON text ("undefined" while it has none); waits up to
    // ten seconds for the page to run it.
    static QString evaluate(QWebEnginePage *page, const QString &expression);
    // Starts a case on a page of its own: a fresh signed-in host home with the IPC library present,
    // then a new cloud peer that answers and a new container. The old container goes first, and
    // with it every bridge it owns.
    [[nodiscard]] static bool freshPage(
        std::unique_ptr<FakeNuboPeer> &peer, std::unique_ptr<KxWebViewContainer> &container);
    // Starts a case of a dialog that talks to the cloud: a fresh signed-in host home and a new
    // cloud peer, the old one gone first.
    [[nodiscard]] static bool freshPeer(std::unique_ptr<FakeNuboPeer> &peer);
    // Ends such a case: its dialog, if still there, with what it handed to deleteLater, and then
    // the peer.
    static void endCase(QWidget *dialog, std::unique_ptr<FakeNuboPeer> &peer);
    // The engine's page shown in the container; null when the container shows none.
    static QWebEnginePage *enginePage(const KxWebViewContainer *container);
};
