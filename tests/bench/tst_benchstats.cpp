#include "benchstats.h"

#include <QJsonArray>
#include <QtTest>

#include <vector>

using Values = std::vector<double>;
Q_DECLARE_METATYPE(Values)

class TestBenchStats : public QObject
{
    Q_OBJECT

private slots:
    void medianAndPercentile_data();
    void medianAndPercentile();
    void slope_data();
    void slope();
    void sideBySideRatioOfMedians();
    void machineCarriesLoadAndCores();
};

void TestBenchStats::medianAndPercentile_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("p95");

    QTest::newRow("none") << Values {} << 0.0 << 0.0;
    QTest::newRow("one") << Values { 7 } << 7.0 << 7.0;
    // Unsorted input; an even count takes the mean of the middle two.
    QTest::newRow("even count") << Values { 4, 1, 3, 2 } << 2.5 << 4.0;
    // Nearest rank: the 19th of 20 values, not the largest.
    Values twenty;
    for (int i = 20; i >= 1; --i)
        twenty.push_back(i);
    QTest::newRow("twenty") << twenty << 10.5 << 19.0;
    // One slow outlier moves p95 but not the median.
    QTest::newRow("outlier") << Values { 10, 11, 12, 500, 10 } << 11.0 << 500.0;
}

void TestBenchStats::medianAndPercentile()
{
    QFETCH(Values, values);
    QFETCH(double, median);
    QFETCH(double, p95);
    QCOMPARE(benchstats::median(values), median);
    QCOMPARE(benchstats::percentile(values, 0.95), p95);
}

void TestBenchStats::slope_data()
{
    QTest::addColumn<Values>("xs");
    QTest::addColumn<Values>("ys");
    QTest::addColumn<double>("slope");

    QTest::newRow("line") << Values { 0, 1, 2, 3 } << Values { 100, 110, 120, 130 } << 10.0;
    // A least-squares fit: a negative step between two readings does not give a negative slope.
    QTest::newRow("noisy") << Values { 0, 1, 2, 3, 4, 5 } << Values { 100, 125, 118, 131, 140, 150 }
                           << 8.8;
    QTest::newRow("one point") << Values { 1 } << Values { 5 } << 0.0;
    QTest::newRow("one x") << Values { 2, 2, 2 } << Values { 1, 5, 9 } << 0.0;
    // Unequal lengths use the common part.
    QTest::newRow("extra y") << Values { 0, 1 } << Values { 0, 2, 100 } << 2.0;
}

void TestBenchStats::slope()
{
    QFETCH(Values, xs);
    QFETCH(Values, ys);
    QFETCH(double, slope);
    QVERIFY(qAbs(benchstats::slope(xs, ys) - slope) < 1e-9);
}

void TestBenchStats::sideBySideRatioOfMedians()
{
    const QJsonObject row = benchstats::sideBySide({ 30, 10, 20 }, { 5, 1000, 10, 10 });
    QCOMPARE(row.value("ratio").toDouble(), 2.0);
    QCOMPARE(row.value("marlo").toObject().value("count").toInt(), 3);
    QCOMPARE(row.value("baseline").toObject().value("p95").toDouble(), 1000.0);
    // No baseline figure: no ratio rather than an infinite one.
    QCOMPARE(benchstats::sideBySide({ 1 }, {}).value("ratio").toDouble(), 0.0);
}

void TestBenchStats::machineCarriesLoadAndCores()
{
    const QJsonObject machine = benchstats::machine();
    QCOMPARE(machine.value("loadavg").toArray().size(), 3);
    QVERIFY(machine.value("nproc").toInt() >= 1);
    QVERIFY(QDateTime::fromString(machine.value("date").toString(), Qt::ISODate).isValid());
}

QTEST_GUILESS_MAIN(TestBenchStats)
#include "tst_benchstats.moc"
