#include "engine/apps-model/BaseAppDisplayInfo.h"

#include "engine/apps/BundleIdentifierNames.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

namespace {

// "remains_item_icon": a grey sheet with a folded corner over a dashed outline of an
// application, 64 × 64 pixels: what is left of an application.
QImage drawRemainsIcon()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x9a, 0xa0, 0xa6), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6, 6, 44, 44), 10, 10);
    QPainterPath sheet;
    sheet.moveTo(24, 18);
    sheet.lineTo(48, 18);
    sheet.lineTo(58, 28);
    sheet.lineTo(58, 60);
    sheet.lineTo(24, 60);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x7d, 0x84, 0x8c), 1.5));
    painter.setBrush(QColor(0xe9, 0xec, 0xef));
    painter.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(48, 18);
    fold.lineTo(48, 28);
    fold.lineTo(58, 28);
    painter.setBrush(QColor(0xc9, 0xce, 0xd3));
    painter.drawPath(fold);
    return image;
}

} // namespace

void BaseAppDisplayInfo::setNotarizationState(NotarizationStateWrapperPtr state)
{
    m_notarizationState = state ? std::move(state) : std::make_shared<NotarizationStateWrapper>();
}

AppSecurityState BaseAppDisplayInfo::securityState() const
{
    return makeSecurityState(m_notarizationState->state, m_developerName);
}

QImage BaseAppDisplayInfo::remainsItemIcon()
{
    static const QImage image = drawRemainsIcon();
    return image;
}

QImage BaseAppDisplayInfo::displayIcon() const
{
    if (m_isLeftover)
        return remainsItemIcon();
    if (m_pathToIcon) {
        // An application bundle is a folder: its icon comes from the workspace, never from
        // reading the path as an image.
        if (!ApplicationDirectoryUtils::isApplicationAtPath(*m_pathToIcon)) {
            const QImage image(*m_pathToIcon);
            if (!image.isNull())
                return image;
        }
        const QImage icon = WorkspaceIcons::iconForFile(*m_pathToIcon);
        if (!icon.isNull())
            return icon;
    }
    return WorkspaceIcons::iconForFileType(QStringLiteral("NSFileType"));
}

std::optional<QString> BaseAppDisplayInfo::displayBundleIdentifier(const AppsContainer &item, const QString &bundleIdentifier)
{
    const std::optional<QString> name = leftoverDisplayName(item, bundleIdentifier);
    if (!name || m_alternativeDisplayNameIsUnique)
        return name;
    return QStringLiteral("%1 (%2)").arg(*name, bundleIdentifier);
}

std::optional<QString> BaseAppDisplayInfo::leftoverDisplayName(const AppsContainer &item, const QString &bundleIdentifier)
{
    if (m_alternativeDisplayName)
        return m_alternativeDisplayName;
    return cachedLeftoverName(item, bundleIdentifier);
}

std::optional<QString> BaseAppDisplayInfo::cachedLeftoverName(const AppsContainer &item, const QString &bundleIdentifier,
                                                              const CommonDomainTest &isCommon)
{
    if (m_isLeftover && !bundleIdentifier.isEmpty() && !m_cachedDiplayBundleId) {
        const QString shortName = developerNameFromBundleIdentifier(bundleIdentifier, isCommon);
        m_cachedDiplayBundleId = capitalizedFirstLetterUnlessDotted(LeftoverNames::refineCapitalization(item, shortName));
    }
    return m_cachedDiplayBundleId;
}

} // namespace purgo
