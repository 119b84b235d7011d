/*
 * Turns the command line into server options, listens on the loopback address and runs the event
 * loop. Options are checked before the server is built: bad input prints a message to standard
 * error and exits with 2, while a failure to listen exits with 3.
 */
#include "collectsimserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>

#include <cstdio>

namespace {

// Gives false only when the file cannot be opened, and then leaves *bytes untouched. An empty file
// counts as success with no bytes.
[[nodiscard]] bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("collect-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in collection server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on; 0 picks a free one."), QStringLiteral("port"),
        QStringLiteral("0"));
    const QCommandLineOption statusOption(QStringLiteral("status"),
        QStringLiteral("HTTP status of every answer."), QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption noAnswerOption(
        QStringLiteral("no-answer"), QStringLiteral("Read requests and never answer them."));
    const QCommandLineOption certOption(QStringLiteral("tls-cert"),
        QStringLiteral("PEM certificate: serve HTTPS."), QStringLiteral("file"));
    const QCommandLineOption keyOption(
        QStringLiteral("tls-key"), QStringLiteral("PEM private key."), QStringLiteral("file"));
    const QCommandLineOption switchOption(QStringLiteral("switch-body"),
        QStringLiteral("Body of the answer to /update?type=switch."), QStringLiteral("file"));
    parser.addOptions(
        { portOption, statusOption, noAnswerOption, certOption, keyOption, switchOption });
    // Ends the program by itself on --help or an unknown option, so the code below runs only after
    // a successful parse.
    parser.process(app);

    CollectSimServer::Options options;
    bool ok = false;
    // "abc" fails the conversion, and "99" converts but falls outside 100 to 599; both are
    // refused.
    options.status = parser.value(statusOption).toInt(&ok);
    if (!ok || options.status < 100 || options.status > 599) {
        std::fprintf(
            stderr, "collect-sim: bad status %s\n", qPrintable(parser.value(statusOption)));
        return 2;
    }
    options.answer = !parser.isSet(noAnswerOption);
    // The body is read once, here, so later changes to the file have no effect on a running
    // server.
    if (parser.isSet(switchOption) && !readFile(parser.value(switchOption), &options.switchBody)) {
        std::fprintf(
            stderr, "collect-sim: cannot read %s\n", qPrintable(parser.value(switchOption)));
        return 2;
    }
    // Neither option means plain HTTP and both mean HTTPS; only one of the two is an error.
    if (parser.isSet(certOption) != parser.isSet(keyOption)) {
        std::fprintf(stderr, "collect-sim: --tls-cert and --tls-key go together\n");
        return 2;
    }
    if (parser.isSet(certOption)) {
        QByteArray certificate;
        QByteArray key;
        if (!readFile(parser.value(certOption), &certificate)
            || !readFile(parser.value(keyOption), &key)) {
            std::fprintf(stderr, "collect-sim: cannot read the certificate or key\n");
            return 2;
        }
        options.certificate = QSslCertificate(certificate, QSsl::Pem);
        options.key = QSslKey(key, QSsl::Rsa, QSsl::Pem);
        // The server chooses TLS by testing the certificate for null, so a certificate that failed
        // to parse must stop the program here, or it would serve plain HTTP instead.
        if (options.certificate.isNull() || options.key.isNull()) {
            std::fprintf(stderr, "collect-sim: the certificate or key is not PEM\n");
            return 2;
        }
    }
    const quint16 port = quint16(parser.value(portOption).toUInt(&ok));
    if (!ok) {
        std::fprintf(stderr, "collect-sim: bad port %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    CollectSimServer server(options);
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "collect-sim: cannot listen: %s\n", qPrintable(server.errorString()));
        return 3;
    }
    // With port 0 the system picks the port, so the real number is known only after listen() and
    // is asked from the server.
    std::printf("collect-sim: listening on 127.0.0.1:%u\n", unsigned(server.serverPort()));
    // Output to a pipe is usually held back in a buffer; without the flush a program waiting for
    // the port might not see this line.
    std::fflush(stdout);
    return app.exec();
}
