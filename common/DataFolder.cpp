/*
 * Picks the data folder in two steps. currentDataFolderInputs reads the environment, the
 * executable's folder and, for an installed suite, the settings. chooseDataFolder then applies a
 * fixed order of rules to those inputs without touching the system.
 */
#include "DataFolder.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifndef ZARNEL_LAB_FOLDER
#define ZARNEL_LAB_FOLDER "/var/lib/zarnel"
#endif

namespace zarnel {

QString installationMarkName() { return QStringLiteral("zarnel-instalado"); }

QString laboratorySettingValue() { return QStringLiteral("laboratorio"); }

QString laboratoryFolder() { return QStringLiteral(ZARNEL_LAB_FOLDER); }

DataFolderChoice chooseDataFolder(const DataFolderInputs& in)
{
    // An empty ZARNEL_HOME counts as unset; a relative one is made absolute against the current
    // directory.
    if (!in.zarnelHome.isEmpty())
        return {QDir(in.zarnelHome).absolutePath(), DataFolderRule::Environment};
    if (!in.installed)
        return {in.executableFolder, DataFolderRule::BuildTree};
    // The setting matches regardless of case and surrounding spaces, so " Laboratorio " still
    // selects the shared folder.
    if (in.labSetting.trimmed().compare(laboratorySettingValue(), Qt::CaseInsensitive) == 0)
        return {in.labFolder, DataFolderRule::Laboratory};
    // A relative XDG_DATA_HOME is ignored, as desktops do.
    const QString base = !in.xdgDataHome.isEmpty() && QDir::isAbsolutePath(in.xdgDataHome)
                             ? in.xdgDataHome
                             : QDir(in.homeFolder).filePath(QStringLiteral(".local/share"));
    return {QDir::cleanPath(QDir(base).filePath(QStringLiteral("zarnel"))), DataFolderRule::User};
}

DataFolderInputs currentDataFolderInputs()
{
    DataFolderInputs in;
    in.zarnelHome = qEnvironmentVariable("ZARNEL_HOME");
    in.executableFolder = QCoreApplication::applicationDirPath();
    in.installed = QFileInfo::exists(QDir(in.executableFolder).filePath(installationMarkName()));
    in.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    in.homeFolder = QDir::homePath();
    // Settings are read only for an installed suite, so a build-tree run never consults them.
    if (in.installed) {
        // The user's file, or the machine's /etc/xdg/Quelra.Zarnel.ini that an
        // administrator writes for every user of a lab's PC.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelra.Zarnel"));
        in.labSetting = s.value(QStringLiteral("Instalacao/PastaDeDados")).toString();
    }
    in.labFolder = laboratoryFolder();
    return in;
}

} // namespace zarnel
