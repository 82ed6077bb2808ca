/*
 * Checks that a chosen folder can take a copy of the store, asks before overwriting an earlier
 * copy, then has the store copy itself there while a modal progress window follows its callbacks.
 * backupRefusal returns its reason as text, so backupStore and callers that check first through
 * reportBackupRefusal show the same message through failed.
 */
#include "Backup.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "data/Store.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace zarnel {

QString backupFileName() { return QStringLiteral("zarnel.db"); }

QString backupFolderOf(const QString& chosenFile)
{
    const QString folder = QFileInfo(chosenFile).absolutePath();
    // Callers get the folder with exactly one trailing slash: "/home/a/x.db" gives "/home/a/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

namespace {

// Shows the reason and always returns Failed, so callers can return its result directly.
BackupResult failed(QWidget* parent, const QString& folder, const QString& why)
{
    dialogs().showError(parent, QStringLiteral("Não foi possível efetuar o backup em \"%1\": %2\n"
                                               "Os dados do sistema não foram alterados.")
                                    .arg(QDir::toNativeSeparators(folder), why));
    return BackupResult::Failed;
}

} // namespace

QString backupRefusal(const Store& store, const QString& folder)
{
    const QFileInfo dir(folder);
    if (!dir.isDir())
        return QStringLiteral("a pasta não existe.");
    // The first check compares the target with the store file itself; the second catches the
    // store's own folder even when no copy exists there yet.
    const QString target = QDir(folder).filePath(backupFileName());
    // A copy over the store itself would replace the file being read.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(store.fileName()).canonicalFilePath()
        || dir.canonicalFilePath() == QFileInfo(store.fileName()).canonicalPath())
        return QStringLiteral("o destino é a própria pasta dos dados.");
    if (!folderWritable(folder))
        return QStringLiteral("a pasta não permite gravação.");
    return QString();
}

void reportBackupRefusal(QWidget* parent, const QString& folder, const QString& why)
{
    failed(parent, folder, why);
}

BackupResult backupStore(const Store& store, const QString& folder, QWidget* parent)
{
    if (const QString why = backupRefusal(store, folder); !why.isEmpty())
        return failed(parent, folder, why);
    const QString target = QDir(folder).filePath(backupFileName());
    // Only an explicit Yes replaces an existing copy; any other answer returns Declined without
    // touching the file.
    if (QFileInfo::exists(target)
        && dialogs().ask(parent, QStringLiteral("O arquivo \"%1\" já existe na pasta de destino. Deseja substituí-lo?")
                                     .arg(backupFileName()))
               != Yes)
        return BackupResult::Declined;

    QProgressDialog progress(QStringLiteral("Aguarde, efetuando backup..."), QString(), 0, 100, parent);
    progress.setWindowTitle(QStringLiteral("Aguarde, efetuando backup..."));
    // With no cancel button and application modality, the copy cannot be interrupted from the
    // window.
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QString error;
    const bool ok = store.backupTo(target, &error, [&](int done, int total) {
        // The maximum is at least 1, so a total of 0 still gives a valid range and the value never
        // passes it.
        progress.setMaximum(std::max(1, total));
        progress.setValue(std::min(done, std::max(1, total)));
        // Lets the progress window repaint while user input stays queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress.close();
    if (!ok)
        return failed(parent, folder, error);
    return BackupResult::Done;
}

} // namespace zarnel
