#pragma once
// The code page a legacy table names in its header, turned into text and
// back: Windows-1252 through the suite's own table (it keeps the five bytes
// the code page leaves undefined), any other through iconv ("CP850").
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace zarnel {

class CodePage {
public:
    // Nullopt when the number names no code page the system can convert.
    static std::optional<CodePage> forNumber(int number);
    ~CodePage();
    CodePage(CodePage&&) noexcept;
    CodePage& operator=(CodePage&&) noexcept;

    int number() const { return number_; }
    // The bytes as text; nullopt when a byte means nothing in this page.
    std::optional<QString> decode(const char* bytes, qsizetype size) const;
    std::optional<QString> decode(const QByteArray& bytes) const { return decode(bytes.constData(), bytes.size()); }
    // The text as bytes; nullopt when a character has no byte in this page.
    std::optional<QByteArray> encode(const QString& text) const;

private:
    explicit CodePage(int number);
    struct Converters;
    int number_ = 0;
    std::unique_ptr<Converters> iconv_; // null for Windows-1252
};

} // namespace zarnel
