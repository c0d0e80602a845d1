#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QLatin1StringView>
#include <QtCore/QString>

#include <functional>

namespace purgo::internal {

/// A string of the document as read: the bytes between its quotes, and its text when those
/// bytes are not plain ASCII without escapes (plain bytes are their own Latin-1 text).
struct RawString
{
    QByteArrayView bytes;
    QString decoded; // only when !plain
    bool plain = true;

    [[nodiscard]] QString toString() const { return plain ? QString::fromLatin1(bytes) : decoded; }
    [[nodiscard]] bool is(QLatin1StringView name) const;
};

/// Reads the common shape of the apps-info document in one pass, without building a JSON
/// document first: an array of objects whose "bundleId" and "description" are strings and whose
/// other members are strings, numbers, booleans or null. Calls `record` for each record in order
/// and answers true; answers false (having maybe called `record` for earlier records) for
/// anything else: malformed JSON, invalid UTF-8, nested values, a repeated member, a record
/// without one of the two members. The caller then reads the document with the full JSON reader,
/// which decides what the document holds and which error it has.
[[nodiscard]] bool readAppsInfoRecords(const QByteArray &document,
                                       const std::function<void(QString &&bundleId, QString &&description)> &record);
/// The same, handing over the strings as read, without making a QString of a plain one.
[[nodiscard]] bool readAppsInfoRawRecords(const QByteArray &document,
                                          const std::function<void(RawString &&bundleId, RawString &&description)> &record);

} // namespace purgo::internal
