#pragma once
// The report viewer's window: one page at a time, page navigation, zoom and
// printing through the print dialog.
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
    // Prints every page (or the dialog's range) on printer.
    void printOn(QPrinter& printer);

public slots:
    void printWithDialog();

private:
    void updateState();
    Report report_;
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
