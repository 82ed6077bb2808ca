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

namespace zarnel {

namespace {

void warn(QWidget* parent, int testNumber, const char* text)
{
    dialogs().message(parent, QStringLiteral("Erro - Teste ") + QString::number(testNumber),
                      QString::fromUtf8(text), MsgIcon::Warning, Ok);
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

bool TestRecorder::resolveExisting(QWidget* parent, int number, BackgroundTables& bg)
{
    // The recording's own maval has no filter: an evaluation the spreadsheet's
    // criteria hide is found all the same.
    Table& maval = bg.maval();
    if (!maval.findKey(number))
        return true;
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
    // The splits go in one statement; the detail table is not read for it.
    SplitRowsWriter(tables_.store()).removeAll(number);
    maval.deleteRecord();
    if (!flags_.OverwriteAllAsked && !flags_.SkipAll) {
        flags_.OverwriteAll = dialogs().ask(parent, QStringLiteral("Sobrepor todos os próximos Testes já existentes "
                                                                   "(os dados gravados anteriormente serão perdidos)?"))
                              == Yes;
        flags_.OverwriteAllAsked = true;
    }
    return true;
}

void TestRecorder::writeEvaluation(QWidget* parent, BackgroundTables& bg)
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
    maval.fieldByName(QStringLiteral("Data")).setValue(askValidDate(parent, number, t.Day, t.Month, t.Year));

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
    // The splits are written straight to the store and their totals figured from the rows as written: nothing
    // is read back. Rows of this number already there (left without their
    // evaluation) would count too: then the totals are read from the store.
    SplitRowsWriter splits(tables_.store());
    const bool onlyOurs = splits.rowsOf(number) == 0;
    QList<metrics::SplitRow> rows;
    const TableDef& sd = schema::saval();
    static const int Av = sd.indexOf(QStringLiteral("Avaliacao")), Seq = sd.indexOf(QStringLiteral("Sequencia")),
                     M = sd.indexOf(QStringLiteral("Metros")), T = sd.indexOf(QStringLiteral("Milisegundos")),
                     Ms = sd.indexOf(QStringLiteral("Ms")), Kmh = sd.indexOf(QStringLiteral("Kmh")),
                     Acc = sd.indexOf(QStringLiteral("Aceleracao")), Ma = sd.indexOf(QStringLiteral("Metrosacm")),
                     Ta = sd.indexOf(QStringLiteral("Milisegundosacm")), Msa = sd.indexOf(QStringLiteral("Msacm")),
                     Kmha = sd.indexOf(QStringLiteral("Kmhacm")), Acca = sd.indexOf(QStringLiteral("Aceleracaoacm"));
    const size_t Cols = size_t(sd.fields.size());
    std::vector<QVariant> v(Cols);
    if (t.entries[0].Time != 0) {
        v[Av] = number;
        v[Seq] = 0;
        v[M] = int(t.entries[0].Metres);
        v[T] = int(t.entries[0].Time);
        splits.write(v);
        rows.append({0, int(t.entries[0].Metres), int(t.entries[0].Time), 0, 0});
    }
    metrics::Accumulated acc;
    const int last = std::min<int>(t.LastSensor, TestBuffer::kMaxSensor);
    for (int i = 1; i <= last; ++i) {
        const SensorEntry& e = t.entries[size_t(i)];
        v[Av] = number;
        v[Seq] = i;
        v[M] = int(e.Metres);
        v[T] = int(e.Time);
        v[Ms] = e.Speed;
        v[Kmh] = e.SpeedKmh;
        v[Acc] = e.Acceleration;
        metrics::SplitFigures own{e.Speed, e.SpeedKmh, e.Acceleration};
        acc = metrics::accumulate(metrics::startsRun(i, npontos), e.Metres, e.Time, own, acc);
        v[Ma] = acc.metres;
        v[Ta] = acc.timeMs;
        if (acc.msFailed)
            warn(parent, number, "Erro ao calcular M/S! Valor ficará zerado.");
        v[Msa] = acc.ms;
        v[Kmha] = acc.kmh;
        if (acc.accFailed)
            warn(parent, number, "Erro ao calcular Aceleração! Valor ficará zerado.");
        v[Acca] = acc.acceleration;
        splits.write(v);
        rows.append({i, int(e.Metres), int(e.Time), e.Speed, e.Acceleration});
    }

    const QList<metrics::Warning> warnings =
        onlyOurs ? metrics::recalcAggregates(maval, rows) : metrics::recalcAggregates(maval, bg.saval());
    for (const metrics::Warning& w : warnings)
        dialogs().message(parent, w.caption, w.text, MsgIcon::Warning, Ok);
}

bool TestRecorder::recordTest(QWidget* parent)
{
    Table& maval = tables_.maval();
    const int number = state_.test.TestNumber;
    {
        // Written through the recording's own maval and saval: whatever a
        // window shows or edits meanwhile (the poll runs inside its dialogs)
        // is neither moved nor posted nor cancelled. A failure rolls the
        // whole evaluation back.
        BackgroundTables bg(tables_);
        Transaction tx(tables_.store());
        if (!resolveExisting(parent, number, bg)) {
            if (journal)
                journal->clearThrough(journal->current());
            tx.commit();
            return false; // nothing else was written
        }
        writeEvaluation(parent, bg);
        if (journal)
            journal->clearThrough(journal->current());
        tx.commit();
    }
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

bool TestRecorder::recordTestOrKeep(QWidget* parent)
{
    for (;;) {
        QString reason;
        try {
            return recordTest(parent);
        } catch (const StoreError& e) {
            reason = e.text();
        } catch (const DatasetError& e) {
            reason = e.text();
        }
        const int number = state_.test.TestNumber;
        const MsgButton a = dialogs().message(
            parent, QStringLiteral("Atenção"),
            QStringLiteral("O teste %1 não foi gravado: %2\n\nO teste continua guardado. Tentar gravar novamente?\n"
                           "(Não: a captura é interrompida e o teste será gravado quando ela for iniciada de novo.)")
                .arg(number)
                .arg(reason),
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
