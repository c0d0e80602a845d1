#pragma once

#include "toolkit/cocoa/CustomButtonStyle.h"
#include "screens/removal-ui/UnremovedFileHintWC.h"

#include "toolkit/common-controls/diskaccess/InstructionPopup.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The explanation of one item that stayed after a removal, every member a plain field. Built by
/// `UnremovedInfoBuilder`; the styles are applied to the hint's buttons only when set.
class UnremovedInfoImpl final : public OperationErrorInfo
{
public:
    UnremovedInfoImpl(QString path, std::optional<platform::Error> error);

    [[nodiscard]] QString title() const override { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    [[nodiscard]] AttributedString attributedSubtitle() const override { return m_attributedSubtitle; }
    void setAttributedSubtitle(const AttributedString &subtitle) { m_attributedSubtitle = subtitle; }
    [[nodiscard]] std::optional<AttributedString> suggestionAttibutedString() const override { return m_suggestion; }
    void setSuggestionAttibutedString(std::optional<AttributedString> text) { m_suggestion = std::move(text); }
    [[nodiscard]] std::optional<QVariantMap> linkAttributes() const override { return m_linkAttributes; }
    void setLinkAttributes(std::optional<QVariantMap> attributes) { m_linkAttributes = std::move(attributes); }
    [[nodiscard]] SuggestionClick suggestionClick() const override { return m_suggestionClick; }
    void setSuggestionClick(SuggestionClick click) override { m_suggestionClick = std::move(click); }
    [[nodiscard]] double hintWindowWidth() const override { return m_hintWindowWidth; }
    void setHintWindowWidth(double width) { m_hintWindowWidth = width; }
    [[nodiscard]] QString leftActionTitle() const override { return m_leftActionTitle; }
    void setLeftActionTitle(const QString &title) { m_leftActionTitle = title; }
    [[nodiscard]] Action leftAction() const override { return m_leftAction; }
    void setLeftAction(Action action) { m_leftAction = std::move(action); }
    [[nodiscard]] const CustomButtonStyleModifierPtr &leftActionStyleModifer() const { return m_leftStyle; }
    void setLeftActionStyleModifer(CustomButtonStyleModifierPtr modifier) { m_leftStyle = std::move(modifier); }
    [[nodiscard]] QString rightActionTitle() const override { return m_rightActionTitle; }
    void setRightActionTitle(const QString &title) { m_rightActionTitle = title; }
    [[nodiscard]] Action rightAction() const override { return m_rightAction; }
    void setRightAction(Action action) { m_rightAction = std::move(action); }
    [[nodiscard]] const CustomButtonStyleModifierPtr &rightActionStyleModifer() const { return m_rightStyle; }
    void setRightActionStyleModifer(CustomButtonStyleModifierPtr modifier) { m_rightStyle = std::move(modifier); }
    [[nodiscard]] const std::shared_ptr<TQDiskAccessInstructionPopupPresenter> &fullDiskAccessPresenter() const
    {
        return m_fullDiskAccessPresenter;
    }
    void setFullDiskAccessPresenter(std::shared_ptr<TQDiskAccessInstructionPopupPresenter> presenter)
    {
        m_fullDiskAccessPresenter = std::move(presenter);
    }

    void leftActionApplyStyle(CustomButton *button) override;
    void rightButtonApplyStyle(CustomButton *button) override;
    [[nodiscard]] QString path() const override { return m_path; }
    [[nodiscard]] std::optional<platform::Error> error() const override { return m_error; }

private:
    QString m_path;
    std::optional<platform::Error> m_error;
    double m_hintWindowWidth = 0;
    QString m_title;
    AttributedString m_attributedSubtitle;
    std::optional<AttributedString> m_suggestion;
    std::optional<QVariantMap> m_linkAttributes;
    SuggestionClick m_suggestionClick;
    QString m_leftActionTitle;
    Action m_leftAction;
    CustomButtonStyleModifierPtr m_leftStyle;
    QString m_rightActionTitle;
    Action m_rightAction;
    CustomButtonStyleModifierPtr m_rightStyle;
    std::shared_ptr<TQDiskAccessInstructionPopupPresenter> m_fullDiskAccessPresenter;
};

/// What the explanations reach outside themselves. Wiring sets the first two; tests replace any.
struct UnremovedInfoHooks
{
    /// The configuration of the full-disk-access instruction popup (the popup factory's).
    std::function<TQDiskAccessInstructionPopupWC::Configurator()> diskAccessInstructionPopupConfigurator;
    /// Opens the guide on restoring administrator permissions (the promotion manager's).
    std::function<void()> openRestoreSudoPermissionsGuideURL;
    /// Whether the program has full disk access now. Default: the suite's probe.
    std::function<bool()> fullAccessGranted;
    /// Opens a web address. Default: the workspace.
    std::function<void(const QUrl &url)> openURL;
    /// Shows a file in the file manager. Default: the workspace.
    std::function<void(const QUrl &url)> revealInFinder;
    /// Makes the instruction popup's presenter. Default: the package's presenter.
    std::function<std::shared_ptr<TQDiskAccessInstructionPopupPresenter>(
        const TQDiskAccessInstructionPopupWC::Configurator &configurator)>
        makePresenter;
};

/// Explains why a file, folder or application was not removed: classifies the error once, and
/// builds a new `UnremovedInfoImpl` on every `build`.
class UnremovedInfoBuilder final : public std::enable_shared_from_this<UnremovedInfoBuilder>
{
public:
    enum class InfoType : int { defaultType = 0, wrongSudoPermissions = 1, needFullDiskAccess = 2 };
    [[nodiscard]] static std::optional<InfoType> infoTypeFromRawValue(qint64 rawValue);

    /// The process-wide hooks (wiring and tests set them on the GUI thread).
    [[nodiscard]] static UnremovedInfoHooks &hooks();

    [[nodiscard]] static std::shared_ptr<UnremovedInfoBuilder> make(const QString &path, const platform::Error &error,
                                                                    QWidget *window);

    [[nodiscard]] InfoType type() const { return m_type; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const platform::Error &error() const { return m_error; }
    [[nodiscard]] std::shared_ptr<UnremovedInfoImpl> build();

    UnremovedInfoBuilder(QString path, platform::Error error, QWidget *window); // through make()

private:
    QString m_path;
    platform::Error m_error;
    InfoType m_type = InfoType::defaultType;
    QPointer<QWidget> m_window;
};

/// The fixed explanation of a system extension bundle still present after the removal: the
/// system removes it at the next restart.
class UnremovedSystemExtension final : public OperationErrorInfo
{
public:
    static constexpr double width = 337.0;

    UnremovedSystemExtension(QString path, std::optional<platform::Error> error);

    /// A path of exactly five components under "/Library/SystemExtensions/" with the extension
    /// "systemextension".
    [[nodiscard]] static bool isSystemExtensionPath(const QString &path);
    /// The restart script as the restart action runs it.
    [[nodiscard]] static QString restartScript();

    [[nodiscard]] QString title() const override;
    [[nodiscard]] AttributedString attributedSubtitle() const override;
    [[nodiscard]] std::optional<AttributedString> suggestionAttibutedString() const override { return std::nullopt; }
    [[nodiscard]] std::optional<QVariantMap> linkAttributes() const override { return std::nullopt; }
    [[nodiscard]] SuggestionClick suggestionClick() const override { return m_suggestionClick; }
    void setSuggestionClick(SuggestionClick click) override { m_suggestionClick = std::move(click); }
    [[nodiscard]] double hintWindowWidth() const override { return width; }
    [[nodiscard]] QString rightActionTitle() const override;
    [[nodiscard]] Action rightAction() const override;
    void leftActionApplyStyle(CustomButton *button) override;
    [[nodiscard]] QString leftActionTitle() const override;
    [[nodiscard]] Action leftAction() const override { return {}; }
    void rightButtonApplyStyle(CustomButton *button) override;
    [[nodiscard]] QString path() const override { return m_path; }
    [[nodiscard]] std::optional<platform::Error> error() const override { return m_error; }

private:
    QString m_path;
    std::optional<platform::Error> m_error;
    SuggestionClick m_suggestionClick;
};

/// The action-button style extended by the "how to" images (normal and pressed).
[[nodiscard]] CustomButtonStyleModifierPtr howToImagesActionButtonStyle();

} // namespace purgo
