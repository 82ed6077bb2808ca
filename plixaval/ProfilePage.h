#pragma once
// The viewer's page "Perfil": the sprint model and force-velocity figures of
// each run of the current evaluation, and the graph it gives the window's
// graph area while it is shown: the model's speed curve with the measured
// split speeds, or the athlete's MSS, MAC and PMAX over time.
#include "EvaluationProfile.h"
#include "Trend.h"
#include "charts/ChartCanvas.h"
#include "charts/ChartPrinting.h"
#include <QWidget>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zarnel {

class Store;

namespace profile {
class ProfileReader;
}

class ProfilePage : public QWidget {
    Q_OBJECT
public:
    enum class View { Curve, Trend };

    ProfilePage(Store& store, int graphWidth, int graphHeight, QWidget* parent = nullptr);
    ~ProfilePage() override;

    // The current evaluation; nullopt when there is none.
    void showEvaluation(const std::optional<profile::EvaluationData>& data);
    // Another athlete: the trend is read again when next shown.
    void setAthlete(int avaliado, const QString& name);

    View view() const { return view_; }
    void setView(View v);
    profile::Variant variant() const;
    void setVariant(profile::Variant v);

    // What the graph area shows while the page is current.
    const QImage& bitmap() const { return canvas_.bitmap(); }
    const ChartCanvas& canvas() const { return canvas_; }
    QString caption() const { return caption_; }

    const profile::EvaluationProfile& currentProfile() const { return profile_; }
    const std::vector<profile::TrendPoint>& trend();
    // The figures as shown: row label and text per run column.
    QTableWidget* figures() const { return table_; }
    QString notes() const;
    QAbstractButton* curveButton() const;
    QAbstractButton* trendButton() const;
    QPushButton* printButton() const { return print_; }

    // Prints the graph with its caption on one page; false when nothing was
    // printed (cancelled, or the device failed, which is said).
    bool printGraph();
    PrintDeviceProvider printDevice = askSystemPrinter;

signals:
    // The picture or caption changed.
    void graphChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildUi();
    void fillTable();
    void fitColumns();
    void redraw();
    QImage printable() const;

    Store& store_;
    std::unique_ptr<profile::ProfileReader> reader_;
    profile::AirConditions air_;
    QStringList airWarnings_;
    bool airWarningsShown_ = false; // the box that names them, once a run
    std::optional<profile::EvaluationData> data_;
    profile::EvaluationProfile profile_;
    int athlete_ = 0;
    QString athleteName_;
    std::optional<std::vector<profile::TrendPoint>> trend_;
    View view_ = View::Curve;
    ChartCanvas canvas_;
    QString caption_;

    QComboBox* model_ = nullptr;
    QPushButton* curve_ = nullptr;
    QPushButton* trendButton_ = nullptr;
    QPushButton* print_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* notes_ = nullptr;
};

} // namespace zarnel
