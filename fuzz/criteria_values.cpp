// Selection criteria as the criterion dialog stores them ("3010/03/2024":
// operator digit, then the value): each line of the input is the entry of
// one field of the evaluations table. The values are parsed for every field
// class and operator, then the whole list filters a real evaluations table.
// Whatever the text, the filter answers and keeps only entries that fit.
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "data/EvaluationTables.h"
#include "spreadsheet/CriteriaFilter.h"
#include <QCoreApplication>
#include <QDate>
#include <cmath>
#include <limits>
#include <memory>

using namespace zarnel;

namespace {

// A field of each class, then some more, in the order the lines fill them.
const char* const kFields[] = {"Avaliacao", "Data", "Velocidademaxima", "AvaliadoNome",
                               "Npontos", "AvaliadoNascimento", "fadiga", "Tipo"};

struct Evaluations {
    FuzzFolder folder;
    EvaluationTables tables{folder.path()};

    Evaluations()
    {
        // A few evaluations with empty and filled values of every class.
        Table& m = tables.maval();
        const struct {
            int number;
            const char* nome;
            QDate date;
            double speed;
        } rows[] = {{1, "JOÃO SILVA", QDate(2024, 3, 10), 7.25},
                    {2, "MARIA", QDate(1999, 12, 31), 0},
                    {40000, "", QDate(), -1.5}};
        for (const auto& r : rows) {
            m.append();
            m.fieldByName(QStringLiteral("Avaliacao")).setValue(r.number);
            m.fieldByName(QStringLiteral("AvaliadoNome")).setValue(QString::fromUtf8(r.nome));
            if (r.date.isValid())
                m.fieldByName(QStringLiteral("Data")).setValue(r.date);
            m.fieldByName(QStringLiteral("Velocidademaxima")).setValue(r.speed);
            m.fieldByName(QStringLiteral("Tipo")).setValue(QStringLiteral("Cabo"));
            m.post();
        }
    }
};

Evaluations* evaluations = nullptr;

void checkCompiled(const CompiledCriterion& c)
{
    if (!c.valid)
        return;
    switch (c.cls) {
    case CriterionClass::Integer:
        fuzzCheck(c.integer >= std::numeric_limits<qint32>::min() && c.integer <= std::numeric_limits<qint32>::max(),
                  "an integer criterion outside the field's range");
        break;
    case CriterionClass::Float: fuzzCheck(std::isfinite(c.number), "a number criterion that is not finite"); break;
    case CriterionClass::Date:
        if (c.op != CriterionOp::StartsWith && c.op != CriterionOp::Contains)
            fuzzCheck(c.date.isValid(), "a date criterion without a valid date");
        break;
    case CriterionClass::Text: break;
    }
    // Compared with an empty value, with its own value and with another.
    const QVariant values[] = {QVariant(), QVariant(0), QVariant(qint64(c.integer)), QVariant(c.number),
                               QVariant(c.date), QVariant(QDate(2024, 3, 10)), QVariant(c.text)};
    for (const QVariant& v : values) {
        c.holds(v, QString());
        c.holds(v, c.text);
        c.holds(v, v.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static Evaluations e;
    evaluations = &e;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    CriteriaList criteria;
    for (qsizetype i = 0; i < lines.size() && i < qsizetype(std::size(kFields)); ++i) {
        const QString field = QLatin1String(kFields[i]);
        const QString& line = lines[i];
        criteria.setEntry(field, line);
        if (criteria.has(field)) {
            const int op = criteria.operatorOf(field);
            fuzzCheck(op >= 0 && op <= 4, "a stored entry with an operator outside 0 to 4");
            fuzzCheck(!criteria.valueOf(field).isEmpty(), "a stored entry with an empty value");
        }
        // The value as the dialog would store it, for every class and operator.
        const QString value = criterionText(line.mid(1));
        for (const FieldType t : {FieldType::Integer, FieldType::Number, FieldType::Date, FieldType::Text})
            for (int op = -1; op <= 5; ++op)
                checkCompiled(compileCriterion(0, t, op, value));
    }

    Table& maval = evaluations->tables.maval();
    attachCriteriaFilter(maval, criteria);
    maval.setFiltered(true);
    const int shown = maval.recordCount();
    fuzzCheck(shown >= 0 && shown <= 3, "the filter shows rows the table does not have");
    // Every entry left fits its field: filtering again removes none.
    const int left = criteria.count();
    for (int row = 0; row < shown; ++row)
        maval.displayTextAt(row, 0);
    maval.refresh();
    fuzzCheck(criteria.count() == left && maval.recordCount() == shown, "the filter changed its mind");
    maval.setFiltered(false);
    maval.setFilterFunc({});
    fuzzCheck(maval.recordCount() == 3, "an unfiltered table lost rows");
    return 0;
}
