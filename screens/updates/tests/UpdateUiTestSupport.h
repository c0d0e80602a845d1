#pragma once

// A root for the update screens' tests: the main bundle with the row's pictures, English texts,
// the desktop of the link actions recorded (launches by the hook, web addresses by the desktop's
// handler), updates with their review rows, and an App Store application to be found or not.

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "tests/common/TextTablesFixture.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

namespace purgo::test {

/// Receives the web addresses the desktop is asked to open.
class UrlCatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrlCatcher)

public:
    UrlCatcher() = default;
    Q_INVOKABLE void handle(const QUrl &url) { opened.append(url); }
    QList<QUrl> opened;
};

class UpdateUiFixture : public TextsFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// An update of "<root>/Applications/<name>.app" from 1.0 to 2.0 (the bundle is written).
    [[nodiscard]] std::shared_ptr<ApplicationUpdate> makeUpdate(const QString &name, UpdaterItemType type,
                                                                const std::optional<QUrl> &page = std::nullopt);
    /// A review row of the update in `state`.
    [[nodiscard]] static std::shared_ptr<UpdateAppDisplayItem> rowOf(const std::shared_ptr<ApplicationUpdate> &update,
                                                                     const UpdateAppDisplayProgress &state);
    /// Writes the App Store application where the system keeps it; returns its bundle address.
    QUrl installAppStore();
    /// The bundle address of an update's application.
    [[nodiscard]] static QUrl bundleUrl(const UpdaterItem &update) { return QUrl::fromLocalFile(update.path()); }

    QList<QUrl> m_launched;
    UrlCatcher m_urls;
};

} // namespace purgo::test
