#pragma once
// The backup at close: a consistent copy of the store into the folder the
// user chose, with a progress window and a question before overwriting.
#include <QString>

class QWidget;

namespace zarnel {

class Store;

// Name of the copy inside the backup folder.
QString backupFileName();

// The folder part of the file name typed in the save dialog (the name itself
// is not used), with a trailing separator.
QString backupFolderOf(const QString& chosenFile);

// Why folder cannot take a backup of store (missing, unwritable, the
// store's own folder); empty when it can.
QString backupRefusal(const Store& store, const QString& folder);
// Tells the user that folder cannot take the backup, and why.
void reportBackupRefusal(QWidget* parent, const QString& folder, const QString& why);

enum class BackupResult { Done, Declined, Failed };

// Copies store into folder. Asks before replacing an earlier copy; every
// failure (missing or unwritable folder, full disk, the store's own folder)
// is told to the user, and the store is never touched.
BackupResult backupStore(const Store& store, const QString& folder, QWidget* parent);

} // namespace zarnel
