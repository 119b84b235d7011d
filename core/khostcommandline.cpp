/*
 * Splits a text by the Windows command-line rules, then sorts the tokens in one pass into program,
 * options and positional tokens. Each successful parse replaces the former results, which the
 * getters then hand out. The rest is cut from the original text, not rebuilt from tokens, so its
 * quoting and spacing survive.
 */
#include "core/khostcommandline.h"

#include "win/commandlinetoargvw.h"

bool KHostCommandLine::parse(const QString &text, bool hasProgram)
{
    if (text.isEmpty())
        return false;

    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(text.utf16()), &count);
    if (!argv)
        return false;
    tokens.clear();
    for (int i = 0; i < count; ++i)
        tokens.append(QString::fromUtf16(argv[i]));
    LocalFree(argv);
    if (tokens.isEmpty())
        return false;

    leading = 0;
    programName.clear();
    optionValues.clear();
    positionalTokens.clear();
    restText.clear();
    const bool withProgram = hasProgram && !isOption(tokens.first());
    if (withProgram) {
        programName = tokens.first();
        leading = 1;
    }

    bool inLeadingRun = true;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString &token = tokens.at(i);
        if (isOption(token)) {
            parseOption(token);
            if (inLeadingRun)
                ++leading;
            continue;
        }
        // The program token lands here too, so positional() starts with it when there is one.
        positionalTokens.append(token);
        // The program is itself a leading token; any other plain token ends the leading run.
        if (!(withProgram && i == 0))
            inLeadingRun = false;
    }

    // With "/a /b file" and no program, leading is 2 and the last leading token "/b" starts at 3,
    // so the rest starts at 3 + 2 + 1 = 6, "file". For "/a" alone the start, 3, exceeds the size,
    // 2, and the rest stays empty.
    if (leading == 0) {
        restText = text;
    } else {
        const QString &last = tokens.at(leading - 1);
        const int start = text.indexOf(last) + last.size() + 1;
        if (start <= text.size())
            restText = text.mid(start);
    }
    return true;
}

bool KHostCommandLine::isOption(const QString &token)
{
    return token.size() >= 2
        && (token.at(0) == QLatin1Char('/') || token.at(0) == QLatin1Char('-'));
}

void KHostCommandLine::parseOption(const QString &token)
{
    // Four characters are the shortest name with a value, as in "/a=b"; shorter tokens are flags.
    // "=" wins over ":", so "/u=x:y" gives "u" the value "x:y". Names are lowercased, values keep
    // their case, and a repeated name keeps its last value.
    int separator = -1;
    if (token.size() >= 4) {
        separator = token.indexOf(QLatin1Char('='));
        if (separator < 0)
            separator = token.indexOf(QLatin1Char(':'));
    }
    if (separator < 0) {
        optionValues.insert(token.mid(1).toLower(), QString());
        return;
    }
    optionValues.insert(token.mid(1, separator - 1).toLower(), token.mid(separator + 1));
}
