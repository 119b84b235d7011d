#pragma once

#include <QString>

// What page bridges need of the web view that runs their page: answers to page calls, calls
// of page functions, events for the page's listeners and scripts.
class KxWebViewJsApiRunner
{
public:
    virtual ~KxWebViewJsApiRunner() = default;

    // Answers one page call by its callback id; true when the id was the runner's own (even when
    // that call had been answered already, which leaves it unchanged).
    virtual bool answerJsCall(const QString &callbackId, bool ok, const QString &jsonText) = 0;

    // asEvent false: calls the page function `name` with the text; true: hands the parsed text
    // to the page's listeners of the event `name`.
    virtual void callbackToJS(const QString &name, const QString &jsonText, bool asEvent) = 0;

    virtual void runJavaScript(const QString &script) = 0;
};
