/*
 * Reduces lists of measurements to a few figures and packs them, with a snapshot of the host, into
 * JSON objects. sideBySide builds on summary and ratio, which in turn rest on median and
 * percentile; machineLine turns two snapshots from machine into text. Nothing is kept between
 * calls, and too little input yields 0 instead of an error, so a 0 can also mean there was nothing
 * to measure.
 */
#include "benchstats.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace benchstats {

namespace {

const double p95Share = 0.95;

} // namespace

// Taken by value because sorting reorders it; the caller's samples keep their order. For 1, 2, 3,
// 10 mid is 2 and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1: 30 values at 0.95 give 28.5, rounded up to 29, so index 28. The clamp
    // below keeps the index inside the list.
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

double slope(const std::vector<double> &xs, const std::vector<double> &ys)
{
    const size_t count = std::min(xs.size(), ys.size());
    if (count < 2)
        return 0;
    double meanX = 0;
    double meanY = 0;
    for (size_t i = 0; i < count; ++i) {
        meanX += xs[i];
        meanY += ys[i];
    }
    meanX /= double(count);
    meanY /= double(count);
    double covariance = 0;
    double variance = 0;
    for (size_t i = 0; i < count; ++i) {
        covariance += (xs[i] - meanX) * (ys[i] - meanY);
        variance += (xs[i] - meanX) * (xs[i] - meanX);
    }
    // The variance is 0 when all xs are equal, which would divide by zero. Points (1, 2), (2, 4),
    // (3, 6) give 4 / 2 = 2.
    return variance > 0 ? covariance / variance : 0;
}

QJsonObject summary(const std::vector<double> &values)
{
    return QJsonObject { { QStringLiteral("median"), median(values) },
        { QStringLiteral("p95"), percentile(values, p95Share) },
        { QStringLiteral("count"), int(values.size()) } };
}

double ratio(double marlo, double baseline)
{
    return baseline > 0 ? marlo / baseline : 0;
}

QJsonObject sideBySide(const std::vector<double> &marlo, const std::vector<double> &baseline)
{
    return QJsonObject { { QStringLiteral("marlo"), summary(marlo) },
        { QStringLiteral("baseline"), summary(baseline) },
        { QStringLiteral("ratio"), ratio(median(marlo), median(baseline)) } };
}

QJsonObject machine()
{
    QJsonArray load;
    QFile file(QStringLiteral("/proc/loadavg"));
    // If the file cannot be opened, the array stays empty and the other fields are still filled
    // in.
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = file.readAll().split(' ');
        for (int i = 0; i < 3 && i < fields.size(); ++i)
            load.append(fields[i].toDouble());
    }
    return QJsonObject {
        { QStringLiteral("date"),
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) },
        { QStringLiteral("nproc"), QThread::idealThreadCount() },
        { QStringLiteral("loadavg"), load },
    };
}

QString machineLine(const QJsonObject &start, const QJsonObject &end)
{
    const auto load = [](const QJsonObject &machine) {
        QStringList values;
        for (const QJsonValue &value : machine.value(QStringLiteral("loadavg")).toArray())
            values << QString::number(value.toDouble(), 'f', 2);
        return values.join(QLatin1Char(' '));
    };
    // Date and core count come from the start snapshot alone.
    return QStringLiteral("%1, %2 cores, load average %3 at the start, %4 at the end")
        .arg(start.value(QStringLiteral("date")).toString())
        .arg(start.value(QStringLiteral("nproc")).toInt())
        .arg(load(start), load(end));
}

} // namespace benchstats
