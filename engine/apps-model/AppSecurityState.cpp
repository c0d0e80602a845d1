#include "engine/apps-model/AppSecurityState.h"

#include "engine/texts/AppDependenciesLocalizable.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

namespace {

// "security_warning_btn": an amber rounded triangle with an exclamation mark, 32 × 32 pixels.
QImage drawSecurityWarning()
{
    constexpr int side = 32;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(16, 3);
    triangle.lineTo(30, 28);
    triangle.lineTo(2, 28);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(0xd9, 0x8a, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xff, 0xb3, 0x1a));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(14.5, 10, 3, 10), 1.5, 1.5);
    painter.drawEllipse(QPointF(16, 24), 1.8, 1.8);
    return image;
}

AppSecurityState stateOfInteger(std::int64_t value)
{
    return appSecurityStateFromRawValue(value).value_or(AppSecurityState::secure);
}

} // namespace

AppSecurityState makeSecurityState(const std::optional<NotarizationState> &notarization,
                                   const std::optional<QString> &developerName)
{
    if (developerName && developerName->isEmpty())
        return AppSecurityState::fullyInsecure;
    if (notarization == NotarizationState::insecure)
        return AppSecurityState::partlyInsecure;
    return AppSecurityState::secure;
}

std::optional<AppSecurityState> appSecurityStateFromRawValue(std::int64_t value)
{
    switch (value) {
    case 0: return AppSecurityState::secure;
    case 1: return AppSecurityState::partlyInsecure;
    case 2: return AppSecurityState::fullyInsecure;
    }
    return std::nullopt;
}

QImage warningImage(AppSecurityState state)
{
    if (!isInsecure(state))
        return {};
    static const QImage image = drawSecurityWarning();
    return image;
}

bool isInsecure(AppSecurityState state)
{
    switch (state) {
    case AppSecurityState::secure: return false;
    case AppSecurityState::partlyInsecure:
    case AppSecurityState::fullyInsecure: return true;
    }
    return false;
}

QString hintText(AppSecurityState state)
{
    switch (state) {
    case AppSecurityState::secure: return {};
    case AppSecurityState::partlyInsecure: return AppDependenciesLocalizable::securityHintPartlyInsecure();
    case AppSecurityState::fullyInsecure: return AppDependenciesLocalizable::securityHintFullyInsecure();
    }
    return {};
}

std::optional<QString> hintSubmessage(AppSecurityState state)
{
    switch (state) {
    case AppSecurityState::secure: return std::nullopt;
    case AppSecurityState::partlyInsecure: return AppDependenciesLocalizable::securityHintPartlyInsecureNote();
    case AppSecurityState::fullyInsecure: return AppDependenciesLocalizable::securityHintFullyInsecureNote();
    }
    return std::nullopt;
}

QImage AppSecurityStateObjC::warningImageFor(std::int64_t state)
{
    return warningImage(stateOfInteger(state));
}

bool AppSecurityStateObjC::isInsecureFor(std::int64_t state)
{
    return isInsecure(stateOfInteger(state));
}

QString AppSecurityStateObjC::hintTextFor(std::int64_t state)
{
    return hintText(stateOfInteger(state));
}

std::optional<QString> AppSecurityStateObjC::hintSubmessageFor(std::int64_t state)
{
    return hintSubmessage(stateOfInteger(state));
}

} // namespace purgo
