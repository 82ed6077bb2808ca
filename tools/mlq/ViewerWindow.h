#pragma once
// The report viewer's window: one page at a time, page navigation, zoom,
// printing through the print dialog and saving as a PDF.
#include "PackageReader.h"
#include <QMainWindow>

class QAction;
class QLabel;
class QScrollArea;
class QPrinter;

namespace mlq {

class PageView;

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    ViewerWindow(Report report, const QString& title, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    int currentPage() const { return page_; }
    int pageCount() const { return int(report_.pages.size()); }
    double zoom() const { return zoom_; }

    void showPage(int index);
    void setZoom(double z);
    // Sizes the window for a screen's available area: a whole page width at
    // 100 % when it fits (narrower zoom otherwise), the area's height, and
    // never larger than the area; placed at its top, centred across it.
    void fitToScreen(const QRect& available);
    // Prints every page (or the dialog's range) on printer, on the paper,
    // orientation and margins it is set to.
    void printOn(QPrinter& printer);
    // The package the report came from: the PDF is offered beside it.
    void setPackagePath(const QString& path) { packagePath_ = path; }
    // Writes every page to a PDF; false with error set when it cannot.
    bool savePdf(const QString& file, QString* error);
    // The name offered by "Salvar PDF...": the package's name as a PDF.
    QString suggestedPdfPath() const;

public slots:
    void printWithDialog();
    void savePdfWithDialog();

private:
    void updateState();
    Report report_;
    QString packagePath_;
    int page_ = 0;
    double zoom_ = 1.0;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QAction* first_ = nullptr;
    QAction* prev_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
};

} // namespace mlq
