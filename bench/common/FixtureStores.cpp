/*
 * Caches one store per evaluation count in a function-static map for the life of the process. The
 * first call for a size either copies a kept store (zarnel.db and its -wal file, if present) out
 * of ZARNEL_BENCH_STORES/<size>, when that folder's fixture-made marker exists, or generates one
 * in a new temporary folder. Later calls for the same size return the same folder or repeat the
 * same error, without trying again.
 */
#include "FixtureStores.h"
#include "FixtureGenerator.h"
#include "data/EvaluationTables.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace zarnel::bench {

namespace {

// The temporary folder lives as long as its map entry, so a returned path stays valid until exit.
struct Made {
    QTemporaryDir dir;
    QString error;
};

} // namespace

QString fixtureStore(int evaluations, QString* error)
{
    static std::map<int, std::unique_ptr<Made>> made;
    // operator[] inserts an empty pointer on the first call for a size; that empty pointer is what
    // marks the store as still to be made.
    auto& m = made[evaluations];
    if (!m) {
        m = std::make_unique<Made>();
        const QString kept = qEnvironmentVariable("ZARNEL_BENCH_STORES");
        const QString keptFolder = QDir(kept).filePath(QString::number(evaluations));
        const QString target = QDir(m->dir.path()).filePath(QStringLiteral("zarnel.db"));
        if (!kept.isEmpty() && QFileInfo::exists(QDir(keptFolder).filePath(QStringLiteral("fixture-made")))) {
            // Whole: fixture-gen's marker is written last.
            for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
                const QString from = QDir(keptFolder).filePath(QStringLiteral("zarnel.db") + suffix);
                // A missing -wal file is skipped, and only a failed copy counts as an error.
                if (QFileInfo::exists(from) && !QFile::copy(from, target + suffix))
                    m->error = QStringLiteral("cannot copy the store kept in ") + keptFolder;
            }
        } else {
            // Any std::exception from building or filling the store becomes this size's error.
            try {
                EvaluationTables db(m->dir.path());
                FixtureOptions o;
                o.evaluations = evaluations;
                generateFixture(db.store(), o);
            } catch (const std::exception& e) {
                m->error = QString::fromLocal8Bit(e.what());
            }
        }
    }
    if (error)
        *error = m->error;
    return m->error.isEmpty() ? m->dir.path() : QString();
}

} // namespace zarnel::bench
