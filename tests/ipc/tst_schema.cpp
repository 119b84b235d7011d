/*
 * Pins the binary wire format of the Thrift argument structs: field ids, types, defaults, required
 * fields and the treatment of unexpected input. A table gives each struct a layout string, from
 * which the helpers write a stream by hand, independent of the generated write code. Streams can
 * be cut into raw fields, altered and joined again, then given to the generated read, and the
 * result is judged by writing it back out. Most tests run once per table entry, so a new struct
 * needs a table row and no new test.
 */
#include "nubo_types.h"

#include <QtTest>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>

#include <functional>
#include <memory>

using apache::thrift::TBase;
using apache::thrift::TException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using apache::thrift::transport::TMemoryBuffer;
namespace tt = apache::thrift::protocol;
namespace nubo = orvix::nubo;

namespace {

// One letter per field, ids 1..n: S string, B bool, T bool defaulting to true, I i32, W i64,
// L list<string>, J list<i32>, E list<GetUserThumbnailArgEntry>, M map<string,string>.
// Upper case is a required field, lower case a field that is not required.
struct SchemaKind
{
    QByteArray name;
    QByteArray layout;
    // Builds a new default object, through which the tests read and write without knowing the
    // concrete type.
    std::function<std::unique_ptr<TBase>()> make;
    std::function<bool(const TBase &, const TBase &)> equal;
};

// Captures the type T in two lambdas, so the table can hold different structs side by side. The
// casts in the comparison throw std::bad_cast if an object of another kind is passed, so compare
// just objects made by the same entry.
template <typename T> SchemaKind kind(const char *name, const char *layout)
{
    return { name, layout, [] { return std::unique_ptr<TBase>(new T); },
        [](const TBase &a, const TBase &b) {
            return dynamic_cast<const T &>(a) == dynamic_cast<const T &>(b);
        } };
}

const QVector<SchemaKind> &kinds()
{
    // The layout is a second statement of the schema, and position gives the field id. For example
    // "SSLSm" means required strings at 1, 2 and 4, a required string list at 3 and a map that is
    // not required at 5. Changing a struct's schema without changing its row makes the tests below
    // fail.
    static const QVector<SchemaKind> all = {
        kind<nubo::AddGroupMembersArg>("AddGroupMembersArg", "SSLSm"),
        kind<nubo::CanShareFolderArg>("CanShareFolderArg", "SSm"),
        kind<nubo::CancelFileShareArg>("CancelFileShareArg", "SSSm"),
        kind<nubo::CancelLinkArg>("CancelLinkArg", "SSSSm"),
        kind<nubo::ChangeLinkSettingArg>("ChangeLinkSettingArg", "SSSSm"),
        kind<nubo::ChangeMemberRoleArg>("ChangeMemberRoleArg", "SSSSm"),
        kind<nubo::CopyFileToCloudCacheArg>("CopyFileToCloudCacheArg", "SSSm"),
        kind<nubo::CreateFileArg>("CreateFileArg", "SSSSSbbm"),
        kind<nubo::CreateShareFolderArg>("CreateShareFolderArg", "SSm"),
        kind<nubo::EditLinkMemberArg>("EditLinkMemberArg", "SISLSm"),
        kind<nubo::GetCloudFileInfoArg>("GetCloudFileInfoArg", "SSbbm"),
        kind<nubo::GetFileIdByFilePathArg>("GetFileIdByFilePathArg", "Sm"),
        kind<nubo::GetGroupInviteLinkArg>("GetGroupInviteLinkArg", "SSm"),
        kind<nubo::GetGroupMembersArg>("GetGroupMembersArg", "SSm"),
        kind<nubo::GetLinkInfoArg>("GetLinkInfoArg", "SSm"),
        kind<nubo::GetUserThumbnailArg>("GetUserThumbnailArg", "SEm"),
        kind<nubo::GetUserThumbnailArgEntry>("GetUserThumbnailArgEntry", "SSibsm"),
        kind<nubo::GetUsersArg>("GetUsersArg", "SWm"),
        kind<nubo::MakeLinkV3Arg>("MakeLinkV3Arg", "SSBSm"),
        kind<nubo::NotifyActionsMapArg>("NotifyActionsMapArg", "IMm"),
        kind<nubo::NuboIpcArg>("NuboIpcArg", "SSM"),
        kind<nubo::OpenCloudDiskArg>("OpenCloudDiskArg", "SSSm"),
        kind<nubo::OpenVirtualCloudDiskArg>("OpenVirtualCloudDiskArg", "SSSSTsm"),
        kind<nubo::OrvixBoxAsynCommandLineArg>("OrvixBoxAsynCommandLineArg", "Sm"),
        kind<nubo::QueryBatchFileOpTaskArg>("QueryBatchFileOpTaskArg", "SSm"),
        kind<nubo::RemoveArg>("RemoveArg", "SSSSSSsbtsm"),
        kind<nubo::RemoveGroupArg>("RemoveGroupArg", "SSm"),
        kind<nubo::RemoveGroupMemberArg>("RemoveGroupMemberArg", "SSSm"),
        kind<nubo::SendToFileTransferArg>("SendToFileTransferArg", "BSIIIJSSIWWSSBSm"),
        kind<nubo::SetLinkChkCodeArg>("SetLinkChkCodeArg", "SBm"),
        kind<nubo::UploadShareFileArg>("UploadShareFileArg", "ISSWBSm"),
    };
    return all;
}

// Looks a layout up by name; the reference stays valid because the table is static. An unknown
// name aborts the run in qFatal, and the return after it just satisfies the compiler.
const SchemaKind &kindNamed(const QByteArray &name)
{
    for (const SchemaKind &k : kinds()) {
        if (k.name == name)
            return k;
    }
    qFatal("no struct kind %s", name.constData());
    return kinds().first();
}

bool isRequired(char letter)
{
    return QChar(letter).isUpper();
}

// Several letters share one wire type: B and T are both booleans, and L, J and E are all lists.
// The wire type alone therefore tells neither a default nor an element type, which is why other
// helpers take the letter.
TType wireType(char letter)
{
    switch (QChar(letter).toUpper().toLatin1()) {
    case 'S':
        return tt::T_STRING;
    case 'B':
    case 'T':
        return tt::T_BOOL;
    case 'I':
        return tt::T_I32;
    case 'W':
        return tt::T_I64;
    case 'L':
    case 'J':
    case 'E':
        return tt::T_LIST;
    case 'M':
        return tt::T_MAP;
    }
    qFatal("bad layout letter %c", letter);
    return tt::T_STOP;
}

// One field cut out of a stream. Since the value is kept as raw bytes, fields can be dropped,
// swapped or retyped without decoding them.
struct WireField
{
    int16_t id;
    TType type;
    QByteArray value; // the field's value as the binary protocol encodes it, header excluded
};

QByteArray bytesOf(TMemoryBuffer &buffer)
{
    const std::string text = buffer.getBufferAsString();
    return QByteArray(text.data(), int(text.size()));
}

// COPY makes the buffer own its bytes, so the array passed in may be a temporary that ends before
// reading starts. The const_cast just suits the constructor's parameter type.
std::shared_ptr<TMemoryBuffer> bufferOf(const QByteArray &bytes)
{
    return std::make_shared<TMemoryBuffer>(
        reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData())), uint32_t(bytes.size()),
        TMemoryBuffer::COPY);
}

QByteArray encoded(const std::function<void(TProtocol &)> &writeValue)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol out(buffer);
    writeValue(out);
    return bytesOf(*buffer);
}

// Serializes through the generated write. The count it returns can be handed out through reported,
// so that a test can compare it with the real number of bytes.
QByteArray writeOf(const TBase &value, uint32_t *reported = nullptr)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol out(buffer);
    const uint32_t count = value.write(&out);
    if (reported)
        *reported = count;
    return bytesOf(*buffer);
}

// Both values are negative so that they cannot collide with the exception kinds of
// TProtocolException, which start at 0.
enum { NoError = -1, OtherError = -2 };

// Read failures come back as the protocol exception's kind so that one case cannot end the run.
int readError(TBase &value, const QByteArray &bytes, uint32_t *consumed = nullptr)
{
    // TProtocolException derives from TException, so it must be caught first or its kind would be
    // lost. consumed is set just when the read succeeds; after a failure it keeps its earlier
    // value.
    try {
        TBinaryProtocol in(bufferOf(bytes));
        const uint32_t count = value.read(&in);
        if (consumed)
            *consumed = count;
    } catch (const TProtocolException &e) {
        return e.getType();
    } catch (const TException &) {
        return OtherError;
    }
    return NoError;
}

// Cuts a stream into fields without knowing its schema. Malformed bytes make the protocol throw
// from here, as nothing is caught.
QVector<WireField> parseFields(const QByteArray &bytes)
{
    auto buffer = bufferOf(bytes);
    TBinaryProtocol in(buffer);
    std::string name;
    TType type;
    int16_t id;
    QVector<WireField> fields;
    in.readStructBegin(name);
    for (;;) {
        in.readFieldBegin(name, type, id);
        if (type == tt::T_STOP)
            break;
        // The bytes left in the buffer give the offset. For a boolean as first field the header
        // takes 3 bytes, so start is 3; skip reads 1 byte and end is 4, which leaves the single
        // value byte.
        const int start = bytes.size() - int(buffer->available_read());
        in.skip(type);
        const int end = bytes.size() - int(buffer->available_read());
        fields.push_back({ id, type, bytes.mid(start, end - start) });
        in.readFieldEnd();
    }
    in.readStructEnd();
    return fields;
}

// Field headers come from the protocol's own write calls; values are spliced in as raw bytes.
QByteArray buildStream(const QVector<WireField> &fields)
{
    // Joins fields in the order given and checks neither order, ids nor duplicates, so tests can
    // build streams that the generated code would not write. A value must already be encoded as
    // its type says, or the reader loses its place in the stream.
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol out(buffer);
    out.writeStructBegin("Hand");
    for (const WireField &f : fields) {
        out.writeFieldBegin("f", f.type, f.id);
        // The raw bytes go straight to the buffer under the protocol. They land right after the
        // header because the binary protocol has already passed that header on.
        buffer->write(
            reinterpret_cast<const uint8_t *>(f.value.constData()), uint32_t(f.value.size()));
        out.writeFieldEnd();
    }
    out.writeFieldStop();
    out.writeStructEnd();
    return bytesOf(*buffer);
}

// Decodes a value for comparison with defaultOnWire. Maps and lists yield just their element
// count, as an unsigned number, which is enough to tell an empty container; wireMap reads the
// entries of a string map.
QVariant wireValue(const WireField &f)
{
    TBinaryProtocol in(bufferOf(f.value));
    switch (f.type) {
    case tt::T_STRING: {
        std::string s;
        in.readString(s);
        return QByteArray(s.data(), int(s.size()));
    }
    case tt::T_BOOL: {
        bool b = false;
        in.readBool(b);
        return b;
    }
    case tt::T_I32: {
        int32_t v = 0;
        in.readI32(v);
        return int(v);
    }
    case tt::T_I64: {
        int64_t v = 0;
        in.readI64(v);
        return qlonglong(v);
    }
    case tt::T_MAP: {
        TType keyType, valueType;
        uint32_t count = 0;
        in.readMapBegin(keyType, valueType, count);
        return uint(count);
    }
    case tt::T_LIST: {
        TType elementType;
        uint32_t count = 0;
        in.readListBegin(elementType, count);
        return uint(count);
    }
    default:
        return QVariant();
    }
}

// Takes the layout letter because T defaults to true and B to false under the same wire type. The
// C++ types match those that wireValue returns; containers fall to the last case and expect a
// count of 0.
QVariant defaultOnWire(char letter)
{
    switch (QChar(letter).toUpper().toLatin1()) {
    case 'S':
        return QByteArray();
    case 'B':
        return false;
    case 'T':
        return true;
    case 'I':
        return 0;
    case 'W':
        return qlonglong(0);
    default:
        return 0u;
    }
}

// Keeps the entries in a list, in wire order and with duplicates, so that a test can see both; a
// map would hide them.
QList<QPair<QByteArray, QByteArray>> wireMap(const WireField &f)
{
    TBinaryProtocol in(bufferOf(f.value));
    TType keyType, valueType;
    uint32_t count = 0;
    in.readMapBegin(keyType, valueType, count);
    QList<QPair<QByteArray, QByteArray>> entries;
    for (uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        in.readString(key);
        in.readString(value);
        entries.append({ QByteArray::fromStdString(key), QByteArray::fromStdString(value) });
    }
    return entries;
}

// Declared early because the two writers call each other: the letter E writes whole structs. The
// recursion ends after one level, as the entry struct's own layout has no E.
void writeFilledStruct(TProtocol &out, const QByteArray &layout);

// Every value differs from its field's default, and values differ between fields.
void writeFilledValue(TProtocol &out, char letter, int id)
{
    switch (QChar(letter).toUpper().toLatin1()) {
    case 'S':
        // The non-ASCII bytes show that text passes through unchanged and that lengths count
        // bytes, not characters.
        out.writeString("value " + std::to_string(id) + " \xc3\xa9t\xc3\xa9");
        break;
    case 'B':
        out.writeBool(true);
        break;
    case 'T':
        out.writeBool(false);
        break;
    case 'I':
        // Negative numbers test the sign; id 3, for example, gives -3007.
        out.writeI32(-1000 * id - 7);
        break;
    case 'W':
        // The cast must come before the shift, as shifting a 32-bit int by 40 is undefined. The
        // result needs more than 32 bits, so a field cut to 32 bits would be noticed.
        out.writeI64((int64_t(1) << 40) * id + 5);
        break;
    case 'L':
        // A repeated and an empty element show that the list keeps its order, duplicates and empty
        // strings.
        out.writeListBegin(tt::T_STRING, 3);
        out.writeString("x");
        out.writeString("");
        out.writeString("x");
        out.writeListEnd();
        break;
    case 'J':
        out.writeListBegin(tt::T_I32, 2);
        out.writeI32(3);
        out.writeI32(-4);
        out.writeListEnd();
        break;
    case 'E':
        out.writeListBegin(tt::T_STRUCT, 2);
        writeFilledStruct(out, kindNamed("GetUserThumbnailArgEntry").layout);
        writeFilledStruct(out, kindNamed("GetUserThumbnailArgEntry").layout);
        out.writeListEnd();
        break;
    case 'M':
        // The keys are written in ascending order, "a" before "b" plus the id, because a std::map
        // is written back sorted. In another order the byte comparisons would fail though the
        // content is equal.
        out.writeMapBegin(tt::T_STRING, tt::T_STRING, 2);
        out.writeString("a");
        out.writeString("1");
        out.writeString("b" + std::to_string(id));
        out.writeString("");
        out.writeMapEnd();
        break;
    }
}

// Writes the fields in ascending id order, the position in the layout plus one, as the byte
// comparison with the generated output needs.
void writeFilledStruct(TProtocol &out, const QByteArray &layout)
{
    out.writeStructBegin("Filled");
    for (int i = 0; i < layout.size(); ++i) {
        out.writeFieldBegin("f", wireType(layout[i]), int16_t(i + 1));
        writeFilledValue(out, layout[i], i + 1);
        out.writeFieldEnd();
    }
    out.writeFieldStop();
    out.writeStructEnd();
}

QByteArray filledStream(const QByteArray &layout)
{
    return encoded([&](TProtocol &out) { writeFilledStruct(out, layout); });
}

// Changes the type and the value together, so the field is still well formed and the reader can
// skip it. Strings become an i32 and other types become a string, so the wire type differs from
// the original in each case.
WireField mistyped(const WireField &f)
{
    if (f.type == tt::T_STRING)
        return { f.id, tt::T_I32, encoded([](TProtocol &out) { out.writeI32(7); }) };
    return { f.id, tt::T_STRING, encoded([](TProtocol &out) { out.writeString("wrong"); }) };
}

// A row holds an index into the table, since the entries themselves are not registered as a test
// data type.
void addKindRows()
{
    QTest::addColumn<int>("kind");
    for (int i = 0; i < kinds().size(); ++i)
        QTest::newRow(kinds()[i].name.constData()) << i;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void filledStructSurvivesWriteAndRead_data();
    void filledStructSurvivesWriteAndRead();
    void defaultStructIsWrittenInFull_data();
    void defaultStructIsWrittenInFull();
    void namedDefaultsOnTheWire_data();
    void namedDefaultsOnTheWire();
    void presenceFlagsOfFieldsThatDidNotArrive();
    void lostOrMistypedField_data();
    void lostOrMistypedField();
    void unknownFieldIdsAreSkipped_data();
    void unknownFieldIdsAreSkipped();
    void genericArgumentSkipsFieldFour();
    void duplicateMapKeyKeepsLaterValue_data();
    void duplicateMapKeyKeepsLaterValue();
    void nestingBeyondRecursionLimitFails();
};

void TestSchema::filledStructSurvivesWriteAndRead_data()
{
    addKindRows();
}

void TestSchema::filledStructSurvivesWriteAndRead()
{
    QFETCH(int, kind);
    const SchemaKind &k = kinds()[kind];
    const QByteArray filled = filledStream(k.layout);

    auto first = k.make();
    uint32_t consumed = 0;
    QCOMPARE(readError(*first, filled, &consumed), int(NoError));
    QCOMPARE(consumed, uint32_t(filled.size()));
    // Guards against a read that accepts the bytes but stores nothing: the filled object must
    // differ from a default one.
    QVERIFY(!k.equal(*first, *k.make()));

    uint32_t reported = 0;
    const QByteArray written = writeOf(*first, &reported);
    QCOMPARE(reported, uint32_t(written.size()));
    // The expected bytes come from the hand-written stream, so an error made alike in the
    // generated read and write still shows. Hex makes a mismatch readable.
    QCOMPARE(written.toHex(), filled.toHex());

    auto second = k.make();
    QCOMPARE(readError(*second, written, &consumed), int(NoError));
    QCOMPARE(consumed, uint32_t(written.size()));
    QVERIFY(k.equal(*first, *second));
}

void TestSchema::defaultStructIsWrittenInFull_data()
{
    addKindRows();
}

void TestSchema::defaultStructIsWrittenInFull()
{
    QFETCH(int, kind);
    const SchemaKind &k = kinds()[kind];
    const QVector<WireField> fields = parseFields(writeOf(*k.make()));

    // Fields that are not required must be written as well, even when they were never set. The
    // size is checked first because the loop indexes the layout by field position.
    QCOMPARE(fields.size(), k.layout.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray where = k.name + " field " + QByteArray::number(i + 1);
        QVERIFY2(fields[i].id == i + 1, where);
        QVERIFY2(fields[i].type == wireType(k.layout[i]), where);
        QVERIFY2(wireValue(fields[i]) == defaultOnWire(k.layout[i]), where);
    }
}

void TestSchema::namedDefaultsOnTheWire_data()
{
    QTest::addColumn<QByteArray>("kindName");
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QVariant>("expected");

    // These defaults are written out by hand, next to the ones derived from the layout letters, so
    // that a wrong letter in the table cannot hide a changed default.
    QTest::newRow("remove completely") << QByteArray("RemoveArg") << 8 << QVariant(false);
    QTest::newRow("show error bubble") << QByteArray("RemoveArg") << 9 << QVariant(true);
    QTest::newRow("thumbnail size") << QByteArray("GetUserThumbnailArgEntry") << 3 << QVariant(0);
    QTest::newRow("check cache") << QByteArray("GetUserThumbnailArgEntry") << 4 << QVariant(false);
    QTest::newRow("save path") << QByteArray("GetUserThumbnailArgEntry") << 5
                               << QVariant(QByteArray(""));
    QTest::newRow("create when no exists")
        << QByteArray("OpenVirtualCloudDiskArg") << 5 << QVariant(true);
}

void TestSchema::namedDefaultsOnTheWire()
{
    QFETCH(QByteArray, kindName);
    QFETCH(int, fieldId);
    QFETCH(QVariant, expected);

    const QVector<WireField> fields = parseFields(writeOf(*kindNamed(kindName).make()));
    QVERIFY(fieldId <= fields.size());
    // Default structs are written in full, so field n sits at index n - 1; the id check confirms
    // it before the value is compared.
    QCOMPARE(fields[fieldId - 1].id, int16_t(fieldId));
    QCOMPARE(wireValue(fields[fieldId - 1]), expected);
}

void TestSchema::presenceFlagsOfFieldsThatDidNotArrive()
{
    nubo::RemoveArg built;
    QVERIFY(built.showErrorBubble);
    QVERIFY(!built.removeCompletely);
    // A field with a declared default counts as set from construction, even where that default is
    // false. Fields without a declared default count as set just after they arrive, so __isset
    // does not prove that the sender sent a value.
    QVERIFY(built.__isset.removeCompletely);
    QVERIFY(built.__isset.showErrorBubble);
    QVERIFY(!built.__isset.fileId);
    QVERIFY(!built.__isset.filePath);
    QVERIFY(!built.__isset.extraParam);

    // Only the six required fields arrive.
    const QVector<WireField> all = parseFields(filledStream(kindNamed("RemoveArg").layout));
    nubo::RemoveArg partial;
    // Indexes 0 to 5 are ids 1 to 6, the upper-case part of "SSSSSSsbtsm".
    QCOMPARE(readError(partial, buildStream(all.mid(0, 6))), int(NoError));
    QVERIFY(partial.showErrorBubble);
    QVERIFY(partial.__isset.showErrorBubble);
    QVERIFY(!partial.__isset.fileId);
    QVERIFY(!partial.__isset.extraParam);
    QVERIFY(partial.fileId.empty());

    nubo::RemoveArg full;
    QCOMPARE(readError(full, buildStream(all)), int(NoError));
    // The filled stream carries false for a T field, so this proves that the received value
    // replaced the default of true.
    QVERIFY(!full.showErrorBubble);
    QVERIFY(full.__isset.fileId);
    QVERIFY(full.__isset.extraParam);

    nubo::GetUserThumbnailArgEntry entry;
    QVERIFY(entry.__isset.size && entry.__isset.checkCache && entry.__isset.savePath);
    QVERIFY(!entry.__isset.extraParam);
}

enum Mutation { Dropped, Mistyped };

void TestSchema::lostOrMistypedField_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mutation");
    for (int i = 0; i < kinds().size(); ++i) {
        QTest::newRow((kinds()[i].name + " dropped").constData()) << i << int(Dropped);
        QTest::newRow((kinds()[i].name + " mistyped").constData()) << i << int(Mistyped);
    }
}

// A required field that is absent or of the wrong wire type fails the read; any other field
// is skipped and keeps its default while the rest still arrive.
void TestSchema::lostOrMistypedField()
{
    QFETCH(int, kind);
    QFETCH(int, mutation);
    const SchemaKind &k = kinds()[kind];
    const QVector<WireField> original = parseFields(filledStream(k.layout));
    // Field by field what an untouched object writes; a field that was lost must come back as
    // exactly these bytes.
    const QVector<WireField> defaults = parseFields(writeOf(*k.make()));

    // Damages one field at a time in a fresh copy. With "SSm", losing field 1 or 2 must fail the
    // read, while losing field 3 must leave an empty map and both strings intact.
    for (int i = 0; i < k.layout.size(); ++i) {
        const QByteArray where = k.name + " field " + QByteArray::number(i + 1);
        QVector<WireField> fields = original;
        if (mutation == Dropped)
            fields.remove(i);
        else
            fields[i] = mistyped(fields[i]);

        auto value = k.make();
        const int error = readError(*value, buildStream(fields));
        if (isRequired(k.layout[i])) {
            // A mistyped required field gives the same error as an absent one: it is skipped as
            // unknown data, and the check after the last field finds it missing.
            QVERIFY2(error == TProtocolException::INVALID_DATA, where);
            continue;
        }
        QVERIFY2(error == NoError, where);
        const QVector<WireField> back = parseFields(writeOf(*value));
        QVERIFY2(back.size() == original.size(), where);
        for (int j = 0; j < back.size(); ++j) {
            // Just the damaged field falls back to its default. The others must keep their sent
            // bytes, which also shows that skipping left the reader at the right place.
            const QByteArray &expected = j == i ? defaults[j].value : original[j].value;
            QVERIFY2(back[j].value == expected, where + " / " + QByteArray::number(j + 1));
        }
    }
}

void TestSchema::unknownFieldIdsAreSkipped_data()
{
    addKindRows();
}

void TestSchema::unknownFieldIdsAreSkipped()
{
    QFETCH(int, kind);
    const SchemaKind &k = kinds()[kind];
    const QByteArray filled = filledStream(k.layout);
    // The first id past the schema, the one a newer peer would be likely to use next.
    const int16_t next = int16_t(k.layout.size() + 1);

    QVector<WireField> fields = parseFields(filled);
    // Put in front of the known fields, so the reader meets an unknown id before it has read
    // anything.
    fields.insert(0, { next, tt::T_MAP, encoded([](TProtocol &out) {
                          out.writeMapBegin(tt::T_STRING, tt::T_STRING, 1);
                          out.writeString("k");
                          out.writeString("v");
                          out.writeMapEnd();
                      }) });
    // Index 2 falls right after the first known field. The list inside the struct makes the reader
    // skip nested data, not just a flat value.
    fields.insert(2, { 99, tt::T_STRUCT, encoded([](TProtocol &out) {
                          out.writeStructBegin("Stray");
                          out.writeFieldBegin("s", tt::T_LIST, 1);
                          out.writeListBegin(tt::T_I64, 1);
                          out.writeI64(1);
                          out.writeListEnd();
                          out.writeFieldEnd();
                          out.writeFieldStop();
                          out.writeStructEnd();
                      }) });
    // A negative id and the largest 16-bit id follow at the end, to cover the edges of the id
    // range.
    fields.append({ -3, tt::T_STRING, encoded([](TProtocol &out) { out.writeString("stray"); }) });
    fields.append({ 32767, tt::T_BOOL, encoded([](TProtocol &out) { out.writeBool(true); }) });

    auto value = k.make();
    QCOMPARE(readError(*value, buildStream(fields)), int(NoError));
    // Equal bytes show two things at once: no known field was disturbed, and no stray field was
    // stored and written back.
    QCOMPARE(writeOf(*value).toHex(), filled.toHex());
}

void TestSchema::genericArgumentSkipsFieldFour()
{
    const auto text
        = [](const char *s) { return encoded([s](TProtocol &out) { out.writeString(s); }); };
    const auto oneEntry = [](const char *key, const char *value) {
        return encoded([=](TProtocol &out) {
            out.writeMapBegin(tt::T_STRING, tt::T_STRING, 1);
            out.writeString(key);
            out.writeString(value);
            out.writeMapEnd();
        });
    };
    // Field 4 has the same map type as field 3, so it can be told apart by its id alone. Its entry
    // must not reach argMap, and writing the struct again must give three fields.
    const QVector<WireField> fields = {
        { 1, tt::T_STRING, text("") },
        { 2, tt::T_STRING, text("getNuboVersion") },
        { 3, tt::T_MAP, oneEntry("path", "/a") },
        { 4, tt::T_MAP, oneEntry("extra", "x") },
    };

    nubo::NuboIpcArg arg;
    QCOMPARE(readError(arg, buildStream(fields)), int(NoError));
    QCOMPARE(arg.method, std::string("getNuboVersion"));
    QCOMPARE(arg.argMap.size(), size_t(1));
    QCOMPARE(arg.argMap.at("path"), std::string("/a"));
    QCOMPARE(parseFields(writeOf(arg)).size(), 3);
}

void TestSchema::duplicateMapKeyKeepsLaterValue_data()
{
    QTest::addColumn<QByteArray>("kindName");
    QTest::addColumn<int>("fieldId");
    QTest::newRow("argMap") << QByteArray("NuboIpcArg") << 3;
    QTest::newRow("mapArgs") << QByteArray("NotifyActionsMapArg") << 2;
    QTest::newRow("extraParam") << QByteArray("RemoveArg") << 11;
}

void TestSchema::duplicateMapKeyKeepsLaterValue()
{
    QFETCH(QByteArray, kindName);
    QFETCH(int, fieldId);
    const SchemaKind &k = kindNamed(kindName);

    QVector<WireField> fields = parseFields(filledStream(k.layout));
    // Just the value is replaced; the id and the map type in the header stay. The count of 3
    // includes the repeated key, as it states the entries on the wire.
    fields[fieldId - 1].value = encoded([](TProtocol &out) {
        out.writeMapBegin(tt::T_STRING, tt::T_STRING, 3);
        out.writeString("k");
        out.writeString("first");
        out.writeString("z");
        out.writeString("last");
        out.writeString("k");
        out.writeString("second");
        out.writeMapEnd();
    });

    auto value = k.make();
    QCOMPARE(readError(*value, buildStream(fields)), int(NoError));
    // Two entries remain, in key order: the later value replaced the first one for "k", and "z"
    // follows. Reading the map field from the rewritten stream shows what a receiver would get.
    const QList<QPair<QByteArray, QByteArray>> expected = { { "k", "second" }, { "z", "last" } };
    QCOMPARE(wireMap(parseFields(writeOf(*value))[fieldId - 1]), expected);
}

void TestSchema::nestingBeyondRecursionLimitFails()
{
    nubo::GetUserThumbnailArg arg;
    arg.userId = "u";
    // One default entry is enough to add a second struct level: the argument is level 1 and the
    // entry inside its list is level 2.
    arg.thumbnailItems.resize(1);
    // Written under the default limit, so the reads below get a complete and valid stream and can
    // fail on depth alone.
    const QByteArray bytes = writeOf(arg);

    TBinaryProtocol out(std::make_shared<TMemoryBuffer>());
    out.setRecurisionLimit(1);
    int error = NoError;
    try {
        arg.write(&out);
    } catch (const TProtocolException &e) {
        error = e.getType();
    }
    // The limit holds for writing too: with 1 allowed, the outer struct passes and the entry
    // inside it is refused.
    QCOMPARE(error, int(TProtocolException::DEPTH_LIMIT));

    TBinaryProtocol in(bufferOf(bytes));
    in.setRecurisionLimit(1);
    nubo::GetUserThumbnailArg back;
    error = NoError;
    try {
        back.read(&in);
    } catch (const TProtocolException &e) {
        error = e.getType();
    }
    QCOMPARE(error, int(TProtocolException::DEPTH_LIMIT));

    // With a limit of 2 the same bytes are read to the end, so the failures above came from the
    // depth and not from the data. back still holds what the failed read left, and a complete read
    // must bring it to equality with arg.
    TBinaryProtocol roomy(bufferOf(bytes));
    roomy.setRecurisionLimit(2);
    QCOMPARE(back.read(&roomy), uint32_t(bytes.size()));
    QVERIFY(back == arg);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
