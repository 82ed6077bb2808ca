#include "TestHome.h"
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

namespace zarnel::test {

TestHome::TestHome()
{
    oldHome_ = qgetenv("ZARNEL_HOME");
    qputenv("ZARNEL_HOME", dir_.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // Neither the user's nor the PC's settings (a lab PC's may name its
    // server) reach a test.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("settings")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("settings-pc")));
    // The store is the test's own: a fresh database of a `postgres` run, else
    // the file, whatever server the environment named.
    oldDatabase_ = qgetenv("ZARNEL_DATABASE");
    if (serverRun()) {
        database_ = std::make_unique<TestDatabase>();
        qputenv("ZARNEL_DATABASE", database_->connInfo().toLocal8Bit());
    } else {
        qunsetenv("ZARNEL_DATABASE");
    }
}

TestHome::~TestHome()
{
    if (oldDatabase_.isEmpty())
        qunsetenv("ZARNEL_DATABASE");
    else
        qputenv("ZARNEL_DATABASE", oldDatabase_);
    if (oldHome_.isEmpty())
        qunsetenv("ZARNEL_HOME");
    else
        qputenv("ZARNEL_HOME", oldHome_);
}

QString TestHome::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

void startWatchdog(int ms)
{
    std::signal(SIGALRM, [](int) {
        static const char msg[] = "watchdog: test took too long\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(3);
    });
    alarm(unsigned((ms + 999) / 1000));
}

} // namespace zarnel::test
