/*
 * Turns command-line options into a timed script of clicks, choices and pictures and plays it on
 * the running widgets. read() fills the action list and has to come before start(), which finds
 * nothing to do on an empty list. From then on runNext() takes one action off the list, waits its
 * delay, lets act() carry it out and arms the next. Widgets are looked up by object name only when
 * their action is due, so they may be created while the script runs.
 */
#include "hostactions.h"
#include "hostoptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

const int defaultDelayMs = 1000;

using hostoptions::out;

// "TEXT@MS" into the text and the delay.
bool splitDelay(const QString &value, QString *text, int *delayMs)
{
    // The last "@" splits, so a name may hold one itself: "a@b@200" gives "a@b" and 200. Without
    // "@" the delay stays 1000; "a@" is refused.
    const int at = value.lastIndexOf(QLatin1Char('@'));
    *delayMs = defaultDelayMs;
    *text = value;
    if (at < 0)
        return true;
    bool ok = false;
    const int ms = value.mid(at + 1).toInt(&ok);
    if (!ok || ms < 0)
        return false;
    *delayMs = ms;
    *text = value.left(at);
    return true;
}

} // namespace

bool HostActions::read(const QCommandLineParser &parser, QString *error)
{
    // The three lists are one timeline in the order the options were given.
    for (const QString &option : parser.optionNames()) {
        if (option != QLatin1String("click") && option != QLatin1String("choose")
            && option != QLatin1String("grab"))
            continue;
        // optionNames() repeats an option for each use, while values() lists one option's values
        // alone. The actions of this kind read so far are therefore the index of the next value:
        // with --click a --grab b=f --click c, the third option finds one click and takes value 1,
        // "c". This relies on the list being empty when read() begins.
        const int index = int(std::count_if(actions.cbegin(), actions.cend(), [&](const Action &a) {
            return (a.kind == Action::Click && option == QLatin1String("click"))
                || (a.kind == Action::Choose && option == QLatin1String("choose"))
                || (a.kind == Action::Grab && option == QLatin1String("grab"));
        }));
        const QString value = parser.values(option).value(index);
        Action action;
        if (option == QLatin1String("grab")) {
            action.kind = Action::Grab;
            action.name = value.section(QLatin1Char('='), 0, 0);
            // Runs to the end of the value, so a file name may contain "=" too.
            action.file = value.section(QLatin1Char('='), 1);
            action.delayMs = defaultDelayMs;
            // A trailing "@MS" of digits only is the delay; any other "@" belongs to the file.
            const int at = action.file.lastIndexOf(QLatin1Char('@'));
            bool numeric = false;
            const int ms = at < 0 ? 0 : action.file.mid(at + 1).toInt(&numeric);
            if (numeric && ms >= 0) {
                action.delayMs = ms;
                action.file.truncate(at);
            }
            if (action.name.isEmpty() || action.file.isEmpty()) {
                *error = QStringLiteral("--grab takes NAME=FILE[@MS], not \"%1\"").arg(value);
                return false;
            }
        } else {
            QString text;
            if (!splitDelay(value, &text, &action.delayMs)) {
                *error = QStringLiteral("--%1: \"%2\" has no number of milliseconds after @")
                             .arg(option, value);
                return false;
            }
            action.name = text;
            if (option == QLatin1String("choose")) {
                action.kind = Action::Choose;
                bool ok = false;
                action.name = text.section(QLatin1Char('='), 0, 0);
                // "list=2@500" arrives here as "list=2" and yields row 2. Without "=" the section
                // is empty, toInt fails and the value is refused.
                action.row = text.section(QLatin1Char('='), 1).toInt(&ok);
                if (!ok || action.name.isEmpty() || action.row < 0) {
                    *error = QStringLiteral("--choose takes NAME=ROW[@MS], not \"%1\"").arg(value);
                    return false;
                }
            }
        }
        actions.append(action);
    }
    return true;
}

void HostActions::start()
{
    // Keeps a second chain of timers from running beside the first when another window is shown.
    if (started || actions.isEmpty())
        return;
    started = true;
    runNext();
}

void HostActions::runNext()
{
    if (actions.isEmpty())
        return;
    const Action action = actions.takeFirst();
    // The delay counts from the end of the previous action. The lambda holds its own copy of the
    // action, and with this as context a pending step is dropped when the object is destroyed.
    QTimer::singleShot(action.delayMs, this, [this, action] {
        act(action);
        runNext();
    });
}

QWidget *HostActions::findNamed(const QString &name)
{
    // The order sets the priority when several windows hold the same name. A window listed twice
    // is merely searched again.
    QList<QWidget *> windows;
    if (QWidget *modal = QApplication::activeModalWidget())
        windows << modal;
    if (QWidget *active = QApplication::activeWindow())
        windows << active;
    windows << QApplication::topLevelWidgets();
    // A shown widget first; a widget that a layout hides can still be acted on.
    for (bool visibleOnly : { true, false }) {
        for (QWidget *window : windows) {
            // Applies to both passes: the second one accepts hidden children, but only inside a
            // visible window.
            if (!window->isVisible())
                continue;
            if (window->objectName() == name)
                return window;
            for (QWidget *child : window->findChildren<QWidget *>(name)) {
                if (child->isVisible() || !visibleOnly)
                    return child;
            }
        }
    }
    return nullptr;
}

void HostActions::act(const Action &action)
{
    QWidget *widget = findNamed(action.name);
    // A missing widget is only logged; runNext() goes on with the rest of the timeline.
    if (!widget) {
        out() << "no widget " << action.name << Qt::endl;
        return;
    }
    switch (action.kind) {
    case Action::Click:
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // Logged before the click happens. Deferring the click lets act() return, so the next
            // action is armed and can reach the box that this click opens.
            out() << "click " << action.name << Qt::endl;
            // A click that opens a modal box returns only when the box closes.
            QTimer::singleShot(0, button, [button] { button->click(); });
            return;
        }
        out() << action.name << " is no button" << Qt::endl;
        return;
    case Action::Choose:
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            combo->setCurrentIndex(action.row);
            out() << "choose " << action.name << " " << combo->currentText() << Qt::endl;
            return;
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            // A row beyond the model's end gives an invalid index, which is reported below instead
            // of being selected.
            const QModelIndex row
                = view->model() ? view->model()->index(action.row, 0) : QModelIndex();
            if (!row.isValid()) {
                out() << action.name << " has no row " << action.row << Qt::endl;
                return;
            }
            view->setCurrentIndex(row);
            out() << "choose " << action.name << " " << action.row << Qt::endl;
            return;
        }
        out() << action.name << " is no combo box or list" << Qt::endl;
        return;
    case Action::Grab:
        // grab() renders the widget itself, so windows covering it do not show; save() picks the
        // image format from the file's suffix.
        out() << (widget->grab().save(action.file) ? "grab " : "grab failed ") << action.name << " "
              << action.file << Qt::endl;
        return;
    }
}
