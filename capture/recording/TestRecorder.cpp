#include "TestRecorder.h"
#include "common/Dialogs.h"
#include "common/TextFormats.h"
#include "data/DatasetError.h"
#include "data/EvaluationCopies.h"
#include "data/EvaluationTables.h"
#include "data/Metrics.h"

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

bool TestRecorder::resolveExisting(QWidget* parent, int number)
{
    Table& maval = tables_.maval();
    Table& saval = tables_.saval();
    // The spreadsheet's criteria may hide the stored evaluation; appending
    // beside it would fail on its key.
    struct Unfilter {
        Table& t;
        bool was;
        explicit Unfilter(Table& table) : t(table), was(table.filtered())
        {
            if (was)
                t.setFiltered(false);
        }
        ~Unfilter()
        {
            try {
                if (was && t.state() == DataState::Browse)
                    t.setFiltered(true);
            } catch (...) {
                // A failed reload must not end the program while unwinding.
            }
        }
    } unfilter(maval);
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
    saval.deleteAll();
    maval.deleteRecord();
    if (!flags_.OverwriteAllAsked && !flags_.SkipAll) {
        flags_.OverwriteAll = dialogs().ask(parent, QStringLiteral("Sobrepor todos os próximos Testes já existentes "
                                                                   "(os dados gravados anteriormente serão perdidos)?"))
                              == Yes;
        flags_.OverwriteAllAsked = true;
    }
    return true;
}

void TestRecorder::writeEvaluation(QWidget* parent)
{
    TestBuffer& t = state_.test;
    Table& maval = tables_.maval();
    Table& saval = tables_.saval();
    Table& avaliados = tables_.avaliados();
    Table& protocolos = tables_.protocolos();
    Table& grupos = tables_.grupos();
    const int number = t.TestNumber;

    saval.disableControls();
    struct Resume {
        Table& t;
        ~Resume() { t.enableControls(); }
    } resume{saval};

    maval.append();
    maval.fieldByName(QStringLiteral("Avaliacao")).setValue(number);
    maval.fieldByName(QStringLiteral("Data")).setValue(askValidDate(parent, number, t.Day, t.Month, t.Year));

    maval.fieldByName(QStringLiteral("AvaliadoN")).setValue(int(t.Athlete));
    if (avaliados.findKey(int(t.Athlete)))
        copyAthleteInto(maval, avaliados);

    if (t.Protocol > 128) {
        t.Protocol = quint8(t.Protocol - 128);
        maval.fieldByName(QStringLiteral("Tipo")).setValue(QStringLiteral("Telemetria"));
    } else {
        maval.fieldByName(QStringLiteral("Tipo")).setValue(QStringLiteral("Cabo"));
    }
    maval.fieldByName(QStringLiteral("ProtocoloN")).setValue(int(t.Protocol));
    if (protocolos.findKey(int(t.Protocol)))
        copyProtocolInto(maval, protocolos);

    maval.fieldByName(QStringLiteral("GrupoN")).setValue(int(t.Group));
    if (grupos.findKey(int(t.Group)))
        copyGroupInto(maval, grupos);
    maval.fieldByName(QStringLiteral("Npontos")).setValue(int(t.IntervalsPerRun));
    maval.fieldByName(QStringLiteral("Avaliador")).setValue(evaluatorName);
    maval.post();

    const int npontos = maval.fieldByName(QStringLiteral("Npontos")).asInteger();
    if (t.entries[0].Time != 0) {
        saval.append();
        saval.fieldByName(QStringLiteral("Avaliacao")).setValue(number);
        saval.fieldByName(QStringLiteral("Sequencia")).setValue(0);
        saval.fieldByName(QStringLiteral("Metros")).setValue(int(t.entries[0].Metres));
        saval.fieldByName(QStringLiteral("Milisegundos")).setValue(int(t.entries[0].Time));
        saval.post();
    }

    Field& fSeq = saval.fieldByName(QStringLiteral("Sequencia"));
    Field& fAv = saval.fieldByName(QStringLiteral("Avaliacao"));
    Field& fM = saval.fieldByName(QStringLiteral("Metros"));
    Field& fT = saval.fieldByName(QStringLiteral("Milisegundos"));
    Field& fMs = saval.fieldByName(QStringLiteral("Ms"));
    Field& fKmh = saval.fieldByName(QStringLiteral("Kmh"));
    Field& fAcc = saval.fieldByName(QStringLiteral("Aceleracao"));
    Field& fMa = saval.fieldByName(QStringLiteral("Metrosacm"));
    Field& fTa = saval.fieldByName(QStringLiteral("Milisegundosacm"));
    Field& fMsa = saval.fieldByName(QStringLiteral("Msacm"));
    Field& fKmha = saval.fieldByName(QStringLiteral("Kmhacm"));
    Field& fAcca = saval.fieldByName(QStringLiteral("Aceleracaoacm"));
    metrics::Accumulated acc;
    const int last = std::min<int>(t.LastSensor, TestBuffer::kMaxSensor);
    for (int i = 1; i <= last; ++i) {
        const SensorEntry& e = t.entries[size_t(i)];
        saval.append();
        fAv.setValue(number);
        fSeq.setValue(i);
        fM.setValue(int(e.Metres));
        fT.setValue(int(e.Time));
        fMs.setValue(e.Speed);
        fKmh.setValue(e.SpeedKmh);
        fAcc.setValue(e.Acceleration);
        metrics::SplitFigures own{e.Speed, e.SpeedKmh, e.Acceleration};
        acc = metrics::accumulate(metrics::startsRun(i, npontos), e.Metres, e.Time, own, acc);
        fMa.setValue(acc.metres);
        fTa.setValue(acc.timeMs);
        if (acc.msFailed)
            warn(parent, number, "Erro ao calcular M/S! Valor ficará zerado.");
        fMsa.setValue(acc.ms);
        fKmha.setValue(acc.kmh);
        if (acc.accFailed)
            warn(parent, number, "Erro ao calcular Aceleração! Valor ficará zerado.");
        fAcca.setValue(acc.acceleration);
        saval.post();
    }

    for (const metrics::Warning& w : metrics::recalcAggregates(maval, saval))
        dialogs().message(parent, w.caption, w.text, MsgIcon::Warning, Ok);
}

bool TestRecorder::recordTest(QWidget* parent)
{
    Table& maval = tables_.maval();
    Table& saval = tables_.saval();
    const int number = state_.test.TestNumber;
    try {
        Transaction tx(tables_.store());
        if (!resolveExisting(parent, number))
            return false; // nothing was written
        writeEvaluation(parent);
        tx.commit();
    } catch (...) {
        // The transaction rolled back: bring the tables back to the store.
        maval.cancel();
        saval.cancel();
        maval.refresh();
        saval.refresh();
        throw;
    }
    maval.findKey(number);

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
