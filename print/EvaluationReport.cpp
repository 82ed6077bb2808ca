/*
 * Writes one evaluation's text report into a ReportPackage. evaluationInput first copies display
 * texts and widths: every field of maval's current row, and every row of saval as a split.
 * writeEvaluationReport then lays out a page header, the evaluation block, the speed graph and the
 * split table. Page breaks happen only inside the split table. Body lines start with kETX, header
 * lines with kSTX, and each line ends in CR LF.
 */
#include "EvaluationReport.h"
#include "ObservationWrap.h"
#include "ReportPackage.h"
#include "ReportText.h"
#include "SpeedGraph.h"
#include "data/Table.h"

namespace zarnel {

using namespace report;

namespace {

// The split table starts a new page before a row once LineCount is above this.
constexpr int kPageBreakAfter = 62;
// The split table starts its count at this value, whatever the lines written before it amounted
// to.
constexpr int kLineCountAfterGraph = 39;

const QString kRule(80, QLatin1Char('='));

class ReportWriter {
public:
    ReportWriter(ReportPackage& p, const EvaluationInput& in, const QString& lab) : p_(p), in_(in), lab_(lab) {}

    void write();

private:
    void line(const QString& text) { p_.WritePackageLine(text + kCRLF); }
    void body(const QString& text) { line(kETX + text); }
    void header(const QString& text) { line(kSTX + text); }
    // A blank line is a body line holding one space, not an empty line.
    void blank() { body(QStringLiteral(" ")); }
    QString left(const char* name) const
    {
        const ReportField f = in_.field(QLatin1String(name));
        return alignLeft(f.text, f.width);
    }
    QString right(const char* name) const
    {
        const ReportField f = in_.field(QLatin1String(name));
        return alignRight(f.text, f.width);
    }
    static QString right(const ReportField& f) { return alignRight(f.text, f.width); }

    void pageHeader();
    void block();
    void graph();
    void splitTable();

    ReportPackage& p_;
    const EvaluationInput& in_;
    // Held by reference: the writer must not outlive the caller's input and lab name, which holds
    // for the temporary built in writeEvaluationReport.
    const QString& lab_;
    QList<const ReportSplit*> splits_; // without the reaction split
    const ReportSplit* reaction_ = nullptr;
};

void ReportWriter::pageHeader()
{
    // Each page opens with a kFF line of its own before the first rule.
    line(kFF + kCRLF + kSTX + kRule);
    header(QStringLiteral("Zarnel 4.0 QUELRA   -   Relatório de Avaliação"));
    header(QStringLiteral("Laboratório: ") + lab_);
    header(QStringLiteral("Avaliador  : ") + left("Avaliador"));
    header(kRule);
    blank();
}

void ReportWriter::block()
{
    // Only the first three wrapped lines are printed; value() gives an empty string for missing
    // ones, so a short observation still takes three lines.
    const QStringList obs = wrapObservation(in_.observacoes);
    const QString pad(12, QLatin1Char(' '));
    body(QStringLiteral("Avaliação : ") + left("Avaliacao") + QStringLiteral(" Realizada em: ") + left("Data"));
    body(QStringLiteral("N.Avaliado: ") + left("AvaliadoN") + QStringLiteral("Nome        : ") + left("AvaliadoNome"));
    body(QStringLiteral("                 Apelido     : ") + left("AvaliadoApelido"));
    body(QStringLiteral("N.Grupo   : ") + left("GrupoN") + QStringLiteral("Grupo       : ") + left("GrupoTemporada"));
    body(QStringLiteral("                 Temporada   : ") + left("GrupoObservacao"));
    body(QStringLiteral("                 Protocolo   : ") + left("ProtocoloD") + QStringLiteral(" Tipo : ") + left("Tipo"));
    blank();
    header(kRule);
    blank();
    body(QStringLiteral("Idade     : ") + trimText(left("Avaliadoidade")) + QStringLiteral(" anos     Sexo: ")
         + left("AvaliadoSexo") + QStringLiteral("     Peso: ") + trimText(left("Avaliadopesokg")) + QStringLiteral("Kg"));
    body(QStringLiteral("Modalidade: ") + left("AvaliadoModalidade"));
    body(QStringLiteral("Posição   : ") + left("AvaliadoPosicao"));
    body(QStringLiteral("N.Tiros   : ") + left("Qtdcorridas") + QStringLiteral("        Distância Total: ")
         + trimText(left("Distanciatotal")) + QStringLiteral("m"));
    body(QStringLiteral("T.Total   : ") + left("Tempototal"));
    body(QStringLiteral("Observação: ") + obs.value(0));
    body(pad + obs.value(1));
    body(pad + obs.value(2));
    blank();
    header(kRule);
    blank();
    body(QStringLiteral("        Máximo - Mínimo -  Média"));
    body(QStringLiteral("m/s  :  ") + right("Velocidademaxima") + QStringLiteral(" - ") + right("Velocidademinima")
         + QStringLiteral(" - ") + right("Velocidademedia"));
    body(QStringLiteral("Km/h :  ") + right("Kmhmax") + QStringLiteral(" - ") + right("kmhmin") + QStringLiteral(" - ")
         + right("kmhmed"));
    body(QStringLiteral("m/s2 :  ") + right("Aceleracaomaxima") + QStringLiteral(" - ") + right("Aceleracaominima")
         + QStringLiteral(" - ") + right("Aceleracaomedia"));
    blank();
    body(QStringLiteral("Ind. de Fadiga ( % )   : ") + right("fadiga"));
    // Either branch writes exactly one line, so the block's length does not depend on there being
    // a reaction split.
    if (reaction_)
        body(QStringLiteral("T. de Reação  ( ms )   :  ") + right(reaction_->milisegundos));
    else
        blank();
    for (int i = 0; i < 7; ++i)
        blank();
    header(kRule);
    blank();
}

void ReportWriter::graph()
{
    QList<GraphPoint> points;
    // The graph plots sequencia against ms for the splits without the reaction one.
    for (const ReportSplit* s : splits_)
        points.append({s->sequencia, s->ms});
    // Without a split there is no speed to plot: no graph block at all.
    const QStringList commands = speedGraphCommands(points, in_.speedLabel);
    if (commands.isEmpty())
        return;
    // The graph's commands are written between two kSUB lines.
    line(QString(kSUB));
    for (const QString& c : commands)
        line(c);
    line(QString(kSUB));
}

void ReportWriter::splitTable()
{
    bool heading = true;
    p_.LineCount = kLineCountAfterGraph;
    for (const ReportSplit* s : splits_) {
        // The check comes before each row, so when a page breaks, the page header and the column
        // heading come before the row that went over.
        if (p_.LineCount > kPageBreakAfter) {
            p_.LineCount = 0;
            pageHeader();
            heading = true;
        }
        if (heading) {
            heading = false;
            body(QStringLiteral("Seq. -     M -      T -    m/s -   Km/h -   m/s2"));
        }
        body(right(s->seq) + QStringLiteral(" - ") + right(s->metros) + QStringLiteral(" - ") + right(s->milisegundos)
             + QStringLiteral(" - ") + right(s->msText) + QStringLiteral(" - ") + right(s->kmh) + QStringLiteral(" - ")
             + right(s->aceleracao));
    }
}

void ReportWriter::write()
{
    // Only a first split with sequencia 0 counts as the reaction split; a sequence-0 split further
    // on goes in with the others.
    for (qsizetype i = 0; i < in_.splits.size(); ++i) {
        const ReportSplit& s = in_.splits[i];
        if (i == 0 && s.sequencia == 0)
            reaction_ = &s;
        else
            splits_ << &s;
    }
    p_.LineCount = 0;
    pageHeader();
    block();
    graph();
    splitTable();
}

// With current set, the field's own display text is read and row is ignored; otherwise the text of
// the given row is read. The width is the field's display width either way.
ReportField fieldOf(const Table& t, int row, int index, bool current)
{
    const Field& f = t.field(index);
    return {current ? f.displayText() : t.displayTextAt(row, index), f.displayWidth()};
}

} // namespace

EvaluationInput evaluationInput(const Table& maval, const Table& saval)
{
    EvaluationInput in;
    // Row -1 is never read, since current is true here.
    for (int i = 0; i < maval.fieldCount(); ++i)
        in.fields.insert(maval.field(i).fieldName(), fieldOf(maval, -1, i, true));
    in.observacoes = maval.fieldByName(QStringLiteral("Observacoes")).asString();
    // The graph's speed label is Ms's display label when saval has that field; otherwise it keeps
    // EvaluationInput's initial value.
    if (const Field* ms = saval.findField(QStringLiteral("Ms")))
        in.speedLabel = ms->displayLabel();
    const int iSeq = saval.def().indexOf(QStringLiteral("Sequencia"));
    const int iMetros = saval.def().indexOf(QStringLiteral("Metros"));
    const int iMili = saval.def().indexOf(QStringLiteral("Milisegundos"));
    const int iMs = saval.def().indexOf(QStringLiteral("Ms"));
    const int iKmh = saval.def().indexOf(QStringLiteral("Kmh"));
    const int iAcel = saval.def().indexOf(QStringLiteral("Aceleracao"));
    // Every row saval holds becomes a split, in its row order.
    for (int row = 0; row < saval.recordCount(); ++row) {
        const Record r = saval.recordAt(row);
        ReportSplit s;
        // Sequencia and Ms are also kept as numbers, for picking out the reaction split and for
        // the graph's points.
        s.sequencia = r.at(iSeq).toInt();
        s.ms = r.at(iMs).toDouble();
        s.seq = fieldOf(saval, row, iSeq, false);
        s.metros = fieldOf(saval, row, iMetros, false);
        s.milisegundos = fieldOf(saval, row, iMili, false);
        s.msText = fieldOf(saval, row, iMs, false);
        s.kmh = fieldOf(saval, row, iKmh, false);
        s.aceleracao = fieldOf(saval, row, iAcel, false);
        in.splits << s;
    }
    return in;
}

// Two fixed three-digit lines, each ending in CR LF, written on their own, apart from
// writeEvaluationReport.
void writeReportGeometry(ReportPackage& package)
{
    package.WritePackageLine(QStringLiteral("066\r\n080\r\n"));
}

void writeEvaluationReport(ReportPackage& package, const EvaluationInput& in, const QString& laboratoryName)
{
    ReportWriter(package, in, laboratoryName).write();
}

} // namespace zarnel
