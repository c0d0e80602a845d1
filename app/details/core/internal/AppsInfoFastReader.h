#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace purgo::internal {

/// Reads the common shape of the apps-info document in one pass, without building a JSON
/// document first: an array of objects whose "bundleId" and "description" are strings and whose
/// other members are strings, numbers, booleans or null. Calls `record` for each record in order
/// and answers true; answers false (having maybe called `record` for earlier records) for
/// anything else: malformed JSON, invalid UTF-8, nested values, a repeated member, a record
/// without one of the two members. The caller then reads the document with the full JSON reader,
/// which decides what the document holds and which error it has.
[[nodiscard]] bool readAppsInfoRecords(const QByteArray &document,
                                       const std::function<void(QString &&bundleId, QString &&description)> &record);

} // namespace purgo::internal
