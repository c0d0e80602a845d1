#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>

namespace purgo {

class AppDelegate;
class MainMenuDelegate;
struct ApplicationWiringOptions;

/// The documents a start of the program names: the arguments (after the program's path) that
/// are existing paths, and those that read as URLs with a host and a scheme the bundle declares
/// ("CFBundleURLTypes"). Options and their values are skipped.
struct LaunchDocuments
{
    QStringList paths;
    /// As written: the URL handler reads the host exactly.
    QStringList urls;

    [[nodiscard]] bool isEmpty() const { return paths.isEmpty() && urls.isEmpty(); }

    /// `schemes` compared without case; `skipped` are arguments that are no documents (the
    /// option values).
    [[nodiscard]] static LaunchDocuments fromArguments(const QStringList &arguments, const QStringList &schemes,
                                                       const QStringList &skipped = {});
    /// The URL schemes of the main bundle's "CFBundleURLTypes".
    [[nodiscard]] static QStringList bundleURLSchemes();
};

/// The program `Purgo`: the application object, the start-up wiring, the launch arguments and
/// the application delegate's sequence, the documents of this start, then the event loop. A
/// start while another copy of this user runs hands its documents (or, without any, the request
/// to come to the front) to that copy and ends with 0. At the end the queues are let finish
/// before the process-wide objects go.
///
/// `--screenshot <file>` saves the key window once the start-up sequence is over and the first
/// scan has finished (at most 120 s) and ends: 0 when that window is the main window.
///
///     int main(int argc, char *argv[]) { return purgo::runPurgo(argc, argv); }
///
/// `observer` lets a test program change the wiring and drive the program it runs.
struct RunPurgoObserver
{
    /// Changes the wiring's options before the wiring runs.
    std::function<void(ApplicationWiringOptions &options)> adjustWiring;
    /// The wiring ran and the delegate and the menu exist; the start-up sequence has not begun.
    std::function<void(AppDelegate &delegate, MainMenuDelegate *menu)> started;
    /// The event loop returned with `status`; the delegate still exists.
    std::function<void(AppDelegate &delegate, int status)> finished;
};
int runPurgo(int argc, char *argv[], const RunPurgoObserver &observer = {});

} // namespace purgo
