// The parts of the main window: menu, toolbar, logo panel and status bar.
#include "JpegImage.h"
#include "LogoPanel.h"
#include "MainWindow.h"
#include "ToolbarIcons.h"
#include "charts/ChartCanvas.h"
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// The logo lives in the library's resources; a static library must ask for them.
static void initPlixResources() { Q_INIT_RESOURCE(plix); }

namespace zarnel {

namespace {

// Side of every tool button in pixels; BitBtn1 and Memo1 take it as their height, so the toolbar
// row keeps one height.
constexpr int ButtonSize = 39;
const QColor Yellow(255, 255, 0);

// The action is a child of owner, so it is deleted with the window, and its object name lets
// findChild locate it.
QAction* item(QObject* owner, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// Builds the menu bar, with menus for the catalogues and the views and top-level items for
// capture, backup, tools and exit. Each action is a child of the window, not of its menu. Most
// actions' triggered signals go to the handler of the same name.
void TForm1::buildMenu()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* cadastros = MainMenu1->addMenu(QStringLiteral("Cadastros"));
    Protocolos1 = item(this, "Protocolos1", QStringLiteral("Protocolos"));
    Grupos1 = item(this, "Grupos1", QStringLiteral("Grupos"));
    Usuarios1 = item(this, "Usuarios1", QStringLiteral("Avaliados"));
    Laboratrio1 = item(this, "Laboratrio1", QStringLiteral("Laboratório"));
    cadastros->addActions({Protocolos1, Grupos1, Usuarios1, Laboratrio1});

    // Capture is an item on the bar itself. Its & gives Alt+C, and captureCaptionChanged keeps
    // that key for this item alone whenever the caption changes.
    Capturar1 = item(this, "Capturar1", QStringLiteral("&Capturar"));
    MainMenu1->addAction(Capturar1);

    QMenu* visualizar = MainMenu1->addMenu(QStringLiteral("Visualizar"));
    Grficoduranteacaptura1 = item(this, "Grficoduranteacaptura1", QStringLiteral("Gráfico durante a captura (M/S)"));
    GrficoduranteacapturaKmH1 =
        item(this, "GrficoduranteacapturaKmH1", QStringLiteral("Gráfico durante a captura (Km/H)"));
    Planilhadedados1 = item(this, "Planilhadedados1", QStringLiteral("Planilha de dados"));
    PlanilhaporAvaliado1 = item(this, "PlanilhaporAvaliado1", QStringLiteral("Planilha por Avaliado"));
    Relatorio1 = item(this, "Relatrio1", QStringLiteral("Relatório"));
    visualizar->addActions(
        {Grficoduranteacaptura1, GrficoduranteacapturaKmH1, Planilhadedados1, PlanilhaporAvaliado1, Relatorio1});

    // Backup1Click checks the destination first, then closes the program and copies the store
    // during the close.
    Backup1 = item(this, "Backup1", QStringLiteral("Backup"));
    MainMenu1->addAction(Backup1);
    // Beside the menus of old: bringing another installation's history in.
    QMenu* ferramentas = MainMenu1->addMenu(QStringLiteral("Ferramentas"));
    ferramentas->setObjectName(QStringLiteral("Ferramentas1"));
    Importartabelas1 =
        item(this, "Importartabelas1", QStringLiteral("Importar tabelas de outra instalação..."));
    ferramentas->addAction(Importartabelas1);
    Sair = item(this, "Sair", QStringLiteral("&Sair"));
    Sair->setToolTip(QStringLiteral("Encerra o sistema"));
    MainMenu1->addAction(Sair);

    connect(Protocolos1, &QAction::triggered, this, &TForm1::Protocolos1Click);
    connect(Grupos1, &QAction::triggered, this, &TForm1::Grupos1Click);
    connect(Usuarios1, &QAction::triggered, this, &TForm1::Usuarios1Click);
    connect(Laboratrio1, &QAction::triggered, this, &TForm1::Laboratrio1Click);
    connect(Capturar1, &QAction::triggered, this, &TForm1::Capturar1Click);
    connect(Grficoduranteacaptura1, &QAction::triggered, this, &TForm1::Grficoduranteacaptura1Click);
    connect(GrficoduranteacapturaKmH1, &QAction::triggered, this, &TForm1::GrficoduranteacapturaKmH1Click);
    connect(Planilhadedados1, &QAction::triggered, this, &TForm1::Planilhadedados1Click);
    connect(PlanilhaporAvaliado1, &QAction::triggered, this, &TForm1::PlanilhaporAvaliado1Click);
    // The report item shares the report tool button's handler, which runs the "print" companion
    // through RunAndWait.
    connect(Relatorio1, &QAction::triggered, this, &TForm1::ToolButton9Click);
    connect(Backup1, &QAction::triggered, this, &TForm1::Backup1Click);
    connect(Importartabelas1, &QAction::triggered, this, &TForm1::Importartabelas1Click);
    // SairClick posts a queued close, so this handler returns before closeEvent runs.
    connect(Sair, &QAction::triggered, this, &TForm1::SairClick);
}

// Builds a fixed toolbar that cannot be moved, floated or given a context menu. It holds the
// catalogue buttons, the view buttons, the capture push button, exit, and Memo1. The calls run in
// the order the items appear on screen.
void TForm1::buildToolBar()
{
    ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->setIconSize(QSize(30, 30));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Makes one auto-raised tool button ButtonSize pixels square with its icon, tooltip and click
    // handler, adds it to the toolbar, and returns it for the matching member.
    auto button = [this](const char* name, ToolbarPicture pic, const QString& hint, void (TForm1::*handler)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(toolbarIcon(pic));
        b->setIconSize(QSize(30, 30));
        b->setFixedSize(ButtonSize, ButtonSize);
        b->setToolTip(hint); // hints are tooltips; the status bar keeps the waiting count
        b->setAutoRaise(true);
        // clicked carries a bool, which Qt drops for these handlers that take no arguments.
        connect(b, &QToolButton::clicked, this, handler);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton3 = button("ToolButton3", ToolbarPicture::Athletes, QStringLiteral("Cadastro de Avaliados"),
                         &TForm1::Usuarios1Click);
    ToolButton4 = button("ToolButton4", ToolbarPicture::Groups, QStringLiteral("Cadastro de Grupos"),
                         &TForm1::Grupos1Click);
    ToolButton6 = button("ToolButton6", ToolbarPicture::Protocols, QStringLiteral("Cadastro de Protocolos"),
                         &TForm1::Protocolos1Click);
    ToolBar1->addSeparator();
    ToolButton8 = button("ToolButton8", ToolbarPicture::LiveGraph, QStringLiteral("Visualizar gráfico durante a captura"),
                         &TForm1::Grficoduranteacaptura1Click);
    ToolButton12 = button("ToolButton12", ToolbarPicture::Spreadsheet, QStringLiteral("Planilha de dados"),
                          &TForm1::Planilhadedados1Click);
    ToolButton10 = button("ToolButton10", ToolbarPicture::PerAthlete,
                          QStringLiteral("Planilha de Avaliações por Avalidado"), &TForm1::PlanilhaporAvaliado1Click);
    ToolButton9 = button("ToolButton9", ToolbarPicture::Reports, QStringLiteral("Emissão de Relatórios"),
                         &TForm1::ToolButton9Click);
    ToolBar1->addSeparator();

    // A push button rather than a tool button, at least 150 pixels wide, so the capture caption
    // fits beside its icon. captureCaptionChanged rewrites its text together with the menu item's.
    BitBtn1 = new QPushButton(ToolBar1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(toolbarIcon(ToolbarPicture::Capture));
    BitBtn1->setIconSize(QSize(26, 26));
    BitBtn1->setFixedHeight(ButtonSize);
    BitBtn1->setMinimumWidth(150);
    BitBtn1->setToolTip(QStringLiteral("Iniciar / Finalizar captura"));
    // Goes through Capturar1Click, which does nothing while Capturar1 is disabled. FormCreate
    // disables both Capturar1 and this button when the capture block did not already exist.
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::Capturar1Click);
    ToolBar1->addWidget(BitBtn1);
    BitBtn1->setText(CaptureControl::startCaption());
    BitBtn1->setShortcut(QKeySequence()); // Alt+C belongs to the menu item
    ToolBar1->addSeparator();

    ToolButton1 = button("ToolButton1", ToolbarPicture::Exit, QStringLiteral("Finalizar Programa"), &TForm1::SairClick);
    ToolBar1->addSeparator();

    // A read-only, disabled text box with no scrolling that says why capture is off. It sits on
    // the toolbar and is hidden until FormCreate shows it.
    Memo1 = new QPlainTextEdit(ToolBar1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(QStringLiteral("A captura não está habilitada porque não foi possível acessar o coletor \n"
                                       "via porta serial. O Coletor pode estar desligado ou com o cabo desconectado. \n"
                                       "Pode ser tambem que outro aplicativo esteja utilizando a porta serial."));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont small(chartFontFamily(QStringLiteral("arial")));
    small.setPixelSize(10);
    Memo1->setFont(small);
    QPalette pal = Memo1->palette();
    // Memo1 is disabled, so the disabled group's colours are the ones it shows. Setting all three
    // groups keeps it yellow with black text in any state.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, Yellow);
        pal.setColor(g, QPalette::Text, Qt::black);
    }
    Memo1->setPalette(pal);
    Memo1->document()->setDocumentMargin(2);
    const QFontMetrics fm(small);
    // The width fits the longest of the three lines in this font, plus 12 pixels. The text neither
    // wraps nor scrolls, so any edited line must stay within this width.
    Memo1->setFixedSize(fm.horizontalAdvance(QStringLiteral(
                            "via porta serial. O Coletor pode estar desligado ou com o cabo desconectado. "))
                            + 12,
                        ButtonSize);
    // Inside a toolbar, the action that addWidget returns is what shows or hides the widget.
    // FormCreate makes Memo1 visible through memo1Action_.
    memo1Action_ = ToolBar1->addWidget(Memo1);
    memo1Action_->setEnabled(false);
    memo1Action_->setVisible(false); // shown only when the capture service is absent
}

// Sets the logo panel as the central widget and adds a status bar. Its one label is what
// setStatusText, appendStatusText and statusText read and write.
void TForm1::buildClientArea()
{
    // Registers the library's resources before the ":/plix/logo.jpg" path below is read. A static
    // library does not register them by itself.
    initPlixResources();
    logo = new LogoPanel(this);
    QString why;
    const QImage picture = loadJpeg(QStringLiteral(":/plix/logo.jpg"), &why);
    // A logo that fails to load only logs the reason loadJpeg gave. The panel then paints its
    // frame and white area with no picture.
    if (!picture.isNull())
        logo->setPicture(picture);
    else
        qWarning("plix: logo not shown: %s", qPrintable(why));
    setCentralWidget(logo);

    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    statusLabel_ = new QLabel(sb);
    statusLabel_->setObjectName(QStringLiteral("sbPanel"));
    // Stretch 1 gives the label the bar's spare width.
    sb->addWidget(statusLabel_, 1);
    setStatusBar(sb);
}

} // namespace zarnel
