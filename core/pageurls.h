#pragma once

#include <QByteArray>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

class KxWebViewContainer;

// Addresses of the pages that the web dialogs show, and the cookies that pages of the cloud
// services need. Local pages are file paths under the module's resource folder.

// The page kinds of the local share web application; each kind with a route opens the page at
// that route ("#/<route>").
enum SharePageUrlKind {
    SharePageMain = 0,
    SharePageMainFolder = 1,
    SharePageMemberPermission = 2,
    SharePageSelectContacts = 3,
    SharePageAddContact = 4,
    SharePageCommonContainer = 5,
    SharePagePreload = 6,
};

// Computed on first use and kept for the process.
QString marloResourceDir();
QString localResDir();
QString localPagePath(const QString &relativePath);

QString sharePageUrl(SharePageUrlKind kind);
// By request code of the set-up object; empty for codes without a share-folder page.
QString shareFolderPageUrl(int requestCode);
QString shareFolderInviteUrl();
// The caller appends the template index.
QString shareFolderTemplateUrl();

// Addresses of the host's domain manager; empty without application object or domain manager.
QString domainUrl(const QString &key);
QString domainUrlWithPath(const QString &key, const QString &path);
QString domainHost(const QString &key);

void openFeedbackPage(const QString &appName);
// The same, under the name the dialogs call it by.
void feedbackUrl(const QString &appName);

// The address a web view loads for a page text: an absolute local path (with an optional
// "?query" and "#fragment") becomes a file URL, any other text is read as a URL.
QUrl pageAddress(const QString &text);

QByteArray userAgentCookieValue();
// The "orvix_sid" cookie of the session for the address: path "/", 14 days, HttpOnly, Secure
// on https, the address's domain.
QNetworkCookie sessionCookie(const QString &url, const QByteArray &value);
void setSessionCookie(KxWebViewContainer *container, const QString &url, const QByteArray &value);
void setUserAgentCookie(KxWebViewContainer *container, const QString &url, const QByteArray &value);
// The session and user-agent cookies for the drive, account and online-documents addresses.
void setWebSessionCookies(KxWebViewContainer *container);
// The same, only when the login, the addresses, the user agent or the language differ from what
// the container was last given (or a day has passed since): a view shown again keeps its cookies.
void refreshWebSessionCookies(KxWebViewContainer *container);
