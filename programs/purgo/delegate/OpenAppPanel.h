#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QFileDialog;
class QWidget;

namespace purgo {

/// The open panel that picks application bundles for the main window's uninstall and reset
/// commands: several at once, files only. Bundles show as leaves (opening one chooses it);
/// entries that `shouldEnableURL` refuses are shown disabled.
///
///     auto *panel = new OpenAppPanel(mainWindow);   // owned by its dialog
///     panel->getOpenPanel()->open();
///
/// GUI thread.
class OpenAppPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenAppPanel)

public:
    /// The panel is a child of `parent`; this object belongs to the panel.
    explicit OpenAppPanel(QWidget *parent = nullptr);
    ~OpenAppPanel() override;

    [[nodiscard]] QFileDialog *getOpenPanel() const;
    [[nodiscard]] QStringList allowedSuffixes() const { return m_allowedSuffixes; }
    void setAllowedSuffixes(const QStringList &suffixes);

    /// Whether the panel enables the entry at `path`: its path ends, ignoring case, with one of
    /// `allowedSuffixes`, or it is a folder (judged without following a link at the path).
    [[nodiscard]] static bool shouldEnableURL(const QString &path, const QStringList &allowedSuffixes);

private:
    QPointer<QFileDialog> m_pOpenPanel;
    QStringList m_allowedSuffixes;
};

} // namespace purgo
