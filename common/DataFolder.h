#pragma once
// Where the store and the work files live. ZARNEL_HOME wins; a suite run
// where it was built keeps its data beside the executable; an installed
// suite (its program folder is read-only) keeps them in the user's data
// folder, or in the laboratory's shared folder when the setting asks for it.
#include <QString>

namespace zarnel {

enum class DataFolderRule { Environment, BuildTree, User, Laboratory };

// What the choice depends on, gathered once so the rule itself is a plain
// function a test can drive.
struct DataFolderInputs {
    QString zarnelHome;       // ZARNEL_HOME, empty when unset
    QString executableFolder; // folder of the running executable
    bool installed = false;   // the executable's folder carries the installation mark
    QString xdgDataHome;      // XDG_DATA_HOME, empty when unset
    QString homeFolder;       // the user's home folder
    QString labSetting;       // setting Instalacao/PastaDeDados
    QString labFolder;        // the laboratory's shared folder
};

struct DataFolderChoice {
    QString path;
    DataFolderRule rule = DataFolderRule::BuildTree;
};

// Name of the mark an installation lays in its program folder.
QString installationMarkName();

// The value of the setting that picks the laboratory's shared folder.
QString laboratorySettingValue();

// The laboratory's shared folder of this build (/var/lib/zarnel).
QString laboratoryFolder();

DataFolderChoice chooseDataFolder(const DataFolderInputs& in);

// The inputs of the running program: environment, executable, settings.
DataFolderInputs currentDataFolderInputs();

} // namespace zarnel
