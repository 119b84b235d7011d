#include "textfitcheck.h"
#include "hostoptions.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextStream>
#include <QToolButton>
#include <QWidget>

namespace {

const char *const optionName = "--check-text";
// How often the shown windows are walked, and how long a window is left to lay itself out.
const int walkIntervalMs = 250;
const int settleMs = 500;
// A run that found cut texts and otherwise succeeded ends with this code.
const int clippedExitCode = 3;
// Texts that touch by less than this are taken as side by side, not one over the other.
const int overlapTolerancePx = 4;

using hostoptions::out;

// One text of a window: the rectangle it must fit in (widget coordinates) and its size.
struct TextItem
{
    QWidget *widget = nullptr;
    QString text;
    QRect area;
    QSize needs;
    // Where the text itself is drawn, in window coordinates, cut by what holds it.
    QRect drawn;
    // The same, uncut: where the text is even while nothing of it can be seen.
    QRect whole;
};

QString plainText(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

QString plainToolTip(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

QStyleOptionButton buttonOption(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    return option;
}

// The text and icon of a button drawn by the style, which lays them out in its contents.
bool measureStyledButton(QAbstractButton *button, TextItem *item)
{
    QStyle::SubElement contents;
    if (qobject_cast<QPushButton *>(button))
        contents = QStyle::SE_PushButtonContents;
    else if (qobject_cast<QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    else
        return false;
    const QStyleOptionButton option = buttonOption(button);
    item->area = button->style()->subElementRect(contents, &option, button);
    QSize needs = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        needs.rwidth() += button->iconSize().width() + 4;
    item->needs = needs;
    return true;
}

// The kit draws its own widgets; each one's size hint is the room its content takes.
void measureByHint(QWidget *widget, TextItem *item)
{
    item->area = widget->rect();
    QSize hint = widget->sizeHint();
    if (!hint.isValid())
        hint = hint.expandedTo(widget->minimumSize());
    item->needs = QSize(qMax(hint.width(), widget->minimumWidth()), hint.height());
}

bool measure(QWidget *widget, TextItem *item)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        item->text = plainText(label).trimmed();
        if (item->text.isEmpty())
            return false;
        item->area = label->rect();
        if (label->wordWrap())
            item->needs
                = QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()));
        else
            item->needs = label->sizeHint();
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        item->text = button->text().trimmed();
        if (item->text.isEmpty())
            return false;
        // Qt's buttons lay their text out in the style's contents; the kit's size their own.
        const bool ownHint = qobject_cast<QToolButton *>(button)
            || (!qobject_cast<QPushButton *>(button) && !qobject_cast<QCheckBox *>(button)
                && !qobject_cast<QRadioButton *>(button));
        if (ownHint || !measureStyledButton(button, item))
            measureByHint(button, item);
        return true;
    }
    // The kit's own text widgets (toast, menu rows) say their text through a property.
    const int textProperty = widget->metaObject()->indexOfProperty("text");
    if (textProperty < 0 || QByteArray(widget->metaObject()->className()).startsWith('Q'))
        return false;
    item->text = widget->property("text").toString().trimmed();
    if (item->text.isEmpty())
        return false;
    measureByHint(widget, item);
    return true;
}

// The part of a widget's rectangle that is on the screen: cut by each parent (a scrolled view's
// content counts whole) and by the screen.
QRect visiblePart(QWidget *widget, const QRect &area, QWidget *window)
{
    QRect shown(widget->mapTo(window, area.topLeft()), area.size());
    // The window's own parent (a dialog over its owner) holds nothing of it.
    for (QWidget *parent = widget == window ? nullptr : widget->parentWidget();
         parent && parent != window; parent = parent->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(parent->parentWidget()))
            break;
        shown &= QRect(parent->mapTo(window, QPoint()), parent->size());
    }
    shown &= window->rect();
    if (QScreen *screen = window->screen()) {
        const QRect onScreen = screen->geometry().translated(-window->geometry().topLeft());
        shown &= onScreen;
    }
    return shown;
}

QString widgetName(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Which of two widgets is drawn later, so on top: the later one among the common parent's
// children.
bool drawnAbove(QWidget *upper, QWidget *lower)
{
    QList<QWidget *> chain;
    for (QWidget *w = lower; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    QWidget *child = upper;
    while (!child->isWindow() && child->parentWidget() && !chain.contains(child->parentWidget()))
        child = child->parentWidget();
    QWidget *common = child->parentWidget();
    if (!common)
        return false;
    QWidget *other = chain.value(chain.indexOf(common) + 1);
    const QObjectList order = common->children();
    return order.indexOf(child) > order.indexOf(other);
}

bool related(QWidget *a, QWidget *b)
{
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// A panel painted with its own background (a bubble, a tip bar) that holds the other text,
// outermost first; a mask over most of the window is left out: it covers on purpose.
QList<QWidget *> panelsOf(QWidget *other, QWidget *item, QWidget *window)
{
    QList<QWidget *> panels;
    const int windowArea = window->width() * window->height();
    for (QWidget *w = other; w && w != window && !w->isWindow() && !w->isAncestorOf(item);
         w = w->parentWidget()) {
        const bool painted = w->testAttribute(Qt::WA_StyledBackground) || w->autoFillBackground();
        if (painted && w->width() * w->height() * 2 < windowArea)
            panels.prepend(w);
    }
    return panels;
}

} // namespace

bool TextFitCheck::takeOption(QStringList &arguments)
{
    return arguments.removeAll(QLatin1String(optionName)) > 0;
}

QString TextFitCheck::helpText()
{
    // Laid out as the option table's own lines are.
    return QStringLiteral("  %1              (call) Print each label or button text the shown\n"
                          "                            windows cut (\"clipped-text: ...\"), then\n"
                          "                            the count and the windows walked; exit 3\n"
                          "                            when any was cut.\n")
        .arg(QLatin1String(optionName));
}

QList<TextFitCheck::Clip> TextFitCheck::walk(QWidget *window)
{
    QList<TextItem> items;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>() << window;
    for (QWidget *widget : widgets) {
        // A dialog owned by this window is a window of its own, walked by itself.
        if (!widget->isVisible() || widget->window() != window)
            continue;
        TextItem item;
        item.widget = widget;
        if (!measure(widget, &item))
            continue;
        // Elided on purpose: the whole text is the tooltip.
        if (plainToolTip(widget).trimmed() == item.text)
            continue;
        QRect drawn = QStyle::alignedRect(
            Qt::LeftToRight, Qt::AlignCenter, item.needs.boundedTo(item.area.size()), item.area);
        if (auto *label = qobject_cast<QLabel *>(widget))
            drawn = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                item.needs.boundedTo(item.area.size()), item.area);
        item.drawn = visiblePart(widget, drawn, window);
        item.whole = QRect(widget->mapTo(window, drawn.topLeft()), drawn.size());
        items << item;
    }

    QList<Clip> clips;
    const QString windowClass = QString::fromLatin1(window->metaObject()->className());
    for (const TextItem &item : items) {
        const QRect has = visiblePart(item.widget, item.area, window);
        // Placed by the whole text: a text that slides while wholly out of sight still moves.
        const QPoint onScreen = window->mapToGlobal(item.whole.topLeft());
        Clip clip { windowClass, widgetName(item.widget), item.text, 0, 0,
            QRect(onScreen, item.whole.size()) };
        if (item.needs.width() > has.width()) {
            clip.needsPx = item.needs.width();
            clip.hasPx = qMax(0, has.width());
        } else if (item.needs.height() > has.height()) {
            clip.needsPx = item.needs.height();
            clip.hasPx = qMax(0, has.height());
        } else {
            // Another text, or the panel it sits on, drawn over this one leaves it only the
            // width beside it.
            for (const TextItem &other : items) {
                if (other.widget == item.widget || related(other.widget, item.widget))
                    continue;
                QRect covered = item.drawn & other.drawn;
                for (QWidget *panel : panelsOf(other.widget, item.widget, window)) {
                    const QRect box = visiblePart(panel, panel->rect(), window);
                    if ((item.drawn & box).width() > covered.width())
                        covered = item.drawn & box;
                }
                if (covered.width() < overlapTolerancePx || covered.height() < overlapTolerancePx
                    || !drawnAbove(other.widget, item.widget))
                    continue;
                clip.needsPx = item.needs.width();
                clip.hasPx = qMax(0, item.drawn.width() - covered.width());
                break;
            }
        }
        if (clip.needsPx > 0)
            clips << clip;
    }
    return clips;
}

QString TextFitCheck::line(const Clip &clip)
{
    QString text = clip.text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("clipped-text: %1/%2 \"%3\" needs %4 px, has %5 px")
        .arg(clip.window, clip.widget, text)
        .arg(clip.needsPx)
        .arg(clip.hasPx);
}

TextFitCheck::TextFitCheck(bool enabled)
    : enabled(enabled)
{
    if (!enabled)
        return;
    connect(&poll, &QTimer::timeout, this, &TextFitCheck::walkShownWindows);
    poll.start(walkIntervalMs);
}

void TextFitCheck::walkShownWindows()
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    QHash<QString, QRect> seen;
    QHash<QWidget *, qint64> stillShown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const qint64 firstMs = firstSeenMs.value(window, nowMs);
        stillShown.insert(window, firstMs);
        if (nowMs - firstMs < settleMs)
            continue;
        const QString windowClass = QString::fromLatin1(window->metaObject()->className());
        if (!walkedClasses.contains(windowClass))
            walkedClasses << windowClass;
        for (const Clip &clip : walk(window)) {
            const QString text = line(clip);
            seen.insert(text, clip.place);
            // Reported once it is where it was a walk ago: a text sliding in is not cut.
            if (!reported.contains(text) && candidates.value(text) == clip.place) {
                reported.insert(text);
                out() << text << Qt::endl;
            }
        }
    }
    firstSeenMs = stillShown;
    candidates = seen;
}

int TextFitCheck::finish(int exitCode)
{
    if (!enabled)
        return exitCode;
    poll.stop();
    out() << "check-text: " << reported.size() << " clipped; walked " << walkedClasses.join(' ')
          << Qt::endl;
    return reported.isEmpty() || exitCode != 0 ? exitCode : clippedExitCode;
}
