#include "TestRecorder.h"
#include "CaptureJournal.h"
#include "common/Dialogs.h"
#include "common/TextFormats.h"
#include "data/DatasetError.h"
#include "data/EvaluationCopies.h"
#include "data/EvaluationTables.h"
#include "data/Metrics.h"
#include "data/Schema.h"
#include "data/SplitRowsWriter.h"
#include "data/Store.h"
#include <QSqlQuery>
#include <QVariant>

namespace zarnel {

namespace {

// Where each saval field sits in a row given to SplitRowsWriter.
struct SavalColumns {
    std::size_t count = 0;
    std::size_t av, seq, m, t, ms, kmh, acc, ma, ta, msa, kmha, acca;
};

const SavalColumns& savalColumns()
{
    static const SavalColumns c = [] {
        const TableDef& d = schema::saval();
        auto at = [&d](const char* name) {
            const int i = d.indexOf(QString::fromLatin1(name));
            Q_ASSERT(i >= 0);
            return std::size_t(i);
        };
        SavalColumns s;
        s.count = std::size_t(d.fields.size());
        s.av = at("Avaliacao");
        s.seq = at("Sequencia");
        s.m = at("Metros");
        s.t = at("Milisegundos");
        s.ms = at("Ms");
        s.kmh = at("Kmh");
        s.acc = at("Aceleracao");
        s.ma = at("Metrosacm");
        s.ta = at("Milisegundosacm");
        s.msa = at("Msacm");
        s.kmha = at("Kmhacm");
        s.acca = at("Aceleracaoacm");
        return s;
    }();
    return c;
}

metrics::Warning warning(int testNumber, const char* text)
{
    return {QStringLiteral("Erro - Teste ") + QString::number(testNumber), QString::fromUtf8(text)};
}

} // namespace

QDate TestRecorder::askValidDate(QWidget* parent, int testNumber, int day, int month, int year)
{
    if (year < 100 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        const QDate d(2000 + year, month, day);
        if (d.isValid())
            return d;
    }
    QString text = QStringLiteral("%1/%2/%3").arg(day, 2).arg(month, 2).arg(2000 + year, 4);
    for (;;) {
        const auto answer = dialogs().input(parent, QStringLiteral("Teste ") + QString::number(testNumber),
                                            QStringLiteral("Data incorreta: ") + text + QStringLiteral(".\r")
                                                + QStringLiteral("Informe uma data válida: "),
                                            QString());
        text = answer.value_or(QString());
        if (const auto d = parseDate(text))
            return *d;
    }
}

bool TestRecorder::askReplace(QWidget* parent, int number)
{
    bool replace = false;
    if (flags_.OverwriteAll)
        replace = true;
    else if (flags_.SkipAll)
        replace = false;
    else
        replace = dialogs().ask(parent, QStringLiteral("Teste ") + QString::number(number)
                                            + QStringLiteral(" já existe! Sobrepor? (os dados gravados anteriormente serão perdidos)"))
                  == Yes;
    if (!replace) {
        if (!flags_.SkipAllAsked) {
            flags_.SkipAll = dialogs().ask(parent, QStringLiteral("Não sobrepor todos os próximos Testes já existentes?")) == Yes;
            flags_.SkipAllAsked = true;
        }
        return false;
    }
    if (!flags_.OverwriteAllAsked && !flags_.SkipAll) {
        flags_.OverwriteAll = dialogs().ask(parent, QStringLiteral("Sobrepor todos os próximos Testes já existentes "
                                                                   "(os dados gravados anteriormente serão perdidos)?"))
                              == Yes;
        flags_.OverwriteAllAsked = true;
    }
    return true;
}

void TestRecorder::writeEvaluation(const QDate& date, BackgroundTables& bg, QList<metrics::Warning>& warnings)
{
    TestBuffer& t = state_.test;
    Table& maval = bg.maval();
    // Catalogue rows are read by key from the store: the catalogue windows'
    // tables neither move nor lose an edit in progress.
    const Table& avaliados = tables_.avaliados();
    const Table& protocolos = tables_.protocolos();
    const Table& grupos = tables_.grupos();
    const int number = t.TestNumber;

    maval.append();
    maval.fieldByName(QStringLiteral("Avaliacao")).setValue(number);
    maval.fieldByName(QStringLiteral("Data")).setValue(date);

    maval.fieldByName(QStringLiteral("AvaliadoN")).setValue(int(t.Athlete));
    if (const auto athlete = avaliados.lookup(int(t.Athlete)))
        copyAthleteInto(maval, *athlete);

    if (t.Protocol > 128) {
        t.Protocol = quint8(t.Protocol - 128);
        maval.fieldByName(QStringLiteral("Tipo")).setValue(QStringLiteral("Telemetria"));
    } else {
        maval.fieldByName(QStringLiteral("Tipo")).setValue(QStringLiteral("Cabo"));
    }
    maval.fieldByName(QStringLiteral("ProtocoloN")).setValue(int(t.Protocol));
    if (const auto protocol = protocolos.lookup(int(t.Protocol)))
        copyProtocolInto(maval, *protocol);

    maval.fieldByName(QStringLiteral("GrupoN")).setValue(int(t.Group));
    if (const auto group = grupos.lookup(int(t.Group)))
        copyGroupInto(maval, *group);
    maval.fieldByName(QStringLiteral("Npontos")).setValue(int(t.IntervalsPerRun));
    maval.fieldByName(QStringLiteral("Avaliador")).setValue(evaluatorName);
    maval.post();

    const int npontos = maval.fieldByName(QStringLiteral("Npontos")).asInteger();
    // The splits go straight to the store through one prepared insert and
    // their totals are figured from the rows as written: nothing is read
    // back. Rows of this number left in saval without their evaluation
    // count in the totals as they always did: then the totals are read.
    SplitRowsWriter splits(tables_.store());
    const bool onlyOurs = splits.rowsOf(number) == 0;
    QList<metrics::SplitRow> rows;
    rows.reserve(int(t.LastSensor) + 1);
    const SavalColumns& c = savalColumns();
    std::vector<QVariant> v(c.count);
    if (t.entries[0].Time != 0) {
        v[c.av] = number;
        v[c.seq] = 0;
        v[c.m] = int(t.entries[0].Metres);
        v[c.t] = int(t.entries[0].Time);
        splits.write(v);
        rows.append({0, int(t.entries[0].Metres), int(t.entries[0].Time), 0, 0});
    }

    metrics::Accumulated acc;
    const int last = std::min<int>(t.LastSensor, TestBuffer::kMaxSensor);
    for (int i = 1; i <= last; ++i) {
        const SensorEntry& e = t.entries[size_t(i)];
        v[c.av] = number;
        v[c.seq] = i;
        v[c.m] = int(e.Metres);
        v[c.t] = int(e.Time);
        v[c.ms] = e.Speed;
        v[c.kmh] = e.SpeedKmh;
        v[c.acc] = e.Acceleration;
        metrics::SplitFigures own{e.Speed, e.SpeedKmh, e.Acceleration};
        acc = metrics::accumulate(metrics::startsRun(i, npontos), e.Metres, e.Time, own, acc);
        v[c.ma] = acc.metres;
        v[c.ta] = acc.timeMs;
        if (acc.msFailed)
            warnings.append(warning(number, "Erro ao calcular M/S! Valor ficará zerado."));
        v[c.msa] = acc.ms;
        v[c.kmha] = acc.kmh;
        if (acc.accFailed)
            warnings.append(warning(number, "Erro ao calcular Aceleração! Valor ficará zerado."));
        v[c.acca] = acc.acceleration;
        splits.write(v);
        rows.append({i, int(e.Metres), int(e.Time), e.Speed, e.Acceleration});
    }
    splits.flush();

    warnings += onlyOurs ? metrics::recalcAggregates(maval, rows) : metrics::recalcAggregates(maval, bg.saval());
}

void TestRecorder::clearJournal()
{
    if (!journal)
        return;
    try {
        journal->clearThrough(journal->current());
    } catch (const StoreError&) {
        // Left in the journal: the next start finds the test stored and
        // drops it (IdlePoll::resume).
    }
}

bool TestRecorder::recordTest(QWidget* parent, WhenBusy busy)
{
    Table& maval = tables_.maval();
    const TestBuffer& t = state_.test;
    const int number = t.TestNumber;
    const int lockWait = busy == WhenBusy::Hold ? recordingLockWaitMs() : -1;
    // Not asked at all while another program holds the store: the poll
    // tries again later, and the questions would come back with each try.
    if (busy == WhenBusy::Hold)
        tables_.store().probeWriteLock(lockWait);
    // Questions first, while nothing is locked.
    const QDate date = askValidDate(parent, number, t.Day, t.Month, t.Year);
    bool replace = false;
    QList<metrics::Warning> warnings;
    for (;;) {
        // Written through the recording's own maval and saval: whatever a
        // window shows or edits meanwhile (the poll runs inside its dialogs)
        // is neither moved nor posted nor cancelled. A failure rolls the
        // whole evaluation back.
        BackgroundTables bg(tables_);
        if (!replace && bg.maval().lookup(number)) {
            if (!askReplace(parent, number)) {
                clearJournal();
                return false; // nothing was written
            }
            replace = true;
        }
        Transaction tx(tables_.store(), lockWait);
        if (bg.maval().findKey(number)) {
            // Written by another program while the question was open.
            if (!replace)
                continue;
            // The old splits go in one statement, without reading them.
            SplitRowsWriter(tables_.store()).removeAll(number);
            bg.maval().deleteRecord();
        }
        warnings.clear();
        writeEvaluation(date, bg, warnings);
        tx.commit();
        break;
    }
    // Stored first, then cleared: a crash between the two leaves a test the
    // next start finds stored.
    clearJournal();
    for (const metrics::Warning& w : warnings)
        dialogs().message(parent, w.caption, w.text, MsgIcon::Warning, Ok);
    // The windows' maval and saval show the new evaluation now, or once the
    // edit a window has open ends.
    tables_.maval().storeChanged();
    tables_.saval().storeChanged();
    // The check below edits the new evaluation: only when the window's maval
    // is free and stands on it (a filter may hide it).
    if (maval.state() != DataState::Browse || !maval.findKey(number))
        return true;

    if (confirmEachTest) {
        const MsgButton a = dialogs().ask(parent, QStringLiteral("Deseja verificar os dados antes de salvar?"), true);
        if (a == Yes) {
            maval.edit();
            if (showEditor)
                showEditor(parent);
            if (maval.state() != DataState::Browse)
                maval.cancel();
        } else if (a == Cancel) {
            if (setDeferredStop)
                setDeferredStop();
        }
    }
    return true;
}

} // namespace zarnel

namespace zarnel {

bool TestRecorder::recordTestOrKeep(QWidget* parent, WhenBusy busy, int knownAs)
{
    for (;;) {
        QString reason;
        try {
            return recordTest(parent, busy);
        } catch (const StoreBusyError& e) {
            if (busy == WhenBusy::Hold)
                throw;
            reason = e.text();
        } catch (const StoreError& e) {
            reason = e.text();
        } catch (const DatasetError& e) {
            reason = e.text();
        }
        // A server gone in the middle: held as a busy store, not asked
        // about; when asked, the cause is the server, whatever statement
        // met it first.
        Store& store = tables_.store();
        if (store.isServer() && !store.reachable()) {
            if (busy == WhenBusy::Hold)
                throw StoreUnreachableError(reason);
            reason = serverUnreachableText(store.serverHostPort()) + QLatin1Char('.');
        }
        const int number = state_.test.TestNumber;
        const QString which = knownAs > 0 && knownAs != number
            ? QStringLiteral("O teste %1 (avaliação %2) não foi gravado").arg(knownAs).arg(number)
            : QStringLiteral("O teste %1 não foi gravado").arg(number);
        const MsgButton a = dialogs().message(
            parent, QStringLiteral("Atenção"),
            QStringLiteral("%1: %2\n\nO teste continua guardado. Tentar gravar novamente?\n"
                           "(Não: a captura é interrompida e o teste será gravado quando ela for iniciada de novo.)")
                .arg(which, reason),
            MsgIcon::Warning, Yes | No);
        if (a == Yes)
            continue;
        state_.KeptForRetry = true;
        if (setDeferredStop)
            setDeferredStop();
        return false;
    }
}

} // namespace zarnel

namespace zarnel {

StoredAs TestRecorder::storedAs(const TestBuffer& t) const
{
    // The rows the recording writes: the reaction row when it has a time,
    // then splits 1..LastSensor; compared by number and time.
    std::vector<std::pair<int, qint64>> want;
    if (t.entries[0].Time != 0)
        want.emplace_back(0, t.entries[0].Time);
    const int last = std::min<int>(t.LastSensor, TestBuffer::kMaxSensor);
    for (int i = 1; i <= last; ++i)
        want.emplace_back(i, t.entries[size_t(i)].Time);
    auto sameAs = [&](int number) {
        QSqlQuery q(tables_.store().db());
        q.setForwardOnly(!tables_.store().isServer());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM maval WHERE Avaliacao = ?"));
        q.addBindValue(number);
        if (!q.exec() || !q.next() || q.value(0).toInt() != 1)
            return false;
        q.finish();
        q.prepare(QStringLiteral("SELECT Sequencia, Milisegundos FROM saval WHERE Avaliacao = ? ORDER BY Sequencia"));
        q.addBindValue(number);
        if (!q.exec())
            return false;
        std::size_t i = 0;
        while (q.next()) {
            if (i >= want.size() || q.value(0).toInt() != want[i].first || q.value(1).toLongLong() != want[i].second)
                return false;
            ++i;
        }
        return i == want.size();
    };
    if (t.TestNumber <= 0 || want.empty())
        return StoredAs::No;
    if (sameAs(t.TestNumber))
        return StoredAs::Whole;
    if (sameAs(t.TestNumber + 100000))
        return StoredAs::SavedAtClose;
    return StoredAs::No;
}

} // namespace zarnel
