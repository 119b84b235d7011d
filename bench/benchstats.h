#pragma once

#include <QJsonObject>

#include <vector>

// The figures both benchmarks report: medians, nearest-rank percentiles, a least-squares slope,
// and the machine a run was taken on.
namespace benchstats {

double median(std::vector<double> values);
// The nearest-rank percentile for a share in (0, 1]; 0 for no values.
double percentile(std::vector<double> values, double share);
// The slope of the least-squares line through the points; 0 for fewer than two distinct xs.
double slope(const std::vector<double> &xs, const std::vector<double> &ys);

// {"median": .., "p95": .., "count": ..}.
QJsonObject summary(const std::vector<double> &values);
// marlo / baseline, 0 when the baseline is 0.
double ratio(double marlo, double baseline);
// {"marlo": summary, "baseline": summary, "ratio": of the medians}.
QJsonObject sideBySide(const std::vector<double> &marlo, const std::vector<double> &baseline);

// The date (UTC), the number of processors and the load averages of /proc/loadavg.
QJsonObject machine();
// One line for a terminal: the date, the cores, and the load averages at the start and the end
// of a run.
QString machineLine(const QJsonObject &start, const QJsonObject &end);

} // namespace benchstats
