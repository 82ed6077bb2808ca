/*
 * Turns database failures into Portuguese user text. One function maps an SQLite result code to a
 * sentence. The other rewrites known English phrases inside any message and leaves unknown text as
 * it is, apart from whitespace.
 */
#include "Error.h"
#include <utility>

namespace zarnel {

QString sqliteErrorText(int code)
{
    // Primary codes from the SQLite C interface; extended codes keep the
    // primary one in their low byte.
    switch (code & 0xff) {
    // A zero code gives an empty string, meaning nothing to report. Extended codes land on their
    // primary case: 261 & 0xff is 5, which gives the in-use text.
    case 0: return QString();
    case 3: return QStringLiteral("acesso negado ao banco de dados");
    case 5: return QStringLiteral("o banco de dados está em uso por outro programa; tente de novo em instantes");
    case 6: return QStringLiteral("uma tabela do banco de dados está bloqueada; tente de novo em instantes");
    case 7: return QStringLiteral("memória insuficiente");
    case 8: return QStringLiteral("o banco de dados está protegido contra gravação");
    case 9: return QStringLiteral("a operação foi interrompida");
    case 10: return QStringLiteral("erro de leitura ou gravação no disco");
    case 11: return QStringLiteral("o arquivo do banco de dados está danificado");
    case 13: return QStringLiteral("o disco está cheio");
    case 14: return QStringLiteral("não foi possível abrir o arquivo do banco de dados");
    case 15: return QStringLiteral("erro no bloqueio do arquivo do banco de dados");
    case 17: return QStringLiteral("a estrutura do banco de dados mudou; tente de novo");
    case 18: return QStringLiteral("o dado é grande demais");
    case 19: return QStringLiteral("o registro viola uma regra do banco de dados (registro duplicado ou valor inválido)");
    case 20: return QStringLiteral("tipo de dado incompatível");
    case 23: return QStringLiteral("sem permissão para acessar o banco de dados");
    case 26: return QStringLiteral("o arquivo não é um banco de dados do sistema");
    // Unmatched codes show the full value passed in, not the masked one: an extended 257 masks to
    // 1, which has no case, so the text reads "código 257".
    default: return QStringLiteral("erro no banco de dados (código %1)").arg(code);
    }
}

QString portugueseErrorText(const QString& text)
{
    // Phrases of the table layer and of the database engine that must never
    // reach a user in English. Order matters: longer phrases first.
    static const std::pair<const char*, const char*> phrases[] = {
        {"Dataset not in edit or insert mode", "A tabela não está em edição"},
        {"Cannot perform this operation on a closed dataset", "A tabela está fechada"},
        {"Cannot perform this operation on an empty dataset", "Não há registro para esta operação"},
        {"Key violation", "Registro duplicado"},
        {"Invalid value for field", "Valor inválido para o campo"},
        {"database is locked", "o banco de dados está em uso por outro programa"},
        {"database table is locked", "uma tabela do banco de dados está bloqueada"},
        {"attempt to write a readonly database", "o banco de dados está protegido contra gravação"},
        {"database or disk is full", "o disco está cheio"},
        {"database disk image is malformed", "o arquivo do banco de dados está danificado"},
        {"unable to open database file", "não foi possível abrir o arquivo do banco de dados"},
        {"file is not a database", "o arquivo não é um banco de dados do sistema"},
        {"disk I/O error", "erro de leitura ou gravação no disco"},
        {"Unable to fetch row", ""},
        {"Unable to execute statement", ""},
        {"Unable to begin transaction", ""},
        {"Unable to commit transaction", ""},
        {"No query", ""},
        {"Parameter count mismatch", "erro interno na consulta"},
    };
    // Each phrase replaces only its first match, compared without case, and later phrases see the
    // text as rewritten so far.
    QString out = text;
    for (const auto& [en, pt] : phrases) {
        const QString phrase = QString::fromUtf8(en);
        const qsizetype at = out.indexOf(phrase, 0, Qt::CaseInsensitive);
        // An empty Portuguese text deletes the matched phrase outright, leaving only the engine's
        // own detail.
        if (at >= 0)
            out.replace(at, phrase.size(), QString::fromUtf8(pt));
    }
    // Example: "Unable to fetch row database is locked" first becomes "Unable to fetch row o banco
    // de dados está em uso por outro programa", then loses its leading phrase, and simplified()
    // trims the leftover space.
    return out.simplified();
}

} // namespace zarnel
