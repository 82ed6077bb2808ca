/*
 * Gives the service read-only access to the suite's evaluation store, which ensureOpen opens on
 * first need and then keeps. Every query goes through ensureOpen first. A failed query drops the
 * store so the next call opens it again, and its reason stays in error_ for lastError(). When no
 * server is configured and the store file is missing or empty, the result is "no store yet", and
 * nothing is created. changed() compares the store's data version with the one seen on the
 * previous call.
 */
#include "StoreCatalogue.h"
#include "data/EvaluationTables.h"
#include "data/Store.h"
#include "data/StoreAddress.h"
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace zarnel::service {

StoreCatalogue::StoreCatalogue(QString folder) : folder_(std::move(folder)) {}
StoreCatalogue::~StoreCatalogue() = default;

QString StoreCatalogue::describe() const { return EvaluationTables::fileNameIn(folder_); }

StoreCatalogue::Open StoreCatalogue::ensureOpen()
{
    // Once open, the store is reused without checking the file again.
    if (store_)
        return Open::Yes;
    try {
        const bool server = configuredServerAddress().has_value();
        const QFileInfo file(EvaluationTables::fileNameIn(folder_));
        // The file is checked only when no server is configured. A zero-byte file counts as no
        // store at all.
        if (!server && (!file.isFile() || file.size() == 0)) {
            // Having no store yet is not an error, so lastError() stays empty.
            error_.clear();
            return Open::NoStoreYet;
        }
        store_ = EvaluationTables::openStore(folder_);
        error_.clear();
        return Open::Yes;
    } catch (const Error& e) {
        error_ = e.userText();
    } catch (const std::exception& e) {
        error_ = QString::fromLocal8Bit(e.what());
    }
    // Reached only after an exception, so any partly opened store is dropped.
    store_.reset();
    return Open::Failed;
}

std::optional<int> StoreCatalogue::highestEvaluation()
{
    switch (ensureOpen()) {
    case Open::NoStoreYet:
        // No store yet means no evaluations yet: 0, not a failure.
        return 0;
    case Open::Failed:
        return std::nullopt;
    case Open::Yes:
        break;
    }
    QSqlQuery q(store_->db());
    if (!q.exec(QStringLiteral("SELECT MAX(Avaliacao) FROM maval")) || !q.next()) {
        error_ = QStringLiteral("Não foi possível ler as avaliações de %1: %2").arg(store_->fileName(), q.lastError().text());
        q.finish();
        // The next call opens the store again (a server back, a file replaced).
        store_.reset();
        return std::nullopt;
    }
    // MAX over an empty table yields NULL, which toInt turns into 0.
    const int highest = q.value(0).toInt();
    q.finish();
    return highest;
}

QList<CatalogueEntry> StoreCatalogue::list(const QString& sql)
{
    QList<CatalogueEntry> out;
    // No store yet and a failed open both give an empty list; lastError() is empty only in the
    // first case.
    if (ensureOpen() != Open::Yes)
        return out;
    QSqlQuery q(store_->db());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        error_ = QStringLiteral("Não foi possível ler os cadastros de %1: %2").arg(store_->fileName(), q.lastError().text());
        store_.reset();
        return out;
    }
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    q.finish();
    return out;
}

QList<CatalogueEntry> StoreCatalogue::protocols()
{
    return list(QStringLiteral("SELECT Protocolo, Descricao, '' FROM protocolos ORDER BY Protocolo"));
}

QList<CatalogueEntry> StoreCatalogue::groups()
{
    return list(QStringLiteral("SELECT Grupo, Temporada, Observacao FROM grupos ORDER BY Grupo"));
}

QList<CatalogueEntry> StoreCatalogue::athletes()
{
    return list(QStringLiteral("SELECT Avaliado, Nome, Apelido FROM avaliados ORDER BY Avaliado"));
}

std::optional<CatalogueEntry> StoreCatalogue::group(int number)
{
    const QList<CatalogueEntry> l =
        list(QStringLiteral("SELECT Grupo, Temporada, Observacao FROM grupos WHERE Grupo = %1").arg(number));
    // Zero rows, or an unreadable store, give nullopt. With several matching rows, only the first
    // is used.
    return l.isEmpty() ? std::nullopt : std::optional(l.first());
}

std::optional<CatalogueEntry> StoreCatalogue::athlete(int number)
{
    const QList<CatalogueEntry> l =
        list(QStringLiteral("SELECT Avaliado, Nome, Apelido FROM avaliados WHERE Avaliado = %1").arg(number));
    return l.isEmpty() ? std::nullopt : std::optional(l.first());
}

bool StoreCatalogue::changed()
{
    if (ensureOpen() != Open::Yes)
        return false;
    const qint64 v = store_->dataVersion();
    // Storing the version that was just read means each change is reported once. While the store
    // cannot be opened, the seen version is kept as it was.
    const bool differs = v != seenVersion_;
    seenVersion_ = v;
    return differs;
}

} // namespace zarnel::service
