#include "RecordSearch.h"
#include "common/Dialogs.h"
#include "common/TextFormats.h"
#include "data/Table.h"

namespace zarnel {

namespace {
// Grids stop following the table while the search walks it.
class ControlsSuspended {
public:
    explicit ControlsSuspended(Table& t) : t_(t) { t_.disableControls(); }
    ~ControlsSuspended() { t_.enableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    Table& t_;
};
} // namespace

QString recordText(const Table& table)
{
    QString text;
    for (int i = 0; i < table.fieldCount(); ++i)
        text += QStringLiteral("/[") + table.field(i).asString() + QStringLiteral("]\\");
    return text;
}

bool FindWord(QWidget* parent, Table& table, SearchState& search)
{
    const std::optional<QString> answer =
        dialogs().input(parent, QStringLiteral("Palavra a localizar:"), QStringLiteral("Pesquisar"), search.lastWord);
    search.lastWord = upperAccents(answer.value_or(search.lastWord));
    table.first();
    search.lastHit.clear();
    return FindNext(table, search);
}

bool FindNext(Table& table, SearchState& search)
{
    ControlsSuspended suspended(table);
    while (!table.eof()) {
        const QString text = recordText(table);
        // Plain text, no pattern: quotes, percent signs and slashes are
        // characters like any other. An empty word matches nothing.
        if (text != search.lastHit && !search.lastWord.isEmpty()
            && text.contains(search.lastWord, Qt::CaseSensitive)) {
            search.lastHit = text;
            return true;
        }
        table.next();
    }
    return false;
}

} // namespace zarnel
