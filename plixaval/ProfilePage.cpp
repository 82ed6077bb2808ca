/*
 * Shows one evaluation's profile as a figures table, a notes label and a graph kept on an
 * off-screen canvas. showEvaluation stores the data and computes the profile for the selected
 * model and the air settings read at construction. It then fills the table and notes and redraws.
 * Changing the model drops the cached trend and profiles the stored data again. The athlete's
 * trend is read only when needed, through a reader created on first use, and cached until the
 * athlete or model changes. redraw paints the chosen view, sets the caption and emits
 * graphChanged; printable joins caption and bitmap for printGraph.
 */
#include "ProfilePage.h"
#include "AirSettings.h"
#include "ProfileGraph.h"
#include "ProfileReader.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/Settings.h"
#include "common/TextFormats.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zarnel {

namespace {

// Sizes are set in pixels rather than points, so the table and labels keep the same pixel size
// whatever the screen's DPI.
QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont f(chartFontFamily(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A NaN or infinite value gives an empty cell instead of a formatted number.
QString fmt(double v, const char* picture)
{
    return std::isfinite(v) ? formatFloat(v, QString::fromLatin1(picture)) : QString();
}

// The rows of the figures table: label and the text of one run.
struct Row {
    const char* label;
    QString (*text)(const profile::RunProfile&);
};

// Model rows depend on r.ok() and force-velocity rows (F0 to Incl. F-V) on fv.ok, so a run can
// show its model figures while its force-velocity cells stay blank.
const Row Rows[] = {
    {"MSS (m/s)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.mss, "##0.00") : QString(); }},
    {"MAC (m/s²)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.mac, "##0.00") : QString(); }},
    {"PMAX (W/kg)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.pmax, "##0.00") : QString(); }},
    {"Tau (s)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.tau, "0.000") : QString(); }},
    {"F0 (N)", [](const profile::RunProfile& r) { return r.fv.ok ? fmt(r.fv.f0, "###0.0") : QString(); }},
    {"F0 (N/kg)", [](const profile::RunProfile& r) { return r.fv.ok ? fmt(r.fv.f0Relative, "##0.00") : QString(); }},
    {"V0 (m/s)", [](const profile::RunProfile& r) { return r.fv.ok ? fmt(r.fv.v0, "##0.00") : QString(); }},
    {"Pmax (W)", [](const profile::RunProfile& r) { return r.fv.ok ? fmt(r.fv.pmax, "###0.0") : QString(); }},
    {"Pmax (W/kg)", [](const profile::RunProfile& r) { return r.fv.ok ? fmt(r.fv.pmaxRelative, "##0.00") : QString(); }},
    {"Incl. F-V", [](const profile::RunProfile& r) { return r.fv.ok ? fmt(r.fv.slope, "0.000") : QString(); }},
    {"Correção (s)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.timeOffset, "0.000") : QString(); }},
    {"EPR (s)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.rse, "0.0000") : QString(); }},
    {"Res. máx. (s)", [](const profile::RunProfile& r) { return r.ok() ? fmt(r.model.maxResidual, "0.0000") : QString(); }},
    {"Parciais", [](const profile::RunProfile& r) { return r.ok() ? QString::number(r.model.gates) : QString(); }},
};

} // namespace

ProfilePage::ProfilePage(Store& store, int graphWidth, int graphHeight, QWidget* parent)
    : QWidget(parent), store_(store), canvas_(graphWidth, graphHeight, ChartVariant::Viewer)
{
    setObjectName(QStringLiteral("Perfil"));
    // The air settings are read once; their warnings are kept for the notes and for the single
    // dialog in showEvent.
    const profile::AirSettings settings = profile::readAirSettings();
    air_ = settings.air;
    airWarnings_ = settings.warnings;
    buildUi();
    // Starts with no evaluation, so the table has no columns and the notes say none is shown.
    showEvaluation(std::nullopt);
}

ProfilePage::~ProfilePage() = default;

void ProfilePage::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    model_ = new QComboBox(this);
    model_->setObjectName(QStringLiteral("modelo"));
    model_->addItem(profile::variantName(profile::Variant::Simple));
    model_->addItem(profile::variantName(profile::Variant::TimeCorrection));
    model_->setToolTip(QStringLiteral("Modelo: simples (MSS, tau) ou com correção de tempo da porta de saída"));
    curve_ = new QPushButton(QStringLiteral("Curva"), this);
    curve_->setObjectName(QStringLiteral("curva"));
    curve_->setToolTip(QStringLiteral("Velocidade do modelo e médias das parciais da avaliação"));
    trendButton_ = new QPushButton(QStringLiteral("Tendência"), this);
    trendButton_->setObjectName(QStringLiteral("tendencia"));
    trendButton_->setToolTip(QStringLiteral("MSS, MAC e PMAX do avaliado ao longo das avaliações"));
    // Both buttons are checkable and share an exclusive QButtonGroup, so checking one unchecks the
    // other. Only curve_'s toggled signal is connected, and it fires for both switches.
    for (QPushButton* b : {curve_, trendButton_})
        b->setCheckable(true);
    // Checked before the signals are connected below, so this triggers no setView or redraw.
    curve_->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(curve_);
    group->addButton(trendButton_);
    print_ = new QPushButton(QStringLiteral("Imprimir"), this);
    print_->setObjectName(QStringLiteral("imprimir"));
    for (QWidget* w : std::initializer_list<QWidget*>{model_, curve_, trendButton_, print_})
        w->setFixedHeight(20);
    bar->addWidget(model_, 1);
    bar->addWidget(curve_);
    bar->addWidget(trendButton_);
    bar->addWidget(print_);
    layout->addLayout(bar);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("figuras"));
    table_->setFont(pixelFont(QStringLiteral("courier new"), 11));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->verticalHeader()->setFont(pixelFont(QStringLiteral("arial"), 11));
    table_->horizontalHeader()->setFont(pixelFont(QStringLiteral("arial"), 11));
    table_->verticalHeader()->setDefaultSectionSize(14);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setFixedHeight(16);
    table_->horizontalHeader()->setDefaultSectionSize(60);
    // Row count and labels both come from Rows, so adding an entry there is enough to add a row to
    // the table.
    table_->setRowCount(int(std::size(Rows)));
    QStringList labels;
    for (const Row& r : Rows)
        labels << QString::fromUtf8(r.label);
    table_->setVerticalHeaderLabels(labels);
    layout->addWidget(table_, 1);

    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("notas"));
    notes_->setWordWrap(true);
    notes_->setFont(pixelFont(QStringLiteral("arial"), 10));
    // Plain text, so reasons and warnings are never interpreted as markup.
    notes_->setTextFormat(Qt::PlainText);
    QPalette pal = notes_->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    notes_->setPalette(pal);
    layout->addWidget(notes_);

    // A new model changes every figure and every trend point, so the cached trend is dropped and
    // the stored data are profiled again.
    connect(model_, &QComboBox::currentIndexChanged, this, [this] {
        trend_.reset();
        showEvaluation(data_);
    });
    connect(curve_, &QPushButton::toggled, this, [this](bool on) { setView(on ? View::Curve : View::Trend); });
    connect(print_, &QPushButton::clicked, this, [this] { printGraph(); });
}

profile::Variant ProfilePage::variant() const
{
    // Index 0 is Simple and index 1 is TimeCorrection, matching the order the items were added in
    // buildUi.
    return model_->currentIndex() == 1 ? profile::Variant::TimeCorrection : profile::Variant::Simple;
}

void ProfilePage::setVariant(profile::Variant v) { model_->setCurrentIndex(v == profile::Variant::Simple ? 0 : 1); }

QAbstractButton* ProfilePage::curveButton() const { return curve_; }
QAbstractButton* ProfilePage::trendButton() const { return trendButton_; }

void ProfilePage::setView(View v)
{
    // Checking the buttons below re-enters setView through the toggled handler; this early return
    // ends that loop.
    if (v == view_)
        return;
    view_ = v;
    curve_->setChecked(v == View::Curve);
    trendButton_->setChecked(v == View::Trend);
    redraw();
}

void ProfilePage::showEvaluation(const std::optional<profile::EvaluationData>& data)
{
    data_ = data;
    // The profile is computed only when there is data, otherwise it is empty; either way its
    // variant is set to the combo's selection.
    profile_ = data ? profile::profileEvaluation(*data, variant(), air_) : profile::EvaluationProfile{};
    profile_.variant = variant();
    fillTable();
    redraw();
}

void ProfilePage::setAthlete(int avaliado, const QString& name)
{
    // The same athlete and name with a trend already cached needs nothing. Otherwise the cache is
    // cleared and only the trend view redraws now; the curve view reads the trend later, when
    // switched to.
    if (avaliado == athlete_ && name == athleteName_ && trend_)
        return;
    athlete_ = avaliado;
    athleteName_ = name;
    trend_.reset();
    if (view_ == View::Trend)
        redraw();
}

const std::vector<profile::TrendPoint>& ProfilePage::trend()
{
    // The trend is read from the store only when first asked for after a reset; the reader is
    // created once and reused for later athletes.
    if (!trend_) {
        if (!reader_)
            reader_ = std::make_unique<profile::ProfileReader>(store_);
        // An athlete id of 0 or below gives an empty trend without reading the store.
        trend_ = athlete_ > 0 ? profile::athleteTrend(*reader_, athlete_, variant(), air_)
                              : std::vector<profile::TrendPoint>{};
    }
    return *trend_;
}

void ProfilePage::fillTable()
{
    const auto& runs = profile_.runs;
    // One column per run, titled C plus the run number; every cell item is created anew on each
    // fill.
    table_->setColumnCount(int(runs.size()));
    QStringList titles;
    for (const profile::RunProfile& r : runs)
        titles << QStringLiteral("C%1").arg(r.run);
    table_->setHorizontalHeaderLabels(titles);
    // Widths are fitted before the items are added, since they depend only on the column count.
    fitColumns();
    for (int c = 0; c < int(runs.size()); ++c)
        for (int row = 0; row < int(std::size(Rows)); ++row) {
            auto* item = new QTableWidgetItem(Rows[row].text(runs[size_t(c)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, c, item);
        }

    QStringList lines;
    // The first note explains an empty table: either there is no evaluation, or the reason the
    // evaluation gave no profile.
    if (!data_)
        lines << QStringLiteral("Nenhuma avaliação.");
    else if (!profile_.reason.isEmpty())
        lines << QStringLiteral("Sem perfil: ") + profile_.reason + QLatin1Char('.');
    for (const profile::RunProfile& r : runs) {
        // A run without a model reports the model's reason; a run with a model but no
        // force-velocity result reports that reason instead.
        if (!r.ok())
            lines << QStringLiteral("C%1: %2.").arg(r.run).arg(r.model.reason);
        else if (!r.fv.ok)
            lines << QStringLiteral("C%1: força-velocidade %2.").arg(r.run).arg(r.fv.reason);
    }
    // The air warnings and the air description close every note text, with or without an
    // evaluation.
    lines << airWarnings_;
    lines << profile::describeAir(air_);
    notes_->setText(lines.join(QLatin1Char('\n')));
}

void ProfilePage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The warning dialog appears at most once per page, on the first show, and only when reading
    // the air settings produced warnings.
    if (airWarnings_.isEmpty() || airWarningsShown_)
        return;
    airWarningsShown_ = true;
    // Once the page is on screen: the figures it shows use the defaults said.
    QTimer::singleShot(0, this, [this] {
        guarded(this, [this] {
            dialogs().message(window(), QStringLiteral("Configuração inválida"),
                              airWarnings_.join(QLatin1Char('\n')) + QStringLiteral("\n\nCorrija na seção [Parametros] de ")
                                  + Settings::fileName() + QLatin1Char('.'),
                              MsgIcon::Warning, Ok);
        });
    });
}

void ProfilePage::fitColumns()
{
    // The runs share the width beside the labels; many runs scroll sideways.
    const int n = table_->columnCount();
    if (n == 0)
        return;
    // The usable width leaves out the row labels, both frame borders and a vertical scrollbar's
    // width.
    const int available = table_->width() - table_->verticalHeader()->sizeHint().width() - 2 * table_->frameWidth()
                          - table_->verticalScrollBar()->sizeHint().width();
    // Runs get equal shares of at least 46 pixels: with 300 pixels free, 3 runs get 100 each and
    // 10 runs get 46 each, and the table scrolls sideways.
    const int each = std::max(46, available / n);
    for (int c = 0; c < n; ++c)
        table_->setColumnWidth(c, each);
}

void ProfilePage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fitColumns();
}

QString ProfilePage::notes() const { return notes_->text(); }

void ProfilePage::redraw()
{
    if (view_ == View::Curve) {
        ProfileGraph::drawCurve(canvas_, profile_);
        // Without an evaluation the caption is the bare title.
        caption_ = data_ ? ProfileGraph::curveCaption(profile_) : QStringLiteral("Gráfico Perfil");
    } else {
        // In the trend view, trend() may read the store here on the first draw after a reset.
        const auto& points = trend();
        ProfileGraph::drawTrend(canvas_, points);
        caption_ = ProfileGraph::trendCaption(athleteName_, points);
    }
    // Emitted after every redraw, whichever view was drawn.
    emit graphChanged();
}

QImage ProfilePage::printable() const
{
    // The caption above the graph, as the graph's box shows it.
    const QFont font = pixelFont(QStringLiteral("arial"), 13, true);
    // The image is the canvas's width and 24 pixels taller, leaving a band above the graph for the
    // caption.
    const int captionHeight = 24;
    QImage page(canvas_.width(), canvas_.height() + captionHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, page.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    p.drawImage(0, captionHeight, canvas_.bitmap());
    p.end();
    return page;
}

bool ProfilePage::printGraph()
{
    QString failure;
    bool printed = false;
    try {
        // printDevice may be unset; with no factory or no device the function returns false and
        // shows no message.
        std::unique_ptr<QPagedPaintDevice> device = printDevice ? printDevice(this) : nullptr;
        if (!device)
            return false;
        // A false result from printImageToFit becomes a message; an exception becomes its user
        // text instead. The error dialog is shown only once, after the try block.
        printed = printImageToFit(*device, printable());
        if (!printed)
            failure = QStringLiteral("Não foi possível imprimir o gráfico.");
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (!failure.isEmpty())
        dialogs().showError(this, failure);
    return printed;
}

} // namespace zarnel
