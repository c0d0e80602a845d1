#pragma once
// The readers' tests: a macOS-like root with its own settings, the local HTTP server whose
// address stands in the vendor-host settings, a knowledge base of the test's own, and the
// hand-written fixtures of the public feed formats.

#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include "engine/updates-discovery/UpdateReader.h"

#include "engine/kb/core/UpdaterKBInfo.h"
#include "tests/common/TestServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo::test {

/// The reader error kind of an error, if it is one.
[[nodiscard]] std::optional<UpdaterReaderError::Kind> kindOf(const platform::Error &error);

class ReaderFixture : public UpdatesFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Points the vendor-host setting `name` at `value` (an origin, a domain or an account).
    static void setHost(const QString &name, const QString &value);
    /// A fixture of tests/fixtures.
    [[nodiscard]] static QByteArray fixture(const QString &name);
    /// Writes `bytes` to `relativePath` inside the bundle at `app`.
    static void writeInto(const QString &app, const QString &relativePath, const QByteArray &bytes);

    FileServer m_server;
    /// The knowledge base's update entries the readers see (empty at first).
    std::shared_ptr<UpdaterKBInfoImpl> m_kb = std::make_shared<UpdaterKBInfoImpl>();
};

} // namespace purgo::test
