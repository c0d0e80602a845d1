/*
 * Checks KeyedArchive in both directions: values are encoded, decoded and compared, and the
 * encoded bytes are also read as a plain property list to check their layout. Archives that other
 * programs could write are built by hand from small helpers, in which objects refer to each other
 * by their index in "$objects". Such an archive goes to decodePlist as a map or to decode as
 * bytes. Malformed ones have to come back as an error with a given code, never as a value.
 */
#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDateTime>

using purgo::platform::Error;
using purgo::platform::KeyedArchive;
using purgo::platform::PlistUid;
using purgo::platform::PropertyList;

namespace {

// Wraps the index as a PlistUid, the type that marks a reference; a plain integer in the same
// place is only a number, which the refused cases below rely on.
QVariant uid(quint64 index)
{
    return QVariant::fromValue(PlistUid{index});
}

// The "$classes" list starts with the class itself and goes on to its ancestors, so
// classInfo("NSArray") gives NSArray, NSObject.
QVariantMap classInfo(const QString &name, const QStringList &supers = {QStringLiteral("NSObject")})
{
    return {{QStringLiteral("$classname"), name}, {QStringLiteral("$classes"), QStringList{name} + supers}};
}

/// An archive around hand-written objects; objects[0] is "$null" and the root is `root`.
QVariantMap archive(const QVariantList &objects, const QVariant &root = uid(1))
{
    // Because "$null" is put in front, the first object passed in has index 1, the second index 2
    // and so on; the default root uid(1) is therefore the first one. All indexes in the cases
    // below are counted this way.
    return {{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$version"), qint64(100000)},
            {QStringLiteral("$objects"), QVariantList{QStringLiteral("$null")} + objects},
            {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), root}}}};
}

// Adds the "$class" reference to a copy of the fields. classIndex must be the place of the class
// description in the finished "$objects" list, so one object followed by its class uses 2.
QVariantMap instance(const QVariantMap &fields, quint64 classIndex)
{
    QVariantMap object = fields;
    object.insert(QStringLiteral("$class"), uid(classIndex));
    return object;
}

} // namespace

// Encodes one dictionary with all the supported kinds of value, decodes it again and then follows
// the references of the raw property list by hand.
TEST(KeyedArchiveTest, RoundTripsTheSupportedValues)
{
    // File names with unusual characters have to survive as text in the archive, so they go in as
    // whole paths.
    QStringList paths;
    for (const QString &name : purgo::test::hostileNames())
        paths.append(QStringLiteral("/Users/ann/Library/") + name);
    // "exclude-paths" is here twice, as the command and inside the nested list, so that the
    // sharing of strings can be counted at the end. The byte array gives its length, as its first
    // byte is zero and would otherwise end it. The time has 250 ms, so a loss of fractions of a
    // second shows.
    const QVariantMap value{
        {QStringLiteral("command"), QStringLiteral("exclude-paths")},
        {QStringLiteral("paths"), paths},
        {QStringLiteral("count"), qint64(-3)},
        {QStringLiteral("ratio"), 0.25},
        {QStringLiteral("flag"), true},
        {QStringLiteral("bytes"), QByteArray("\x00\xFF", 2)},
        {QStringLiteral("when"), QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC)},
        {QStringLiteral("nothing"), QVariant()},
        {QStringLiteral("nested"), QVariantList{QVariantMap{{QStringLiteral("k"), QStringLiteral("exclude-paths")}},
                                                QVariantList()}},
    };
    auto bytes = KeyedArchive::encode(value);
    // The result is dereferenced from here on, so a failed encode has to end the test.
    ASSERT_TRUE(bytes.ok()) << bytes.error().toString().toStdString();
    EXPECT_EQ(PropertyList::detectFormat(*bytes), PropertyList::Format::Binary);

    auto decoded = KeyedArchive::decode(*bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().toString().toStdString();
    QVariantMap expected = value;
    // The value went in as a QStringList, but a decoded array is a QVariantList; without this
    // conversion the comparison would depend on the type of the container.
    expected[QStringLiteral("paths")] = QVariant(QVariant(paths).toList()); // arrays come back as lists
    EXPECT_EQ(*decoded, QVariant(expected));
    // QVariant compares numbers across types, so the equality above would also accept another
    // numeric type; the 64-bit type needs a check of its own.
    EXPECT_EQ(decoded->toMap().value(QStringLiteral("count")).typeId(), QMetaType::LongLong);
    // value() gives an invalid QVariant for an absent key too; that the key is really there
    // follows from the comparison of the whole map above.
    EXPECT_FALSE(decoded->toMap().value(QStringLiteral("nothing")).isValid());

    // The layout other archivers read.
    const QVariantMap plist = PropertyList::readDictionary(*bytes).value();
    EXPECT_EQ(plist.value(QStringLiteral("$archiver")), QVariant(QStringLiteral("NSKeyedArchiver")));
    EXPECT_EQ(plist.value(QStringLiteral("$version")), QVariant(qint64(100000)));
    const QVariantList objects = plist.value(QStringLiteral("$objects")).toList();
    ASSERT_FALSE(objects.isEmpty());
    EXPECT_EQ(objects.first(), QVariant(QStringLiteral("$null")));
    // "$top" holds a reference and not the object, so the root has to be looked up in "$objects"
    // through its index.
    const QVariant root = plist.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"));
    ASSERT_TRUE(root.canConvert<PlistUid>());
    const QVariantMap rootObject = objects.value(qsizetype(root.value<PlistUid>().value)).toMap();
    // Keys and values are two parallel lists. Both need all nine entries, the one with the null
    // value included, or keys and values would no longer pair up.
    EXPECT_EQ(rootObject.value(QStringLiteral("NS.keys")).toList().size(), value.size());
    EXPECT_EQ(rootObject.value(QStringLiteral("NS.objects")).toList().size(), value.size());
    // The class description is an object of the list as well, reached through the "$class"
    // reference of the root.
    const QVariantMap rootClass = objects.value(qsizetype(rootObject.value(QStringLiteral("$class")).value<PlistUid>().value)).toMap();
    EXPECT_EQ(rootClass.value(QStringLiteral("$classname")), QVariant(QStringLiteral("NSDictionary")));
    EXPECT_EQ(rootClass.value(QStringLiteral("$classes")).toStringList(),
              (QStringList{QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}));
    // Two uses in the value, one object in the archive: both places have to refer to the same
    // index.
    EXPECT_EQ(objects.count(QVariant(QStringLiteral("exclude-paths"))), 1); // strings are shared

    // A value with no archive form is refused.
    EXPECT_FALSE(KeyedArchive::encode(QVariantMap{{QStringLiteral("u"), uid(1)}}).ok());
}

// Each case is a whole archive with the value it has to give. It is decoded once from the map and
// once from its binary bytes, so that a difference in how references or numbers come out of the
// file would show.
TEST(KeyedArchiveTest, ReadsTheObjectFormsOfOtherArchivers)
{
    struct Case
    {
        const char *name;
        QVariantMap archive;
        QVariant expected;
    };
    // NS.time counts seconds from the start of 2001 in UTC, which is 978307200000 ms after the
    // Unix epoch. The archived 1.5 therefore adds 1500 ms.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(978307200000 + 1500, Qt::UTC);
    // In the dictionary case the indexes are 1 the dictionary, 2 "a", 3 "b", 4 the array, 5 and 6
    // the classes. Both keys refer to array 4, which is no cycle and has to be read for each of
    // them. Its uid(0) is "$null" and becomes an invalid QVariant, and object 3 serves as a key
    // and as an element.
    const Case cases[] = {
        {"mutable string", archive({instance({{QStringLiteral("NS.string"), QStringLiteral("héllo")}}, 2),
                                    classInfo(QStringLiteral("NSMutableString"), {QStringLiteral("NSString"), QStringLiteral("NSObject")})}),
         QStringLiteral("héllo")},
        {"data object", archive({instance({{QStringLiteral("NS.data"), QByteArray("abc")}}, 2),
                                 classInfo(QStringLiteral("NSMutableData"))}),
         QByteArray("abc")},
        {"date with integer time", archive({instance({{QStringLiteral("NS.time"), 1.5}}, 2), classInfo(QStringLiteral("NSDate"))}),
         when},
        {"mutable dictionary with a shared value and a null",
         archive({instance({{QStringLiteral("NS.keys"), QVariantList{uid(2), uid(3)}},
                            {QStringLiteral("NS.objects"), QVariantList{uid(4), uid(4)}}},
                           5),
                  QStringLiteral("a"), QStringLiteral("b"),
                  instance({{QStringLiteral("NS.objects"), QVariantList{uid(0), uid(3)}}}, 6),
                  classInfo(QStringLiteral("NSMutableDictionary"), {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}),
                  classInfo(QStringLiteral("NSArray"))}),
         QVariantMap{{QStringLiteral("a"), QVariantList{QVariant(), QStringLiteral("b")}},
                     {QStringLiteral("b"), QVariantList{QVariant(), QStringLiteral("b")}}}},
        {"plain root values", archive({qint64(42)}), qint64(42)},
        {"null root", archive({}, uid(0)), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = KeyedArchive::decodePlist(c.archive);
        // Ends the whole test at the first case that does not decode, since the value is
        // dereferenced next.
        ASSERT_TRUE(decoded.ok()) << decoded.error().toString().toStdString();
        EXPECT_EQ(*decoded, c.expected);
        // The same archive through its binary file form.
        auto viaBytes = KeyedArchive::decode(PropertyList::write(c.archive, PropertyList::Format::Binary).value());
        ASSERT_TRUE(viaBytes.ok());
        EXPECT_EQ(*viaBytes, c.expected);
    }
}

// Every archive here breaks one rule, and decoding has to give InvalidData in the platform domain,
// whichever rule it is. The broken part is always reachable from the root or in the frame of the
// archive.
TEST(KeyedArchiveTest, RejectsHostileArchives)
{
    const QVariantMap arrayClass = classInfo(QStringLiteral("NSArray"));
    const QVariantMap dictClass = classInfo(QStringLiteral("NSDictionary"));
    // Starts from a valid archive and changes one entry, so that the name of the archiver is the
    // only reason to refuse it.
    QVariantMap wrongArchiver = archive({qint64(1)});
    wrongArchiver[QStringLiteral("$archiver")] = QStringLiteral("Other");
    QVariantMap noNull = archive({qint64(1)});
    // The root reference 1 still finds an object, the number 2; only the "$null" expected at index
    // 0 is gone.
    noNull[QStringLiteral("$objects")] = QVariantList{qint64(1), qint64(2)};

    // A chain of 100,000 arrays, each holding the next one by reference.
    QVariantList chain;
    const int chainLength = 100000;
    // The array at index i holds a reference to i + 1. The last one, at 100000, refers to the
    // number at 100001, and all share the class at 100002, which is chainLength + 2.
    for (int i = 1; i <= chainLength; ++i)
        chain.append(instance({{QStringLiteral("NS.objects"), QVariantList{uid(i + 1)}}}, chainLength + 2));
    // The chain ends in a valid value and has no cycle, so its depth alone has to cause the
    // refusal. Decoding must return an error here and not run out of stack.
    chain.append(qint64(0));
    chain.append(arrayClass);

    struct Case
    {
        const char *name;
        QVariantMap archive;
        // The classes that decodePlist may read for this case; one row narrows the list to show
        // that NSDate, readable by default, is then refused.
        QSet<QString> allowed;
    };
    const QSet<QString> defaults = KeyedArchive::defaultAllowedClasses();
    // Cycles are tried with one array (1 to 1) and with two (1 to 2 to 1), so comparing an object
    // only with its direct parent is not enough. In the row with differing lists one key meets no
    // value, which has to fail and not give an empty dictionary.
    const Case cases[] = {
        {"unknown class", archive({instance({}, 2), classInfo(QStringLiteral("EvilPayload"))}), defaults},
        {"allowed class missing from a narrower list",
         archive({instance({{QStringLiteral("NS.time"), 1.0}}, 2), classInfo(QStringLiteral("NSDate"))}),
         {QStringLiteral("NSArray")}},
        {"array holding itself", archive({instance({{QStringLiteral("NS.objects"), QVariantList{uid(1)}}}, 2), arrayClass}), defaults},
        {"two arrays in a cycle",
         archive({instance({{QStringLiteral("NS.objects"), QVariantList{uid(2)}}}, 3),
                  instance({{QStringLiteral("NS.objects"), QVariantList{uid(1)}}}, 3), arrayClass}),
         defaults},
        {"reference out of range", archive({instance({{QStringLiteral("NS.objects"), QVariantList{uid(99)}}}, 2), arrayClass}), defaults},
        {"root out of range", archive({qint64(1)}, uid(5)), defaults},
        {"root not a reference", archive({qint64(1)}, qint64(1)), defaults},
        {"class reference out of range", archive({instance({}, 77)}), defaults},
        {"class is not a class description", archive({instance({}, 2), QStringLiteral("NSArray")}), defaults},
        {"objects not references", archive({instance({{QStringLiteral("NS.objects"), QVariantList{qint64(1)}}}, 2), arrayClass}), defaults},
        {"objects not a list", archive({instance({{QStringLiteral("NS.objects"), QStringLiteral("x")}}, 2), arrayClass}), defaults},
        {"keys and values differ",
         archive({instance({{QStringLiteral("NS.keys"), QVariantList{uid(2)}}, {QStringLiteral("NS.objects"), QVariantList{}}}, 3),
                  QStringLiteral("k"), dictClass}),
         defaults},
        {"key not a string",
         archive({instance({{QStringLiteral("NS.keys"), QVariantList{uid(2)}}, {QStringLiteral("NS.objects"), QVariantList{uid(2)}}}, 3),
                  qint64(5), dictClass}),
         defaults},
        {"string object without text", archive({instance({}, 2), classInfo(QStringLiteral("NSString"))}), defaults},
        {"plain list among the objects", archive(QVariantList{QVariant(QVariantList{qint64(1)})}), defaults},
        {"object without a class", archive({QVariantMap{{QStringLiteral("NS.objects"), QVariantList{}}}}), defaults},
        {"wrong archiver", wrongArchiver, defaults},
        {"objects without $null", noNull, defaults},
        {"100000 nested references", archive(chain), defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = KeyedArchive::decodePlist(c.archive, c.allowed);
        ASSERT_FALSE(decoded.ok());
        // A code has a meaning only within its domain, so both are compared.
        EXPECT_EQ(decoded.error().domain(), Error::PlatformDomain);
        EXPECT_EQ(decoded.error().code(), Error::InvalidData) << decoded.error().toString().toStdString();
    }
    auto notArchive = KeyedArchive::decode(QByteArray("not a plist"));
    ASSERT_FALSE(notArchive.ok());
    EXPECT_EQ(notArchive.error().code(), Error::InvalidData);
}

// Uses an archive found inside a real preferences file, whose classes include one that
// KeyedArchive has no reader for.
TEST(KeyedArchiveTest, RealArchiveWithForeignClassesIsRefused)
{
    PURGO_REQUIRE_SAMPLES();
    auto prefs = PropertyList::readDictionaryFile(purgo::test::samplesDir()
                                                  + QStringLiteral("/preferences/com.lwouis.alt-tab-macos.plist"));
    ASSERT_TRUE(prefs.ok());
    const QByteArray embedded = prefs->value(QStringLiteral("MSAppCenterSessionIdHistory")).toByteArray();
    // The preference is a data value that holds a binary property list of its own; the header
    // shows that the right bytes were taken out before decoding is tried.
    ASSERT_TRUE(embedded.startsWith("bplist00"));

    auto decoded = KeyedArchive::decode(embedded);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().code(), Error::InvalidData);
    // InvalidData alone would also fit a damaged archive; the class name in the message shows that
    // the list of allowed classes was the reason.
    EXPECT_TRUE(decoded.error().message().contains(QStringLiteral("MSACSessionHistoryInfo")));

    // Its outer array and date are of classes we read; allowing the foreign class alone still
    // gives no reader for it, and nothing crashes.
    QSet<QString> allowed = KeyedArchive::defaultAllowedClasses();
    allowed.insert(QStringLiteral("MSACSessionHistoryInfo"));
    auto withForeign = KeyedArchive::decode(embedded, allowed);
    ASSERT_FALSE(withForeign.ok());
    // The code moves from InvalidData to Unsupported: the class now passes the list but still
    // cannot be turned into a value, and a caller can tell the two apart.
    EXPECT_EQ(withForeign.error().code(), Error::Unsupported);
}
