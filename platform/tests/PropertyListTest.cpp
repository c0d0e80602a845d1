/*
 * Checks that property lists are read and written without loss in XML and binary form, and that
 * malformed, oversized or self-multiplying input is refused with a definite error code. Helpers at
 * the top assemble binary lists object by object, build nested input, and compare trees by value
 * and by type. Most tests are tables: each row's bytes go through PropertyList::read, and the
 * outcome is compared with a value or with InvalidData or TooLarge. Others write a value, read it
 * back and compare trees or bytes. Tests on sample files depend on a shared folder that may be
 * absent.
 */
#include "platform/PropertyList.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPoint>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringEncoder>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

using purgo::platform::Error;
using purgo::platform::PlistUid;
using purgo::platform::PropertyList;
using Format = PropertyList::Format;

namespace {

const Format bothFormats[] = {Format::Xml, Format::Binary};

const char *formatName(Format f)
{
    return f == Format::Xml ? "xml" : "binary";
}

QDateTime utc(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
}

/// A binary property list written by hand: `objects` are the encoded objects in order, refs
/// and offsets are 4 bytes wide, the first object is the top.
QByteArray binaryPlist(const QList<QByteArray> &objects)
{
    // The header is 8 bytes long, so the first object is at offset 8.
    QByteArray out("bplist00");
    QList<quint32> offsets;
    for (const QByteArray &object : objects) {
        // The offset is taken before the object is appended and counts from the start of the
        // header. The position in the list is the index by which ref() names the object.
        offsets.append(quint32(out.size()));
        out += object;
    }
    const quint64 tableOffset = quint64(out.size());
    // Numbers in the format are stored with the highest byte first: 258 in four bytes is 00 00 01
    // 02.
    auto appendBigEndian = [&out](quint64 value, int size) {
        for (int i = size - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    for (quint32 offset : offsets)
        appendBigEndian(offset, 4);
    // The trailer is always 32 bytes at the very end: six zero bytes, the two widths, then object
    // count, top index and table offset with 8 bytes each. A reader starts from there, so nothing
    // may be appended after it.
    out.append(QByteArray(6, '\0'));
    out.append(char(4)); // offset size
    out.append(char(4)); // reference size
    appendBigEndian(quint64(objects.size()), 8);
    appendBigEndian(0, 8);
    appendBigEndian(tableOffset, 8);
    return out;
}

// The width of four bytes must agree with the reference size that binaryPlist writes into the
// trailer.
QByteArray ref(quint32 index)
{
    QByteArray r(4, '\0');
    for (int i = 0; i < 4; ++i)
        r[i] = char((index >> (8 * (3 - i))) & 0xFF);
    return r;
}

/// `depth` arrays, each holding the next one.
QByteArray nestedBinary(int depth)
{
    // In a marker byte the high half is the type and the low half the count: 0xA1 is an array of
    // one, 0xA0 an empty array. A depth of 3 gives A1 pointing to 1, A1 pointing to 2, then A0, so
    // the innermost empty array counts as a level.
    QList<QByteArray> objects;
    objects.reserve(depth);
    for (int i = 0; i < depth - 1; ++i)
        objects.append(QByteArray(1, char(0xA1)) + ref(quint32(i + 1)));
    objects.append(QByteArray(1, char(0xA0)));
    return binaryPlist(objects);
}

// The XML counterpart of nestedBinary, counted the same way with the empty innermost array as a
// level, so both can be tested against the same limit.
QByteArray nestedXml(int depth)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");
    // Each level takes 15 bytes, 7 for the opening tag and 8 for the closing one.
    out.reserve(out.size() + depth * 15 + 20);
    for (int i = 0; i < depth; ++i)
        out += "<array>";
    for (int i = 0; i < depth; ++i)
        out += "</array>";
    out += "</plist>";
    return out;
}

QVariantMap sampleValue()
{
    QVariantMap inner{
        {QStringLiteral("empty map"), QVariantMap()},
        {QStringLiteral("empty list"), QVariantList()},
        {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), QVariantList{true, false}}},
    };
    // The values sit where a type or a bit could slip. 3.0 has to come back as a real and not as
    // the integer 3, and the largest unsigned value fits no signed type. The data starts with a
    // NUL, hence its explicit length of 9. The first date has 123 ms, which XML cannot hold.
    return {
        {QStringLiteral("string"), QStringLiteral("Grüße \"quoted\" <tag> & $HOME `cmd` \\ \n line")},
        {QStringLiteral("empty string"), QString(QLatin1String(""))},
        {QStringLiteral("emoji 😀 key"), QStringLiteral("日本語")},
        {QStringLiteral("zero"), qint64(0)},
        {QStringLiteral("negative"), qint64(-42)},
        {QStringLiteral("min"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("max"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("huge unsigned"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("negative real"), -1.5e-300},
        {QStringLiteral("whole real"), 3.0},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("date"), utc(1700000000123)},
        {QStringLiteral("date before 2001"), utc(qint64(-86400000) * 365 - 1234)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xFF bytes", 9)},
        {QStringLiteral("empty data"), QByteArray()},
        {QStringLiteral("uid"), QVariant::fromValue(PlistUid{7})},
        {QStringLiteral("nested"), inner},
    };
}

/// Compares recursively and reports the path of the first difference, including types.
/// XML keeps dates to the second only (`wholeSecondDates`).
void expectSameTree(const QVariant &expected, const QVariant &actual, bool wholeSecondDates = false,
                    const QString &path = QStringLiteral("/"))
{
    SCOPED_TRACE(path.toStdString());
    // Types are compared before values because QVariant treats numbers of different types as
    // equal: an integer 3 would pass for a real 3.0. A failed ASSERT leaves only this call, and
    // the callers go on with the next item.
    ASSERT_EQ(QString::fromLatin1(expected.typeName()), QString::fromLatin1(actual.typeName()));
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap e = expected.toMap();
        const QVariantMap a = actual.toMap();
        // Equal key sets come first; otherwise a.value() would quietly supply an invalid variant
        // for a missing key.
        ASSERT_EQ(e.keys(), a.keys());
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            expectSameTree(it.value(), a.value(it.key()), wholeSecondDates, path + it.key() + QLatin1Char('/'));
    } else if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList e = expected.toList();
        const QVariantList a = actual.toList();
        // Equal lengths keep a[i] in range in the loop below.
        ASSERT_EQ(e.size(), a.size());
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSameTree(e[i], a[i], wholeSecondDates, path + QString::number(i) + QLatin1Char('/'));
    } else if (wholeSecondDates && expected.typeId() == QMetaType::QDateTime) {
        // Any difference under a second passes, in either direction, so it does not matter whether
        // the fraction was cut or rounded: 1700000000123 may come back as 1700000000000.
        EXPECT_LT(std::abs(expected.toDateTime().msecsTo(actual.toDateTime())), 1000);
    } else {
        EXPECT_EQ(expected, actual);
    }
}

/// The list read as `expected`, or, with an invalid `expected`, refused as InvalidData.
void expectXmlReadAs(const QByteArray &xml, const QVariant &expected)
{
    auto result = PropertyList::read(xml);
    // An invalid QVariant is never a value a list can hold, so the tables can use it to mark the
    // rows that must be refused.
    if (expected.isValid()) {
        ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
        EXPECT_EQ(*result, expected);
    } else {
        // The streamed text is evaluated only when the assertion fails, and that is just when
        // there is a value to show.
        ASSERT_FALSE(result.ok()) << "read as " << result->toString().toStdString();
        EXPECT_EQ(result.error().code(), Error::InvalidData);
    }
}

// Files come folder by folder and sorted by name. A folder that does not exist adds nothing, so
// callers have to check the count themselves.
QStringList samplePlists()
{
    QStringList files;
    const QString root = purgo::test::samplesDir();
    for (const char *folder : {"info-plists", "dock-plists", "launchd", "login-items", "preferences"}) {
        const QDir dir(root + QLatin1Char('/') + QLatin1String(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            files.append(dir.filePath(name));
    }
    return files;
}

/// A text that names every value and its type exactly (keys in order, reals to the last bit,
/// dates to the millisecond), for telling whether two readers give the same tree.
void appendCanonical(const QVariant &value, QByteArray &out)
{
    // Each type has its own letter, and texts and containers are preceded by their length, so no
    // content can imitate another structure. The list of 1 and "ab" becomes "[2:i1;s2'ab]"; the
    // integer 3 is "i3;" while the real 3.0 is "r3;". The recorded digests depend on this exact
    // text, so changing any part of it makes them all useless.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += "{" + QByteArray::number(map.size()) + ":";
        // QVariantMap iterates in key order, so the text does not depend on the order in which a
        // reader inserted the entries.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QByteArray key = it.key().toUtf8();
            out += QByteArray::number(key.size()) + "'" + key + "=";
            appendCanonical(it.value(), out);
        }
        out += "}";
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out += "[" + QByteArray::number(list.size()) + ":";
        for (const QVariant &item : list)
            appendCanonical(item, out);
        out += "]";
        return;
    }
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        out += "s" + QByteArray::number(text.size()) + "'" + text;
        return;
    }
    case QMetaType::QByteArray:
        out += "d" + value.toByteArray().toHex() + ";";
        return;
    case QMetaType::LongLong:
        out += "i" + QByteArray::number(value.toLongLong()) + ";";
        return;
    case QMetaType::ULongLong:
        out += "u" + QByteArray::number(value.toULongLong()) + ";";
        return;
    case QMetaType::Double:
        // Seventeen significant digits are enough to tell any two different doubles apart.
        out += "r" + QByteArray::number(value.toDouble(), 'g', 17) + ";";
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "T" : "F";
        return;
    case QMetaType::QDateTime:
        out += "t" + QByteArray::number(value.toDateTime().toMSecsSinceEpoch()) + ";";
        return;
    default:
        // The id of this type is assigned while the program runs, so it cannot be a case label and
        // is compared here.
        if (value.typeId() == QMetaType::fromType<PlistUid>().id()) {
            out += "U" + QByteArray::number(value.value<PlistUid>().value) + ";";
            return;
        }
        // An unforeseen type leaves its name in the text, so it changes the digest instead of
        // vanishing from it.
        out += QByteArray("?") + value.typeName() + ";";
        return;
    }
}

QByteArray canonicalDigest(const QVariant &value)
{
    QByteArray text;
    appendCanonical(value, text);
    // The first 32 hex digits, half of the SHA-256, are kept; the recorded digests have the same
    // length.
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32);
}

} // namespace

TEST(PropertyListTest, RoundTripsEveryTypeInBothFormats)
{
    const QVariantMap value = sampleValue();
    for (Format format : bothFormats) {
        SCOPED_TRACE(formatName(format));
        auto bytes = PropertyList::write(value, format);
        ASSERT_TRUE(bytes.ok()) << bytes.error().toString().toStdString();
        EXPECT_EQ(PropertyList::detectFormat(*bytes), format);
        // Starts as the opposite format, so the check after reading proves that read() set it.
        Format detected = format == Format::Xml ? Format::Binary : Format::Xml;
        auto back = PropertyList::read(*bytes, &detected);
        ASSERT_TRUE(back.ok()) << back.error().toString().toStdString();
        EXPECT_EQ(detected, format);
        // Dates are compared to the millisecond for the binary form and to the second for XML.
        expectSameTree(value, *back, format == Format::Xml);
    }
}

TEST(PropertyListTest, OutputIsByteStable)
{
    const QVariantMap value = sampleValue();
    // A hash iterates in no dependable order. Getting the same bytes from it as from the sorted
    // map shows that the writer puts the keys in order itself.
    QVariantHash asHash;
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        asHash.insert(it.key(), it.value());
    for (Format format : bothFormats) {
        SCOPED_TRACE(formatName(format));
        const QByteArray first = PropertyList::write(value, format).value();
        // Writing what was read must reproduce the first output. For XML the fraction of the date
        // is already gone from the first output, so it makes no difference here.
        const QByteArray again = PropertyList::write(PropertyList::read(first).value(), format).value();
        EXPECT_EQ(first, again);
        EXPECT_EQ(first, PropertyList::write(asHash, format).value());
    }
}

TEST(PropertyListTest, ReadsXmlDetails)
{
    // The literal starts with the UTF-8 byte-order mark and a public DOCTYPE; neither may keep the
    // list from being read.
    const QByteArray xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\"><dict>"
                           "<key>neg</key><integer>-5</integer>"
                           "<key>big</key><integer>18446744073709551615</integer>"
                           "<key>uid</key><dict><key>CF$UID</key><integer>3</integer></dict>"
                           "<key>date</key><date>2001-01-01T00:00:10Z</date>"
                           "<key>data</key><data>AAEC</data>"
                           "<key>var</key><string>$(PRODUCT_BUNDLE_IDENTIFIER)</string>"
                           "</dict></plist>";
    auto dict = PropertyList::readDictionary(xml);
    ASSERT_TRUE(dict.ok()) << dict.error().toString().toStdString();
    // The "big" number exceeds the signed range and so becomes quint64. A dictionary whose sole
    // key is CF$UID turns into a PlistUid. 978307210000 is the start of 2001, 978307200 seconds
    // after the epoch, plus 10 seconds. The base64 text AAEC is the bytes 0, 1, 2, and the build
    // variable stays as plain text.
    expectSameTree(QVariantMap{
                       {QStringLiteral("neg"), qint64(-5)},
                       {QStringLiteral("big"), std::numeric_limits<quint64>::max()},
                       {QStringLiteral("uid"), QVariant::fromValue(PlistUid{3})},
                       {QStringLiteral("date"), utc(978307210000)},
                       {QStringLiteral("data"), QByteArray("\x00\x01\x02", 3)},
                       {QStringLiteral("var"), QStringLiteral("$(PRODUCT_BUNDLE_IDENTIFIER)")},
                   },
                   *dict);
}

TEST(PropertyListTest, ReadsWhatHandWrittenFilesPutBeforeTheDeclaration)
{
    // A launchd job written by hand: a comment, blank lines or a byte-order mark before the XML
    // declaration. The platform's reader takes them; anything else before the markup is no list.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict><key>Label</key><string>com.example.job</string></dict></plist>\n";
    // Over 4096 bytes, so a detection that judged by the first 4 KiB alone would see nothing but
    // the comment.
    const QByteArray longComment = "<!--" + QByteArray(5000, 'x') + "-->\n";
    struct Case
    {
        const char *name;
        QByteArray prefix;
        bool accepted;
    };
    const Case cases[] = {
        {"comment", "<!-- written by hand -->\n", true},
        {"blank lines", "\n\n  \t\n", true},
        {"byte-order mark, comment", "\xEF\xBB\xBF<!-- a -->", true},
        {"two comments and blank lines", "\n<!-- a -->\n\n<!-- b\n - c -->\n", true},
        {"a comment longer than a first glance", longComment, true},
        {"unterminated comment", "<!-- never ends\n", false},
        {"text", "Label = x\n", false},
        {"text after a comment", "<!-- a --> x", false},
        {"an HTML page", "<!-- a --><html>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The HTML row gets no body; with one, a valid list would follow the foreign tag. The
        // comparison goes by text, as QByteArrayView does, and not by pointer.
        const QByteArray data = c.prefix + (QByteArrayView(c.name) == "an HTML page" ? QByteArray() : body);
        // Detection and reading have to agree: input that is refused must not be reported as
        // having a format either.
        EXPECT_EQ(PropertyList::detectFormat(data).has_value(), c.accepted);
        const auto dict = PropertyList::readDictionary(data);
        // The error is asked for only when there is one, since the message may also be built for a
        // list that was read against expectation.
        ASSERT_EQ(dict.ok(), c.accepted) << (dict.ok() ? "" : dict.error().toString().toStdString());
        if (c.accepted)
            EXPECT_EQ(dict->value(QStringLiteral("Label")).toString(), QStringLiteral("com.example.job"));
    }
    // The same in UTF-16: the byte-order mark tells the encoding and stays in front.
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    // The encoder adds no byte-order mark of its own by default, so it is put in front by hand.
    // The declaration is changed to UTF-16 as well, so that it does not contradict the bytes.
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(encoder.encode(QStringLiteral("<!-- a -->\n") +
                                                                                QString::fromUtf8(body).replace(QLatin1String("UTF-8"), QLatin1String("UTF-16"))));
    const auto dict = PropertyList::readDictionary(utf16);
    ASSERT_TRUE(dict.ok()) << dict.error().toString().toStdString();
    EXPECT_EQ(dict->value(QStringLiteral("Label")).toString(), QStringLiteral("com.example.job"));
}

TEST(PropertyListTest, RejectsDeepNestingBeforeParsing)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        bool ok;
    };
    // The limit is inclusive and the same for both formats: MaxDepth levels are read, one more is
    // refused. At 100,000 levels a reader that recursed for each level without a limit could run
    // out of stack, so those rows test more than the error code.
    const Case cases[] = {
        {"xml 100000 deep", nestedXml(100000), false},
        {"binary 100000 deep", nestedBinary(100000), false},
        {"xml at the limit", nestedXml(PropertyList::MaxDepth), true},
        {"binary at the limit", nestedBinary(PropertyList::MaxDepth), true},
        {"xml one past the limit", nestedXml(PropertyList::MaxDepth + 1), false},
        {"binary one past the limit", nestedBinary(PropertyList::MaxDepth + 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = PropertyList::read(c.data);
        EXPECT_EQ(result.ok(), c.ok);
        if (!result.ok()) {
            EXPECT_EQ(result.error().domain(), Error::PlatformDomain);
            EXPECT_EQ(result.error().code(), Error::InvalidData);
        }
    }
    // Writing refuses a value too deep for the reader to take back.
    QVariant deep = QVariantList();
    // Each round wraps the value in one more list, so with the initial empty one there are
    // MaxDepth + 6 levels.
    for (int i = 0; i < PropertyList::MaxDepth + 5; ++i)
        deep = QVariantList{deep};
    EXPECT_FALSE(PropertyList::write(deep, Format::Binary).ok());
}

TEST(PropertyListTest, RejectsHostileBinaryStructure)
{
    const QByteArray trueObject(1, char(0x09));
    // 0x51 marks an ASCII string of one character; 0x09 above is the object for true.
    const QByteArray stringA = QByteArray(1, char(0x51)) + "a";
    struct Case
    {
        const char *name;
        QByteArray data;
        int code;
    };
    QList<QByteArray> sharedChain; // each array holds the next one twice: 2^40 copies when expanded
    // Forty arrays of nine bytes and one small object make a tiny file, yet following each
    // reference would visit 2^40 leaves. A plain check for cycles does not catch it, because no
    // array contains itself.
    for (int i = 0; i < 40; ++i)
        sharedChain.append(QByteArray(1, char(0xA2)) + ref(quint32(i + 1)) + ref(quint32(i + 1)));
    sharedChain.append(trueObject);
    QByteArray badTop = binaryPlist({trueObject});
    // The last 8 bytes are the table offset, so the ninth from the end is the lowest byte of the
    // top object's index.
    badTop[badTop.size() - 9] = char(5); // top object 5 of 1
    // A dictionary (0xD1) lists its key references before its values. 0x5E promises 14 characters
    // where 2 follow, so reading on would take the offset table for text. 0xAF with 0x13 gives the
    // count as an 8-byte number, 2^63 - 1, which overflows 64 bits once multiplied by the
    // reference width of 4. The last row breaks no rule of the format and is refused for what it
    // expands to, hence its different code.
    const Case cases[] = {
        {"array holding itself", binaryPlist({QByteArray(1, char(0xA1)) + ref(0)}), Error::InvalidData},
        {"two arrays in a cycle",
         binaryPlist({QByteArray(1, char(0xA1)) + ref(1), QByteArray(1, char(0xA1)) + ref(0)}),
         Error::InvalidData},
        {"reference out of range", binaryPlist({QByteArray(1, char(0xA1)) + ref(9)}), Error::InvalidData},
        {"dictionary key not a string",
         binaryPlist({QByteArray(1, char(0xD1)) + ref(1) + ref(1), trueObject}), Error::InvalidData},
        {"string longer than the data", binaryPlist({QByteArray(1, char(0x5E)) + "ab"}), Error::InvalidData},
        {"huge extended count",
         binaryPlist({QByteArray(1, char(0xAF)) + QByteArray("\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9)}),
         Error::InvalidData},
        {"top object out of range", badTop, Error::InvalidData},
        {"NUL in an ASCII key", binaryPlist({QByteArray(1, char(0xD1)) + ref(1) + ref(2), QByteArray("\x53\x61\x00\x62", 4), trueObject}),
         Error::InvalidData},
        {"NUL in a UTF-16 key",
         binaryPlist({QByteArray(1, char(0xD1)) + ref(1) + ref(2), QByteArray("\x62\x00\x61\x00\x00", 5), trueObject}),
         Error::InvalidData},
        {"exponential sharing", binaryPlist(sharedChain), Error::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = PropertyList::read(c.data);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), c.code) << result.error().toString().toStdString();
    }
    // Sharing that stays small is fine: a dictionary whose values are all one string.
    auto shared = PropertyList::read(
        binaryPlist({QByteArray(1, char(0xD2)) + ref(1) + ref(2) + ref(1) + ref(1), stringA,
                     QByteArray(1, char(0x51)) + "b"}));
    // The dictionary names keys 1 and 2 and then value 1 twice, so object 1 serves both as a key
    // and as both values: a and b each map to "a".
    ASSERT_TRUE(shared.ok());
    EXPECT_EQ(shared->toMap(), (QVariantMap{{QStringLiteral("a"), QStringLiteral("a")},
                                            {QStringLiteral("b"), QStringLiteral("a")}}));
}

TEST(PropertyListTest, TruncatedAndGarbageInputFailsCleanly)
{
    const QVariantMap small{{QStringLiteral("name"), QStringLiteral("Ünïcode")},
                            {QStringLiteral("list"), QVariantList{qint64(1), 2.5, true, QByteArray("xyz")}},
                            {QStringLiteral("when"), utc(1600000000000)}};
    for (Format format : bothFormats) {
        SCOPED_TRACE(formatName(format));
        const QByteArray full = PropertyList::write(small, format).value();
        // Each proper prefix must fail. A shortened binary list has lost the end of its trailer,
        // so the last 32 bytes no longer describe the objects.
        for (qsizetype length = 0; length < full.size(); ++length) {
            // An XML prefix that ends after "</plist>" minus trailing white space is still whole.
            if (format == Format::Xml && full.left(length).trimmed() == full.trimmed())
                continue;
            EXPECT_FALSE(PropertyList::read(full.left(length)).ok()) << "prefix length " << length;
        }
        // Flipped bytes must never crash; the result may be an error or some value.
        QRandomGenerator random(42);
        // The seed is fixed, so a failing round comes back in the next run.
        for (int round = 0; round < 3000; ++round) {
            QByteArray mutated = full;
            // One to four bytes are replaced per round, since bounded(4) gives 0 to 3.
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                mutated[qsizetype(random.bounded(quint32(mutated.size())))] = char(random.bounded(256));
            (void)PropertyList::read(mutated);
        }
    }
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        QByteArray noise(qsizetype(random.bounded(200)), Qt::Uninitialized);
        for (char &c : noise)
            c = char(random.bounded(256));
        // Every second round gets the binary header; without it noise would hardly ever get past
        // the detection of the format.
        if (round % 2)
            noise.prepend("bplist00");
        (void)PropertyList::read(noise);
    }
    // Among these are an empty input, the old brace style of list, an XML list cut short, and a
    // binary header with no trailer behind it.
    for (const QByteArray &garbage : {QByteArray(), QByteArray("hello"), QByteArray("{ a = b; }"),
                                      QByteArray("<plist><dict><key>a</key>"), QByteArray("<html></html>"),
                                      QByteArray("bplist00")}) {
        auto result = PropertyList::read(garbage);
        ASSERT_FALSE(result.ok()) << garbage.constData();
        EXPECT_EQ(result.error().code(), Error::InvalidData);
    }
}

TEST(PropertyListTest, OddXmlNeverCrashes)
{
    // Well-formed XML that is a strange property list: each must give an error or a value.
    const char *bodies[] = {
        "<integer></integer>", "<integer>abc</integer>", "<integer>99999999999999999999999</integer>",
        "<real>x</real>", "<real></real>", "<date>garbage</date>", "<date></date>", "<data>!!!</data>",
        "<data>QUJD=extra</data>", "<key>lonely</key>", "<dict><string>no key</string></dict>",
        "<dict><key>a</key></dict>", "<dict><key>a</key><key>b</key></dict>", "<unknown/>", "",
        "<true>text</true>", "<array><dict/><array/><string/></array>", "<string>a&#x1F600;b&amp;</string>",
        "<dict><key>CF$UID</key><integer>-1</integer></dict>", "<dict><key>CF$UID</key><string>1</string></dict>",
        "<string attr=\"x\">v</string>", "<plist><string>inner</string></plist>", "<string>x</string><string>y</string>",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + body + "</plist>";
        auto result = PropertyList::read(xml);
        // Either outcome passes here, but an error must be InvalidData. XmlValuesReadStrictly
        // settles which of these forms are values.
        if (!result.ok()) {
            EXPECT_EQ(result.error().code(), Error::InvalidData);
        }
    }
    // Characters XML forbids are refused before the parser sees them.
    static const char rawNul[] = "<plist><dict><key>a\0b</key><true/></dict></plist>";
    // The NUL comes once as a character reference and once as a raw byte. The second needs an
    // explicit length, since a plain C string would end at it; sizeof less one leaves off the
    // terminator.
    for (const QByteArray &xml : {QByteArray("<plist><dict><key>a&#0;b</key><true/></dict></plist>"),
                                  QByteArray(rawNul, sizeof rawNul - 1)}) {
        EXPECT_FALSE(PropertyList::read(xml).ok());
    }
}

TEST(PropertyListTest, RejectsOversizedInput)
{
    // One byte more than the limit allows. The header, put over the first 8 blanks, keeps the size
    // and makes the data pass as binary, so TooLarge shows that the size is judged before the
    // structure.
    QByteArray big(PropertyList::MaxInputSize + 1, ' ');
    big.replace(0, 8, "bplist00");
    auto result = PropertyList::read(big);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), Error::TooLarge);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.plist"));
    {
        // The inner block closes the file before it is read back by path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file by resize gives it the size without writing any content.
        ASSERT_TRUE(file.resize(PropertyList::MaxInputSize + 1));
    }
    auto fromFile = PropertyList::readFile(path);
    ASSERT_FALSE(fromFile.ok());
    EXPECT_EQ(fromFile.error().code(), Error::TooLarge);
}

TEST(PropertyListTest, FifoOrDeviceInPlaceOfAFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    // Starts with a different error, so the check for InvalidData below fails if the reading never
    // took place.
    purgo::platform::Result<QVariantMap> fromFifo = Error::platform(Error::IoError, QStringLiteral("not read"));
    // Opening a FIFO for reading normally waits until a writer turns up, which would hang the
    // program on a planted or stray one.
    EXPECT_TRUE(purgo::test::returnsWithoutWaitingOnFifo(dir.filePath(QStringLiteral("Extensions.plist")), [&] {
        fromFifo = PropertyList::readDictionaryFile(dir.filePath(QStringLiteral("Extensions.plist")));
    }));
    ASSERT_FALSE(fromFifo.ok());
    EXPECT_EQ(fromFifo.error().code(), Error::InvalidData) << fromFifo.error().message().toStdString();
    // This device never reaches an end, so a reader that read until the end of the file would not
    // return.
    const auto device = PropertyList::readFile(QStringLiteral("/dev/zero"));
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error().code(), Error::InvalidData);
}

TEST(PropertyListTest, ReadsRealSamples)
{
    PURGO_REQUIRE_SAMPLES();
    const QStringList files = samplePlists();
    // A lower bound, so that a folder that is nearly empty does not let the loop pass without
    // testing much.
    ASSERT_GE(files.size(), 20);
    int binaries = 0;
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        Format format = Format::Xml;
        auto value = PropertyList::readFile(path, &format);
        ASSERT_TRUE(value.ok()) << value.error().toString().toStdString();
        // Counts the binary files, the comparison adding 1 or 0; the total is checked after the
        // loop so that both readers are known to have met real input.
        binaries += format == Format::Binary;
        EXPECT_TRUE(value->typeId() == QMetaType::QVariantMap || value->typeId() == QMetaType::QVariantList);
        for (Format out : bothFormats) {
            // Each sample is written in both formats, whichever it came in, so conversion between
            // the two is covered too.
            const QByteArray written = PropertyList::write(*value, out).value();
            auto again = PropertyList::read(written);
            ASSERT_TRUE(again.ok());
            expectSameTree(*value, *again, out == Format::Xml);
            // Writing the tree that was read back must give the same bytes, on real content and
            // not just on the made-up sample value.
            EXPECT_EQ(PropertyList::write(*again, out).value(), written);
        }
    }
    EXPECT_GE(binaries, 5);

    const QString dir = purgo::test::samplesDir();
    auto fmdb = PropertyList::readDictionaryFile(dir + QStringLiteral("/info-plists/binary-FMDB.framework-Info.plist"));
    ASSERT_TRUE(fmdb.ok());
    EXPECT_EQ(fmdb->value(QStringLiteral("CFBundleIdentifier")), QVariant(QStringLiteral("org.cocoapods.FMDB")));
    EXPECT_EQ(fmdb->value(QStringLiteral("UIDeviceFamily")), QVariant(QVariantList{qint64(1), qint64(2)}));

    auto dock = PropertyList::readDictionaryFile(dir + QStringLiteral("/dock-plists/kylejs-work.com.apple.dock.plist"));
    ASSERT_TRUE(dock.ok());
    const QVariantList apps = dock->value(QStringLiteral("persistent-apps")).toList();
    // The lines below take the first entry, so the count has to be right before they run.
    ASSERT_EQ(apps.size(), 11);
    const QVariantMap tile = apps.first().toMap().value(QStringLiteral("tile-data")).toMap();
    EXPECT_EQ(tile.value(QStringLiteral("file-data")).toMap().value(QStringLiteral("_CFURLStringType")),
              QVariant(qint64(15)));
    EXPECT_EQ(tile.value(QStringLiteral("book")).typeId(), QMetaType::QByteArray);

    // A top-level array is not a dictionary.
    auto notDict = PropertyList::readDictionaryFile(dir + QStringLiteral("/dock-plists/evgkirov-persistent-apps.xml.plist"));
    // The file is a sound list, but its root is an array; readDictionaryFile reports that with the
    // same code as malformed input.
    ASSERT_FALSE(notDict.ok());
    EXPECT_EQ(notDict.error().code(), Error::InvalidData);
}

TEST(PropertyListTest, WritesFilesAtomically)
{
    QTemporaryDir dir;
    // Neither parent folder exists yet, so writeFile has to create them.
    const QString path = dir.filePath(QStringLiteral("new folder/sub/com.example.test.plist"));
    const QVariantMap value{{QStringLiteral("a"), qint64(1)}};
    ASSERT_TRUE(PropertyList::writeFile(path, value, Format::Binary).ok());
    Format format = Format::Xml;
    EXPECT_EQ(PropertyList::readDictionaryFile(path, &format).value(), value);
    EXPECT_EQ(format, Format::Binary);

    // A value that cannot be written leaves the old file as it was, with no temporary left over.
    const QByteArray before = purgo::test::readFile(path);
    // A QPoint can be stored in a QVariant but has no counterpart in a property list, which makes
    // the write fail after the file already exists.
    auto failed = PropertyList::writeFile(path, QVariantMap{{QStringLiteral("bad"), QVariant::fromValue(QPoint(1, 2))}},
                                          Format::Binary);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code(), Error::InvalidData);
    EXPECT_EQ(purgo::test::readFile(path), before);
    // Hidden files are listed as well, since a temporary file left behind might have a name
    // starting with a dot.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("com.example.test.plist")});

    // Values the file could not give back are refused rather than written cut or unreadable.
    const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const QString withControl = QStringLiteral("a\x01b");
    // An invalid value, a foreign type, an invalid date, and a NUL in a string or in a key are
    // refused in both formats. The NUL matches the reader's side, where a key containing one is
    // refused.
    for (const QVariant &unwritable : {QVariant(), QVariant::fromValue(QPoint(1, 2)), QVariant(QDateTime()), QVariant(withNul),
                                       QVariant(QVariantMap{{withNul, true}})}) {
        EXPECT_FALSE(PropertyList::write(unwritable, Format::Xml).ok());
        EXPECT_FALSE(PropertyList::write(unwritable, Format::Binary).ok());
    }
    // XML 1.0 has no way to express most control characters, not even as a reference, so the XML
    // writer must refuse. The binary form stores characters by count and gives this one back.
    EXPECT_FALSE(PropertyList::write(QVariantMap{{withControl, true}}, Format::Xml).ok());
    auto binaryControl = PropertyList::write(QVariantList{withControl}, Format::Binary);
    ASSERT_TRUE(binaryControl.ok());
    EXPECT_EQ(PropertyList::read(*binaryControl).value(), QVariant(QVariantList{withControl}));

    auto missing = PropertyList::readFile(dir.filePath(QStringLiteral("missing.plist")));
    ASSERT_FALSE(missing.ok());
    // A missing file has its own code, so a caller can tell "no settings yet" from a damaged list.
    EXPECT_EQ(missing.error().code(), Error::NotFound);
}

// Every property list among the shared samples and the project's own files reads to exactly the
// tree it read to when libplist parsed both formats (the digests of the trees were taken then).
TEST(PropertyListTest, SamplesReadToTheirRecordedTrees)
{
    struct Expected
    {
        const char *path; // below the samples folder, or "project:" and a path in the tree
        const char *digest;
    };
    // The digests are those of canonicalDigest over the whole tree, so a single changed type, key
    // or bit in a sample's reading shows here.
    const Expected expected[] = {
        {"browsers/safari/userscripts-app-extension-Info.plist", "98109dbcbc53a96c2046875241d3e29b"},
        {"browsers/safari/userscripts-legacy-safariextension-Info.plist", "ffacb6ccd2f3fe91fc781aa54dc6252e"},
        {"browsers/safari/userscripts-web-extension-Info.plist", "5fdcafe7d1b9c9ac71b23e3735e06b67"},
        {"dock-plists/evgkirov-persistent-apps.xml.plist", "dcef6d04ff750e374d8218a61af6a604"},
        {"dock-plists/fonimus.com.apple.dock.plist", "b05cbc260698ad3901433a8527d95c22"},
        {"dock-plists/kylejs-work.com.apple.dock.plist", "e58d14ee62cafdde6126dfeee3e71c5d"},
        {"dock-plists/surminus-2018.com.apple.dock.plist", "5265ba4e2fd7a35a65be6b5655725280"},
        {"dock-plists/uloco.com.apple.dock.plist", "8f88afc721caa3c6072e52f1c2c0637e"},
        {"info-plists/binary-FMDB.framework-Info.plist", "65bc9d6549a16afd6bbcedee16d0ef69"},
        {"info-plists/binary-NotificationService.appex-Info.plist", "3e66d8aac12917711bc0925dae3512dc"},
        {"info-plists/built-sparkle-Updater.app-Info.plist", "dc7236906b461158fd04f1dc3cc12af7"},
        {"info-plists/coteditor-Info.plist", "580aee301e7c1055b2650d6b2a493da0"},
        {"info-plists/maccy-Info.plist", "cf02b7aab6b24411e57a5fec07aa5590"},
        {"info-plists/monitorcontrol-helper-Info.plist", "c8a27b4b042e2aa3e1f72dd1e073f365"},
        {"info-plists/osquery-test_info.PhotoBooth.Info.plist", "c0d45b16f713924911f5f00f8bbc9757"},
        {"launchd/com.googlecode.munki.ManagedSoftwareCenter.plist", "51e52504b840ed84387849c14582726b"},
        {"launchd/com.googlecode.munki.managedsoftwareupdate-check.plist", "659160ca228cd2009132f040ea21c2d4"},
        {"launchd/io.osquery.agent.plist", "9ef0f279ad0722470b4db0d662fe18ed"},
        {"launchd/org.pqrs.karabiner.karabiner_console_user_server.plist", "91590deb7fbcde9fbf42b7a3b0579c12"},
        {"launchd/osquery-test_launchd.com.apple.mDNSResponder.plist", "e4fb91b9ad51ea0a4bb9604ffad49b07"},
        {"launchd/plaso-launchd.minimal.plist", "c7e8af9381038a09f5e18f0d01a1f46a"},
        {"launchd/plaso-launchd.plist", "be8bf73c657832c91e5d6d75d0e9ead8"},
        {"login-items/osquery-test_binary.com.apple.loginitems.plist", "c53f21ccc572c5d87d26ed979c7ff779"},
        {"preferences/com.github.ivoronin.TomatoBar.plist", "d24d45e8782984911812c52bc99e7d29"},
        {"preferences/com.lwouis.alt-tab-macos.plist", "9306effa796fab085a5a6158232eecc0"},
        {"project:toolkit/cocoa/resources/VOVevezErezivi_VOVevezErezivi.bundle/Contents/Info.plist", "3840f4c1a69ba593f1d115c2af0d02ca"},
        {"system-version/MacOSX10.15.sdk.SystemVersion.plist", "01ceb88b9b8e13b5f0a60b8ceba0d900"},
        {"system-version/MacOSX11.3.sdk.SystemVersion.plist", "12cba7729a57decf303ac8a5be7d20b3"},
    };
    const QString samples = purgo::test::samplesDir();
    // Counts the rows really compared, since rows for the samples folder are passed over when that
    // folder is absent.
    int checked = 0;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.path);
        const QString path = QString::fromUtf8(e.path);
        QString file;
        // The prefix "project:" is 8 characters long and is cut off; the rest is a path below the
        // source folder, which the build supplies as a string literal.
        if (path.startsWith(QLatin1String("project:")))
            file = QStringLiteral(PURGO_SOURCE_DIR "/") + path.mid(8);
        else if (!samples.isEmpty())
            file = samples + QLatin1Char('/') + path;
        else
            continue;
        auto value = PropertyList::readFile(file);
        ASSERT_TRUE(value.ok()) << value.error().toString().toStdString();
        EXPECT_EQ(canonicalDigest(*value), QByteArray(e.digest));
        ++checked;
    }
    // The skip comes after the loop, so the project's own list has been compared in any case. It
    // also returns from the test, which keeps the count at the end from failing for the rows
    // passed over.
    if (samples.isEmpty()) {
        GTEST_SKIP() << "only the project's own list was compared: the shared samples folder (../shared/samples) is absent";
    }
    // A sample without a recorded tree must at least read.
    QDirIterator it(samples, {QStringLiteral("*.plist")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Made relative to the samples folder, because that is the form the table uses.
        const QString path = QDir(samples).relativeFilePath(file);
        if (std::none_of(std::begin(expected), std::end(expected), [&](const Expected &e) { return path == QLatin1String(e.path); })) {
            auto value = PropertyList::readFile(file);
            EXPECT_TRUE(value.ok()) << value.error().toString().toStdString();
        }
    }
    // With the samples present each row must have been compared.
    EXPECT_EQ(checked, int(std::size(expected)));
}

// Every XML tool must read a list as we do: markup that one reader skips (a comment, a quoted
// value, an internal DTD subset) must never become a value, and nothing may follow the root value.
TEST(PropertyListTest, XmlIsReadAsEveryXmlReaderReadsIt)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // A scanner that pairs quotes without regard to their kind would start a string at the double
    // quote inside version='1"' and end it at the one in the comment. It would then take the
    // arrays that follow for real markup. Read properly, they are all inside the comment and the
    // value is "benign".
    QByteArray deepInComment = header + "<plist version='1\"'><!-- \">";
    // So many levels would break the nesting limit if the depth check counted tags in comments, so
    // this row also shows that the check skips what the parser skips.
    for (int i = 0; i < 49000; ++i)
        deepInComment += "<array>";
    for (int i = 0; i < 49000; ++i)
        deepInComment += "</array>";
    deepInComment += "</plist> --><string>benign</string></plist>";
    const QVariant benign(QStringLiteral("benign"));
    struct Case
    {
        const char *name;
        QByteArray xml;
        QVariant expected; // invalid: refused as InvalidData
    };
    // The hidden value is "evil" and the proper one "benign", so a failure tells which way the
    // markup was read. A DOCTYPE with an internal subset is refused whatever the subset holds,
    // while one that only names an external DTD is accepted. A second value beside the root value
    // is refused too, even when the first is an empty array.
    const Case cases[] = {
        {"a double quote inside a single-quoted attribute",
         header + "<plist version='1\"'><!-- \"><array><string>evil</string></array></plist> --><string>benign</string></plist>",
         benign},
        {"a double quote inside a processing instruction",
         header + "<plist><?pi \"?><!-- \"?><array><string>evil</string></array></plist> --><string>benign</string></plist>",
         benign},
        {"49,000 arrays inside a skipped comment", deepInComment, benign},
        {"a comment holding ]> in an internal DTD subset",
         "<!DOCTYPE plist [<!-- ]><plist><string>evil</string></plist> -->]><plist><string>benign</string></plist>", {}},
        {"an entity value holding ]> in an internal DTD subset",
         "<!DOCTYPE plist [<!ENTITY x \"]><plist><string>evil</string></plist>\">]><plist><string>benign</string></plist>", {}},
        {"an internal DTD subset declaring an entity",
         "<!DOCTYPE plist [<!ENTITY e \"evil\">]><plist><string>&e;</string></plist>", {}},
        {"an undeclared entity", header + "<!DOCTYPE plist SYSTEM \"x.dtd\"><plist><string>&e;</string></plist>", {}},
        {"a DOCTYPE whose system literal holds brackets",
         header + "<!DOCTYPE plist PUBLIC \"-//x//EN\" 'http://example.com/[z].dtd'><plist><string>benign</string></plist>",
         benign},
        {"a dictionary after an empty array", "<plist><array/><dict><key>a</key><true/></dict></plist>", {}},
        {"two strings", "<plist><string>x</string><string>y</string></plist>", {}},
        {"a value after the root array", "<plist><array><true/></array><false/></plist>", {}},
        {"comments and instructions around the value",
         header + "<!-- a --><plist><?pi x?><!-- b --><string>benign</string><!-- c --></plist><!-- d -->", benign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectXmlReadAs(c.xml, c.expected);
    }
}

// An application's Info.plist with the standard DOCTYPE, and every way of breaking it that a
// lenient XML reader would read past: each is refused whole, whether read as any value or as a
// dictionary (as launchd jobs, Safari's lists and bundles are).
TEST(PropertyListTest, XmlThatIsNotStrictlyWellFormedIsNoList)
{
    // The marker @TEXT@ is where the helpers put the text they are given; the rest is an ordinary
    // bundle's list.
    const QByteArray valid = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>@TEXT@</string>
	<key>CFBundleShortVersionString</key>
	<string>2.4.1</string>
</dict>
</plist>
)";
    // The intact document has to be read first. If it were refused, the refusals in the loop below
    // would prove nothing about the breakages.
    const auto plain = PropertyList::readDictionary(purgo::test::xmlWith(valid, "com.example.viewer"));
    ASSERT_TRUE(plain.ok()) << plain.error().message().toStdString();
    EXPECT_EQ(plain->value(QStringLiteral("CFBundleIdentifier")).toString(), QStringLiteral("com.example.viewer"));

    for (const auto &c : purgo::test::hostileXmlVariants(valid, "com.example.viewer")) {
        SCOPED_TRACE(c.what);
        // Both entry points are tried, so neither can take a more lenient path than the other.
        const auto any = PropertyList::read(c.document);
        ASSERT_FALSE(any.ok());
        EXPECT_EQ(any.error().code(), Error::InvalidData);
        const auto dictionary = PropertyList::readDictionary(c.document);
        ASSERT_FALSE(dictionary.ok());
        EXPECT_EQ(dictionary.error().code(), Error::InvalidData);
    }
}

// One element with 100,000 attributes (about 1 MB) took the old reader many seconds; it is
// read in a fraction of one. The bound is a guard against that, not a measurement.
TEST(PropertyListTest, AHundredThousandAttributesOnOneElementAreReadQuickly)
{
    const QByteArray valid = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                             "<string>@TEXT@</string></dict></plist>";
    const QByteArray document = purgo::test::xmlWithManyAttributes(valid, 100000, "com.example.viewer");
    // More than a million bytes show that the attributes really are in the document; a helper that
    // left them out would make the timing meaningless.
    ASSERT_GT(document.size(), 1000 * 1000);
    // The clock starts after the document is built, so only the reading is timed.
    QElapsedTimer clock;
    clock.start();
    const auto read = PropertyList::readDictionary(document);
    EXPECT_LT(clock.elapsed(), purgo::test::ManyAttributesBoundMs);
    // Being quick is not enough: the extra attributes must not cause a refusal either.
    ASSERT_TRUE(read.ok()) << read.error().message().toStdString();
    EXPECT_EQ(read->value(QStringLiteral("CFBundleIdentifier")).toString(), QStringLiteral("com.example.viewer"));
}

// A comment ends at its first "-->" and nothing in it counts, as the platform's own reader
// has it: a job file with "<!-- <string>--dry-run</string> -->" is read, and nothing else of
// XML's rules is relaxed.
TEST(PropertyListTest, CommentsEndAtTheirFirstClose)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QVariant benign(QStringLiteral("benign"));
    const QVariantList arguments{QStringLiteral("/usr/local/bin/daemon"), QStringLiteral("--serve")};
    struct Case
    {
        const char *name;
        QByteArray xml;
        QVariant expected; // invalid: refused as InvalidData
    };
    // In "<!------>" four dashes follow the opening; the last two belong to the close and two are
    // content, while "<!---->" is empty. Once a comment has ended at its first close, a second "
    // -->" is stray text between values and is refused. A comment inside a string disappears and
    // joins its two halves, whereas the same characters in a CDATA section are kept as text.
    const Case cases[] = {
        {"a commented-out argument",
         header + "<plist><array><string>/usr/local/bin/daemon</string>\n<!-- <string>--dry-run</string> -->\n"
                  "<string>--serve</string></array></plist>",
         arguments},
        {"a dash before the close", header + "<plist><!-- x ---><string>benign</string></plist>", benign},
        {"only dashes", header + "<plist><!------><string>benign</string><!----></plist>", benign},
        {"before the root and after it", "<!-- a -- b -->" + header + "<plist><string>benign</string></plist><!-- -- -->", benign},
        {"a comment inside a string", header + "<plist><string>ben<!-- -- -->ign</string></plist>", benign},
        {"a close inside the comment ends it", header + "<plist><!-- <string>a</string> --><string>benign</string> --></plist>", {}},
        {"CDATA is text, not a comment", header + "<plist><string><![CDATA[<!-- -- -->]]></string></plist>",
         QStringLiteral("<!-- -- -->")},
        {"a processing instruction is no comment", header + "<plist><?pi <!-- -- ?><string>benign</string></plist>", benign},
        {"a DOCTYPE literal holding markup", header + "<!DOCTYPE plist SYSTEM '<!--'><plist><string>a--b</string></plist><!-- -- -->", {}},
        {"unterminated", header + "<plist><string>benign</string></plist><!-- -- ", {}},
        {"a comment where an attribute value stands", header + "<plist version=\"<!-- -- -->\"><string>benign</string></plist>", {}},
        {"text outside a value after a comment", header + "<plist><!-- -- --> x <string>benign</string></plist>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectXmlReadAs(c.xml, c.expected);
    }

    // The same in UTF-16, told by its byte-order mark.
    QStringEncoder encoder(QStringEncoder::Utf16BE);
    // The mark FE FF stands for the big-endian order the encoder uses. The accented letter in the
    // comment lies outside ASCII, so a search for the close has to work on whole characters.
    const QByteArray utf16 = QByteArray("\xFE\xFF")
        + QByteArray(encoder.encode(QString::fromUtf8(header).replace(QLatin1String("UTF-8"), QLatin1String("UTF-16"))
                                    + QStringLiteral("<plist><!-- -- é --><string>benign</string><!-- x ---></plist>")));
    const auto wide = PropertyList::read(utf16);
    ASSERT_TRUE(wide.ok()) << wide.error().toString().toStdString();
    EXPECT_EQ(*wide, benign);

    // Any comment that holds no "-->", put after any markup of a written list, leaves its value as
    // it was.
    const QByteArray written = *PropertyList::write(sampleValue(), Format::Xml);
    // Pieces that mean something elsewhere in XML, such as dashes, quotes and a tag, so that
    // random bodies look as much like markup as possible.
    const QByteArrayList pieces = {"-", "--", " a", "<b>", "\"", "'", "/", "!", "é", "\n"};
    for (quint32 seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        // Each round is seeded by its own number, which the trace shows, so a single failing round
        // can be repeated.
        QRandomGenerator random(seed);
        QByteArray mutated;
        for (const char c : written) {
            mutated += c;
            // About one '>' in three gets a comment, since bounded(3) gives 0, 1 or 2 and only 0
            // goes on. Some land right after an opening tag, inside a string, a number or base64
            // data, where they must not split the value.
            if (c != '>' || random.bounded(3) != 0)
                continue;
            QByteArray body;
            // Zero to eleven pieces, so empty comments occur as well.
            for (int k = int(random.bounded(12)); k > 0; --k)
                body += pieces.at(int(random.bounded(int(pieces.size()))));
            // A body holding the close would end its comment early and spill the rest into the
            // list, so it is replaced by plain dashes.
            if (body.contains("-->"))
                body = "--";
            mutated += "<!--" + body + "-->";
        }
        auto result = PropertyList::read(mutated);
        // The failure prints the whole document, as the seed alone does not show where the
        // comments fell.
        ASSERT_TRUE(result.ok()) << result.error().toString().toStdString() << "\n" << mutated.toStdString();
        expectSameTree(sampleValue(), *result, true);
    }
}

// Each leaf and container form, and what is refused rather than guessed.
TEST(PropertyListTest, XmlValuesReadStrictly)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *body;
        QVariant expected; // invalid: refused as InvalidData
    };
    // Integers keep qint64 as long as they fit: 9223372036854775808 is one above its maximum and
    // becomes quint64, and 2^64 is refused. Dates drop a fraction, and without a Z they still
    // count as UTC, so the last second of 1969 is -1000 ms. A day that does not exist is refused,
    // not moved to March. A repeated key keeps its last value. A negative CF$UID is no PlistUid
    // and stays a dictionary.
    const Case cases[] = {
        {"<integer> 12 </integer>", qint64(12)},
        {"<integer>+5</integer>", qint64(5)},
        {"<integer>-0</integer>", qint64(0)},
        {"<integer>0x1F</integer>", qint64(31)},
        {"<integer>-9223372036854775808</integer>", std::numeric_limits<qint64>::min()},
        {"<integer>9223372036854775808</integer>", quint64(9223372036854775808ull)},
        {"<integer>18446744073709551616</integer>", {}},
        {"<integer>-9223372036854775809</integer>", {}},
        {"<integer></integer>", {}},
        {"<integer>12abc</integer>", {}},
        {"<integer>1 2</integer>", {}},
        {"<real>2.5</real>", 2.5},
        {"<real>-1e-3</real>", -0.001},
        {"<real>+infinity</real>", inf},
        {"<real>-inf</real>", -inf},
        {"<real>x</real>", {}},
        {"<real></real>", {}},
        {"<date>2001-01-01T00:00:10Z</date>", utc(978307210000)},
        {"<date> 2001-01-01T00:00:10.75Z </date>", utc(978307210000)},
        {"<date>1969-12-31T23:59:59</date>", utc(-1000)},
        {"<date>2001-02-30T00:00:00Z</date>", {}},
        {"<date>2001-01-01</date>", {}},
        {"<data>\n\tAAEC\n\t/w==\n</data>", QByteArray("\x00\x01\x02\xff", 4)},
        {"<data></data>", QByteArray()},
        {"<data>!!!</data>", {}},
        {"<true/>", true},
        {"<false> </false>", false},
        {"<true>yes</true>", {}},
        {"<string>  two  spaces  </string>", QStringLiteral("  two  spaces  ")},
        {"<string>a<!-- c -->b<![CDATA[<c>]]>&#x1F600;&amp;</string>", QStringLiteral("ab<c>\U0001F600&")},
        {"<string>a<b/>c</string>", {}},
        {"<string/>", QString(QLatin1String(""))},
        {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
         QVariantMap{{QStringLiteral("a"), qint64(2)}}},
        {"<dict><key> a </key><true/><key></key><false/></dict>",
         QVariantMap{{QStringLiteral(" a "), true}, {QString(), false}}},
        {"<dict><key>a</key></dict>", {}},
        {"<dict><key>a</key><key>b</key></dict>", {}},
        {"<dict><string>no key</string></dict>", {}},
        {"<dict><key>CF$UID</key><integer>3</integer></dict>", QVariant::fromValue(PlistUid{3})},
        {"<dict><key>CF$UID</key><integer>-1</integer></dict>", QVariantMap{{QStringLiteral("CF$UID"), qint64(-1)}}},
        {"<array><key>k</key></array>", {}},
        {"<key>k</key>", {}},
        {"<array> text <true/></array>", {}},
        {"<array><unknown/></array>", {}},
        {"<plist><string>inner</string></plist>", {}},
        {"<x:string xmlns:x=\"urn:x\">prefixed</x:string>", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        // The body stands directly under the root with no declaration, so each row is about the
        // one value it holds.
        auto result = PropertyList::read(QByteArray("<plist version=\"1.0\">") + c.body + "</plist>");
        if (c.expected.isValid()) {
            ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
            // Compared by type as well, so that 31 from "0x1F" has to be a qint64 and "2.5" a
            // double.
            expectSameTree(c.expected, *result);
        } else {
            ASSERT_FALSE(result.ok()) << "read as " << result->typeName();
            EXPECT_EQ(result.error().code(), Error::InvalidData);
        }
    }
    // Text in other encodings is read by its declaration or byte-order mark.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>Grüße</string></plist>");
    QByteArray utf16("\xFF\xFE", 2);
    // The size counts 16-bit units and append() counts bytes, hence the factor of two.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    auto fromUtf16 = PropertyList::read(utf16);
    ASSERT_TRUE(fromUtf16.ok()) << fromUtf16.error().toString().toStdString();
    EXPECT_EQ(*fromUtf16, QVariant(QStringLiteral("Grüße")));
}

namespace {

/// A binary list: an array holding `references` references to one object.
QByteArray sharedObjectList(const QByteArray &object, int references)
{
    // The low half 0x0F says that the count did not fit the marker and follows as a number object.
    // 0x12 is the marker of a four-byte integer, and ref() serves to write that integer, being of
    // the same width and byte order.
    QByteArray array(1, char(0xAF));
    array += QByteArray("\x12", 1) + ref(quint32(references));
    for (int i = 0; i < references; ++i)
        array += ref(1);
    return binaryPlist({array, object});
}

/// A data or string object of `length` units (marker type 4, 5 or 6).
QByteArray bigLeaf(uchar type, quint32 length)
{
    // The length counts units, not bytes, and a UTF-16 unit takes two. For type 4 the marker works
    // out as 0x4F, data with its count following.
    const int unit = type == 6 ? 2 : 1;
    return QByteArray(1, char((type << 4) | 0x0F)) + QByteArray("\x12", 1) + ref(length)
           + QByteArray(qsizetype(length) * unit, type == 4 ? '\x7f' : 'a');
}

} // namespace

// A 265 KB file whose one 64 KiB data object is referenced 200,000 times once took the reader
// past 6 GB: binary lists may expand to 64 MiB or 32 times their size, whichever is larger.
TEST(PropertyListTest, SharedBinaryObjectsExpandWithinABudget)
{
    const quint32 big = 64 * 1024;
    // Object 1 is a dictionary with one entry: its key is object 2 and its value the large object
    // 3. The first element merely holds index 0 until the real array is built.
    QList<QByteArray> sharedDict{QByteArray(1, char(0xA1)) + ref(1), QByteArray(1, char(0xD1)) + ref(2) + ref(3),
                                 QByteArray(1, char(0x51)) + "k", bigLeaf(4, big)};
    // The array refers to the dictionary 1,100 times (it refers to the first object by index 1).
    QByteArray manyRefs(1, char(0xAF));
    manyRefs += QByteArray("\x12", 1) + ref(1100);
    for (int i = 0; i < 1100; ++i)
        manyRefs += ref(1);
    // Replacing the element in place keeps the indexes 1 to 3 that the references already use.
    sharedDict[0] = manyRefs;
    struct Case
    {
        const char *name;
        QByteArray data;
        bool ok;
    };
    // These files are some 70 KB, and 32 times that is about 2 MiB, so the floor of 64 MiB
    // applies. 500 uses of 64 KiB make 31.25 MiB and pass; 1,100 uses make 68.75 MiB and fail. The
    // dictionary row repeats a small container, so its content must be charged each time the
    // container is used. The UTF-16 row halves the unit count to reach the same 64 KiB.
    const Case cases[] = {
        {"64 KiB data used 500 times (32 MiB)", sharedObjectList(bigLeaf(4, big), 500), true},
        {"64 KiB data used 1,100 times", sharedObjectList(bigLeaf(4, big), 1100), false},
        {"a 64 KiB ASCII string used 1,100 times", sharedObjectList(bigLeaf(5, big), 1100), false},
        {"a 32 Ki-unit UTF-16 string used 1,100 times", sharedObjectList(bigLeaf(6, big / 2), 1100), false},
        {"a dictionary holding 64 KiB used 1,100 times", binaryPlist(sharedDict), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = PropertyList::read(c.data);
        EXPECT_EQ(result.ok(), c.ok);
        if (!result.ok()) {
            // The structure is sound, so the refusal has to be TooLarge and not InvalidData.
            EXPECT_EQ(result.error().code(), Error::TooLarge) << result.error().toString().toStdString();
        }
    }
    // A larger file earns a larger budget: 40 distinct 64 KiB objects (2.5 MiB, a budget of
    // 80 MiB), each used 28 times (70 MiB).
    QList<QByteArray> distinct{QByteArray()};
    QByteArray array(1, char(0xAF));
    // 1,120 references in all. Their 70 MiB exceed the fixed 64 MiB, so the list passes only if
    // the budget really grows with the file.
    array += QByteArray("\x12", 1) + ref(40 * 28);
    for (int use = 0; use < 28; ++use) {
        // Index 0 is the array itself, so the leaves are 1 to 40.
        for (int i = 0; i < 40; ++i)
            array += ref(quint32(i + 1));
    }
    for (int i = 0; i < 40; ++i)
        distinct.append(bigLeaf(4, big));
    distinct[0] = array;
    auto larger = PropertyList::read(binaryPlist(distinct));
    EXPECT_TRUE(larger.ok()) << larger.error().toString().toStdString();

    // Peak memory, measured in a child process: 64 KiB referenced 16,384 times (1 GiB expanded).
    const QByteArray hostile = sharedObjectList(bigLeaf(4, big), 16384);
    // The hostile list is built before the fork, so its own memory is already present at the first
    // measurement and is not counted as growth.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // ru_maxrss is a high-water mark that does not fall again. In the test's own process the large
    // lists above could already have raised it and hidden the growth, so the reading gets a
    // process to itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto result = PropertyList::read(hostile);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long report[2] = {after.ru_maxrss - before.ru_maxrss, result.ok() ? 1L : 0L};
        // The child ends with _exit, so it neither goes on with the remaining tests nor flushes
        // output buffers it shares with the parent. A short write turns into exit status 1.
        const bool written = ::write(channel[1], report, sizeof report) == ssize_t(sizeof report);
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent has just closed its writing end. Otherwise the read below would wait for ever if
    // the child died without reporting, as one open writer is enough to hold back the end of the
    // pipe.
    long report[2] = {-1, -1};
    const ssize_t got = ::read(channel[0], report, sizeof report);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the report itself, because a child that was killed, say for lack of memory,
    // also leaves a short report, and its status is the clearer message.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reading child died (status " << status << ")";
    ASSERT_EQ(got, ssize_t(sizeof report));
    EXPECT_EQ(report[1], 0) << "the hostile list was read";
    // Linux gives ru_maxrss in KiB, so the bound of 64 * 1024 is 64 MiB, against the 1 GiB that
    // full expansion would need.
    EXPECT_LT(report[0], 64 * 1024) << "peak memory grew by " << report[0] / 1024 << " MiB";
}

// Our own writer: the forms a reader could get wrong, in both formats, and sizes that need wider
// counts, references and offsets.
TEST(PropertyListTest, WrittenListsReadBackExactly)
{
    QVariantList many; // more objects than two-byte references can name
    for (int i = 0; i < 70000; ++i)
        many.append(qint64(i) * 1000);
    // "item 0" to "item 299", each occurring 100 times.
    QVariantList repeated; // 300 strings, each used many times
    for (int i = 0; i < 30000; ++i)
        repeated.append(QStringLiteral("item %1").arg(i % 300));
    // An XML parser turns a bare carriage return into a line feed, so the writer has to protect
    // it, and "]]>" must not stand in text unescaped. The integers 255, 256, 65536 and 4294967296
    // lie at the steps where the binary form changes width. 5e-324 is the smallest positive double
    // and tests the digits of the XML form.
    const QVariantMap value{
        {QStringLiteral("line ends"), QStringLiteral("a\r\nb\rc\n")},
        {QStringLiteral("markup & <tags> ]]>"), QStringLiteral("&amp; <![CDATA[x]]> \"'")},
        {QStringLiteral("beyond the basic plane"), QStringLiteral("\U0001F600 \u00e9")},
        {QStringLiteral("latin-1"), QStringLiteral("caf\u00e9")},
        {QStringLiteral("reals"), QVariantList{0.1, -0.0, 1e300, 5e-324, std::numeric_limits<double>::infinity()}},
        {QStringLiteral("integers"), QVariantList{qint64(255), qint64(256), qint64(65536), qint64(4294967296), qint64(-1),
                                                  std::numeric_limits<quint64>::max(), quint64(9223372036854775808ull)}},
        {QStringLiteral("uids"), QVariantList{QVariant::fromValue(PlistUid{0}), QVariant::fromValue(PlistUid{300}),
                                              QVariant::fromValue(PlistUid{0xFFFFFFFF})}},
        {QStringLiteral("sixteen keys"), [] {
             // Sixteen entries no longer fit the low half of a marker, which holds counts up to
             // 14, so the extended count is used for a dictionary too.
             QVariantMap map;
             for (int i = 0; i < 16; ++i)
                 map.insert(QStringLiteral("k%1").arg(i), i % 2 == 0);
             return map;
         }()},
        {QStringLiteral("70,000 integers"), many},
        {QStringLiteral("repeated strings"), repeated},
        {QStringLiteral("big data"), QByteArray(70000, 'x')},
        {QStringLiteral("empty"), QVariantList{QVariantMap(), QVariantList(), QString(QLatin1String("")), QByteArray()}},
    };
    for (Format format : bothFormats) {
        SCOPED_TRACE(formatName(format));
        const QByteArray bytes = PropertyList::write(value, format).value();
        auto back = PropertyList::read(bytes);
        ASSERT_TRUE(back.ok()) << back.error().toString().toStdString();
        // There are no dates in this value, so XML needs no tolerance and both formats are
        // compared exactly.
        expectSameTree(value, *back);
    }
    // Equal strings are stored once in the binary form.
    const QByteArray binary = PropertyList::write(repeated, Format::Binary).value();
    // Two bytes for each of the 30,000 references, up to 14 for each of the 300 strings with its
    // offset, and 1,000 to spare make 65,200. Storing each string anew would take at least 7 bytes
    // apiece on top of the references, over 210,000 in all.
    EXPECT_LT(binary.size(), 30000 * 2 + 300 * 14 + 1000);
    // The writer uses the short form that reads back to the same double, where 17 digits would
    // give 0.10000000000000001.
    EXPECT_TRUE(PropertyList::write(0.1, Format::Xml).value().contains("<real>0.1</real>"));
    // A UID wider than the binary reader takes is refused there, not written unreadable.
    EXPECT_FALSE(PropertyList::write(QVariant::fromValue(PlistUid{1ull << 40}), Format::Binary).ok());
}
