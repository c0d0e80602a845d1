#pragma once

// Shared pieces of the guidance-window tests: recording delegates, text styles, configurators
// with drawn images, a grant made by filling the probe folder, and grabs to build/artefacts.

#include "toolkit/common-controls/diskaccess/DiskAccessAlert.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"

#include "toolkit/cocoa/figma-styles/FigmaStyles.h"

#include "platform/Clock.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <memory>

namespace purgo::test {

class RecordingAlertDelegate final : public TQDiskAccessAlertDelegate
{
public:
    void onDiskAccessAlertAction(const TQDiskAccessAlertAction &action) override { actions.append(action); }
    QList<TQDiskAccessAlertAction> actions;
};

class RecordingPopupDelegate final : public TQDiskAccessInstructionPopupDelegate
{
public:
    void onDiskAccessInstructionPopupAction(const TQDiskAccessInstructionPopupAction &action,
                                            TQDiskAccessInstructionPopupSource source) override
    {
        actions.append(action);
        sources.append(source);
    }
    QList<TQDiskAccessInstructionPopupAction> actions;
    QList<TQDiskAccessInstructionPopupSource> sources;
};

/// Receives the addresses the desktop is asked to open, for one scheme, while it lives.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QString &scheme);
    ~UrlCatcher() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }

private:
    QString m_scheme;
};

/// A markup bridge: the system font at `size`, `colour`, <b> bold, <path> and <link> styled.
[[nodiscard]] TQFigmaStyles::MarkupStyleBridgePtr style(double size, const QColor &colour, bool bold = false);
[[nodiscard]] QImage drawnImage(const QSize &size, const QColor &colour, const QString &label = {});

[[nodiscard]] TQDiskAccessAlertWC::Configurator alertConfigurator();
[[nodiscard]] TQDiskAccessInstructionPopupWC::Configurator popupConfigurator();

/// A home whose probe folder ("Library/Mail") the test fills to grant access, and the probe the
/// foundation package applies to it.
class ProbeHome final
{
public:
    ProbeHome();
    [[nodiscard]] FullDiskAccessProbe probe() const;
    /// Makes the probe folder listable with an entry.
    void grant() const;
    /// Removes the probe folder again.
    void revoke() const;

private:
    QTemporaryDir m_dir;
};

/// Points the package's resource bundle at the source tree's copy while it lives (the help's
/// pictures), and back to the search afterwards.
class PackageBundleScope final
{
public:
    PackageBundleScope();
    ~PackageBundleScope();
    PackageBundleScope(const PackageBundleScope &) = delete;
    PackageBundleScope &operator=(const PackageBundleScope &) = delete;
};

/// The view exists and is not hidden by itself.
[[nodiscard]] inline bool isShown(const QWidget *view)
{
    return view && !view->isHidden();
}

/// Saves a grab of `widget` as build/artefacts/<name>.png.
void saveGrab(QWidget *widget, const QString &name);
/// One turn of the main queue and of posted events.
void runMain();

} // namespace purgo::test
