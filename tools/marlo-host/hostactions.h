#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QCommandLineParser;
class QWidget;

// A person's clicks, choices and pictures on the dialogs, from --click NAME[@MS],
// --choose NAME=ROW[@MS] (a combo box or a list) and --grab NAME=FILE: each waits MS milliseconds
// after the one before (the first after the first dialog is shown), then acts on the widget of that
// object name in the active window (a message box or dialog, else any window of the add-on).
class HostActions : public QObject
{
public:
    struct Action
    {
        enum Kind { Click, Choose, Grab };
        Kind kind = Click;
        QString name;
        int row = 0;
        QString file;
        int delayMs = 0;
    };

    // False with the reason when a value is not of its form.
    [[nodiscard]] bool read(const QCommandLineParser &parser, QString *error);
    bool isEmpty() const { return actions.isEmpty(); }
    // Starts the timeline once; later calls do nothing.
    void start();

private:
    void runNext();
    void act(const Action &action);
    static QWidget *findNamed(const QString &name);

    QList<Action> actions;
    bool started = false;
};
