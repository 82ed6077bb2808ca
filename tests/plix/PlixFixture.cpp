/*
 * Runs a plix main window in a temporary home against a capture block whose names carry a suffix
 * private to this process and fixture. The constructor puts the suffix in the environment first,
 * so the block opened there and the window made later by start() use the same names. The
 * destructor destroys the window, removes the block and restores the old suffix. Tests call
 * start(), then startCapture(), then send or sendTest into the block, and drain() until the window
 * has handled everything.
 */
#include "PlixFixture.h"
#include "common/Settings.h"
#include "data/EvaluationTables.h"
#include "tmap.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <unistd.h>

namespace zarnel::test {

namespace {
// The process id keeps parallel test processes apart, and the counter gives each fixture in one
// process a new name. For example, pid 4711 gives -plixtest4711-1 and then -plixtest4711-2.
QByteArray privateSuffix()
{
    static int counter = 0;
    return "-plixtest" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++counter);
}
} // namespace

PlixFixture::PlixFixture(Service s, const QStringList& args) : suffix(privateSuffix()), arguments(args)
{
    oldSuffix = qgetenv("ZARNEL_SHM_SUFFIX");
    qputenv("ZARNEL_SHM_SUFFIX", suffix);
    qputenv("ZARNEL_STARTUP_WAIT_MS", "0");
    if (s == Present) {
        service = std::make_unique<ServiceBlock>(captureNames(suffix));
        QString error;
        if (!service->open(&error))
            qFatal("capture service stand-in: %s", qPrintable(error));
    }
}

PlixFixture::~PlixFixture()
{
    // The window goes before the block it reads, and the environment is restored last.
    w.reset();
    if (service)
        service->remove();
    qputenv("ZARNEL_SHM_SUFFIX", oldSuffix);
}

bool PlixFixture::start()
{
    w = std::make_unique<TForm1>(arguments);
    QObject::connect(w.get(), &TForm1::closed, [this] { ++closedSignals; });
    return w->FormCreate();
}

// The queued answers are used in order: the text for the evaluator box, then the button for the
// confirmation question.
void PlixFixture::startCapture(bool confirmEachTest)
{
    Settings::write(QStringLiteral("Laboratorio"), QStringLiteral("LAB"));
    dialogs.answerText(QStringLiteral("ANA"));
    dialogs.answerButton(confirmEachTest ? Yes : No);
    w->Capturar1Click();
}

void PlixFixture::send(const QByteArray& message)
{
    // Sending with no block, as with Absent, or a failed write ends the whole test program.
    if (!service || !service->write(reinterpret_cast<const uchar*>(message.constData()), int(message.size())))
        qFatal("could not write a capture message");
}

// The header is fixed apart from the number and the intervals per run. Control message 1 goes
// before the data, and control message 2 goes after it only when end is set.
void PlixFixture::sendTest(int number, const std::vector<RecordSpec>& records, bool end, int intervals)
{
    TestHeader h;
    h.testNumber = number;
    h.protocol = 3;
    h.day = 15;
    h.month = 3;
    h.year = 24;
    h.group = 1;
    h.intervalsPerRun = intervals;
    h.athlete = 7;
    send(encodeControlMessage(1));
    send(encodeDataMessage(h, records));
    if (end)
        send(encodeControlMessage(2));
}

int PlixFixture::waiting() const
{
    const tmap* b = w ? w->captureBlock() : nullptr;
    // Zero when there is no window, no block or no header yet.
    return b && b->Header() ? loadField(b->Header()->Count) : 0;
}

bool PlixFixture::drain(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // An empty, idle block is checked again after 30 ms, so a message arriving just then is
        // not missed.
        if (waiting() == 0 && !w->captureState().Busy) {
            spin(30);
            if (waiting() == 0 && !w->captureState().Busy)
                return true;
        }
    }
    return false;
}

void PlixFixture::spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QList<int> PlixFixture::evaluations()
{
    // Opens the home's tables afresh on each call and walks maval from first to eof.
    EvaluationTables db(home.path());
    QList<int> out;
    Table& maval = db.maval();
    for (maval.first(); !maval.eof(); maval.next())
        out << maval.fieldByName(QStringLiteral("Avaliacao")).asInteger();
    return out;
}

std::vector<RecordSpec> splits(int reactionMs, const QList<QPair<int, int>>& metresAndMs)
{
    std::vector<RecordSpec> r;
    // Record 0 holds the reaction time with zero metres, and the splits follow numbered from 1. So
    // splits(150, {{10, 1900}}) gives {0, 0, 150} and {1, 10, 1900}.
    r.push_back({0, 0, reactionMs});
    int s = 0;
    for (const auto& [m, t] : metresAndMs)
        r.push_back({++s, m, t});
    return r;
}

} // namespace zarnel::test
