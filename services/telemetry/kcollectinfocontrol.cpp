/*
 * Turns an event into a collection URL and decides by a random draw whether a sampled event is
 * sent. The constructor copies the identity texts out of the host core, and the const builders
 * only read them afterwards. buildUrl takes its record from buildInfoParams, while the named and
 * workboard builders write theirs here and add identityParams. All three end in urlFor, which puts
 * the finished record behind "d=". Sending is left to the derived class.
 */
#include "services/telemetry/kcollectinfocontrol.h"

#include "core/settingsreaders.h"
#include "services/telemetry/kinfopayload.h"
#include "services/telemetry/kinforecord.h"
#include "zeq/zeqcollectdetail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QString payloadVersion = QStringLiteral("D1S1E2");
const QString samplePercentKey = QStringLiteral("ICUOTPct");
const int defaultSamplePercent = 5;
const int sampleRateFactor = 10;
const quint32 sampleModulus = 100;

enum CollectDetail {
    detailVersion = 1,
    detailChannel = 2,
    detailGuid = 4,
    detailHdid = 5,
    detailUuid = 6
};

// The returned buffer belongs to the host core and must be given back through its own release
// call, so the text is copied first. A detail that is not there becomes an empty text.
QString collectDetail(int detail)
{
    WCHAR *text = _zeq_GetCollectDetail(detail);
    if (!text)
        return QString();
    const QString copy = QString::fromUtf16(text);
    _zeq_ReleaseCollectDetail(text);
    return copy;
}

QString urlFor(const QString &baseUrl, const QString &params, bool coded)
{
    const QByteArray bytes = params.toUtf8();
    return QStringLiteral("%1?v=%2&d=").arg(baseUrl, payloadVersion)
        + (coded ? encodeInfoPayload(bytes) : QString::fromLatin1(bytes.toBase64()));
}

// Numbers the values from firstIndex: two values a and b with firstIndex 1 give "&p1=a&p2=b". The
// values go in unescaped, since the whole record is coded later.
QString indexedValues(const QStringList &values, int firstIndex)
{
    QString text;
    for (int index = 0; index < values.size(); ++index)
        text += QStringLiteral("&p%1=").arg(index + firstIndex) + values.at(index);
    return text;
}

} // namespace

KCollectInfoControl::KCollectInfoControl()
{
    static const QRegularExpression guidMarks(QStringLiteral("\\{|\\}|\\-"));
    // Only the bare digits are kept, in upper case: {0a1b-22} becomes 0A1B22.
    guidText = collectDetail(detailGuid).remove(guidMarks).toUpper();
    hdidText = collectDetail(detailHdid);
    uuidText = collectDetail(detailUuid);
    versionText = collectDetail(detailVersion);
    channelText = trimChannelZeros(collectDetail(detailChannel));
}

KCollectInfoControl::~KCollectInfoControl() = default;

QString KCollectInfoControl::trimChannelZeros(const QString &channel)
{
    QString text = channel;
    int leading = 0;
    while (leading < text.size() && text.at(leading) == QLatin1Char('0'))
        ++leading;
    // When the scan reached the end the text is nothing but zeros and stays as it is; 000 remains
    // 000.
    if (leading < text.size())
        text.remove(0, leading);
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0 && dot + 1 < text.size()) {
        int end = dot + 1;
        while (end < text.size() && text.at(end) == QLatin1Char('0'))
            ++end;
        // For 12.05.1 the dot is at 2 and end stops at 4, so one character at 3 goes and 12.5.1 is
        // left.
        if (end < text.size())
            text.remove(dot + 1, end - dot - 1);
    }
    return text;
}

bool KCollectInfoControl::samplePasses(quint32 draw, int percentage)
{
    // The remainder runs from 0 to 99 and the bound is inclusive, so 5 lets 0 to 5 pass, six draws
    // in a hundred, and 0 still lets one pass. The sign test must come first: cast to quint32, a
    // negative percentage would be a huge bound that every draw meets.
    return percentage >= 0 && draw % sampleModulus <= quint32(percentage);
}

QString KCollectInfoControl::buildUrl(const QString &baseUrl, const QString &modulePath,
    const QString &action, const QStringList &values, QString *params,
    const QString &sampleRate) const
{
    const QString text = buildInfoParams(values, action, modulePath, sampleRate);
    if (params)
        *params = text;
    return urlFor(baseUrl, text, true);
}

QString KCollectInfoControl::identityParams() const
{
    return QStringLiteral("&guid=") + guidText + QStringLiteral("&hdid=") + hdidText
        + QStringLiteral("&uuid=") + uuidText + QStringLiteral("&version=") + versionText
        + QStringLiteral("&channel=") + channelText;
}

QString KCollectInfoControl::buildNamedUrl(const QString &baseUrl, const QString &modulePath,
    const QString &action, const QStringList &values, QString *params, const QString &version,
    const QString &sampleRate, bool workboard) const
{
    QString text = QStringLiteral("dm=") + modulePath + QStringLiteral("&action=") + action
        + identityParams();
    if (workboard)
        text += QStringLiteral("&workboard=") + QCoreApplication::applicationName()
            + QStringLiteral("&userid=");
    if (!sampleRate.isEmpty())
        text += QStringLiteral("&sr=%1").arg(sampleRate);
    if (!workboard)
        text += QStringLiteral("&pnum=%1").arg(values.size());
    // The numbering depends on the form: workboard records start at p0 and carry no count, the
    // others start at p1 after "&pnum=".
    text += indexedValues(values, workboard ? 0 : 1);
    if (params)
        *params = text;
    return urlFor(baseUrl, text, version == payloadVersion);
}

QString KCollectInfoControl::buildWorkboardUrl(const QString &workboard, const QString &userId,
    const QString &baseUrl, const QString &modulePath, const QString &action,
    const QStringList &values) const
{
    // Unlike the workboard form of buildNamedUrl, this one carries a user id and a count: two
    // values end the record with "&pnum=2&p0=" and so on.
    const QString text = QStringLiteral("dm=") + modulePath + QStringLiteral("&action=") + action
        + identityParams() + QStringLiteral("&workboard=") + workboard + QStringLiteral("&userid=")
        + userId + QStringLiteral("&pnum=%1").arg(values.size()) + indexedValues(values, 0);
    return urlFor(baseUrl, text, true);
}

bool KCollectInfoControl::sample(int *rate) const
{
    // A setting that is not a number reads as 0, which lets only remainder 0 pass.
    const int percentage
        = readCommonSetting(samplePercentKey, QString::number(defaultSamplePercent)).toInt();
    // The rate counts passing draws per thousand: the default 5 gives 60, matching the six in a
    // hundred of samplePasses.
    if (rate)
        *rate = (percentage + 1) * sampleRateFactor;
    const QTime now = QTime::currentTime();
    // The seed is the millisecond within the current minute, 12345 at 12.345 seconds, so calls
    // within the same millisecond get the same draw.
    QRandomGenerator generator(quint32(now.second() * 1000 + now.msec()));
    return samplePasses(generator.generate(), percentage);
}
