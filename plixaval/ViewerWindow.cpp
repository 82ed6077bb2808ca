/*
 * Builds and runs the viewer window: athletes, a multi-select grid of the current athlete's
 * evaluations, the observation memo, the split grid, the results, RAST and profile pages, and the
 * graph area. Moving to another athlete refreshes the filtered evaluations; moving to another
 * evaluation reloads its splits, rebuilds the RAST work table and fills the result edits and the
 * profile. A 25 ms idle timer redraws the graph when the selected evaluations or the graphed
 * column change; a title click in the split or RAST grid picks the column. Memo edits pass a
 * permission check, a confirmation and a lock wait before they are written.
 */
#include "ViewerWindow.h"
#include "PointerConfinement.h"
#include "ProfilePage.h"
#include "ProfileReader.h"
#include "RastWorkTable.h"
#include "StoredPicture.h"
#include "ViewerGraph.h"
#include "common/ColumnsInView.h"
#include "common/Dialogs.h"
#include "common/FileVersion.h"
#include "common/ProgramFolder.h"
#include "data/DBEdit.h"
#include "data/DBGrid.h"
#include "data/EvaluationTables.h"
#include "data/OddValueBox.h"
#include "data/Table.h"
#include "data/TableRules.h"
#include "data/WriteCheck.h"
#include "data/WriteLockWait.h"
#include "data/Store.h"
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace zarnel::viewer {

namespace {

// The window is fixed at this client size; every panel rectangle in buildUi is laid out in these
// pixels.
constexpr int ClientWidth = 784;
constexpr int ClientHeight = 508;
// Size of the graph bitmap, shared by the chart canvas, the profile page and the im label, so
// pictures show unscaled.
constexpr int GraphWidth = 510;
constexpr int GraphHeight = 317;
// Period of the idle timer that runs ViewerIdle once the window is created.
constexpr int IdleIntervalMs = 25;
// The split grid's columns run Sequencia, Metros, Milisegundos, Ms, so 3 is its M/S column, the
// one the graph falls back to.
constexpr int MsColumn = 3;

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
const QColor Navy(0, 0, 128);
const QColor Black(0, 0, 0);

QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    // Sizes in pixels rather than points, so the text keeps its pixel height inside the fixed
    // pixel layout.
    QFont f(chartFontFamily(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void setTextColour(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    // All three colour groups are set, so a read-only or disabled widget keeps the colour too.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, c);
        pal.setColor(g, QPalette::WindowText, c);
    }
    w->setPalette(pal);
}

// Narrows the columns in proportion so that they fit a grid of the given
// outer width beside its vertical scroll bar.
void fitColumnsInto(DBGrid* grid, int outerWidth)
{
    const int columns = grid->model().columnCount();
    // Room left for the cells: the row header, 16 pixels for the scroll bar, both frame edges and
    // 2 more.
    const int available = outerWidth - grid->verticalHeader()->width() - 16 - 2 * grid->frameWidth() - 2;
    int total = 0;
    for (int c = 0; c < columns; ++c)
        total += grid->columnWidth(c);
    // Columns that already fit, or have no width at all, stay as they are; this also keeps total
    // from being a zero divisor.
    if (total <= available || total <= 0)
        return;
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        // Each column is scaled by available/total and the last takes what remains, so rounding
        // losses fall on it; e.g. widths 200 and 300 into 350 become 140 and 210. No column goes
        // below 24 pixels.
        const int w = c == columns - 1 ? available - used : grid->columnWidth(c) * available / total;
        grid->setColumnWidth(c, std::max(24, w));
        used += grid->columnWidth(c);
    }
}

// mavalFilterRecord: the current athlete's evaluations. Set before maval
// first reads the store, so its keys are read for one athlete only, never
// for every stored evaluation. The field is found once.
void filterByAthlete(EvaluationTables& tables)
{
    const Table& athletes = tables.avaliados();
    Table& m = tables.maval();
    // Looked up once and captured, so the filter compares by index instead of by name for each
    // record.
    const int field = m.def().indexOf(QStringLiteral("AvaliadoN"));
    m.setFilterFunc([&athletes, field](const Record& r) {
        // With no open or non-empty athlete table, no evaluation passes.
        if (!athletes.active() || athletes.isEmpty())
            return false;
        return r.at(field).toInt() == athletes.current().asInteger(QStringLiteral("Avaliado"));
    });
    // The filter reads the athlete field alone, and the store's athlete
    // index finds the rows it can accept.
    m.setFilterScope([&athletes, field] {
        // allFields false limits the read to the athlete field; without a current athlete no store
        // condition is added, and the filter function then refuses every row anyway.
        Table::FilterScope scope;
        scope.allFields = false;
        scope.fields = {field};
        if (athletes.active() && !athletes.isEmpty())
            scope.where.push_back({field, StoreCondition::Op::Equal,
                                   qlonglong(athletes.current().asInteger(QStringLiteral("Avaliado")))});
        return scope;
    });
    m.setFiltered(true);
}

void present(Field& f, const QString& label, int width, const QString& format)
{
    // A null label or format, or a width of 0 or less, leaves that display property as the field
    // already has it.
    if (!label.isNull())
        f.setDisplayLabel(label);
    if (width > 0)
        f.setDisplayWidth(width);
    if (!format.isNull())
        f.setDisplayFormat(format);
}

} // namespace

TForm1::TForm1(const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tables_(std::make_unique<EvaluationTables>(folder, true, filterByAthlete)),
      canvas_(GraphWidth, GraphHeight, ChartVariant::Viewer)
{
    setObjectName(QStringLiteral("Form1"));
    showOddValuesOver(tables_->store(), this);
    // An empty folder puts the work table in the program folder.
    rast_ = new RastWorkTable(folder.isEmpty() ? programFolder() : folder, this);
    pointer_ = new PointerConfinement(this);
    // The stored picture is made once and kept for the idle graph area.
    Image1 = storedPicture();
    setUpFields();
    buildUi();

    Table& a = aval();
    Table& m = maval();
    a.afterScroll = [this](Table&) { avalAfterScroll(); };
    m.afterScroll = [this](Table&) { mavalAfterScroll(); };
    // The viewer's question comes before the store's own rules.
    m.beforePost = [this, rule = m.beforePost](Table& t) {
        // Both checks stop the post by throwing: ObservationDropped from the permission check,
        // PostAborted from the confirmation; either way the captured earlier rule is never
        // reached.
        dropEditWithoutPermission();
        mavalBeforePost();
        if (rule)
            rule(t);
    };
    // Another program's lock: the save waits without holding the window;
    // given up, the text stays in the edit for a later save.
    m.beforeWrite = [this](Table& t) {
        // A StoreError from the wait is turned into a DatasetError, the kind FormCloseQuery
        // catches and shows.
        bool locked = false;
        try {
            locked = waitForWriteLock(t.store(), this);
        } catch (const StoreError& e) {
            throw DatasetError(e.text());
        }
        if (!locked)
            throw DatasetError(QStringLiteral("A observação não foi gravada: o banco de dados está em uso por outro "
                                              "programa. O texto continua na tela para ser gravado depois."));
    };
    // The milliseconds the reaction hook reports reach the reacao edit through savalAfterScroll.
    rules::setReactionHook(saval(), [this](int ms) { savalAfterScroll(ms); });

    // The RAST grid is deleted while its table still exists, so it never reads a deleted table;
    // attachRastGrid makes a new one once rebuilt is emitted.
    connect(rast_, &RastWorkTable::aboutToClose, this, [this] {
        delete DBGrid4;
        DBGrid4 = nullptr;
    });
    connect(rast_, &RastWorkTable::rebuilt, this, &TForm1::attachRastGrid);
    // Set up here, started only in FormCreate.
    idle_.setInterval(IdleIntervalMs);
    connect(&idle_, &QTimer::timeout, this, &TForm1::ViewerIdle);
}

TForm1::~TForm1()
{
    // Stopped first so no idle redraw starts during teardown.
    idle_.stop();
    pointer_->release();
    // Grids go before the tables they show.
    delete DBGrid4;
    DBGrid4 = nullptr;
    rast_->close();
    // Members, tables_ among them, are destroyed after this body, and QWidget deletes its children
    // only after that, so the child widgets are deleted here while the tables they show still
    // exist.
    const auto kids = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(kids);
}

Table& TForm1::aval() const { return tables_->avaliados(); }
Table& TForm1::maval() const { return tables_->maval(); }
Table& TForm1::saval() const { return tables_->saval(); }
Table* TForm1::trast() const { return rast_->table(); }

void TForm1::setUpFields()
{
    Table& a = aval();
    present(a.fieldByName(QStringLiteral("Avaliado")), QStringLiteral("Cód."), 6, QStringLiteral("#####0"));
    present(a.fieldByName(QStringLiteral("Nome")), QString(), 50, QString());

    Table& m = maval();
    auto mf = [&](const char* name, const char* label, int width, const char* format) {
        present(m.fieldByName(QString::fromUtf8(name)), label ? QString::fromUtf8(label) : QString(), width,
                format ? QString::fromUtf8(format) : QString());
    };
    mf("Avaliacao", "Avaliação", 8, nullptr);
    mf("GrupoN", "Grupo", 6, nullptr);
    mf("GrupoTemporada", "Grupo", 20, nullptr);
    mf("ProtocoloN", "Prot.", 6, nullptr);
    mf("Observacoes", "Observação", 50, nullptr);
    mf("Qtdcorridas", "N Corridas", 0, "##0");
    mf("Npontos", "N.Sens.", 8, nullptr);
    mf("Distanciatotal", "M total", 8, "####0");
    mf("Tempototal", "T.ms total", 11, nullptr);
    mf("Velocidademaxima", "M/S Max", 8, "###0.00");
    mf("Velocidademinima", "M/S Min", 0, "###0.00");
    mf("Velocidademedia", "M/S Med", 0, "###0.00");
    mf("Kmhmax", "Km/H Max", 8, "###0.00");
    mf("kmhmin", "Km/H Min", 8, "###0.00");
    mf("kmhmed", "Km/H Med", 8, "###0.00");
    mf("Aceleracaomaxima", "M/S² Max", 9, "##0.00");
    mf("Aceleracaominima", "M/S² Min", 0, "##0.00");
    mf("Aceleracaomedia", "M/S² Med", 0, "##0.00");
    mf("fadiga", "%Fadiga", 7, "##0.00");
    mf("Avaliadopesokg", "Kg", 7, "##0.00");

    Table& s = saval();
    auto sf = [&](const char* name, const char* label, int width, const char* format) {
        present(s.fieldByName(QString::fromUtf8(name)), QString::fromUtf8(label), width, QString::fromUtf8(format));
    };
    sf("Sequencia", "Seq", 4, "##0");
    sf("Metros", "M", 5, "###0");
    sf("Milisegundos", "T", 6, "####0");
    sf("Ms", "M/S", 6, "##0.0");
    sf("Kmh", "Km/H", 6, "##0.0");
    sf("Aceleracao", "M/S²", 6, "##0.0");
}

void TForm1::buildUi()
{
    setFixedSize(ClientWidth, ClientHeight);
    setFont(pixelFont(QStringLiteral("arial"), 11));

    // Top: athletes, evaluations, observations.
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, ClientWidth, 145);
    DBGrid1 = new DBGrid(aval(), Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnNames({QStringLiteral("Avaliado"), QStringLiteral("Nome")});
    DBGrid1->setGeometry(2, 2, 226, 141);
    {
        // The code column as wide as its title or six digits; the name has the rest.
        const int code = std::max(DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(
                                      DBGrid1->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString()),
                                  DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("000000")))
                         + 14;
        // E.g. a 25-pixel title and six digits 36 pixels wide give a code column of 36 + 14 = 50
        // pixels.
        new ColumnsInView(DBGrid1, {code, DBGrid1->columnWidth(1)}, 1);
    }
    DBGrid2 = new DBGrid(maval(), Panel1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setColumnNames({QStringLiteral("Avaliacao"), QStringLiteral("GrupoN"), QStringLiteral("GrupoTemporada"),
                             QStringLiteral("ProtocoloN"), QStringLiteral("Data")});
    // Several evaluations can be selected; DrawGraph draws one curve for each, in selection order.
    DBGrid2->setMultiSelect(true);
    DBGrid2->setGeometry(230, 2, 376, 141);
    // 376 is the grid's width, just set.
    fitColumnsInto(DBGrid2, 376);
    GroupBox1 = new QGroupBox(QStringLiteral("Observações"), Panel1);
    GroupBox1->setGeometry(608, 0, ClientWidth - 610, 145);
    DBMemo1 = new DBMemo(maval(), QStringLiteral("Observacoes"), GroupBox1);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFrameShape(QFrame::NoFrame);
    auto* memoLayout = new QVBoxLayout(GroupBox1);
    memoLayout->setContentsMargins(2, 2, 2, 2);
    memoLayout->addWidget(DBMemo1);
    // Memo errors are shown in an error box over this window.
    DBMemo1->onError = [this](const QString& text) { dialogs().showError(this, text); };

    // Left: splits and the two pages.
    Panel2 = new QFrame(this);
    Panel2->setGeometry(0, 145, 268, ClientHeight - 145);
    GroupBox4 = new QGroupBox(QStringLiteral("Dados do teste"), Panel2);
    GroupBox4->setGeometry(0, 0, 268, 150);
    DBGrid3 = new DBGrid(saval(), GroupBox4);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setColumnNames({QStringLiteral("Sequencia"), QStringLiteral("Metros"), QStringLiteral("Milisegundos"),
                             QStringLiteral("Ms"), QStringLiteral("Kmh"), QStringLiteral("Aceleracao")});
    auto* splitLayout = new QVBoxLayout(GroupBox4);
    splitLayout->setContentsMargins(1, 1, 1, 1);
    splitLayout->addWidget(DBGrid3);
    // A six-sprint series with its reaction row shows whole, and no column
    // hides behind a sideways scroll bar.
    DBGrid3->verticalHeader()->setMinimumSectionSize(DBGrid3->fontMetrics().height());
    DBGrid3->verticalHeader()->setDefaultSectionSize(DBGrid3->fontMetrics().height() + 2);
    new ColumnsInView(DBGrid3, columnWidths(DBGrid3), 0);
    // Only the column last clicked has a red title; splitTitleRed_ is set in titleClick.
    DBGrid3->model().titleForeground = [this](int column) -> std::optional<QColor> {
        return column == splitTitleRed_ ? Red : Black;
    };
    DBGrid3->onTitleClick = [this](int column, int) { DBGrid3TitleClick(column); };

    pc = new QTabWidget(Panel2);
    pc->setObjectName(QStringLiteral("pc"));
    pc->setGeometry(0, 150, 268, ClientHeight - 145 - 150);

    Resultados = new QWidget;
    Resultados->setObjectName(QStringLiteral("Resultados"));
    GroupBox3 = new QGroupBox(Resultados);
    // Display only: no input reaches it, but the colours stay readable.
    GroupBox3->setAttribute(Qt::WA_TransparentForMouseEvents);
    GroupBox3->setFocusPolicy(Qt::NoFocus);
    GroupBox3->setFont(pixelFont(QStringLiteral("courier new"), 11));
    auto* pageLayout = new QVBoxLayout(Resultados);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addWidget(GroupBox3);
    auto* grid = new QGridLayout(GroupBox3);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    // Each caption sits above its edit: row r takes grid rows 2r and 2r+1. Edits given a field
    // name are listed in resultEdits_ and filled by showResults; reacao has none and is filled by
    // savalAfterScroll.
    auto addEdit = [&](int row, int col, const QString& caption, const QString& fieldName, const QColor& colour,
                       bool bold) {
        auto* label = new QLabel(caption, GroupBox3);
        auto* edit = new QLineEdit(GroupBox3);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedHeight(17);
        edit->setAlignment(Qt::AlignRight);
        QFont f = GroupBox3->font();
        f.setBold(bold);
        edit->setFont(f);
        label->setFont(f);
        setTextColour(edit, colour);
        setTextColour(label, colour);
        grid->addWidget(label, row * 2, col);
        grid->addWidget(edit, row * 2 + 1, col);
        if (!fieldName.isEmpty())
            resultEdits_.append({fieldName, edit});
        return edit;
    };
    addEdit(0, 0, QStringLiteral("N Corridas"), QStringLiteral("Qtdcorridas"), Black, false);
    addEdit(0, 1, QStringLiteral("Intervalos"), QStringLiteral("Npontos"), Black, false);
    addEdit(0, 2, QStringLiteral("Dist.Total"), QStringLiteral("Distanciatotal"), Black, false);
    addEdit(1, 0, QStringLiteral("Tempo Total"), QStringLiteral("Tempototal"), Black, false);
    addEdit(1, 1, QStringLiteral("%Fadiga"), QStringLiteral("fadiga"), Black, false);
    reacao = addEdit(1, 2, QStringLiteral("Reação(ms)"), QString(), Red, true);
    reacao->setObjectName(QStringLiteral("reacao"));
    reacao->setAlignment(Qt::AlignLeft);
    addEdit(2, 0, QStringLiteral("M/S Max"), QStringLiteral("Velocidademaxima"), Red, true);
    addEdit(2, 1, QStringLiteral("Km/H Max"), QStringLiteral("Kmhmax"), Red, true);
    addEdit(2, 2, QStringLiteral("M/S² Max"), QStringLiteral("Aceleracaomaxima"), Red, true);
    addEdit(3, 0, QStringLiteral("M/S Min"), QStringLiteral("Velocidademinima"), Blue, true);
    addEdit(3, 1, QStringLiteral("Km/H Min"), QStringLiteral("kmhmin"), Blue, true);
    addEdit(3, 2, QStringLiteral("M/S² Min"), QStringLiteral("Aceleracaominima"), Blue, true);
    addEdit(4, 0, QStringLiteral("M/S Med"), QStringLiteral("Velocidademedia"), Green, true);
    addEdit(4, 1, QStringLiteral("Km/H Med"), QStringLiteral("kmhmed"), Green, true);
    addEdit(4, 2, QStringLiteral("M/S² Med"), QStringLiteral("Aceleracaomedia"), Green, true);
    pc->addTab(Resultados, QStringLiteral("Resultados"));

    Rast = new QWidget;
    Rast->setObjectName(QStringLiteral("Rast"));
    rastLayout_ = new QVBoxLayout(Rast);
    rastLayout_->setContentsMargins(2, 2, 2, 2);
    rastLayout_->setSpacing(1);
    auto rastLabel = [&](const char* name, const QColor& colour) {
        auto* l = new QLabel(Rast);
        l->setObjectName(QString::fromUtf8(name));
        l->setFont(pixelFont(QStringLiteral("courier new"), 11, true));
        setTextColour(l, colour);
        rastLayout_->addWidget(l);
        return l;
    };
    // A 35-metre series without the athlete's mass has no figures: said here.
    massMissing_ = new QLabel(QStringLiteral("Massa não informada"), Rast);
    massMissing_->setObjectName(QStringLiteral("massaNaoInformada"));
    massMissing_->setFont(pixelFont(QStringLiteral("courier new"), 11, true));
    massMissing_->setAlignment(Qt::AlignCenter);
    massMissing_->setMinimumHeight(40);
    setTextColour(massMissing_, Navy);
    massMissing_->hide();
    rastLayout_->addWidget(massMissing_);
    lpmax = rastLabel("lpmax", Red);
    lpmin = rastLabel("lpmin", Blue);
    lpmed = rastLabel("lpmed", Green);
    lifad = rastLabel("lifad", Navy);
    // The stretch is the layout's last item, after the notice and the four labels; attachRastGrid
    // places the grid before it.
    rastLayout_->addStretch(1);
    pc->addTab(Rast, QStringLiteral("Rast"));
    // Index 1 is the RAST page; it stays hidden until rebuildRast shows it for a qualifying
    // evaluation or a missing mass.
    pc->setTabVisible(1, false);
    // Made without a parent; addTab makes the tab widget its parent.
    Perfil = new ProfilePage(tables_->store(), GraphWidth, GraphHeight);
    pc->addTab(Perfil, QStringLiteral("Perfil"));
    // lastPage_ lets pageChanged tell a move onto the profile page from a move off it.
    lastPage_ = pc->currentWidget();
    connect(Perfil, &ProfilePage::graphChanged, this, &TForm1::showProfileGraph);
    connect(pc, &QTabWidget::currentChanged, this, &TForm1::pageChanged);

    // Right: the graph and the way out.
    Panel3 = new QFrame(this);
    Panel3->setGeometry(268, 145, ClientWidth - 268, ClientHeight - 145);
    GroupBox2 = new QGroupBox(QStringLiteral("Gráfico"), Panel3);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(0, 0, ClientWidth - 268, ClientHeight - 145);
    im = new QLabel(GroupBox2);
    im->setObjectName(QStringLiteral("im"));
    // The label is exactly the graph's size, so the bitmaps show unscaled.
    im->setGeometry(3, 16, GraphWidth, GraphHeight);
    Panel5 = new QFrame(GroupBox2);
    Panel5->setGeometry(3, 16 + GraphHeight + 2, GraphWidth, ClientHeight - 145 - 16 - GraphHeight - 5);
    Panel5->setCursor(Qt::PointingHandCursor);
    Panel6 = new QLabel(QStringLiteral("Sair"), Panel5);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setAlignment(Qt::AlignCenter);
    Panel6->setGeometry(GraphWidth - 90, 0, 90, Panel5->height());
    Panel6->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel6->setLineWidth(2);
    Panel6->setAutoFillBackground(true);
    {
        QPalette pal = Panel6->palette();
        pal.setColor(QPalette::Window, Navy);
        pal.setColor(QPalette::WindowText, Red);
        Panel6->setPalette(pal);
    }
    Panel6->setFont(pixelFont(QStringLiteral("arial"), 16, true));
    // Both the bar and its label close the window on a mouse release, through eventFilter.
    Panel5->installEventFilter(this);
    Panel6->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == Panel5 || watched == Panel6) && e->type() == QEvent::MouseButtonRelease) {
        Panel5Click();
        // The release is consumed, so the panels do nothing else with it.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TForm1::FormCreate()
{
    // The caption carries the version; the application then goes by its
    // window's name.
    QCoreApplication::setApplicationName(versionTitle(QStringLiteral("Zarnel Viewer")));
    setWindowTitle(QCoreApplication::applicationName());
    // Keeps the horizontal position and puts the window at the top of the screen.
    move(x(), 0);
    QCoreApplication::setApplicationName(QStringLiteral("Planilha do Avaliado"));

    // A remembered selection size of 0 never equals a non-empty selection, so the first idle tick
    // with a selection draws.
    GraphColumn = GraphColumnRef{};
    LastSelCount = 0;
    LastSelFirst.clear();
    showImage(canvas_.bitmap());
    idle_.start();

    // aval is placed before maval, since maval's filter reads the current athlete's code.
    Table& a = aval();
    a.last();
    a.first();
    Table& m = maval();
    m.last();
    m.first();
}

void TForm1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A show the program asked for runs FormShow; a spontaneous one comes from the window system,
    // as after a restore, and only confines the pointer again.
    if (!e->spontaneous())
        FormShow();
    else if (!pointer_->confined())
        pointer_->confine(this); // restored after a minimise
}

void TForm1::FormShow()
{
    if (const QScreen* s = screen()) {
        const QRect r = s->geometry();
        // Centred on its screen: an 800 x 540 frame on a 1920 x 1080 screen goes to (560, 270).
        move(r.x() + (r.width() - frameGeometry().width()) / 2, r.y() + (r.height() - frameGeometry().height()) / 2);
    }
    pointer_->confine(this);
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // A refused query leaves the window open and the idle timer still running.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    idle_.stop();
    e->accept();
    // runViewer connects this to quit through a queued connection, so the loop ends after this
    // event returns.
    emit closed();
}

bool TForm1::closeOnSignal()
{
    // A plain close first, with the usual save of the observation.
    if (close())
        return true;
    // Refused because the observation could not be saved: the memo's change is marked unmodified
    // and any edit cancelled, so the second close finds nothing to save.
    DBMemo1->document()->setModified(false);
    if (maval().state() != DataState::Browse)
        maval().cancel();
    return close();
}

bool TForm1::FormCloseQuery()
{
    Table& m = maval();
    // The memo's text goes to its field first; if that fails the window stays open.
    if (!DBMemo1->commit())
        return false;
    if (m.state() == DataState::Edit || m.state() == DataState::Insert) {
        try {
            m.post();
        } catch (const PostAborted&) {
            // The user declined the confirmation: the window stays.
            return false;
        } catch (const ObservationDropped& e) {
            // Said once; nothing is left to save, so the close goes on.
            dialogs().showError(this, e.text());
        } catch (const DatasetError& e) {
            // Any other failed save is shown and keeps the window open.
            dialogs().showError(this, e.text());
            return false;
        }
    }
    // The pointer is let go only once the close is certain.
    pointer_->release();
    return true;
}

void TForm1::Panel5Click()
{
    // Queued, so the close runs after the mouse event that asked for it is done.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// ---- table handlers ----------------------------------------------------------

void TForm1::avalAfterScroll()
{
    // Set while the catch below moves aval back, so that move does not refresh maval again.
    if (restoringAthlete_)
        return;
    Table& m = maval();
    if (!m.active())
        return;
    try {
        // refresh applies the athlete filter anew; leaving an evaluation whose observation is
        // being edited can raise PostAborted when the user declines the save.
        m.refresh();
        m.first();
        refreshProfile();
    } catch (const PostAborted&) {
        // The edited evaluation stays: so does its athlete.
        QScopedValueRollback guard(restoringAthlete_, true);
        // aval goes back to the edited evaluation's athlete before the exception is rethrown to
        // whoever moved aval.
        aval().findKey(m.current().asInteger(QStringLiteral("AvaliadoN")));
        throw;
    }
}

void TForm1::mavalAfterScroll()
{
    // Cleared so a previous evaluation's reaction time is never left showing.
    reacao->clear();
    Table& s = saval();
    if (s.active()) {
        // The splits follow the new evaluation first, because rebuildRast below reads them to
        // compute the RAST rows.
        s.refresh();
        s.first();
    }
    rebuildRast();
    // The profile page stays up: its figures follow the evaluation.
    if (pc->currentWidget() != Perfil)
        pc->setCurrentWidget(Resultados);
    showResults();
    refreshProfile();
}

void TForm1::savalAfterScroll(int milliseconds)
{
    // Right-aligned in nine characters: 187 becomes six spaces and 187.
    reacao->setText(QString::number(milliseconds).rightJustified(9, QLatin1Char(' ')));
}

void TForm1::dropEditWithoutPermission()
{
    // An office PC's role only reads: its save could never succeed, so the
    // edit ends here instead of coming back with every move.
    const WriteRefusal refused = writeRefusal(maval().store(), maval().def().name, WriteKind::Update);
    // Other refusals fall through; the post goes on to the confirmation and the lock wait.
    if (refused.why != WriteRefusal::NoPermission)
        return;
    DBMemo1->document()->setModified(false);
    maval().cancel();
    // FormCloseQuery shows this message and still lets the window close.
    throw ObservationDropped(QStringLiteral("A observação não foi gravada: %1. A alteração foi descartada.")
                                 .arg(refused.text));
}

void TForm1::mavalBeforePost()
{
    if (dialogs().ask(this, QStringLiteral("Confirma a alteração na observação?")) != Yes)
        throw PostAborted();
}

void TForm1::showResults()
{
    Table& m = maval();
    // With no evaluation, every edit is emptied.
    const bool has = m.active() && !m.isEmpty();
    for (const auto& [name, edit] : resultEdits_)
        edit->setText(has ? m.fieldByName(name).displayText() : QString());
}

QLineEdit* TForm1::resultEdit(const QString& fieldName) const
{
    for (const auto& [name, edit] : resultEdits_)
        if (name == fieldName)
            return edit;
    // reacao has no field, so it is found by its own name.
    return fieldName == QLatin1String("reacao") ? reacao : nullptr;
}

// ---- RAST --------------------------------------------------------------------

bool TForm1::rastPageVisible() const { return pc->isTabVisible(pc->indexOf(Rast)); }

QString TForm1::rastLabel(int i) const
{
    const QLabel* labels[] = {lpmax, lpmin, lpmed, lifad};
    // 0 to 3 are max, min, mean and fatigue; any other index gives an empty string.
    return i >= 0 && i < 4 ? labels[i]->text() : QString();
}

QString TForm1::rastNotice() const
{
    return massMissing_->isHidden() ? QString() : massMissing_->text();
}

void TForm1::showRastNotice(bool on)
{
    // The notice and the figures exclude each other; the RAST grid follows the figures when it
    // exists.
    massMissing_->setVisible(on);
    for (QLabel* l : {lpmax, lpmin, lpmed, lifad})
        l->setVisible(!on);
    if (DBGrid4)
        DBGrid4->setVisible(!on);
}

void TForm1::rebuildRast()
{
    Table& m = maval();
    const int page = pc->indexOf(Rast);
    // Cleared first, so every early return leaves DrawGraph unable to graph RAST figures of
    // another evaluation.
    rastFigures_ = false;
    if (!m.active() || m.isEmpty()) {
        pc->setTabVisible(page, false);
        return;
    }
    const qint64 distance = m.fieldByName(QStringLiteral("Distanciatotal")).asInteger();
    const qint64 sprints = m.fieldByName(QStringLiteral("Qtdcorridas")).asInteger();
    const double mass = m.fieldByName(QStringLiteral("Avaliadopesokg")).asFloat();
    if (!RastAnalysis::qualifies(distance, sprints, mass)) {
        // A series of 35-metre sprints lacking only the mass keeps its page,
        // which says so instead of vanishing without a word; the work table
        // and labels stay as they were.
        const bool massMissing = !(mass > 0) && RastAnalysis::qualifies(distance, sprints, 1.0);
        // qualifies with a mass of 1 tests distance and runs alone: 210 m over 6 runs with no mass
        // shows the notice, 200 m over 6 runs hides the page.
        showRastNotice(massMissing);
        pc->setTabVisible(page, massMissing);
        return;
    }
    Table& s = saval();
    std::vector<RastSplit> splits;
    splits.reserve(size_t(s.recordCount()));
    const int metros = s.def().indexOf(QStringLiteral("Metros"));
    const int millis = s.def().indexOf(QStringLiteral("Milisegundos"));
    // Every stored split goes in stored order, reaction row included; compute groups them into
    // sprints.
    for (int r = 0; r < s.recordCount(); ++r) {
        const Record rec = s.recordAt(r);
        splits.push_back({rec.at(metros).toInt(), rec.at(millis).toInt()});
    }
    const RastResult result = RastAnalysis::compute(splits, mass);

    QString error;
    // A failed rebuild hides the page and reports; the labels keep an earlier evaluation's text
    // but are out of sight.
    if (!rast_->rebuild(result.rows, &error)) {
        pc->setTabVisible(page, false);
        reportRastFailure(error);
        return;
    }
    // Cleared on success, so a later failure with the same text is reported again.
    lastRastError_.clear();
    showRastNotice(false);
    rastFigures_ = true;
    lpmax->setText(result.lpmax());
    lpmin->setText(result.lpmin());
    lpmed->setText(result.lpmed());
    lifad->setText(result.lifad());
    pc->setTabVisible(page, true);
}

void TForm1::attachRastGrid()
{
    Table* t = rast_->table();
    if (!t)
        return;
    DBGrid4 = new DBGrid(*t, Rast);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->model().titleForeground = [this](int column) -> std::optional<QColor> {
        return column == rastTitleRed_ ? Red : Black;
    };
    DBGrid4->onTitleClick = [this](int column, int) { DBGrid4TitleClick(column); };
    // Six sprints show whole, beside no scroll bar.
    compactRows(DBGrid4);
    new ColumnsInView(DBGrid4, columnWidths(DBGrid4), 0);
    // Hidden while the mass notice is up.
    DBGrid4->setVisible(massMissing_->isHidden());
    // Below the notice and the four labels; the grid takes the height left.
    rastLayout_->insertWidget(5, DBGrid4, 1);
    // Inserting the grid at 5 moved the stretch to 6; its factor drops to 0 so the grid alone
    // takes the spare height.
    rastLayout_->setStretch(6, 0);
}

void TForm1::reportRastFailure(const QString& text)
{
    // Told once; an evaluation after it that fails the same way says nothing.
    if (text == lastRastError_)
        return;
    lastRastError_ = text;
    // Queued, so the box opens after the scroll that caused it has finished.
    QMetaObject::invokeMethod(
        this, [this, text] { dialogs().message(this, QStringLiteral("Erro"), text, MsgIcon::Warning, Ok); },
        Qt::QueuedConnection);
}

// ---- profile -----------------------------------------------------------------

void TForm1::refreshProfile()
{
    // Only a shown profile page is fed; pageChanged calls this when the page comes up, so it
    // catches up then.
    if (!Perfil || pc->currentWidget() != Perfil)
        return;
    const Table& a = aval();
    if (a.active() && !a.isEmpty())
        Perfil->setAthlete(a.current().asInteger(QStringLiteral("Avaliado")), a.current().asString(QStringLiteral("Nome")));
    else
        Perfil->setAthlete(0, QString());
    const Table& m = maval();
    if (m.active() && !m.isEmpty())
        Perfil->showEvaluation(profile::evaluationData(m.current(), saval()));
    else
        Perfil->showEvaluation(std::nullopt);
}

void TForm1::pageChanged()
{
    QWidget* page = pc->currentWidget();
    if (page == Perfil && lastPage_ == Rast && !rastPageVisible()) {
        // Hiding the RAST page moves the tabs on to the next one; the user
        // did not ask for the profile, and the results were there before it.
        pc->setCurrentWidget(Resultados);
        return;
    }
    if (page == Perfil && lastPage_ != Perfil) {
        // The selection graph's title is kept, to be put back when the profile page is left.
        selectionGraphTitle_ = GroupBox2->title();
        refreshProfile();
        showProfileGraph();
    } else if (page != Perfil && lastPage_ == Perfil) {
        // The selection's graph comes back at the next idle moment.
        GroupBox2->setTitle(selectionGraphTitle_);
        showImage(canvas_.bitmap());
        showingPicture_ = false;
        // -1 equals no selection size, so the next idle tick redraws the selection's graph.
        LastSelCount = -1;
    }
    lastPage_ = page;
}

void TForm1::showProfileGraph()
{
    // A change while another page is shown is ignored; pageChanged shows the profile's picture
    // when its page comes up.
    if (pc->currentWidget() != Perfil)
        return;
    GroupBox2->setTitle(Perfil->caption());
    showImage(Perfil->bitmap());
}

// ---- graph -------------------------------------------------------------------

void TForm1::DBGrid3TitleClick(int column) { titleClick(GraphColumnRef::Splits, column); }
void TForm1::DBGrid4TitleClick(int column) { titleClick(GraphColumnRef::Rast, column); }

void TForm1::titleClick(GraphColumnRef::Grid grid, int column)
{
    if (grid == GraphColumnRef::Splits) {
        splitTitleRed_ = column;
        DBGrid3->model().titlesChanged();
    } else {
        rastTitleRed_ = column;
        if (DBGrid4)
            DBGrid4->model().titlesChanged();
    }
    GraphColumn = {grid, column};
    // Forces the next idle tick to draw with the new column.
    LastSelCount = -1;
}

QColor TForm1::titleColor(const DBGrid* grid, int column) const
{
    if (!grid)
        return {};
    // The colour the model gives that title, or an invalid QColor when there is no grid.
    return grid->model().headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
}

QString TForm1::bookmark(int mavalRow) const
{
    // The evaluation's first key, as text, names the selection's first row for ViewerIdle's change
    // test.
    return QString::number(maval().keyAt(mavalRow)[0]);
}

void TForm1::showImage(const QImage& img)
{
    im->setPixmap(QPixmap::fromImage(img));
}

void TForm1::ViewerIdle()
{
    // A dialog opened below runs this again in its own loop; and while an
    // observation change waits for its answer nothing may move maval.
    ++idleTicks_;
    if (inIdle_ || maval().state() != DataState::Browse)
        return;
    // The graph area is the profile's while its page is shown.
    if (pc->currentWidget() == Perfil)
        return;
    // inIdle_ is reset on every way out, an exception included, by the rollback guard.
    QScopedValueRollback guard(inIdle_, true);
    const QList<int> rows = DBGrid2->selectedRowsInOrder();
    // RAST figures exist for the current evaluation alone: with several selected the page is
    // hidden and the graph goes back to the splits' M/S column.
    if (rows.size() > 1 && GraphColumn.grid == GraphColumnRef::Rast) {
        pc->setTabVisible(pc->indexOf(Rast), false);
        titleClick(GraphColumnRef::Splits, MsColumn);
    }
    if (rows.isEmpty()) {
        // The stored picture is drawn once, stretched to the canvas size, until a selection comes
        // back.
        if (!showingPicture_) {
            showImage(Image1.scaled(canvas_.width(), canvas_.height(), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation));
            showingPicture_ = true;
            // Selecting the last graphed evaluations again draws them again.
            LastSelCount = 0;
            LastSelFirst.clear();
        }
        return;
    }
    const QString first = bookmark(rows.first());
    // Same count and same first evaluation count as no change: nothing is drawn.
    if (rows.size() == LastSelCount && first == LastSelFirst)
        return;

    // QPointer: moving maval while drawing can rebuild the RAST work table and delete the old one;
    // a deleted table is then skipped instead of being enabled.
    QPointer<Table> splits(&saval());
    QPointer<Table> rastTable(trast());
    // Enabled again below in reverse order, even when the drawing throws.
    splits->disableControls();
    if (rastTable)
        rastTable->disableControls();
    try {
        DrawGraph(GraphColumn);
        // Each drawn graph is also placed on the system clipboard.
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->setImage(canvas_.bitmap());
    } catch (...) {
        // A failed drawing leaves the last picture; the selection is kept.
    }
    if (rastTable)
        rastTable->enableControls();
    if (splits)
        splits->enableControls();
    // Recorded even after a failure, so a failing selection is not retried every 25 ms.
    LastSelCount = int(rows.size());
    LastSelFirst = first;
}

int TForm1::positionOn(int mavalRow, Table& d, int horizontalField)
{
    // Moving maval runs its afterScroll, which reloads the splits and rebuilds the RAST table, so
    // d then holds this evaluation's rows.
    maval().moveTo(mavalRow);
    if (!d.active() || d.isEmpty())
        return -1;
    int start = 0;
    // A first row whose horizontal value is 0, the reaction row, is left out: Sequencia 0, 1, 2
    // starts at 1, and a table holding only that row gives -1.
    if (d.recordAt(0).at(horizontalField).toDouble() == 0)
        start = 1;
    return start < d.recordCount() ? start : -1;
}

void TForm1::DrawGraph(GraphColumnRef column)
{
    const QList<int> rows = DBGrid2->selectedRowsInOrder();
    if (rows.isEmpty())
        return;
    const bool rast = column.grid == GraphColumnRef::Rast;
    if (rast) {
        // The RAST table holds the current evaluation's sprints; one that is
        // not a RAST series has none of its own to show.
        maval().moveTo(rows.first());
        // Without RAST rows for this evaluation the graph falls back to the splits' M/S column and
        // draws once more; that call is a splits graph, so it never comes back here.
        if (!rast_->table() || !rastPageVisible() || !rastFigures_ || !DBGrid4) {
            titleClick(GraphColumnRef::Splits, MsColumn);
            DrawGraph(GraphColumn);
            return;
        }
    }
    Table* d = rast ? rast_->table() : &saval();
    const DBGrid* grid = rast ? DBGrid4 : DBGrid3;
    // The grid's column is mapped to its table field; a column without one draws nothing.
    const int f = grid->model().fieldAt(column.column);
    if (f < 0)
        return;
    // The RAST table's field 0 is Parcial, the sprint number; the splits use Sequencia.
    const int horizontal = rast ? 0 : d->def().indexOf(QStringLiteral("Sequencia"));
    const QString label = d->field(f).displayLabel();
    GroupBox2->setTitle(ViewerGraph::caption(label, rast));

    std::vector<GraphCurve> curves;
    curves.reserve(size_t(rows.size()));
    for (int row : rows) {
        if (rast)
            d = rast_->table();
        GraphCurve c;
        const int start = d ? positionOn(row, *d, horizontal) : -1;
        // Read again after positionOn, since moving maval can rebuild the work table and delete
        // the one read before.
        if (rast)
            d = rast_->table();
        if (start >= 0 && d) {
            c.tag = d->displayTextAt(start, 0);
            c.points.reserve(size_t(d->recordCount() - start));
            for (int r = start; r < d->recordCount(); ++r) {
                const Record rec = d->recordAt(r);
                c.points.emplace_back(rec.at(horizontal).toDouble(), rec.at(f).toDouble());
            }
        } else {
            // An evaluation with no rows to plot still adds an empty curve, tagged with its
            // Avaliacao value.
            c.tag = maval().current().asString(QStringLiteral("Avaliacao"));
        }
        curves.push_back(std::move(c));
    }
    ViewerGraph::draw(canvas_, label, curves);
    ++drawCount_;
    // d is the last selected evaluation's table; it is left on its first row.
    if (d && d->active() && !d->isEmpty())
        d->first();
    showImage(canvas_.bitmap());
    showingPicture_ = false;
    // A RAST graph brings its page forward.
    if (rast)
        pc->setCurrentWidget(Rast);
}

} // namespace zarnel::viewer
