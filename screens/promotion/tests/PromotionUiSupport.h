#pragma once
// The promotion windows' tests: a fresh root, home and standard suite, the program's own bundle
// (its images and settings), pages in the promotion cache, fixed page sources and pictures.

#include "engine/promotion/HTMLDownloader.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace purgo::test {

/// A page source that answers what it was given.
class FixedContent final : public HTMLContentSource
{
public:
    explicit FixedContent(std::optional<HTMLContentData> content = std::nullopt) : m_content(std::move(content)) {}
    std::optional<HTMLContentData> buildContentData() override { return m_content; }
    void setContent(std::optional<HTMLContentData> content) { m_content = std::move(content); }

private:
    std::optional<HTMLContentData> m_content;
};

class PromotionUiFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The promotion cache folder of the program's bundle in this home.
    [[nodiscard]] QString cacheFolder() const;
    /// Writes a page into the cache folder; its file URL.
    [[nodiscard]] QUrl writePage(const QString &relativePath, const QByteArray &html) const;
    /// Content describing `page` of `size` with custom data.
    [[nodiscard]] static HTMLContentData content(const std::optional<QUrl> &page, QSizeF size = {760, 361},
                                                 const QVariantMap &customData = {}, qint64 version = 1);

    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

/// Saves what `widget` shows to "<build>/artefacts/<name>.png".
void savePicture(QWidget *widget, const QString &name);
/// Saves `parent` with `sheet` (a window of its own over it) painted where it stands.
void savePictureWithSheet(QWidget *parent, QWidget *sheet, const QString &name);

} // namespace purgo::test
