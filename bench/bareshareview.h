#pragma once

#include <QSize>
#include <QUrl>
#include <QWidget>

class BareShareBridge;
class QWebEnginePage;
class QWebEngineView;

// The baseline of the share-open benchmark: the share page in a plain QWebEngineView with a
// QWebChannel, in a window of the share dialog's size, built and shown by hand.
class BareShareView : public QWidget
{
    Q_OBJECT
public:
    BareShareView(const QUrl &url, const QSize &size);
    ~BareShareView() override;

    QWebEnginePage *page() const;
    BareShareBridge *bridge() const { return shareBridge; }
    bool isLoaded() const { return loaded; }
    // Shown once outside every screen and see-through for a moment, as the add-on pre-shows
    // its pooled dialogs, so that the window and the view's first frame exist before the
    // first real show.
    void showOffScreen();
    bool isShownOffScreen() const { return shownOffScreen; }

private:
    QWebEngineView *view = nullptr;
    BareShareBridge *shareBridge = nullptr;
    bool loaded = false;
    bool shownOffScreen = false;
};
