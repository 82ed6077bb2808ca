#pragma once
// The text lines of the open wireless gate controller: its start line
// "Wifi-Controller-<version>", the answer "terminals:1;3;7;" and one line
// "term;ms;state[;data]" per event (CR LF or LF).
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace zarnel::service {

inline constexpr int kControllerTerminals = 64; // terminals 0 to 63

struct ControllerEvent {
    int terminal = 0;
    qint64 ms = 0;      // the controller's clock since its last reset
    bool cut = false;
};
struct ControllerStart {
    QString version;
};
struct ControllerTerminals {
    QList<int> terminals;
};
struct ControllerOther {
    QByteArray line;    // anything else (kept for the operator's eyes)
};

class ControllerLines {
public:
    using Item = std::variant<ControllerEvent, ControllerStart, ControllerTerminals, ControllerOther>;

    void feed(QByteArrayView bytes);
    // The next complete line, parsed.
    std::optional<Item> next();
    void clear() { buffer_.clear(); }

    static Item parse(QByteArrayView line);
    // Longest line kept; a longer run of bytes without a line end is junk.
    static constexpr int kMaxLine = 256;

private:
    QByteArray buffer_;
};

} // namespace zarnel::service
