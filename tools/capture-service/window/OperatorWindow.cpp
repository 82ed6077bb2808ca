/*
 * The operator's main window. It builds three panels (the device, the test choices with two
 * catalogue pickers, and the run with its gate board) and drives a CaptureSession that holds the
 * device link. Form changes go through rulesChanged, which pushes the rules and the protocol,
 * group and athlete choice into the session and saves the choices. The layout fields pass first
 * through layoutEdited, which keeps the last valid layout. Session signals leave texts in runText_
 * and runFailed_, and updateRunState combines these with the session phase to set the status line
 * and which controls are enabled.
 */
#include "OperatorWindow.h"
#include "CataloguePicker.h"
#include "GateBoard.h"
#include "StoreCatalogue.h"
#include "common/Dialogs.h"
#include "common/FileVersion.h"
#include <QButtonGroup>
#include <QColor>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace zarnel::service {

namespace {
constexpr const char* kStatusOk = "color: #1b5e20; font-weight: bold;";
constexpr const char* kStatusBad = "color: #c62828; font-weight: bold;";
constexpr const char* kStatusWait = "color: #8d6e00; font-weight: bold;";
} // namespace

OperatorWindow::OperatorWindow(ServiceBlock& block, StoreCatalogue& store, TestNumbering& numbering, QWidget* parent)
    : QMainWindow(parent), session_(block, numbering), store_(store), numbering_(numbering)
{
    setWindowTitle(versionTitle(QStringLiteral("Zarnel - Captura")));
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    left->addWidget(buildDevicePanel());
    left->addWidget(buildTestPanel(), 1);
    columns->addLayout(left, 2);
    columns->addWidget(buildRunPanel(), 3);
    setCentralWidget(central);
    resize(1180, 720);

    // The colour follows the link state read when the signal arrives: green for Connected, red for
    // Lost, amber for any other state.
    connect(&session_.link(), &DeviceLink::statusChanged, this, [this](const QString& text) {
        status_->setText(text);
        const auto s = session_.link().state();
        status_->setStyleSheet(QLatin1String(s == DeviceLink::State::Connected ? kStatusOk
                                             : s == DeviceLink::State::Lost     ? kStatusBad
                                                                                : kStatusWait));
    });
    // The timer has a single input, so the line just says "entrada". For the controller it names
    // the terminal number from e.input.
    connect(&session_, &CaptureSession::deviceEvent, this, [this](const DeviceEvent& e) {
        const QString who = session_.deviceKind() == DeviceKind::Timer ? QStringLiteral("entrada")
                                                                        : QStringLiteral("terminal %1").arg(e.input);
        lastEvent_->setText(QStringLiteral("Último evento: %1 %2 às %3")
                                .arg(who, e.cut ? QStringLiteral("cortada") : QStringLiteral("liberada"),
                                     QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    });
    // The reason is appended to whatever the last-event line already shows, rather than replacing
    // it.
    connect(&session_, &CaptureSession::eventIgnored, this,
            [this](const QString& why) { lastEvent_->setText(lastEvent_->text() + QStringLiteral(" (ignorado: %1)").arg(why)); });
    // A new run clears the failure mark, so the Idle text that follows this run is not painted red
    // because of an earlier failure.
    connect(&session_, &CaptureSession::testStarted, this, [this](int number) {
        runFailed_ = false;
        runText_ = QStringLiteral("Correndo: teste %1").arg(number);
        board_->markStarted();
        updateRunState();
    });
    connect(&session_, &CaptureSession::gateTimed, this,
            [this](int, const GateTime& t) { board_->setGateTime(t.gate, t.fromStartMs, t.splitMs); });
    connect(&session_, &CaptureSession::testSent, this, [this](int number, const QList<GateTime>& gates) {
        // The total is the last gate's time from the start, or 0 for an empty list. chopped(2)
        // strips " s" from each split because the history line adds one "s" after all of them, for
        // example "(parciais 1,210; 0,680 s)".
        const QString total = GateBoard::seconds(gates.isEmpty() ? 0 : gates.last().fromStartMs);
        runText_ = QStringLiteral("Teste %1 enviado: %2").arg(number).arg(total);
        QStringList splits;
        for (const GateTime& g : gates)
            splits << GateBoard::seconds(g.splitMs).chopped(2);
        history_->insertItem(0, QStringLiteral("Teste %1 enviado: avaliado %2, grupo %3, %4 (parciais %5 s)")
                                    .arg(number)
                                    .arg(session_.choice().athlete)
                                    .arg(session_.choice().group)
                                    .arg(total, splits.join(QStringLiteral("; "))));
        // refreshCatalogues ends with showNextNumber, so the next test number on screen moves on
        // after each send.
        refreshCatalogues();
        updateRunState();
    });
    connect(&session_, &CaptureSession::testDiscarded, this, &OperatorWindow::showFailure);
    // A refusal is shown like a failure: red text in Idle, and the Discard button enabled so the
    // message can be cleared.
    connect(&session_, &CaptureSession::refused, this, [this](const QString& why) {
        runFailed_ = true;
        runText_ = why;
        updateRunState();
    });
    // A warning takes the place of the next-number line until showNextNumber writes it again.
    connect(&session_, &CaptureSession::warning, this, [this](const QString& text) { next_->setText(text); });
    connect(&session_, &CaptureSession::phaseChanged, this, &OperatorWindow::updateRunState);
    // With the search choice the kind of device found decides whether terminals are validated, so
    // the layout is checked again.
    connect(&session_, &CaptureSession::deviceKindChanged, this, [this] {
        layoutEdited();
        updateRunState();
    });

    // The store is polled every 3 s, and the catalogues are refilled only when store_.changed() is
    // true.
    storeWatch_ = new QTimer(this);
    storeWatch_->setInterval(3000);
    connect(storeWatch_, &QTimer::timeout, this, [this] {
        if (store_.changed())
            refreshCatalogues();
    });
    storeWatch_->start();

    // loadChoices runs first, with loading_ raised. refreshCatalogues then fills the protocol
    // combo. connectDevice comes last because it calls rulesChanged, which reads that combo.
    loadChoices();
    refreshCatalogues();
    store_.changed();
    connectDevice();
    updateRunState();
}

OperatorWindow::~OperatorWindow() = default;

QWidget* OperatorWindow::buildDevicePanel()
{
    auto* box = new QGroupBox(QStringLiteral("Dispositivo"), this);
    auto* form = new QFormLayout(box);
    auto* portRow = new QHBoxLayout;
    port_ = new QComboBox(box);
    // The combo is editable so that a port path missing from the list can be typed in.
    port_->setEditable(true);
    port_->setObjectName(QStringLiteral("porta"));
    auto* refresh = new QPushButton(QStringLiteral("Atualizar"), box);
    refresh->setToolTip(QStringLiteral("Lista de novo as portas seriais"));
    portRow->addWidget(port_, 1);
    portRow->addWidget(refresh);
    auto* portLabel = new QLabel(QStringLiteral("&Porta:"), box);
    portLabel->setBuddy(port_);
    form->addRow(portLabel, portRow);
    device_ = new QComboBox(box);
    device_->addItem(QStringLiteral("Cronômetro aberto (fotocélulas em série, cabo)"));
    device_->addItem(QStringLiteral("Controlador sem fio (um terminal por fotocélula, telemetria)"));
    device_->addItem(QStringLiteral("Procurar: o que responder (cronômetro ou controlador)"));
    form->addRow(QStringLiteral("&Dispositivo:"), device_);
    connect_ = new QPushButton(QStringLiteral("&Conectar"), box);
    form->addRow(QString(), connect_);
    status_ = new QLabel(box);
    status_->setWordWrap(true);
    form->addRow(QStringLiteral("Estado:"), status_);
    lastEvent_ = new QLabel(QStringLiteral("Último evento: nenhum"), box);
    lastEvent_->setWordWrap(true);
    form->addRow(QString(), lastEvent_);
    connect(refresh, &QPushButton::clicked, this, &OperatorWindow::refreshPorts);
    // The device choices are saved first because connectDevice reads the port and the device from
    // choices_, not from the widgets.
    connect(connect_, &QPushButton::clicked, this, [this] {
        saveChoices(true);
        connectDevice();
    });
    connect(device_, &QComboBox::currentIndexChanged, this, [this] {
        // Terminals matter only for the controller. Index 2, the search choice, also leaves them
        // editable because the device found may be a controller.
        terminals_->setEnabled(chosenKind() == DeviceKind::Controller || device_->currentIndex() == 2);
        layoutEdited();
    });
    return box;
}

QWidget* OperatorWindow::buildTestPanel()
{
    auto* box = new QGroupBox(QStringLiteral("Teste"), this);
    auto* v = new QVBoxLayout(box);
    auto* form = new QFormLayout;
    protocol_ = new QComboBox(box);
    form->addRow(QStringLiteral("P&rotocolo:"), protocol_);
    distances_ = new QLineEdit(box);
    distances_->setToolTip(QStringLiteral("Distância de cada fotocélula desde a partida, em metros, na ordem da corrida"));
    form->addRow(QStringLiteral("Distâncias (m):"), distances_);
    terminals_ = new QLineEdit(box);
    terminals_->setToolTip(QStringLiteral("O terminal do controlador em cada fotocélula, na mesma ordem"));
    form->addRow(QStringLiteral("Terminais:"), terminals_);
    layoutProblem_ = new QLabel(box);
    layoutProblem_->setStyleSheet(QLatin1String(kStatusBad));
    layoutProblem_->setWordWrap(true);
    form->addRow(QString(), layoutProblem_);
    auto* startRow = new QHBoxLayout;
    firstGate_ = new QRadioButton(QStringLiteral("Na primeira fotocélula"), box);
    leaveBeam_ = new QRadioButton(QStringLiteral("Saindo do feixe ou do contato"), box);
    auto* group = new QButtonGroup(box);
    group->addButton(firstGate_);
    group->addButton(leaveBeam_);
    startRow->addWidget(firstGate_);
    startRow->addWidget(leaveBeam_);
    form->addRow(QStringLiteral("Partida:"), startRow);
    auto* timing = new QHBoxLayout;
    minGap_ = new QSpinBox(box);
    minGap_->setRange(0, 10000);
    minGap_->setSuffix(QStringLiteral(" ms"));
    minGap_->setToolTip(QStringLiteral("Cortes até este tempo depois do primeiro corte de uma passagem pertencem a ela"));
    timeout_ = new QSpinBox(box);
    // From 1 to 134 s, the same maximum the help text gives for --timeout-s.
    timeout_->setRange(1, 134);
    timeout_->setSuffix(QStringLiteral(" s"));
    timeout_->setToolTip(QStringLiteral("Uma corrida que não termina neste tempo é descartada"));
    timing->addWidget(new QLabel(QStringLiteral("Intervalo mínimo:"), box));
    timing->addWidget(minGap_);
    timing->addSpacing(12);
    timing->addWidget(new QLabel(QStringLiteral("Tempo limite:"), box));
    timing->addWidget(timeout_);
    timing->addStretch(1);
    form->addRow(QString(), timing);
    v->addLayout(form);

    auto* pickers = new QHBoxLayout;
    groups_ = new CataloguePicker(QStringLiteral("&Grupo:"), box);
    athletes_ = new CataloguePicker(QStringLiteral("&Avaliado:"), box);
    pickers->addWidget(groups_, 2);
    pickers->addWidget(athletes_, 3);
    v->addLayout(pickers, 1);

    // activated fires only when the user picks a row, not when refreshCatalogues refills the
    // combo, so a refill never reloads the layout.
    connect(protocol_, &QComboBox::activated, this, &OperatorWindow::protocolChosen);
    // textEdited ignores setText, so loading a protocol's layout into these fields does not run
    // layoutEdited.
    connect(distances_, &QLineEdit::textEdited, this, &OperatorWindow::layoutEdited);
    connect(terminals_, &QLineEdit::textEdited, this, &OperatorWindow::layoutEdited);
    connect(firstGate_, &QRadioButton::toggled, this, &OperatorWindow::rulesChanged);
    connect(minGap_, &QSpinBox::valueChanged, this, &OperatorWindow::rulesChanged);
    connect(timeout_, &QSpinBox::valueChanged, this, &OperatorWindow::rulesChanged);
    connect(groups_, &CataloguePicker::chosenChanged, this, &OperatorWindow::rulesChanged);
    connect(athletes_, &CataloguePicker::chosenChanged, this, &OperatorWindow::rulesChanged);
    return box;
}

QWidget* OperatorWindow::buildRunPanel()
{
    auto* box = new QGroupBox(QStringLiteral("Corrida"), this);
    auto* v = new QVBoxLayout(box);
    runState_ = new QLabel(box);
    QFont f = runState_->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    runState_->setFont(f);
    runState_->setWordWrap(true);
    v->addWidget(runState_);
    board_ = new GateBoard(box);
    v->addWidget(board_);
    auto* buttons = new QHBoxLayout;
    arm_ = new QPushButton(QStringLiteral("Ar&mar"), box);
    QFont bf = arm_->font();
    bf.setPointSizeF(bf.pointSizeF() * 1.6);
    bf.setBold(true);
    arm_->setFont(bf);
    arm_->setMinimumHeight(56);
    discard_ = new QPushButton(QStringLiteral("D&escartar"), box);
    discard_->setFont(bf);
    discard_->setMinimumHeight(56);
    buttons->addWidget(arm_, 2);
    buttons->addWidget(discard_, 1);
    v->addLayout(buttons);
    sent_ = new QLabel(box);
    next_ = new QLabel(box);
    next_->setWordWrap(true);
    v->addWidget(sent_);
    v->addWidget(next_);
    v->addWidget(new QLabel(QStringLiteral("Testes desta sessão:"), box));
    history_ = new QListWidget(box);
    history_->setFocusPolicy(Qt::NoFocus);
    v->addWidget(history_, 1);
    // rulesChanged runs first so the session arms with what the form shows at this moment. The
    // board is cleared only when arm() succeeds.
    connect(arm_, &QPushButton::clicked, this, [this] {
        rulesChanged();
        if (session_.arm())
            board_->clearTimes();
    });
    // Only when no run was going does this handler itself clear the shown result or failure, the
    // run text and the board.
    connect(discard_, &QPushButton::clicked, this, [this] {
        const bool running = session_.phase() == RunEngine::Phase::Running;
        session_.discard();
        if (!running) {
            runFailed_ = false;
            runText_.clear();
            board_->clearTimes();
            updateRunState();
        }
    });
    return box;
}

DeviceKind OperatorWindow::chosenKind() const
{
    switch (device_->currentIndex()) {
    case 0: return DeviceKind::Timer;
    case 1: return DeviceKind::Controller;
    default: return session_.deviceKind(); // the one that answered
    }
}

void OperatorWindow::refreshPorts()
{
    // The typed or selected text survives the refill, and the saved port is used only when that
    // text is empty. The automatic choice comes first, then the ports Qt reports, then the
    // DeviceLink candidates, each path once.
    const QString current = port_->currentText();
    QStringList ports{kAutoPort};
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (!ports.contains(info.systemLocation()))
            ports << info.systemLocation();
    for (const QString& p : DeviceLink::candidatePorts())
        if (!ports.contains(p))
            ports << p;
    port_->clear();
    port_->addItems(ports);
    port_->setCurrentText(current.isEmpty() ? choices_.port : current);
}

void OperatorWindow::loadChoices()
{
    // While loading_ is set, layoutEdited and rulesChanged return at once, so the signals fired
    // while the widgets are filled save nothing.
    loading_ = true;
    choices_ = ServiceSettings::choices();
    refreshPorts();
    port_->setCurrentText(choices_.port);
    // Index 2 for any device, 1 for the controller and 0 for the timer: the reverse of the mapping
    // in chosenKind.
    device_->setCurrentIndex(choices_.anyDevice ? 2 : choices_.device == DeviceKind::Controller ? 1 : 0);
    terminals_->setEnabled(choices_.device == DeviceKind::Controller || choices_.anyDevice);
    (choices_.start == StartMode::LeaveBeam ? leaveBeam_ : firstGate_)->setChecked(true);
    minGap_->setValue(choices_.minGapMs);
    timeout_->setValue(choices_.timeoutS);
    groups_->choose(choices_.group);
    athletes_->choose(choices_.athlete);
    // Layouts are stored per protocol, and the board is built from the saved one here.
    layout_ = ServiceSettings::layout(choices_.protocol);
    distances_->setText(GateLayout::listText(layout_.distances));
    terminals_->setText(GateLayout::listText(layout_.terminals));
    board_->setGates(layout_);
    loading_ = false;
}

void OperatorWindow::saveChoices(bool withDevice)
{
    if (withDevice) {
        // An empty port text is saved as the automatic choice.
        choices_.port = port_->currentText().trimmed().isEmpty() ? kAutoPort : port_->currentText().trimmed();
        choices_.anyDevice = device_->currentIndex() == 2;
        // With the search choice the last fixed device kind stays saved.
        if (!choices_.anyDevice)
            choices_.device = chosenKind();
    }
    // When the combo has no current data, for example when it is empty, the saved protocol is
    // kept.
    choices_.protocol = protocol_->currentData().isValid() ? protocol_->currentData().toInt() : choices_.protocol;
    // chosen() gives -1 for no choice, and qMax stores that as 0, which choose() reads back as no
    // choice.
    choices_.group = qMax(0, groups_->chosen());
    choices_.athlete = qMax(0, athletes_->chosen());
    choices_.start = leaveBeam_->isChecked() ? StartMode::LeaveBeam : StartMode::FirstGate;
    choices_.minGapMs = minGap_->value();
    choices_.timeoutS = timeout_->value();
    ServiceSettings::saveChoices(choices_);
}

void OperatorWindow::connectDevice()
{
    // With the search choice both kinds are given to the session to try on the port.
    if (choices_.anyDevice)
        session_.connectDevice(choices_.port, {DeviceKind::Timer, DeviceKind::Controller});
    else
        session_.connectDevice(choices_.port, choices_.device);
    rulesChanged();
}

void OperatorWindow::refreshCatalogues()
{
    QList<CatalogueEntry> protocols = store_.protocols();
    // The protocol to keep is read before clear(), which drops the current data.
    const int protocol = protocol_->currentData().isValid() ? protocol_->currentData().toInt() : choices_.protocol;
    protocol_->clear();
    bool found = false;
    for (const CatalogueEntry& p : protocols) {
        protocol_->addItem(QStringLiteral("%1 - %2").arg(p.number).arg(p.name), p.number);
        found |= p.number == protocol;
    }
    // A protocol missing from the store still gets a row at the top, so the saved choice survives
    // and findData always finds a row.
    if (!found)
        protocol_->insertItem(0, QStringLiteral("%1 - (não cadastrado)").arg(protocol), protocol);
    protocol_->setCurrentIndex(protocol_->findData(protocol));
    groups_->setEntries(store_.groups());
    athletes_->setEntries(store_.athletes());
    showNextNumber();
}

void OperatorWindow::showNextNumber()
{
    // When the store has an error, its text takes the place of the next-number line.
    const int next = numbering_.peek();
    if (!store_.lastError().isEmpty())
        next_->setText(store_.lastError());
    else
        next_->setText(QStringLiteral("Próximo teste: %1").arg(next));
}

void OperatorWindow::protocolChosen()
{
    const int protocol = protocol_->currentData().toInt();
    // Choosing a protocol loads that protocol's saved layout into both fields and drops any
    // earlier layout problem.
    layout_ = ServiceSettings::layout(protocol);
    distances_->setText(GateLayout::listText(layout_.distances));
    terminals_->setText(GateLayout::listText(layout_.terminals));
    layoutProblem_->clear();
    // The board is not rebuilt during a run, so the tiles of the running test stay in place.
    if (session_.phase() != RunEngine::Phase::Running)
        board_->setGates(layout_);
    rulesChanged();
}

void OperatorWindow::layoutEdited()
{
    if (loading_)
        return;
    QString why;
    // Validation works on a copy. layout_ changes only when the edited layout is wholly valid, so
    // an invalid edit leaves the last valid layout in force.
    GateLayout l = layout_;
    const auto d = parseNumberList(distances_->text(), &why);
    const auto t = d ? parseNumberList(terminals_->text(), &why) : std::nullopt;
    if (d)
        l.distances = *d;
    if (t)
        l.terminals = *t;
    const bool controller = chosenKind() == DeviceKind::Controller;
    // For the timer, problem(false) overwrites any terminal parse error, so an unreadable terminal
    // list does not block a timer layout. For the controller an unreadable list keeps its parse
    // error in why.
    if (d && (t || !controller))
        why = l.problem(controller);
    if (!why.isEmpty()) {
        layoutProblem_->setText(QStringLiteral("Arranjo inválido: %1. Vale o último arranjo válido.").arg(why));
        return;
    }
    layoutProblem_->clear();
    layout_ = l;
    // Saved under the protocol currently in the combo, the same key that protocolChosen and
    // loadChoices read.
    ServiceSettings::saveLayout(protocol_->currentData().toInt(), layout_);
    if (session_.phase() != RunEngine::Phase::Running)
        board_->setGates(layout_);
    rulesChanged();
}

RunRules OperatorWindow::currentRules() const
{
    RunRules r;
    r.layout = layout_;
    r.start = leaveBeam_->isChecked() ? StartMode::LeaveBeam : StartMode::FirstGate;
    r.minGapMs = minGap_->value();
    // The spin box holds seconds while the rules take milliseconds, so 60 becomes 60000.
    r.timeoutMs = timeout_->value() * 1000;
    return r;
}

void OperatorWindow::rulesChanged()
{
    if (loading_)
        return;
    session_.setRules(currentRules());
    // The saved protocol is used when the combo has no data, and a group or athlete of -1 (none)
    // is sent as 0.
    session_.setChoice({protocol_->currentData().isValid() ? protocol_->currentData().toInt() : choices_.protocol,
                        qMax(0, groups_->chosen()), qMax(0, athletes_->chosen())});
    // Device fields are not saved here, only through Connect, so a port that was changed but never
    // connected is not stored.
    saveChoices(false);
    updateRunState();
}

void OperatorWindow::showFailure(int number, const QString& why, int gate)
{
    runFailed_ = true;
    runText_ = QStringLiteral("Teste %1 descartado: %2").arg(number).arg(why);
    history_->insertItem(0, runText_);
    // Failures go at the top of the history in red.
    history_->item(0)->setForeground(QColor(0xc6, 0x28, 0x28));
    showNextNumber();
    // A negative gate names no gate; any other value marks that tile as missing.
    if (gate >= 0)
        board_->markMissing(gate);
    updateRunState();
}

void OperatorWindow::updateRunState()
{
    const auto phase = session_.phase();
    QString text;
    QString style = QStringLiteral("color: #202020;");
    switch (phase) {
    case RunEngine::Phase::Idle:
        // In Idle the last result or failure stays on screen. A failure adds a prompt to arm again
        // and turns the text red.
        text = runText_.isEmpty() ? QStringLiteral("Desarmado: escolha o avaliado e arme o próximo teste") : runText_;
        if (runFailed_) {
            text += QStringLiteral("\nArme para correr de novo.");
            style = QLatin1String(kStatusBad);
        }
        break;
    case RunEngine::Phase::Armed:
        text = session_.rules().start == StartMode::LeaveBeam
                   ? QStringLiteral("Armado: o tempo começa quando o avaliado sair do feixe")
                   : QStringLiteral("Armado: o tempo começa no primeiro corte da primeira fotocélula");
        style = QLatin1String(kStatusWait);
        break;
    case RunEngine::Phase::Running:
        text = runText_;
        style = QLatin1String(kStatusOk);
        break;
    }
    runState_->setText(text);
    runState_->setStyleSheet(style);
    // Arm is enabled only in Idle. Discard is enabled in Armed and Running, and in Idle only while
    // a failure is shown, so it can clear that failure.
    arm_->setEnabled(phase == RunEngine::Phase::Idle);
    discard_->setEnabled(phase != RunEngine::Phase::Idle || runFailed_);
    const bool editable = phase != RunEngine::Phase::Running;
    // During a run the protocol, the layout and the start mode are frozen, while the gap, the
    // timeout and the pickers stay editable. The terminals field is also disabled whenever the
    // chosen device is the timer.
    for (QWidget* w : std::initializer_list<QWidget*>{protocol_, distances_, terminals_, firstGate_, leaveBeam_})
        w->setEnabled(editable && (w != terminals_ || chosenKind() == DeviceKind::Controller || device_->currentIndex() == 2));
    sent_->setText(QStringLiteral("Testes enviados: %1").arg(session_.testsSent()));
}

bool OperatorWindow::closeOnSignal()
{
    // closing_ makes closeEvent skip its question, so a SIGTERM does not wait on the operator. The
    // result of close() goes back to the termination handler.
    closing_ = true;
    return close();
}

void OperatorWindow::closeEvent(QCloseEvent* e)
{
    // Only a user close during a run asks first. Any answer but Yes keeps the window open and the
    // run going.
    if (!closing_ && session_.phase() == RunEngine::Phase::Running
        && dialogs().ask(this, QStringLiteral("O teste %1 está em andamento e será descartado. Fechar o serviço de captura?")
                                   .arg(session_.currentTest()))
               != Yes) {
        e->ignore();
        return;
    }
    // The session shuts down before the link closes, and the running test is discarded, as the
    // question warns.
    session_.shutDown();
    session_.link().close();
    e->accept();
}

} // namespace zarnel::service
