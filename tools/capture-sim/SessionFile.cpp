/*
 * Turns the text of a capture-sim session into a list of Steps, one line at a time. parseSession
 * hands each line to a Parser, which keeps the current test header and the index of the data
 * message still taking sensor lines. A 'test' line sets the header, and 'data' or 'oversize' opens
 * a message that copies it. 'sensor' and 'series' then fill messages, starting a new one when a
 * message is full, and every other directive closes the open message. The first bad line stops
 * parsing with an error that names the source and the line.
 */
#include "SessionFile.h"
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace zarnel::sim {

qint64 Session::messageCount() const
{
    // A random step writes value slots and a pause writes nothing; every other step is one
    // message. For example, a random 500 step and two data steps give 502.
    qint64 n = 0;
    for (const Step& s : steps)
        n += s.kind == Step::Pause ? 0 : s.kind == Step::Random ? s.value : 1;
    return n;
}

namespace {

class Parser {
public:
    Parser(const QString& source, Session& out) : source_(source), out_(out) {}

    bool line(const QString& raw, int number, QString& error)
    {
        number_ = number;
        QString text = raw;
        // Everything from the first '#' on is dropped, so a line that is blank, whitespace or only
        // a comment yields no words and is skipped. A trailing carriage return is just whitespace
        // to the split.
        if (const int hash = text.indexOf(u'#'); hash >= 0)
            text.truncate(hash);
        const QStringList w = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (w.isEmpty())
            return true;
        const QString cmd = w.first().toLower();
        // 'sensor' is dispatched before open_ is reset, so consecutive sensor lines keep filling
        // the same message; any other directive between them ends it.
        if (cmd == u"sensor")
            return sensor(w, error);
        open_ = -1; // any other directive closes the data message
        if (cmd == u"test")
            return test(w, error);
        if (cmd == u"new" || cmd == u"end" || cmd == u"discard") {
            if (w.size() != 1)
                return fail(error, QStringLiteral("'%1' takes no arguments").arg(cmd));
            // new, end and discard become control types 1, 2 and 3, and may carry no argument.
            add(Step::Control, cmd == u"new" ? 1 : cmd == u"end" ? 2 : 3);
            return true;
        }
        if (cmd == u"control")
            return single(w, 0, 255, error, [&](int v) { add(Step::Control, v); });
        if (cmd == u"pause")
            return single(w, 0, 3600000, error, [&](int v) { add(Step::Pause, v); });
        if (cmd == u"random")
            return single(w, 1, 1000000, error, [&](int v) { add(Step::Random, v); });
        if (cmd == u"data" || cmd == u"oversize") {
            if (!haveTest_)
                return fail(error, QStringLiteral("'%1' before any 'test' line").arg(cmd));
            if (cmd == u"data") {
                if (w.size() != 1)
                    return fail(error, QStringLiteral("'data' takes no arguments"));
                // Opens an empty message that carries the current header; the sensor lines after
                // it become its records.
                openData(Step::Data, 0);
                return true;
            }
            // A data message whose length field claims more than a slot holds.
            return single(w, 1553, 65535, error, [&](int v) { openData(Step::Oversize, v); });
        }
        if (cmd == u"series")
            return series(w, error);
        return fail(error, QStringLiteral("unknown directive '%1'").arg(w.first()));
    }

private:
    bool fail(QString& error, const QString& why)
    {
        // The reason is prefixed with the source and the 1-based line number given to line().
        error = QStringLiteral("%1:%2: %3").arg(source_).arg(number_).arg(why);
        return false;
    }

    static bool number(const QString& s, qint64 lo, qint64 hi, qint64& v)
    {
        bool ok = false;
        // toLongLong fails on anything but an integer, so '5ms' or '1.5' are rejected; both bounds
        // are inclusive.
        v = s.toLongLong(&ok);
        return ok && v >= lo && v <= hi;
    }

    template <typename F>
    bool single(const QStringList& w, int lo, int hi, QString& error, F take)
    {
        qint64 v = 0;
        if (w.size() != 2 || !number(w[1], lo, hi, v))
            return fail(error, QStringLiteral("'%1' takes one number from %2 to %3").arg(w[0]).arg(lo).arg(hi));
        take(int(v));
        return true;
    }

    void add(Step::Kind k, int value)
    {
        Step s;
        s.kind = k;
        s.value = value;
        out_.steps.push_back(std::move(s));
    }

    void openData(Step::Kind k, int value)
    {
        Step s;
        s.kind = k;
        s.value = value;
        // The header is copied now, so a later 'test' line changes only the messages opened after
        // it.
        s.header = header_;
        out_.steps.push_back(std::move(s));
        // open_ now points at this step, so later sensor lines and full-slot continuations land in
        // it.
        open_ = int(out_.steps.size()) - 1;
    }

    bool test(const QStringList& w, QString& error)
    {
        qint64 v = 0;
        if (w.size() < 2 || !number(w[1], 0, 65535, v))
            return fail(error, QStringLiteral("'test' needs a test number from 0 to 65535"));
        TestHeader h;
        h.testNumber = int(v);
        // Without a date= field the test carries today's date; the year is stored as the count of
        // years since 2000.
        const QDate today = QDate::currentDate();
        h.day = today.day();
        h.month = today.month();
        h.year = today.year() - 2000;
        for (int i = 2; i < w.size(); ++i) {
            const int eq = w[i].indexOf(u'=');
            // For a word without '=', eq is -1 and left(-1) returns the whole word. Such a word
            // still fails below, even when it names a field, because it has no value.
            const QString key = w[i].left(eq).toLower();
            const QString val = eq < 0 ? QString() : w[i].mid(eq + 1);
            if (key == u"date") {
                // Sent as written, so impossible dates can be tried too.
                const QStringList p = val.split(u'/');
                qint64 d = 0, m = 0, y = 0;
                if (p.size() != 3 || !number(p[0], 0, 255, d) || !number(p[1], 0, 255, m)
                    || !number(p[2], 2000, 2255, y))
                    return fail(error, QStringLiteral("date must be D/M/YYYY with the year 2000 to 2255"));
                h.day = int(d);
                h.month = int(m);
                h.year = int(y - 2000);
                continue;
            }
            // Fields that are not named keep the values TestHeader starts with, and a field given
            // twice keeps its last value.
            int* field = key == u"protocol" ? &h.protocol
                         : key == u"group"  ? &h.group
                         : key == u"athlete" ? &h.athlete
                         : key == u"intervals" ? &h.intervalsPerRun
                                              : nullptr;
            if (!field || eq < 0)
                return fail(error, QStringLiteral("unknown test field '%1'").arg(w[i]));
            // Only athlete takes two bytes' worth, up to 65535; protocol, group and intervals stop
            // at 255.
            const qint64 hi = key == u"athlete" ? 65535 : 255;
            if (!number(val, 0, hi, v))
                return fail(error, QStringLiteral("%1 must be a number from 0 to %2").arg(key).arg(hi));
            *field = int(v);
        }
        // The header is replaced only after the whole line is valid, so a bad field leaves the
        // previous test in force.
        header_ = h;
        haveTest_ = true;
        return true;
    }

    bool sensor(const QStringList& w, QString& error)
    {
        if (open_ < 0)
            return fail(error, QStringLiteral("'sensor' outside a 'data' message"));
        qint64 s = 0, m = 0, t = 0;
        if (w.size() != 4 || !number(w[1], 0, 65535, s) || !number(w[2], 0, 255, m)
            || !number(w[3], 0, 100000000, t))
            return fail(error, QStringLiteral("'sensor' takes SENSOR METRES MILLISECONDS"));
        const RecordSpec r{int(s), int(m), t};
        if (const QString p = recordProblem(r, header_.protocol == 8); !p.isEmpty())
            return fail(error, p);
        // When the open message already holds kMaxRecordsPerMessage records, a fresh Data message
        // with the same header takes the next record, even when the full one was an oversize
        // message.
        if (out_.steps[std::size_t(open_)].records.size() >= std::size_t(kMaxRecordsPerMessage))
            openData(Step::Data, 0); // a full slot continues in the next message
        out_.steps[std::size_t(open_)].records.push_back(r);
        return true;
    }

    bool series(const QStringList& w, QString& error)
    {
        if (!haveTest_)
            return fail(error, QStringLiteral("'series' before any 'test' line"));
        qint64 first = 0, last = 0, m = 0, t = 0, per = 40;
        const bool perGiven = w.size() == 6;
        // last is bounded below by first, so a series never runs backwards; per defaults to 40 and
        // may not exceed kMaxRecordsPerMessage.
        if ((w.size() != 5 && !perGiven) || !number(w[1], 0, 65535, first) || !number(w[2], first, 65535, last)
            || !number(w[3], 0, 255, m) || !number(w[4], 0, 100000000, t)
            || (perGiven && (!w[5].startsWith(QStringLiteral("per="))
                             || !number(w[5].mid(4), 1, kMaxRecordsPerMessage, per))))
            return fail(error, QStringLiteral("'series' takes FIRST LAST METRES MILLISECONDS [per=N]"));
        for (qint64 s = first; s <= last; ++s) {
            const RecordSpec r{int(s), int(m), t};
            if (const QString p = recordProblem(r, header_.protocol == 8); !p.isEmpty())
                return fail(error, p);
            // A new message starts every per sensors. For example, 'series 1 100 10 5000 per=40'
            // gives three messages holding sensors 1–40, 41–80 and 81–100.
            if ((s - first) % per == 0)
                openData(Step::Data, 0);
            out_.steps[std::size_t(open_)].records.push_back(r);
        }
        // The series closes its last message, so a following 'sensor' line cannot extend it.
        open_ = -1;
        return true;
    }

    QString source_;
    Session& out_;
    int number_ = 0;
    TestHeader header_;
    bool haveTest_ = false;
    int open_ = -1; // index of the data message taking 'sensor' lines
};

} // namespace

bool parseSession(const QString& text, const QString& source, Session& out, QString& error)
{
    // out is emptied first; when a line fails, out keeps the steps of the lines before it.
    out = Session();
    Parser p(source, out);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        if (!p.line(lines[i], i + 1, error))
            return false;
    return true;
}

bool loadSession(const QString& path, Session& out, QString& error)
{
    QFile f(path);
    // Text mode turns CRLF line ends into '\n' before the split in parseSession.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return parseSession(QString::fromUtf8(f.readAll()), path, out, error);
}

} // namespace zarnel::sim
