#pragma once
// The operator's window "Zarnel - Captura": the port and the device with
// its state and last event, the test's protocol, group and athlete from the
// store's catalogues, the gate layout of the protocol and the start mode;
// "Armar", each gate's time as it fires, "Descartar", the tests sent. Thin:
// the session does the work.
#include "CaptureSession.h"
#include "ServiceSettings.h"
#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace zarnel::service {

class CataloguePicker;
class GateBoard;
class StoreCatalogue;

class OperatorWindow : public QMainWindow {
    Q_OBJECT
public:
    OperatorWindow(ServiceBlock& block, StoreCatalogue& store, TestNumbering& numbering, QWidget* parent = nullptr);
    ~OperatorWindow() override;

    CaptureSession& session() { return session_; }
    // Closes without asking (SIGTERM): a running test is discarded.
    bool closeOnSignal();

    // The parts a test drives.
    QComboBox* portBox() const { return port_; }
    QComboBox* deviceBox() const { return device_; }
    QPushButton* connectButton() const { return connect_; }
    QComboBox* protocolBox() const { return protocol_; }
    CataloguePicker* groups() const { return groups_; }
    CataloguePicker* athletes() const { return athletes_; }
    QLineEdit* distancesField() const { return distances_; }
    QLineEdit* terminalsField() const { return terminals_; }
    QRadioButton* leaveBeamButton() const { return leaveBeam_; }
    QPushButton* armButton() const { return arm_; }
    QPushButton* discardButton() const { return discard_; }
    QLabel* deviceStatus() const { return status_; }
    QLabel* lastEvent() const { return lastEvent_; }
    QLabel* runState() const { return runState_; }
    QLabel* sentCount() const { return sent_; }
    QLabel* nextNumber() const { return next_; }
    QLabel* layoutProblem() const { return layoutProblem_; }
    GateBoard* board() const { return board_; }
    QListWidget* history() const { return history_; }

    // Re-reads the catalogues and the next number (also on a timer when the
    // store changed).
    void refreshCatalogues();
    void refreshPorts();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* buildDevicePanel();
    QWidget* buildTestPanel();
    QWidget* buildRunPanel();
    void loadChoices();
    // The test's choices; with the device, also the port and the device.
    void saveChoices(bool withDevice);
    void connectDevice();
    void protocolChosen();
    void layoutEdited();
    void rulesChanged();
    void updateRunState();
    void showFailure(int number, const QString& why, int gate);
    void showNextNumber();
    DeviceKind chosenKind() const;
    RunRules currentRules() const;

    CaptureSession session_;
    StoreCatalogue& store_;
    TestNumbering& numbering_;
    OperatorChoices choices_;
    GateLayout layout_;
    QString runText_;
    bool runFailed_ = false;
    bool closing_ = false;
    bool loading_ = false; // the widgets take the saved choices: nothing is saved meanwhile

    QComboBox* port_ = nullptr;
    QComboBox* device_ = nullptr;
    QPushButton* connect_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* lastEvent_ = nullptr;
    QComboBox* protocol_ = nullptr;
    CataloguePicker* groups_ = nullptr;
    CataloguePicker* athletes_ = nullptr;
    QLineEdit* distances_ = nullptr;
    QLineEdit* terminals_ = nullptr;
    QLabel* layoutProblem_ = nullptr;
    QRadioButton* firstGate_ = nullptr;
    QRadioButton* leaveBeam_ = nullptr;
    QSpinBox* minGap_ = nullptr;
    QSpinBox* timeout_ = nullptr;
    QPushButton* arm_ = nullptr;
    QPushButton* discard_ = nullptr;
    QLabel* runState_ = nullptr;
    QLabel* sent_ = nullptr;
    QLabel* next_ = nullptr;
    GateBoard* board_ = nullptr;
    QListWidget* history_ = nullptr;
    QTimer* storeWatch_ = nullptr;
};

} // namespace zarnel::service
