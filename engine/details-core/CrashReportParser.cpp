/*
 * Reads a diagnostic report into an immutable record, or gives null as soon as a required part is
 * missing or malformed. The path runs from file to bytes to text; the first line is parsed as the
 * header and the rest as the body, and then the body's members are checked one by one. Only a
 * complete report leads to the last step, which looks at the application on disk for its sandbox
 * entitlement. The helpers return empty values instead of logging, and no state is shared between
 * calls.
 */
#include "engine/details-core/CrashReportParser.h"

#include "platform/Bundle.h"
#include "platform/CodeSigning.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>

#include <cmath>

namespace purgo {

namespace {

/// The end of the first line, its terminator included (LF, CR, CR LF, U+2028, U+2029); the
/// text's end when it has a single line.
qsizetype endOfFirstLine(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // CR LF has to count as one terminator: for "{}\r\n{" the result is 4, and stopping after
        // the CR would give 3 and leave the LF at the head of the body.
        if (c == u'\r')
            return (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ? i + 2 : i + 1;
        if (c == u'\n' || c == 0x2028 || c == 0x2029)
            return i + 1;
    }
    return text.size();
}

/// A JSON object, or nothing for a parse error or another kind of value.
std::optional<QJsonObject> jsonObject(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

/// The report kind as text: the JSON string "309" and the number 309 both give "309".
QString reportKind(const QJsonObject &header)
{
    const auto it = header.constFind(QLatin1String("bug_type"));
    // A missing kind gets a text of its own, which cannot equal the "309" that fromData compares
    // with.
    if (header.isEmpty() || it == header.constEnd())
        return QStringLiteral("(unknown)");
    const QJsonValue value = *it;
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // The range first: converting a double outside qint64 is undefined.
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && number == std::trunc(number))
            return QString::number(qint64(number));
        // Fractions and numbers beyond qint64 keep their own spelling, so 309.5 stays "309.5" and
        // is not cut down to the accepted "309".
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Null:
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("(other)");
}

// An absent key yields an undefined value, which is no string either, so missing and wrongly typed
// members look the same to the caller.
std::optional<QString> stringMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

/// An object every value of which is a string; nothing otherwise.
std::optional<QJsonObject> stringsObject(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject inner = value.toObject();
    // Members that nobody reads count too: {"train":"macOS 14.4.1","build":5} is refused because
    // of the number.
    for (auto it = inner.constBegin(); it != inner.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    return inner;
}

/// The digits of `text` from `at`, `count` of them; -1 when any is not an ASCII digit.
int digitsAt(const QString &text, qsizetype at, int count)
{
    // There is no bounds check here: the caller must make sure that `at + count` stays within the
    // text. parseCaptureTime does so by checking the length first. No valid result is negative, so
    // -1 is unambiguous.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(at + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

/// The bundle at the process path carries the sandbox entitlement in its signature. A path the
/// platform opens no bundle for (a file, a deleted application) is not sandboxed.
bool hasSandboxEntitlement(const QString &processPath)
{
    // The report names a path as macOS sees it, so it is mapped to the physical location before
    // the bundle is opened. The answer describes what is on disk now, which may differ from the
    // application that crashed.
    const platform::BundlePtr bundle = platform::Bundle::atPath(platform::SystemRoot::toPhysical(processPath));
    if (!bundle)
        return false;
    const std::optional<platform::CodeSignature> signature = platform::CodeSigning::signature(bundle->bundlePath());
    return signature && signature->isSandboxed();
}

} // namespace

// The layout is checked first, then the digits, then the calendar ranges. The example below ends
// as 08:11:12.345 UTC on the same day.
std::optional<QDateTime> CrashReportIPSParser::parseCaptureTime(const QString &text)
{
    // 2024-05-02 10:11:12.3456 +0200
    static constexpr qsizetype Length = 30;
    // The fixed length makes every index used below valid, up to 29 for the last zone digit.
    if (text.size() != Length)
        return std::nullopt;
    const auto at = [&text](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    if (!at(4, '-') || !at(7, '-') || !at(10, ' ') || !at(13, ':') || !at(16, ':') || !at(19, '.') || !at(24, ' '))
        return std::nullopt;
    if (!at(25, '+') && !at(25, '-'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int fraction = digitsAt(text, 20, 4);
    const int zoneHours = digitsAt(text, 26, 2);
    const int zoneMinutes = digitsAt(text, 28, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || fraction < 0 || zoneHours < 0
        || zoneMinutes < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    // The four fraction digits are tenths of a millisecond and QTime holds whole ones, so 3456
    // becomes 345; the last digit is dropped, not rounded.
    const QTime time(hour, minute, second, fraction / 10);
    if (!date.isValid() || !time.isValid() || zoneHours > 23 || zoneMinutes > 59)
        return std::nullopt;
    // The sign covers hours and minutes together: "-0330" gives -(3 * 3600 + 30 * 60) = -12600
    // seconds.
    const int offset = (zoneHours * 3600 + zoneMinutes * 60) * (at(25, '-') ? -1 : 1);
    // Local time is UTC plus the offset, so the offset is taken away: "+0200" moves the time back
    // by 7200 seconds, across midnight if need be.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

CrashReportIPSParserPtr CrashReportIPSParser::make(const QUrl &url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return nullptr;
    // One byte more than the limit is requested, so a file that grew after the size check is
    // noticed without reading all of it.
    const QByteArray data = file.read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes)
        return nullptr;
    return fromData(data, url);
}

CrashReportIPSParserPtr CrashReportIPSParser::fromData(const QByteArray &data, const QUrl &url)
{
    if (data.size() > MaxFileBytes)
        return nullptr;
    // Stateless makes a UTF-8 sequence cut off at the end of the data an error; otherwise the
    // decoder would keep it back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return nullptr;

    const qsizetype headerEnd = endOfFirstLine(text);
    // The header is parsed alone because the whole text is two JSON documents in a row, which the
    // JSON reader would refuse. Reports of another kind are dropped here, before the usually much
    // larger body is parsed.
    const std::optional<QJsonObject> header = jsonObject(text.left(headerEnd));
    if (!header || reportKind(*header) != QLatin1String("309"))
        return nullptr;
    const std::optional<QJsonObject> body = jsonObject(text.mid(headerEnd));
    if (!body)
        return nullptr;

    Fields fields;
    const std::optional<QString> captureTime = stringMember(*body, "captureTime");
    const std::optional<QString> procName = stringMember(*body, "procName");
    const std::optional<QString> procPath = stringMember(*body, "procPath");
    if (!captureTime || !procName || !procPath)
        return nullptr;
    const std::optional<QJsonObject> osVersion = stringsObject(*body, "osVersion");
    if (!osVersion)
        return nullptr;
    const std::optional<QString> train = stringMember(*osVersion, "train");
    if (!train)
        return nullptr;
    const std::optional<QJsonObject> bundleInfo = stringsObject(*body, "bundleInfo");
    if (!bundleInfo)
        return nullptr;
    const std::optional<QString> bundleId = stringMember(*bundleInfo, "CFBundleIdentifier");
    const std::optional<QString> shortVersion = stringMember(*bundleInfo, "CFBundleShortVersionString");
    const std::optional<QString> version = stringMember(*bundleInfo, "CFBundleVersion");
    if (!bundleId || !shortVersion || !version)
        return nullptr;
    const std::optional<QDateTime> captureDate = parseCaptureTime(*captureTime);
    if (!captureDate)
        return nullptr;

    fields.bundleID = *bundleId;
    fields.captureDate = *captureDate;
    fields.processName = *procName;
    fields.processPath = *procPath;
    // "macOS 14.4.1 (23E224)" becomes "14.4.1 (23E224)"; a train without the prefix passes
    // unchanged.
    fields.macOSVersion = QString(*train).remove(QStringLiteral("macOS "));
    fields.appVersion = *shortVersion;
    fields.buildVersion = *version;
    // Done after all checks on the text, since it opens a bundle and reads a signature; a rejected
    // report never gets this far.
    fields.isSandboxedApp = hasSandboxEntitlement(*procPath);
    fields.url = url;
    return std::make_shared<const CrashReportIPSParser>(Private{}, std::move(fields));
}

} // namespace purgo
