#pragma once

#include "foundation/base/LocalizationManager.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The kinds of downloaded update file.
enum class UpdateFileType { archive, diskImage, package };

/// The type of a file-name extension, compared exactly: "zip", "tar", "gz", "tgz", "xz" are
/// archives, "dmg" a disk image, "pkg" a package; anything else none.
[[nodiscard]] std::optional<UpdateFileType> updateFileTypeFromExtension(const QString &extension);
/// The last extension of a file name ("gz" for "app.tar.gz"); empty when there is none.
[[nodiscard]] QString lastPathExtension(const QString &fileName);

using UnarchiveProgress = std::function<void(double part)>;

/// Turns a downloaded update file into the application bundle or package to install.
class UpdateUnarchiver
{
public:
    virtual ~UpdateUnarchiver() = default;
    /// The path of the bundle or package below `destination` (or the file itself for a package).
    [[nodiscard]] virtual platform::Result<QString> unarchive(const QString &file, const QString &destination,
                                                              const UnarchiveProgress &progress) = 0;
};

/// Unpacks ZIP and tar archives in process (the stand-in of `ditto` and `tar`). Errors of the
/// domain "ZipUpdateUnarchiver": 0 unsupported format, 2 the unpacking failed, 3 nothing to
/// install found, 4 an unsafe entry refused the whole archive, 5 the archive (a nested one
/// included) unpacks to more than its bound: 100 times the downloaded file's size, or into the
/// temporary folder's free-space reserve (see platform::ArchiveLimits); what it wrote is removed.
class ZipUpdateUnarchiver final : public UpdateUnarchiver
{
public:
    static inline const QString Domain = QStringLiteral("ZipUpdateUnarchiver");
    [[nodiscard]] platform::Result<QString> unarchive(const QString &file, const QString &destination,
                                                      const UnarchiveProgress &progress) override;

private:
    /// `sourceBytes` is the downloaded file's size, `written` what its unpacking wrote so far.
    platform::Result<QString> unarchive(const QString &file, const QString &destination,
                                        const UnarchiveProgress &progress, int level, qint64 sourceBytes, qint64 written);
};

/// Attaches a disk image (`platform::DiskImage`), copies the one installable item on it into the
/// destination and detaches it. Errors of the domain "DMGUpdateUnarchiver": 4 the image cannot be
/// attached (the stand-in's reason after "hdiutil failed with code 1: "), 6 no single installable
/// item, 7 the image is encrypted (its description the text table's, the stand-in's error
/// beneath).
class DMGUpdateUnarchiver final : public UpdateUnarchiver
{
public:
    static inline const QString Domain = QStringLiteral("DMGUpdateUnarchiver");
    static constexpr int EncryptedImage = 7;
    [[nodiscard]] platform::Result<QString> unarchive(const QString &file, const QString &destination,
                                                      const UnarchiveProgress &progress) override;

    /// The installable items below `root`, sorted by path: ".app" and ".pkg" in any case,
    /// hidden items and links left out, bundles not entered; then reduced by the two filters
    /// (the other processor's architecture name, then "rudivavevor") while more than one remains.
    [[nodiscard]] static QStringList installableItems(const QString &root, bool appleSilicon);
};

/// A package is installed from where the download left it.
class PkgUpdateUnarchiver final : public UpdateUnarchiver
{
public:
    [[nodiscard]] platform::Result<QString> unarchive(const QString &file, const QString &destination,
                                                      const UnarchiveProgress &progress) override;
};

class UpdateUnarchiverFactory final
{
public:
    UpdateUnarchiverFactory() = delete;
    [[nodiscard]] static std::unique_ptr<UpdateUnarchiver> make(UpdateFileType type);
};

/// Runs one unpacking synchronously on its serial queue "UpdateUnarchiverAsyncPerformer".
/// `stop` keeps a later result from being reported; an error is always reported.
class UpdateUnarchiverAsyncPerformer final
{
public:
    using Completion = std::function<void(const std::optional<QString> &item, const std::optional<platform::Error> &error)>;

    explicit UpdateUnarchiverAsyncPerformer(UpdateFileType type);

    void unarchive(const QString &file, const QString &destination, const UnarchiveProgress &progress,
                   const Completion &completion);
    void stop() { m_isStopped = true; }
    [[nodiscard]] bool isStopped() const { return m_isStopped; }
    [[nodiscard]] bool isProcessing() const { return m_isProcessing; }

private:
    platform::SerialQueue m_queue{QStringLiteral("UpdateUnarchiverAsyncPerformer")};
    std::unique_ptr<UpdateUnarchiver> m_unarchiver;
    std::atomic_bool m_isStopped{false};
    std::atomic_bool m_isProcessing{false};
};

/// Simulated progress for a step without measurable progress: from `start`, every 0.05 s plus
/// 0.01, never above 0.95, on a global queue until stopped.
class UpdateProgressRamp final
{
public:
    UpdateProgressRamp(double start, UnarchiveProgress progress);
    ~UpdateProgressRamp();
    UpdateProgressRamp(const UpdateProgressRamp &) = delete;
    UpdateProgressRamp &operator=(const UpdateProgressRamp &) = delete;

    /// Tells it to stop and waits until it has ended; no report follows.
    void stopAndWait();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

/// The program's ZIP service for the localisation set-up.
class UnzipperImpl final : public TQUnzipper
{
public:
    [[nodiscard]] bool unzipFileAtPath(const QString &archivePath, const QString &destination) override;
};

} // namespace purgo
