#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A host message or command line split into program, options ("/name=value", "-name:value",
// "/flag") and positional tokens.
class KHostCommandLine
{
public:
    KHostCommandLine() = default;

    // False for an empty or untokenisable text. With hasProgram a first token that is not an
    // option is the program.
    bool parse(const QString &text, bool hasProgram);

    QString program() const { return programName; }
    QStringList args() const { return tokens; }
    int leadingCount() const { return leading; }
    QMap<QString, QString> options() const { return optionValues; }
    QString rest() const { return restText; }
    QStringList positional() const { return positionalTokens; }

    static bool isOption(const QString &token);

private:
    void parseOption(const QString &token);

    QStringList tokens;
    QString programName;
    int leading = 0;
    QMap<QString, QString> optionValues;
    QString restText;
    QStringList positionalTokens;
};
