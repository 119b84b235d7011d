#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// Values passed to and from the host web view.

// How the container builds its view; every value gives the same Chromium-based view here.
enum KxWebViewImplementationType {
    KxWebViewImplementationDefault = 0,
};

// The policies of createBrowser; links are followed inside the view whatever the value.
enum KxWebViewLinkClickPolicy {
    KxWebViewLinkClickDefault = 0,
    KxWebViewLinkClickNotify = 1,
};

enum KxWebViewCustomHeaderPolicy {
    KxWebViewCustomHeaderNone = 0,
    KxWebViewCustomHeaderUserAgent = 1,
};

// Why a page's render process ended other than normally.
enum KxWebViewRenderProcessAbnormalTermination {
    KxWebViewRenderProcessAbnormal = 1,
    KxWebViewRenderProcessCrashed = 2,
    KxWebViewRenderProcessKilled = 3,
};

// A link the page followed, or a window the page asked to open.
struct KxWebViewClickedContext
{
    QUrl url;
    bool userGesture = false;
};

Q_DECLARE_METATYPE(KxWebViewRenderProcessAbnormalTermination)
Q_DECLARE_METATYPE(KxWebViewClickedContext)
