#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <string>

class NuboSimModel;
class QLocalSocket;

// The cloud process's save-to-cloud dialog, without a window: it pairs with the host's owner
// window over the modal-window channel the request names, and closes the pair at once with
// the result of the save, as the dialog does when the user confirms it.
class NuboSimSaveDialog : public QObject
{
    Q_OBJECT

public:
    // result: the closing message's "result" value. Deletes itself when the pair is closed.
    NuboSimSaveDialog(const QString &connectName, const QString &result, QObject *parent = nullptr);

    void start();

    // "showSaveToCloudDlg": saves the document into the model (a new cloud id) and, when the
    // request names a channel ("connectName" of its extra parameters), closes the pair with the
    // Base64 JSON result. A document to upload from a local file that is not there is refused:
    // nothing is saved, the pair closes with a non-zero "result". Returns the new file id.
    static QString saveAndClose(
        NuboSimModel *model, const std::map<std::string, std::string> &argMap, QObject *parent);

private:
    void sendLine(const QString &text);
    void finish();

    QString connectName;
    QString result;
    QLocalSocket *socket = nullptr;
    int attemptsLeft = 20;
};
