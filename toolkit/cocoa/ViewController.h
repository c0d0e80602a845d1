#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

namespace purgo {

class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

/// Owns one view, made on first use: `view()` loads the interface file named `nibName()` from the
/// registry (`NibRegistry`), whose builder hands the controller its view (`setView`) and
/// connects its outlets; then `viewDidLoad` runs. A file that cannot be built is logged and the
/// controller gets an empty view. The view is deleted with the controller unless it has been
/// placed in another view meanwhile.
class ViewController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewController)

public:
    /// `nibName` empty: `loadView` makes an empty view.
    explicit ViewController(const QString &nibName = {}, QObject *parent = nullptr);
    ~ViewController() override;

    [[nodiscard]] const QString &nibName() const { return m_nibName; }
    [[nodiscard]] QWidget *view();
    [[nodiscard]] bool isViewLoaded() const { return m_view != nullptr; }
    /// Takes `view` as the controller's view (builders call this).
    void setView(QWidget *view);

    /// Builds the view; the base loads the interface file.
    virtual void loadView();
    /// Runs once, right after the view was loaded.
    virtual void viewDidLoad() {}

private:
    QString m_nibName;
    QPointer<QWidget> m_view;
    bool m_loading = false;
};

} // namespace purgo
