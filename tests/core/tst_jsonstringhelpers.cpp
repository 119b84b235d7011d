/*
 * Pins down the conversions between JsonCpp values, QString, std::string and 64-bit numbers, above
 * all at their limits. The value tests call the converters directly, and the lookup tests go
 * through an object and a key, with one row checked against both the text and the number helper.
 * Defaults are chosen to differ from real results, so a row shows whether a helper converted the
 * value, clamped it or gave up. The last two slots cover plain string helpers, including embedded
 * zero bytes and null pointers.
 */
#include "core/jsonhelpers.h"
#include "core/stringhelpers.h"

#include <json/reader.h>

#include <QtTest>

#include <limits>
#include <memory>
#include <sstream>

// Qt Test needs these registrations to carry the types through addColumn() and QFETCH.
Q_DECLARE_METATYPE(Json::Value)
Q_DECLARE_METATYPE(uint64_t)

namespace {

// Parse errors are not reported to the caller, so rows must pass well-formed JSON. The reader is
// allocated by the builder and owned by the caller, hence the unique_ptr.
Json::Value parse(const char *text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    const std::string input(text);
    reader->parse(input.data(), input.data() + input.size(), &value, &errors);
    return value;
}

constexpr uint64_t maxUInt64 = std::numeric_limits<uint64_t>::max();

} // namespace

class TestJsonStringHelpers : public QObject
{
    Q_OBJECT

private slots:
    void valueToString_data();
    void valueToString();
    void valueToUInt64_data();
    void valueToUInt64();
    void lookupsByKey_data();
    void lookupsByKey();
    void utf8RoundTrip();
    void cStringsAndNumbers();
};

void TestJsonStringHelpers::valueToString_data()
{
    QTest::addColumn<Json::Value>("value");
    QTest::addColumn<QString>("text");
    // The magnitude is 2^53 + 1, which a double cannot hold. A detour through double would end in
    // 992 instead of 993.
    QTest::newRow("negative integer")
        << Json::Value(Json::Int64(-9007199254740993)) << "-9007199254740993";
    QTest::newRow("largest unsigned")
        << Json::Value(Json::UInt64(maxUInt64)) << "18446744073709551615";
    // Reals are written with six significant digits, so 3.14159265 becomes 3.14159 and 1.0e20
    // switches to exponent form.
    QTest::newRow("real, six digits") << Json::Value(3.14159265) << "3.14159";
    QTest::newRow("large real") << Json::Value(1.0e20) << "1e+20";
    QTest::newRow("string") << Json::Value("h\xc3\xa9llo") << QString::fromUtf8("h\xc3\xa9llo");
    QTest::newRow("true") << Json::Value(true) << "true";
    QTest::newRow("false") << Json::Value(false) << "false";
    QTest::newRow("object is compact") << parse("{ \"a\" : 1 }") << "{\"a\":1}";
    QTest::newRow("nested object")
        << parse("{\"a\": [1, 2], \"b\": {\"c\": \"d\"}}") << "{\"a\":[1,2],\"b\":{\"c\":\"d\"}}";
    // Objects are serialised but a top-level array is not, although an array nested in an object
    // is written out with it.
    QTest::newRow("array gives the default") << parse("[1, 2]") << "dflt";
    QTest::newRow("null gives the default") << Json::Value() << "dflt";
}

void TestJsonStringHelpers::valueToString()
{
    QFETCH(Json::Value, value);
    QFETCH(QString, text);
    QCOMPARE(jsonValueToString(value, QStringLiteral("dflt")), text);
}

void TestJsonStringHelpers::valueToUInt64_data()
{
    QTest::addColumn<Json::Value>("value");
    QTest::addColumn<uint64_t>("number");
    // Must equal the default passed in valueToUInt64().
    const uint64_t fallback = 77;
    QTest::newRow("integer") << Json::Value(42) << uint64_t(42);
    // The sign is handled by type: the integer -1 gives the default, while the real -3.5 further
    // down is clamped to 0.
    QTest::newRow("negative integer gives the default") << Json::Value(-1) << fallback;
    QTest::newRow("largest unsigned") << Json::Value(Json::UInt64(maxUInt64)) << maxUInt64;
    QTest::newRow("real truncated") << Json::Value(12.9) << uint64_t(12);
    QTest::newRow("real past the range is clamped") << Json::Value(1.0e30) << maxUInt64;
    // 2^64 is one more than the largest value. That maximum itself rounds up to 2^64 as a double,
    // so a plain "greater than" test would let this value through to an overflowing cast.
    QTest::newRow("real of exactly 2^64 is clamped")
        << Json::Value(18446744073709551616.0) << maxUInt64;
    QTest::newRow("negative real is clamped to zero") << Json::Value(-3.5) << uint64_t(0);
    QTest::newRow("decimal string") << Json::Value("42") << uint64_t(42);
    QTest::newRow("largest decimal string") << Json::Value("18446744073709551615") << maxUInt64;
    QTest::newRow("string past the range is clamped")
        << Json::Value("99999999999999999999999") << maxUInt64;
    // A string that is not a plain decimal number counts as 0, not as the default. Too many digits
    // clamp to the maximum instead.
    QTest::newRow("text string gives zero") << Json::Value("x") << uint64_t(0);
    QTest::newRow("signed string gives zero") << Json::Value("-5") << uint64_t(0);
    QTest::newRow("empty string gives zero") << Json::Value("") << uint64_t(0);
    QTest::newRow("boolean gives the default") << Json::Value(true) << fallback;
    QTest::newRow("null gives the default") << Json::Value() << fallback;
    QTest::newRow("object gives the default") << parse("{\"a\":1}") << fallback;
    QTest::newRow("array gives the default") << parse("[1]") << fallback;
}

void TestJsonStringHelpers::valueToUInt64()
{
    QFETCH(Json::Value, value);
    QFETCH(uint64_t, number);
    QCOMPARE(jsonValueToUInt64(value, 77), number);
}

void TestJsonStringHelpers::lookupsByKey_data()
{
    QTest::addColumn<Json::Value>("object");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint64_t>("number");
    // One object serves the first rows. The accented text is given as UTF-8 bytes, which the text
    // lookup must decode.
    const Json::Value object = parse("{\"size\": 2048, \"name\": \"r\xc3\xa9sum\xc3\xa9\", "
                                     "\"n\": null, \"big\": 1e300}");
    QTest::newRow("number") << object << "size"
                            << "2048" << uint64_t(2048);
    // The member exists but is no number, so the numeric lookup gives 0. A null or missing member
    // gives the default 9.
    QTest::newRow("utf-8 key and value")
        << object << "name" << QString::fromUtf8("r\xc3\xa9sum\xc3\xa9") << uint64_t(0);
    QTest::newRow("null member") << object << "n"
                                 << "dflt" << uint64_t(9);
    QTest::newRow("huge real clamped") << object << "big"
                                       << "1e+300" << maxUInt64;
    QTest::newRow("missing key") << object << "other"
                                 << "dflt" << uint64_t(9);
    // JsonCpp does not allow a lookup by name in an array or a string, so the helpers must return
    // the default before trying one.
    QTest::newRow("array is not an object") << parse("[1, 2]") << "size"
                                            << "dflt" << uint64_t(9);
    QTest::newRow("string is not an object") << Json::Value("size") << "size"
                                             << "dflt" << uint64_t(9);
    QTest::newRow("null is not an object") << Json::Value() << "size"
                                           << "dflt" << uint64_t(9);
}

void TestJsonStringHelpers::lookupsByKey()
{
    QFETCH(Json::Value, object);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(uint64_t, number);
    QCOMPARE(jsonStringByKey(object, key, QStringLiteral("dflt")), text);
    QCOMPARE(jsonUInt64ByKey(object, key, 9), number);
}

void TestJsonStringHelpers::utf8RoundTrip()
{
    // The literal is split after \x9f because the following e is a hex digit and would be read as
    // part of the escape. The last character takes four UTF-8 bytes and a surrogate pair in
    // QString.
    const QString text = QString::fromUtf8("Stra\xc3\x9f"
                                           "e \xe6\x96\x87\xe4\xbb\xb6 \xf0\x9f\x93\x84");
    const std::string bytes = qStringToUtf8(text);
    QCOMPARE(bytes,
        std::string("Stra\xc3\x9f"
                    "e \xe6\x96\x87\xe4\xbb\xb6 \xf0\x9f\x93\x84"));
    QCOMPARE(utf8ToQString(bytes), text);
    // The explicit length keeps the zero byte and the b after it. A conversion that stopped at the
    // terminator would return size 1.
    const std::string withZero("a\0b", 3);
    QCOMPARE(utf8ToQString(withZero).size(), 3);
    QCOMPARE(qStringToUtf8(utf8ToQString(withZero)), withZero);
    QVERIFY(qStringToUtf8(QString()).empty());
}

void TestJsonStringHelpers::cStringsAndNumbers()
{
    QCOMPARE(stdStringFromCString("abc"), std::string("abc"));
    QCOMPARE(stdStringFromCString(""), std::string());
    // Building a std::string from a null pointer is undefined, so the helper has to map null to an
    // empty string itself.
    QCOMPARE(stdStringFromCString(nullptr), std::string());
    QCOMPARE(stdStringFromUInt64(0), std::string("0"));
    QCOMPARE(stdStringFromUInt64(maxUInt64), std::string("18446744073709551615"));
}

QTEST_GUILESS_MAIN(TestJsonStringHelpers)
#include "tst_jsonstringhelpers.moc"
