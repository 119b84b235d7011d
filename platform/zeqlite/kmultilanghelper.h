#pragma once

#include <QString>

class KxWebViewContainer;

namespace zeqlite {

// The language the host's web pages are shown in.
class KMultiLangHelper
{
public:
    // The user interface language as a web language tag ("en-US").
    static QString languageTag();
    // Sets the cookie "lang" with the language tag for the address; nothing without a container.
    static void setLangCookie(KxWebViewContainer *container, const QString &url);
};

} // namespace zeqlite
