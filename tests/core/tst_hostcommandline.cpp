/*
 * Checks how CommandLineToArgvW splits a line into tokens and how KHostCommandLine sorts those
 * tokens into program, options and free text. The _data() functions supply rows, and the slot of
 * the same name runs once per row. tokenize() is the subject of the splitting rows and later the
 * reference for parse(), where args() has to equal the plain split. Separate slots cover an empty
 * line, a null count and an empty text.
 */
#include "core/khostcommandline.h"
#include "win/commandlinetoargvw.h"

#include <QtTest>

namespace {

// Turns failures into marker tokens, so a null result or a missing end marker shows up as a
// readable difference in the caller's QCOMPARE.
QStringList tokenize(const QString &line)
{
    int count = -1;
    // The cast relies on WCHAR being 16 bits wide like QString's own units. utf16() gives a
    // terminated buffer even for a null QString, so an empty line arrives as an empty text, not as
    // a null pointer.
    LPWSTR *argv = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.utf16()), &count);
    QStringList tokens;
    if (!argv)
        return { QStringLiteral("<null>") };
    for (int i = 0; i < count; ++i)
        tokens << QString::fromUtf16(argv[i]);
    // The array has one slot more than count: for "p a" count is 2 and argv[2] must be null.
    if (argv[count] != nullptr)
        tokens << QStringLiteral("<unterminated>");
    LocalFree(argv);
    return tokens;
}

// QMap iterates in key order, so the result does not depend on the order of the options on the
// line. An option without a value still gets its '=', as in "mode=Fast;v=".
QString joinOptions(const QMap<QString, QString> &options)
{
    QStringList pairs;
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    return pairs.join(QLatin1Char(';'));
}

struct ParseRow
{
    QString text;
    // Whether the first token names the program.
    bool hasProgram;
    QString program;
    QStringList positional;
    // How many tokens the program and the options before the first text take.
    int leadingCount;
    QString rest;
    // The options as "key=value;..." in key order.
    QString options;
};

} // namespace

Q_DECLARE_METATYPE(ParseRow)

class TestHostCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void splitsLikeTheShell_data();
    void splitsLikeTheShell();
    void emptyLineGivesTheExecutable();
    void nullCountIsRefused();
    void parse_data();
    void parse();
    void emptyTextIsRefused();
};

void TestHostCommandLine::splitsLikeTheShell_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("plain") << "p a b" << QStringList { "p", "a", "b" };
    QTest::newRow("tabs and runs of blanks") << "p\ta \t\tb" << QStringList { "p", "a", "b" };
    QTest::newRow("trailing blank adds nothing") << "p a " << QStringList { "p", "a" };
    QTest::newRow("leading blank: empty program") << " a b" << QStringList { "", "a", "b" };
    QTest::newRow("blanks only") << "   " << QStringList { "" };
    // The first token has its own rules: a quote toggles quoting and is dropped, and a backslash
    // does not escape it. The next row therefore ends its program at the second quote and keeps
    // the backslash.
    QTest::newRow("program: quotes toggle, backslashes plain")
        << "C:\\dir\\\"x y\"\\z.exe a" << QStringList { "C:\\dir\\x y\\z.exe", "a" };
    QTest::newRow("program: backslash before quote stays")
        << "\"C:\\a b\\\" c" << QStringList { "C:\\a b\\", "c" };
    QTest::newRow("quoted blank") << "p \"a b\" c" << QStringList { "p", "a b", "c" };
    QTest::newRow("quotes inside a token") << "p a\"b c\"d" << QStringList { "p", "ab cd" };
    QTest::newRow("unterminated quote") << "p \"a b" << QStringList { "p", "a b" };
    QTest::newRow("backslashes not before a quote")
        << "p a\\\\b\\" << QStringList { "p", "a\\\\b\\" };
    // Before a quote, backslashes count in pairs: 2 give one backslash and a working quote, 4 give
    // two. An odd one left over makes the quote literal, so 3 give one backslash and a quote
    // character.
    QTest::newRow("2 backslashes + quote") << "p a\\\\\"b c\"" << QStringList { "p", "a\\b c" };
    QTest::newRow("4 backslashes + quote") << "p a\\\\\\\\\"b\"" << QStringList { "p", "a\\\\b" };
    QTest::newRow("1 backslash + quote") << "p a\\\"b c" << QStringList { "p", "a\"b", "c" };
    QTest::newRow("3 backslashes + quote") << "p a\\\\\\\"b" << QStringList { "p", "a\\\"b" };
    QTest::newRow("escaped quote inside quotes") << "p \"a\\\" b\"" << QStringList { "p", "a\" b" };
    QTest::newRow("empty token") << "p \"\"" << QStringList { "p", "" };
    QTest::newRow("empty tokens between") << "p \"\" \"\" x" << QStringList { "p", "", "", "x" };
    QTest::newRow("doubled quote inside quotes") << "p \"a\"\"b\"" << QStringList { "p", "a\"b" };
    // A quote right after a closing quote is literal and quoting stays off, so the blank after b
    // splits the token. With four quotes, the last one opens quoting again and takes in the blank
    // before x.
    QTest::newRow("doubled quote leaves the quotes")
        << "p \"a\"\"b c\"" << QStringList { "p", "a\"b", "c" };
    QTest::newRow("three quotes") << "p \"\"\"a\"\"\"" << QStringList { "p", "\"a\"" };
    QTest::newRow("four quotes") << "p \"\"\"\" x" << QStringList { "p", "\" x" };
    QTest::newRow("non-latin text")
        << QString::fromUtf8("p \"文件 名\" ü")
        << QStringList { "p", QString::fromUtf8("文件 名"), QString::fromUtf8("ü") };
}

void TestHostCommandLine::splitsLikeTheShell()
{
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QCOMPARE(tokenize(line), tokens);
}

void TestHostCommandLine::emptyLineGivesTheExecutable()
{
    const QStringList tokens = tokenize(QString());
    QCOMPARE(tokens.size(), 1);
    // Both paths are made canonical so that a symbolic link cannot make the same executable look
    // different.
    QCOMPARE(QFileInfo(tokens.first()).canonicalFilePath(),
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void TestHostCommandLine::nullCountIsRefused()
{
    const QString line = QStringLiteral("p a");
    QVERIFY(!CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.utf16()), nullptr));
}

void TestHostCommandLine::parse_data()
{
    QTest::addColumn<ParseRow>("row");

    // With hasProgram false the first token is ordinary text, so no option is leading and rest is
    // the whole line. The options behind it are still collected, with the key in lower case and
    // the value as written.
    QTest::newRow("no program flag: options of both forms")
        << ParseRow { "app.exe /MixedName=Value -x", false, "", QStringList { "app.exe" }, 0,
               "app.exe /MixedName=Value -x", "mixedname=Value;x=" };
    QTest::newRow("program, leading options, then text")
        << ParseRow { "OrvixHost.exe /Mode=Fast -v open file.txt", true, "OrvixHost.exe",
               QStringList { "OrvixHost.exe", "open", "file.txt" }, 3, "open file.txt",
               "mode=Fast;v=" };
    QTest::newRow("options after text are not leading") << ParseRow { "host open /late=1", true,
        "host", QStringList { "host", "open" }, 1, "open /late=1", "late=1" };
    QTest::newRow("first token an option: no program") << ParseRow { "/OrvixHost:QueryUpgrade tail",
        true, "", QStringList { "tail" }, 1, "tail", "orvixhost=QueryUpgrade" };
    QTest::newRow("program alone: rest past the end is empty")
        << ParseRow { "OrvixHost:QueryUpgrade", true, "OrvixHost:QueryUpgrade",
               QStringList { "OrvixHost:QueryUpgrade" }, 1, "", "" };
    QTest::newRow("repeated option overwrites, any case")
        << ParseRow { "p /a=1 /A=2", true, "p", QStringList { "p" }, 3, "", "a=2" };
    QTest::newRow("colon separator, equals preferred")
        << ParseRow { "p -k:v /m=x:y", true, "p", QStringList { "p" }, 3, "", "k=v;m=x:y" };
    // With nothing after it, the separator stays in the key: "/a=" gives the key "a=" with an
    // empty value, which joinOptions() writes as "a==".
    QTest::newRow("short options keep their separator")
        << ParseRow { "p /a= -b: /c", true, "p", QStringList { "p" }, 4, "", "a==;b:=;c=" };
    QTest::newRow("a lone dash is not an option")
        << ParseRow { "p - x", true, "p", QStringList { "p", "-", "x" }, 1, "- x", "" };
}

void TestHostCommandLine::parse()
{
    QFETCH(ParseRow, row);

    KHostCommandLine commandLine;
    QVERIFY(commandLine.parse(row.text, row.hasProgram));
    QCOMPARE(commandLine.program(), row.program);
    QCOMPARE(commandLine.positional(), row.positional);
    QCOMPARE(commandLine.leadingCount(), row.leadingCount);
    QCOMPARE(commandLine.rest(), row.rest);
    QCOMPARE(joinOptions(commandLine.options()), row.options);
    QCOMPARE(commandLine.args(), tokenize(row.text));
}

void TestHostCommandLine::emptyTextIsRefused()
{
    KHostCommandLine commandLine;
    // Splitting an empty line yields the running executable's path, so the refusal keeps that path
    // out of args().
    QVERIFY(!commandLine.parse(QString(), true));
    QVERIFY(commandLine.args().isEmpty());
    QCOMPARE(commandLine.leadingCount(), 0);
}

QTEST_GUILESS_MAIN(TestHostCommandLine)
#include "tst_hostcommandline.moc"
