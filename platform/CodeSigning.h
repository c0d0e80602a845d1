#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <chrono>
#include <optional>

namespace purgo::platform {

/// The code signature of a bundle, as its signing record states it.
struct CodeSignature
{
    /// Requirement texts the signature satisfies ("anchor apple", "notarized", …).
    QStringList satisfiedRequirements;
    /// The certificate chain's common names, the leaf first.
    QStringList certificates;
    QString teamIdentifier;
    /// The signed entitlements.
    QVariantMap entitlements;

    [[nodiscard]] bool satisfies(const QString &requirement) const { return satisfiedRequirements.contains(requirement); }
    /// "com.apple.security.app-sandbox" is true.
    [[nodiscard]] bool isSandboxed() const;
};

/// Code signatures. This system verifies no signature: a signed bundle carries a signing record
/// of ours, "Contents/_CodeSignature/SigningInfo.plist" ("_CodeSignature/SigningInfo.plist" in a
/// bundle without "Contents"), written by whoever builds the bundle (tools/demo-root, test
/// fixtures). A bundle without one is unsigned.
///
/// The record (a property-list dictionary): "Requirements" (array of the requirement texts the
/// signature satisfies), "Certificates" (array of common names, leaf first), "TeamIdentifier"
/// (string), "Entitlements" (dictionary).
///
/// `check` asks the signing tool, `purgo-codesign` beside the program (the "codesign" of the
/// system), which answers from the same record; the tool's own answer is worked out in the
/// calling process (no process per question: a scan asks several per application), and only a
/// tool set through `setToolPath` is run as a process:
///
///     if (CodeSigning::check({"--verify", "-R=anchor apple"}, bundlePath)) ...
///
/// Thread-safe.
class CodeSigning final
{
public:
    CodeSigning() = delete;

    /// A check that runs longer is stopped, with everything it started, and counts as failed.
    static constexpr std::chrono::seconds CheckTimeLimit{30};

    [[nodiscard]] static QString recordPath(const QString &bundlePath);
    /// The signature of the bundle; nothing when it is unsigned or its record cannot be read.
    [[nodiscard]] static std::optional<CodeSignature> signature(const QString &bundlePath);

    /// The signing tool's absolute path; empty when there is none.
    [[nodiscard]] static QString toolPath();
    /// Uses the tool at `path` (tests, tools); empty goes back to the one beside the program.
    static void setToolPath(const QString &path);

    /// The signing tool's answer for `arguments` followed by `path`: true exactly when it
    /// exits with status 0 — the tool beside the program answers in this process (false when
    /// there is none), a tool set through `setToolPath` runs with its output discarded and must
    /// end within `limit`.
    [[nodiscard]] static bool check(const QStringList &arguments, const QString &path,
                                    std::chrono::milliseconds limit = CheckTimeLimit);

    /// The signing tool itself: "--verify" (or "-v"), "--no-strict", "-R" / "--test-requirement"
    /// with a requirement ("-R=<text>", or "=<text>" as the next argument), "--check-notarization",
    /// then one bundle path. Answers the exit status: 0 when the bundle is signed and satisfies
    /// every requirement asked (notarisation is the requirement "notarized"), 1 when it is
    /// unsigned, 3 when a requirement fails, 2 for arguments it does not understand. `message`
    /// receives a line for the standard error.
    [[nodiscard]] static int runTool(const QStringList &arguments, QString *message);
};

} // namespace purgo::platform
