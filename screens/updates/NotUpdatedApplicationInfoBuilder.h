#pragma once

#include "engine/updates-core/UpdateAppDisplayItem.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {
class UnremovedInfoImpl;
} // namespace purgo

namespace purgo {

/// What the next step of a failed update's explanation does when its link is clicked (and what
/// the update row's launch button does).
enum class NotUpdatedLinkAction {
    none,              ///< no next step
    launchApplication, ///< starts the application at the update's path
    appStorePage,      ///< opens the update's App Store page, else starts the App Store
    launchAppStore,    ///< starts the App Store
};

/// The desktop the link actions use. Tests replace members; an empty member is the default:
/// `platform::Workspace` for launching and opening, `platform::LaunchServices` for finding the
/// App Store application.
struct NotUpdatedLinkWorkspace
{
    std::function<bool(const QUrl &bundleUrl)> launchApplication;
    std::function<bool(const QUrl &url)> openURL;
    std::function<QList<QUrl>(const QString &bundleIdentifier)> applicationURLsForBundleIdentifier;
};

/// Explains a failed update in the unremoved-file hint: why the application was not updated and
/// the one next step the user can take, as a link. The explanation follows only the
/// `UpdaterError` stored with the display item (told apart by `UpdaterError::fromError`); any
/// other error, or none, gives the bare title.
///
/// Made for one press of the row's error mark; each `build` makes a new record. GUI thread only.
///
///     auto info = NotUpdatedApplicationInfoBuilder::make(item, button->window())->build();
///     hint->showControllerFromView(button, 0, info);
class NotUpdatedApplicationInfoBuilder final : public std::enable_shared_from_this<NotUpdatedApplicationInfoBuilder>
{
public:
    static constexpr double plainWidth = 420.0;
    /// The width of an explanation that carries a reference code.
    static constexpr double referencedWidth = 534.0;
    /// The tag of the next step's link run.
    static inline const QString linkTag = QStringLiteral("link");
    static inline const QString appStoreBundleIdentifier = QStringLiteral("com.apple.AppStore");

    /// One row of the explanation table.
    struct Explanation
    {
        enum class Text { empty, errorDescription, alreadyDeleted, signInToStore, canceled };
        enum class NextStep {
            none,
            runAndUpdate,     ///< the sentence, then the link "Launch" and the name on its own line
            launchLink,       ///< only the link "Launch" and the name
            storeToUpdate,    ///< the link "Launch the App Store" in a sentence naming the application
            launchStoreLink,  ///< only the link "Launch the App Store"
        };
        /// The reference shown after the title ("911|111", "917", …); none keeps the plain title.
        std::optional<QString> reference;
        Text text = Text::empty;
        NextStep nextStep = NextStep::none;
        NotUpdatedLinkAction link = NotUpdatedLinkAction::none;
    };
    [[nodiscard]] static Explanation explanationFor(const UpdaterError &error);
    [[nodiscard]] static NotUpdatedLinkAction linkActionFor(UpdaterError::Kind kind);
    /// Why the update failed, as plain text for the row: the error's own message with each
    /// underlying one ("The update may not replace the application: …"), Homebrew's messages,
    /// or, where the kind carries none, the kind's sentence.
    [[nodiscard]] static QString reasonFor(const UpdaterError &error);

    /// Runs a link action for an update; true (handled) for every action but `none`, also when
    /// the App Store application is not found and nothing opens.
    static bool performLinkAction(NotUpdatedLinkAction action, const UpdaterItem &update);
    /// Replaces the desktop of the link actions (tests); a default-made value restores it.
    static void setLinkWorkspace(NotUpdatedLinkWorkspace workspace);

    [[nodiscard]] static std::shared_ptr<NotUpdatedApplicationInfoBuilder> make(std::shared_ptr<UpdateAppDisplayItem> item,
                                                                                QWidget *window);
    NotUpdatedApplicationInfoBuilder(std::shared_ptr<UpdateAppDisplayItem> item, QWidget *window); // through make()

    [[nodiscard]] const std::shared_ptr<UpdateAppDisplayItem> &item() const { return m_item; }
    [[nodiscard]] QWidget *window() const { return m_window; }
    /// A new record for the item's error as it is now.
    [[nodiscard]] std::shared_ptr<UnremovedInfoImpl> build();

private:
    std::shared_ptr<UpdateAppDisplayItem> m_item;
    QPointer<QWidget> m_window;
};

} // namespace purgo
