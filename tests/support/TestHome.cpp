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
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("settings")));
    oldDatabase_ = qgetenv("ZARNEL_DATABASE");
    if (serverRun()) {
        database_ = std::make_unique<TestDatabase>();
        qputenv("ZARNEL_DATABASE", database_->connInfo().toLocal8Bit());
    }
}

TestHome::~TestHome()
{
    if (database_) {
        if (oldDatabase_.isEmpty())
            qunsetenv("ZARNEL_DATABASE");
        else
            qputenv("ZARNEL_DATABASE", oldDatabase_);
    }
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
