#pragma once

#include "screens/main-window-search/NoAppsFoundDataSource.h"
#include "screens/main-window-search/SearchBarPresenter.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ViewController.h"
#include "toolkit/common-controls/TextField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>

#include <cstdint>
#include <memory>

namespace purgo {

/// Which list a search left empty.
enum class NoAppsFoundSource : std::int64_t { extensions = 0, startupPrograms = 1, fileExtensions = 2, remains = 3, applications = 4, updates = 5 };

/// The description of an empty search result: the kind of list, the query, the bouncing hint
/// arrow that goes with it, and the search bar (held strongly) that clears the query.
class NoAppsFoundInfo final
{
public:
    NoAppsFoundInfo(quint64 arrowType, QString searchedString, std::shared_ptr<SearchCleaner> searchCleanerDelegate)
        : arrowType(arrowType), searchQueryString(std::move(searchedString)), searchCleanerDelegate(std::move(searchCleanerDelegate))
    {
    }

    /// The sentence with the query wrapped in `<tag>`…`</tag>`; the query's own markup characters
    /// are escaped, so it shows as typed and styles nothing.
    [[nodiscard]] QString getTextMessageWithStyleTag(const QString &tag) const;
    [[nodiscard]] QString getBtnTitle() const;

    quint64 arrowType = 0;
    QString searchQueryString;
    NoAppsFoundSource noAppsFoundSource = NoAppsFoundSource::remains;
    std::shared_ptr<SearchCleaner> searchCleanerDelegate;
};

/// The page the right pane shows when a search found nothing: a picture, the sentence with the
/// query in bold and the button that clears the search. Registered with the view-controller
/// factory as "NoAppsFoundForSearchQueryVC" (`registerNoAppsFoundForSearchQueryVC`).
class NoAppsFoundForSearchQueryVC final : public ViewController, public NoAppsFoundForSearchQueryPage
{
    Q_OBJECT

public:
    explicit NoAppsFoundForSearchQueryVC(const QString &nibName = QStringLiteral("NoAppsFoundForSearchQueryVC"));

    void setDataSource(const std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource> &dataSource) override { m_dataSource = dataSource; }
    void updateContent() override;
    void showAllApplicationAction();
    void loadView() override;

    [[nodiscard]] TQTextField *textLabel() const { return m_textLabel; }
    [[nodiscard]] Button *showAllApplicationsBtn() const { return m_button; }
    [[nodiscard]] const std::shared_ptr<NoAppsFoundInfo> &noAppsInfo() const { return m_noAppsInfo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layout();

    std::weak_ptr<NoAppsFoundForSearchQueryVCDataSource> m_dataSource;
    std::shared_ptr<NoAppsFoundInfo> m_noAppsInfo;
    QPointer<QWidget> m_root;
    QPointer<QLabel> m_appImage;
    QPointer<TQTextField> m_textLabel;
    QPointer<Button> m_button;
};

/// Makes "NoAppsFoundForSearchQueryVC" known to the view-controller factory.
void registerNoAppsFoundForSearchQueryVC();

} // namespace purgo
