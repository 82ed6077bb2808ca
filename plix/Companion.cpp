/*
 * Finds a companion executable beside the program and runs it synchronously, forwarding its output
 * and input, with the calling window disabled while a local event loop waits for the process to
 * end.
 */
#include "Companion.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

namespace zarnel {

QString companionPath(const QString& folder, const QString& name)
{
    const QFileInfo f(QDir(folder).filePath(name));
    return f.isFile() && f.isExecutable() ? f.absoluteFilePath() : QString();
}

bool runAndWait(QWidget* window, const QString& program, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1))
        return false;

    // No input to the window while the companion runs; repaints go on.
    const bool wasEnabled = window && window->isEnabled();
    if (window)
        window->setEnabled(false);
    // The process can end before the signals are connected; checking again before exec avoids
    // waiting for a finished signal that was already emitted.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
            // Other errors, such as timeouts, do not stop the wait.
            if (e == QProcess::Crashed || e == QProcess::UnknownError)
                loop.quit();
        });
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    }
    // Clicks that arrived meanwhile reach a disabled window and are dropped.
    QCoreApplication::processEvents();
    if (window)
        window->setEnabled(wasEnabled);
    // True once started, however the program ended.
    return true;
}

} // namespace zarnel
