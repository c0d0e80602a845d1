#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace purgo {

/// The date texts inside a log document: "yyyy-MM-dd HH:mm:ss" in the current time zone,
/// followed by that zone's offset from GMT as "GMT", "GMT+1", "GMT-4" or "GMT+5:30", with
/// English digits whatever the user's locale. The writer of the logs and the history's reader
/// use this one formatter, so a written date reads back as the same moment in any zone (a zone
/// abbreviation such as "EDT" or "IST" would not: it is ambiguous and read back wrongly).
///
///     const LogDateFormatter formatter;
///     QString text = formatter.stringFromDate(QDateTime::currentDateTimeUtc());
///     QDateTime again = formatter.dateFromString(text); // the same second
class LogDateFormatter final
{
public:
    /// Empty for an invalid date. Seconds are cut, not rounded.
    [[nodiscard]] QString stringFromDate(const QDateTime &date) const;
    /// The moment (in UTC) of a text of the form above; also accepts "GMT+05:30" and "GMT+0530".
    /// Invalid for anything else.
    [[nodiscard]] QDateTime dateFromString(QStringView text) const;
    /// The zone part for an offset from UTC in seconds ("GMT", "GMT+1", "GMT-3:30").
    [[nodiscard]] static QString gmtOffsetText(int offsetSeconds);
};

} // namespace purgo
