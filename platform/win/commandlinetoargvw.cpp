/*
 * Splits a command line into arguments and returns them as a null-terminated pointer table. The
 * first token follows the simpler program-name rules of readProgram, and the later ones go through
 * readToken, which handles backslashes and runs of quotes. The tokens are gathered in a vector
 * first, so that their total size is known before one block is allocated for the table and the
 * text together. The caller releases that block with a single LocalFree.
 */
#include "win/commandlinetoargvw.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool isBlank(WCHAR c)
{
    return c == u' ' || c == u'\t';
}

std::u16string currentExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the returned length is what bounds the string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0)
        return std::u16string();
    return QFile::decodeName(QByteArray(buffer, static_cast<int>(length))).toStdU16String();
}

// The program name: quotes toggle, backslashes are plain, a blank outside quotes ends it.
const WCHAR *readProgram(const WCHAR *s, std::u16string &token)
{
    bool quoted = false;
    for (; *s; ++s) {
        if (*s == u'"')
            quoted = !quoted;
        else if (isBlank(*s) && !quoted)
            break;
        else
            token.push_back(*s);
    }
    return s;
}

// A later token. quoteState is 1 inside quotes, 0 outside; a run of quotes adds one per quote,
// three make a literal quote and leave the quotes, and a run that ends on two closes them.
const WCHAR *readToken(const WCHAR *s, std::u16string &token)
{
    int quoteState = 0;
    while (*s) {
        if (isBlank(*s) && quoteState == 0)
            break;
        // Backslashes are special only before a quote. Two and a quote give one backslash, and the
        // quote is then handled below as a delimiter; three and a quote give one backslash and a
        // literal quote.
        if (*s == u'\\') {
            size_t backslashes = 0;
            while (*s == u'\\') {
                ++backslashes;
                ++s;
            }
            if (*s != u'"') {
                token.append(backslashes, u'\\');
                continue;
            }
            token.append(backslashes / 2, u'\\');
            if (backslashes % 2 == 1) {
                token.push_back(u'"');
                ++s;
                continue;
            }
        }
        if (*s == u'"') {
            // From outside quotes, two quotes go 1, 2 and are reset to 0, adding nothing; three
            // reach 3, which adds one literal quote and returns to 0.
            while (*s == u'"') {
                if (++quoteState == 3) {
                    token.push_back(u'"');
                    quoteState = 0;
                }
                ++s;
            }
            if (quoteState == 2)
                quoteState = 0;
            continue;
        }
        token.push_back(*s++);
    }
    return s;
}

std::vector<std::u16string> splitCommandLine(LPCWSTR cmdLine)
{
    std::vector<std::u16string> tokens;
    // A null or empty command line yields the path of the running executable as its only token.
    if (!cmdLine || !*cmdLine) {
        tokens.push_back(currentExecutablePath());
        return tokens;
    }
    const WCHAR *s = cmdLine;
    // The program token is made even if the line starts with a blank: " a b" gives an empty token,
    // then "a" and "b".
    tokens.emplace_back();
    s = readProgram(s, tokens.back());
    for (;;) {
        while (isBlank(*s))
            ++s;
        if (!*s)
            break;
        tokens.emplace_back();
        s = readToken(s, tokens.back());
    }
    return tokens;
}

} // namespace

LPWSTR *CommandLineToArgvW(LPCWSTR cmdLine, int *numArgs)
{
    if (!numArgs)
        return nullptr;
    const std::vector<std::u16string> tokens = splitCommandLine(cmdLine);
    if (tokens.size() > static_cast<size_t>(INT_MAX - 1))
        return nullptr;

    // Each token takes one extra unit for its terminator: "a" and "bc" need 2 + 3 = 5 units, plus
    // a table of three pointers.
    size_t textUnits = 0;
    for (const std::u16string &token : tokens)
        textUnits += token.size() + 1;
    const size_t tableBytes = (tokens.size() + 1) * sizeof(LPWSTR);
    char *block = static_cast<char *>(std::malloc(tableBytes + textUnits * sizeof(WCHAR)));
    if (!block)
        return nullptr;

    // The table comes first because malloc's alignment suits pointers; the text follows it
    // directly.
    LPWSTR *table = reinterpret_cast<LPWSTR *>(block);
    WCHAR *text = reinterpret_cast<WCHAR *>(block + tableBytes);
    for (size_t i = 0; i < tokens.size(); ++i) {
        table[i] = text;
        std::memcpy(text, tokens[i].data(), tokens[i].size() * sizeof(WCHAR));
        text += tokens[i].size();
        *text++ = 0;
    }
    table[tokens.size()] = nullptr;
    *numArgs = static_cast<int>(tokens.size());
    return table;
}

HLOCAL LocalFree(HLOCAL block)
{
    // Table and strings share one block, so this frees both and the argument pointers must not be
    // used afterwards. A null block is a no-op.
    std::free(block);
    return nullptr;
}
