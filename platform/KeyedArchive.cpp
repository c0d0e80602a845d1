/*
 * Turns a QVariant tree into the flat object table of an NSKeyedArchiver property list and back.
 * Encoding appends each value to `$objects` and hands its parent a UID, the index of its slot;
 * decoding starts at the UID under `$top` and follows such indexes recursively. Both directions
 * rely on slot 0 being `$null`, cap the nesting at PropertyList::MaxDepth, and give up on the
 * whole archive at the first error. Decoding treats its input as possibly malformed: types,
 * indexes, cycles and class names are checked before a value is built.
 */
#include "platform/KeyedArchive.h"

#include "platform/PropertyList.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <vector>

namespace purgo::platform {

namespace {

const QString archiverKey = QStringLiteral("$archiver");
const QString versionKey = QStringLiteral("$version");
const QString objectsKey = QStringLiteral("$objects");
const QString topKey = QStringLiteral("$top");
const QString rootKey = QStringLiteral("root");
const QString classKey = QStringLiteral("$class");
const QString classNameKey = QStringLiteral("$classname");
const QString classesKey = QStringLiteral("$classes");
const QString keysKey = QStringLiteral("NS.keys");
// Serves two kinds of object: a dictionary's values, paired by position with `NS.keys`, and an
// array's items.
const QString objectsFieldKey = QStringLiteral("NS.objects");
const QString stringKey = QStringLiteral("NS.string");
const QString dataKey = QStringLiteral("NS.data");
const QString timeKey = QStringLiteral("NS.time");
const QString nullName = QStringLiteral("$null");
const QString archiverName = QStringLiteral("NSKeyedArchiver");
constexpr qint64 archiveVersion = 100000;
// Distance from the Unix epoch, which QDateTime counts from, to 2001-01-01 00:00 UTC, which
// `NS.time` counts from. The encoder subtracts it and the decoder adds it, so both must use the
// same value.
constexpr qint64 referenceDateMsecs = qint64(978307200) * 1000;

Error archiveError(const QString &why)
{
    return Error::platform(Error::InvalidData, QStringLiteral("keyed archive: ") + why);
}

// Compares the exact type, with no conversion, so a plain integer is never taken for a reference.
bool isUid(const QVariant &value)
{
    return value.typeId() == QMetaType::fromType<PlistUid>().id();
}

QVariant uid(qsizetype index)
{
    return QVariant::fromValue(PlistUid{quint64(index)});
}

// ---- encoding ----

class Encoder
{
public:
    // Slot 0 must be `$null`: `uid(0)` stands for null in both directions, and `decodePlist`
    // refuses a table that begins otherwise.
    Encoder() { m_objects.append(nullName); }

    // Appends `value` and what it contains to the table and returns the UID of its slot, not the
    // value itself. For {"a": 1} the slots are 0 `$null`, 1 the dictionary, 2 "a", 3 the number, 4
    // the NSDictionary class, and the result is UID 1.
    Result<QVariant> encode(const QVariant &value, int depth);
    // Moves the table out, so call it last, once every `encode` has returned.
    QVariantList takeObjects() { return std::move(m_objects); }

private:
    QVariant classRef(const QString &name);
    // Claims a slot before the children are encoded, so a container comes before its contents. It
    // gives an index, not a reference, because later appends may move the list's storage.
    qsizetype reserve()
    {
        m_objects.append(QVariant());
        return m_objects.size() - 1;
    }
    Result<QVariant> encodeMap(const QVariantMap &map, int depth);
    template<typename List>
    Result<QVariant> encodeList(const List &list, int depth);

    QVariantList m_objects;
    // Text to slot, so equal strings share one object: {"a": "a"} stores "a" once, as key and
    // value. Numbers and byte arrays get a slot for each occurrence.
    QHash<QString, qsizetype> m_strings;
    QHash<QString, qsizetype> m_classes;
};

// Gives the UID of the class description for `name`, appending it at first use, so that all
// objects of a class point to the same slot.
QVariant Encoder::classRef(const QString &name)
{
    auto it = m_classes.constFind(name);
    if (it == m_classes.constEnd()) {
        m_objects.append(QVariantMap{{classNameKey, name}, {classesKey, QStringList{name, QStringLiteral("NSObject")}}});
        it = m_classes.insert(name, m_objects.size() - 1);
    }
    return uid(*it);
}

Result<QVariant> Encoder::encodeMap(const QVariantMap &map, int depth)
{
    const qsizetype index = reserve();
    QVariantList keys;
    QVariantList values;
    keys.reserve(map.size());
    values.reserve(map.size());
    // A QVariantMap iterates in key order, so equal maps give the same sequence of slots.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto key = encode(it.key(), depth + 1);
        if (!key)
            return key.error();
        auto value = encode(it.value(), depth + 1);
        if (!value)
            return value.error();
        keys.append(*key);
        values.append(*value);
    }
    // The right side of an assignment is evaluated first, so `classRef` may append to `m_objects`
    // before the slot is looked up. Taking a reference to the slot earlier could leave it
    // dangling.
    m_objects[index] = QVariantMap{{keysKey, keys}, {objectsFieldKey, values}, {classKey, classRef(QStringLiteral("NSDictionary"))}};
    return uid(index);
}

template<typename List>
Result<QVariant> Encoder::encodeList(const List &list, int depth)
{
    const qsizetype index = reserve();
    QVariantList refs;
    refs.reserve(list.size());
    for (const auto &item : list) {
        auto ref = encode(QVariant::fromValue(item), depth + 1);
        if (!ref)
            return ref.error();
        refs.append(*ref);
    }
    m_objects[index] = QVariantMap{{objectsFieldKey, refs}, {classKey, classRef(QStringLiteral("NSArray"))}};
    return uid(index);
}

Result<QVariant> Encoder::encode(const QVariant &value, int depth)
{
    // Bounds the recursion: the root has depth 0 and each container adds one for its keys, values
    // or items.
    if (depth > PropertyList::MaxDepth)
        return archiveError(QStringLiteral("value nested too deeply"));
    if (PropertyList::isNumber(value) || value.typeId() == QMetaType::QByteArray) {
        m_objects.append(value);
        return uid(m_objects.size() - 1);
    }
    switch (value.typeId()) {
    // An invalid QVariant is null. It takes no slot of its own and comes back from the decoder as
    // an invalid QVariant.
    case QMetaType::UnknownType:
        return uid(0);
    case QMetaType::QString: {
        const QString text = value.toString();
        auto it = m_strings.constFind(text);
        if (it == m_strings.constEnd()) {
            m_objects.append(text);
            it = m_strings.insert(text, m_objects.size() - 1);
        }
        return uid(*it);
    }
    case QMetaType::QVariantMap:
        return encodeMap(value.toMap(), depth);
    // A hash has no dependable order; going through a sorted map makes the output repeatable and
    // reuses `encodeMap`.
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        return encodeMap(sorted, depth);
    }
    case QMetaType::QVariantList:
        return encodeList(value.toList(), depth);
    case QMetaType::QStringList:
        return encodeList(value.toStringList(), depth);
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return archiveError(QStringLiteral("invalid date"));
        const qsizetype index = reserve();
        // Seconds as a double, with milliseconds in the fraction: 1500 ms after the reference date
        // is stored as 1.5. Only the instant is kept, not the time zone.
        m_objects[index] = QVariantMap{{timeKey, double(date.toMSecsSinceEpoch() - referenceDateMsecs) / 1000.0},
                                       {classKey, classRef(QStringLiteral("NSDate"))}};
        return uid(index);
    }
    default:
        break;
    }
    return archiveError(QStringLiteral("cannot archive a value of type %1")
                       .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "?")));
}

// ---- decoding ----

class Decoder
{
public:
    // Keeps references to both arguments, not copies, so they must outlive the decoder.
    Decoder(const QVariantList &objects, const QSet<QString> &allowed)
        : m_objects(objects), m_allowed(allowed), m_state(size_t(objects.size()), State::New),
          m_done(objects.size())
    {
    }

    Result<QVariant> decodeRef(const QVariant &ref, int depth);

private:
    // InProgress marks an object whose contents are being decoded; meeting it again means that it
    // contains itself.
    enum class State : uchar { New, InProgress, Done };

    Result<QVariant> decodeObject(qsizetype index, int depth);
    Result<QVariant> decodeInstance(const QVariantMap &object, int depth);
    Result<QVariantList> decodeRefList(const QVariant &refs, int depth);

    const QVariantList &m_objects;
    const QSet<QString> &m_allowed;
    std::vector<State> m_state;
    QVariantList m_done;
};

// The one way into the table: it checks the index, detects cycles and remembers finished objects,
// so the functions below need not.
Result<QVariant> Decoder::decodeRef(const QVariant &ref, int depth)
{
    if (!isUid(ref))
        return archiveError(QStringLiteral("expected an object reference"));
    const quint64 index = ref.value<PlistUid>().value;
    if (index >= quint64(m_objects.size()))
        return archiveError(QStringLiteral("reference %1 out of range").arg(index));
    // Null is answered before the state is looked at, so any number of references may share slot
    // 0.
    if (index == 0)
        return QVariant();
    if (depth > PropertyList::MaxDepth)
        return archiveError(QStringLiteral("objects nested too deeply"));
    switch (m_state[index]) {
    // An array in slot 1 that lists UID 1 ends here at its second visit.
    case State::InProgress:
        return archiveError(QStringLiteral("reference cycle at object %1").arg(index));
    // A shared object is decoded once. Without this, a chain of arrays that each list the next one
    // twice would double the work at every level.
    case State::Done:
        return m_done[qsizetype(index)];
    case State::New:
        break;
    }
    m_state[index] = State::InProgress;
    auto value = decodeObject(qsizetype(index), depth);
    // On failure the state stays InProgress. That does no harm, since the error travels up through
    // every caller and ends the decoding.
    if (!value)
        return value.error();
    m_state[index] = State::Done;
    m_done[qsizetype(index)] = *value;
    return value;
}

// Decodes the references in order, one level deeper than their container. A missing field arrives
// as an invalid QVariant and fails the type test, so it is an error, not an empty list.
Result<QVariantList> Decoder::decodeRefList(const QVariant &refs, int depth)
{
    if (refs.typeId() != QMetaType::QVariantList)
        return archiveError(QStringLiteral("expected a list of references"));
    const QVariantList list = refs.toList();
    QVariantList out;
    out.reserve(list.size());
    for (const QVariant &ref : list) {
        auto value = decodeRef(ref, depth + 1);
        if (!value)
            return value.error();
        out.append(std::move(value).value());
    }
    return out;
}

Result<QVariant> Decoder::decodeObject(qsizetype index, int depth)
{
    const QVariant &object = m_objects[index];
    switch (object.typeId()) {
    // These types are stored as themselves, without a class.
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return object;
    case QMetaType::QVariantMap:
        return decodeInstance(object.toMap(), depth);
    default:
        break;
    }
    return archiveError(QStringLiteral("object %1 has an unexpected type").arg(index));
}

Result<QVariant> Decoder::decodeInstance(const QVariantMap &object, int depth)
{
    const QVariant classRef = object.value(classKey);
    // The range is checked here because the class description is read straight from the table, not
    // through `decodeRef`. Index 0 is `$null` and cannot describe a class.
    if (!isUid(classRef) || classRef.value<PlistUid>().value == 0
        || classRef.value<PlistUid>().value >= quint64(m_objects.size()))
        return archiveError(QStringLiteral("object without a valid class"));
    const QVariant classObject = m_objects[qsizetype(classRef.value<PlistUid>().value)];
    const QVariantMap classInfo = classObject.toMap();
    const QVariant className = classInfo.value(classNameKey);
    if (classObject.typeId() != QMetaType::QVariantMap || className.typeId() != QMetaType::QString)
        return archiveError(QStringLiteral("malformed class description"));
    const QString name = className.toString();
    // Tests the object's own class name before any of its contents is decoded. Ancestors are not
    // looked up in the set, so a subclass must be allowed by its own name.
    if (!m_allowed.contains(name))
        return archiveError(QStringLiteral("class %1 is not allowed").arg(name));

    // A subclass that the caller allows is read as its first ancestor that we know.
    QStringList lineage{name};
    for (const QVariant &ancestor : classInfo.value(classesKey).toList())
        lineage.append(ancestor.toString());
    // The nearest known class wins: with X, NSMutableArray, NSArray, NSObject the object is read
    // at NSMutableArray. Without `$classes` only the object's own name is tried.
    for (const QString &kind : lineage) {
        if (kind == QLatin1String("NSDictionary") || kind == QLatin1String("NSMutableDictionary")) {
            auto keys = decodeRefList(object.value(keysKey), depth);
            if (!keys)
                return keys.error();
            auto values = decodeRefList(object.value(objectsFieldKey), depth);
            if (!values)
                return values.error();
            if (keys->size() != values->size())
                return archiveError(QStringLiteral("dictionary keys and values differ in number"));
            QVariantMap map;
            for (qsizetype i = 0; i < keys->size(); ++i) {
                // Also refuses a null key. When a key occurs twice, the later value replaces the
                // earlier one.
                if (keys->at(i).typeId() != QMetaType::QString)
                    return archiveError(QStringLiteral("dictionary key is not a string"));
                map.insert(keys->at(i).toString(), values->at(i));
            }
            return QVariant(map);
        }
        if (kind == QLatin1String("NSArray") || kind == QLatin1String("NSMutableArray")) {
            auto values = decodeRefList(object.value(objectsFieldKey), depth);
            if (!values)
                return values.error();
            return QVariant(std::move(values).value());
        }
        if (kind == QLatin1String("NSString") || kind == QLatin1String("NSMutableString")) {
            // The text lies in the object itself, not behind a UID; the bytes of NSData below
            // likewise.
            const QVariant text = object.value(stringKey);
            if (text.typeId() != QMetaType::QString)
                return archiveError(QStringLiteral("string object without text"));
            return text;
        }
        if (kind == QLatin1String("NSData") || kind == QLatin1String("NSMutableData")) {
            const QVariant bytes = object.value(dataKey);
            if (bytes.typeId() != QMetaType::QByteArray)
                return archiveError(QStringLiteral("data object without bytes"));
            return bytes;
        }
        if (kind == QLatin1String("NSDate")) {
            const QVariant time = object.value(timeKey);
            if (time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong)
                return archiveError(QStringLiteral("date object without a time"));
            const double seconds = time.toDouble();
            // Written as a negated range so that NaN, for which every comparison is false, is
            // refused too. The bound keeps the milliseconds below 1e14, well within qint64.
            if (!(seconds > -1e11 && seconds < 1e11))
                return archiveError(QStringLiteral("date out of range"));
            // Rounds instead of truncating, since a fraction such as 0.001 has no exact double and
            // could otherwise lose a millisecond.
            return QVariant(QDateTime::fromMSecsSinceEpoch(referenceDateMsecs + qRound64(seconds * 1000.0), Qt::UTC));
        }
    }
    // Reached when the caller allows a class and no name in its lineage has a reader. Unsupported
    // tells this apart from the InvalidData of a malformed archive.
    return Error::platform(Error::Unsupported, QStringLiteral("keyed archive: no reader for class %1").arg(name));
}

} // namespace

// Each of these has a reader in `decodeInstance`; a name added here without one would end in its
// Unsupported error.
QSet<QString> KeyedArchive::defaultAllowedClasses()
{
    return {QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"), QStringLiteral("NSArray"),
            QStringLiteral("NSMutableArray"), QStringLiteral("NSString"), QStringLiteral("NSMutableString"),
            QStringLiteral("NSData"), QStringLiteral("NSMutableData"), QStringLiteral("NSDate")};
}

// A null root is valid: `$top` then refers to slot 0 and the table holds `$null` alone.
Result<QVariantMap> KeyedArchive::encodeToPlist(const QVariant &root)
{
    Encoder encoder;
    auto top = encoder.encode(root, 0);
    if (!top)
        return top.error();
    return QVariantMap{{archiverKey, archiverName},
                       {versionKey, archiveVersion},
                       {objectsKey, encoder.takeObjects()},
                       {topKey, QVariantMap{{rootKey, *top}}}};
}

Result<QByteArray> KeyedArchive::encode(const QVariant &root)
{
    auto archive = encodeToPlist(root);
    if (!archive)
        return archive.error();
    return PropertyList::write(*archive, PropertyList::Format::Binary);
}

Result<QVariant> KeyedArchive::decode(const QByteArray &data, const QSet<QString> &allowedClasses)
{
    auto archive = PropertyList::read(data);
    if (!archive)
        return archive.error();
    return decodePlist(*archive, allowedClasses);
}

Result<QVariant> KeyedArchive::decodePlist(const QVariant &archive, const QSet<QString> &allowedClasses)
{
    if (archive.typeId() != QMetaType::QVariantMap)
        return archiveError(QStringLiteral("not a dictionary"));
    const QVariantMap top = archive.toMap();
    if (top.value(archiverKey) != QVariant(archiverName))
        return archiveError(QStringLiteral("not written by a keyed archiver"));
    const QVariant objects = top.value(objectsKey);
    // If `$top` has no root, this is an invalid QVariant, which `decodeRef` reports as a missing
    // reference.
    const QVariant root = top.value(topKey).toMap().value(rootKey);
    if (objects.typeId() != QMetaType::QVariantList || top.value(topKey).typeId() != QMetaType::QVariantMap)
        return archiveError(QStringLiteral("missing $objects or $top"));
    const QVariantList objectList = objects.toList();
    // `decodeRef` answers index 0 with null without reading the slot, so its content is verified
    // here.
    if (objectList.isEmpty() || objectList.first() != QVariant(nullName))
        return archiveError(QStringLiteral("$objects does not begin with $null"));
    Decoder decoder(objectList, allowedClasses);
    // A root of UID 0 succeeds with an invalid QVariant, so callers must tell a null value from an
    // error.
    return decoder.decodeRef(root, 0);
}

} // namespace purgo::platform
