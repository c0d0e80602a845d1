#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The analytics services events can go to.
enum class AnalyticsServiceType : qint64 { google = 0 };

/// How this process was launched; its text is the "Launch" event's action.
enum class LaunchOption { vx = 0, open = 1, pg = 2, notify = 3, helper = 4 };

/// "VX", "Open", "PG", "Notify", "Helper".
[[nodiscard]] QString launchOptionText(LaunchOption option);

/// One usage event as its producer describes it. `customParams` travel with the event but are
/// never sent.
class TQAnalyticsEventData final
{
public:
    TQAnalyticsEventData(QString category, std::optional<QString> action, std::optional<QString> label,
                         QHash<QString, QString> customParams = {})
        : m_category(std::move(category))
        , m_action(std::move(action))
        , m_label(std::move(label))
        , m_customParams(std::move(customParams))
    {
    }

    [[nodiscard]] const QString &category() const { return m_category; }
    [[nodiscard]] const std::optional<QString> &action() const { return m_action; }
    [[nodiscard]] const std::optional<QString> &label() const { return m_label; }
    [[nodiscard]] const QHash<QString, QString> &customParams() const { return m_customParams; }

private:
    QString m_category;
    std::optional<QString> m_action;
    std::optional<QString> m_label;
    QHash<QString, QString> m_customParams;
};

/// The event as handed to a sender. `forceSend` lets it pass the user's consent setting.
class TQAnalyticsEvent final
{
public:
    TQAnalyticsEvent(TQAnalyticsEventData data, bool forceSend)
        : m_data(std::move(data))
        , m_forceSend(forceSend)
        , m_customParams(m_data.customParams())
    {
    }

    [[nodiscard]] const TQAnalyticsEventData &data() const { return m_data; }
    [[nodiscard]] bool forceSend() const { return m_forceSend; }
    [[nodiscard]] const QHash<QString, QString> &customParams() const { return m_customParams; }

private:
    TQAnalyticsEventData m_data;
    bool m_forceSend;
    QHash<QString, QString> m_customParams;
};

} // namespace purgo
