#pragma once
// Reads a report package: the trailer at the end of the file, the text from
// the text offset, the geometry header, pages of header/body lines and the
// graph blocks' drawing commands.
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace mlq {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

struct GraphCommand {
    enum Kind { Frame, Curve, Text };
    Kind kind = Frame;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // Text: x, y, box width, box height
    QString text;
};

struct TextLine {
    bool header = false;
    QString text;
};

struct Page {
    QList<TextLine> lines;
    QList<GraphCommand> graph; // drawn over the page, occupies no line
};

struct Report {
    int linesPerPage = 66; // L
    int lineWidth = 80;    // W
    QList<Page> pages;
};

// The text part of a package, from its file. Throws ReportError with a
// message for the user when the file is not a complete package.
QByteArray packageText(const QString& path);
// Parses report text (Windows-1252, CR LF lines). Throws ReportError when
// the geometry header is missing or out of range.
Report parseReport(const QByteArray& text);
// Parses one drawing command; false when the line is not one.
bool parseCommand(const QString& line, GraphCommand& out);

} // namespace mlq
