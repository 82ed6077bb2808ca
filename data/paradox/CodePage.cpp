/*
 * Converts between a legacy table's code page and QString. Windows-1252 uses the suite's own
 * tables and needs no converter. Every other number gets a pair of iconv descriptors, opened once
 * in forNumber and closed by Converters' destructor. decode and encode return nullopt instead of a
 * lossy string when a byte or character has no counterpart.
 */
#include "CodePage.h"
#include "common/Cp1252.h"
#include <QList>
#include <iconv.h>
#include <cerrno>
#include <vector>

namespace zarnel {

struct CodePage::Converters {
    iconv_t toUtf8 = iconv_t(-1);
    iconv_t fromUtf8 = iconv_t(-1);
    ~Converters()
    {
        if (toUtf8 != iconv_t(-1))
            iconv_close(toUtf8);
        if (fromUtf8 != iconv_t(-1))
            iconv_close(fromUtf8);
    }
};

namespace {

// Whole input through one converter; false on a byte or character the
// other side cannot hold.
bool convert(iconv_t cd, const char* in, size_t size, QByteArray& out)
{
    // Resets the shift state, because one descriptor serves every call on this page.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Starts with four output bytes per input byte plus a margin. On E2BIG the buffer doubles and
    // conversion resumes where iconv stopped, keeping the bytes already written.
    out.resize(qsizetype(size * 4 + 8));
    char* src = const_cast<char*>(in);
    size_t left = size;
    char* dst = out.data();
    size_t room = size_t(out.size());
    while (left > 0) {
        if (iconv(cd, &src, &left, &dst, &room) == size_t(-1)) {
            if (errno != E2BIG)
                return false;
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            room = size_t(out.size() - used);
        }
    }
    // The flush call lets a stateful encoding write its closing sequence before the length is
    // taken.
    if (iconv(cd, nullptr, nullptr, &dst, &room) == size_t(-1))
        return false;
    out.resize(dst - out.data());
    return true;
}

} // namespace

std::optional<CodePage> CodePage::forNumber(int number)
{
    if (number <= 0)
        return std::nullopt;
    CodePage page(number);
    if (number == 1252)
        return page;
    // For example, 850 gives the name "CP850".
    const QByteArray name = "CP" + QByteArray::number(number);
    page.iconv_ = std::make_unique<Converters>();
    page.iconv_->toUtf8 = iconv_open("UTF-8", name.constData());
    page.iconv_->fromUtf8 = iconv_open(name.constData(), "UTF-8");
    // If either direction fails to open, returning nullopt destroys page and its Converters, which
    // closes the descriptor that did open.
    if (page.iconv_->toUtf8 == iconv_t(-1) || page.iconv_->fromUtf8 == iconv_t(-1))
        return std::nullopt;
    return page;
}

CodePage::CodePage(int number) : number_(number) {}
CodePage::~CodePage() = default;
CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;

std::optional<QString> CodePage::decode(const char* bytes, qsizetype size) const
{
    if (!iconv_)
        return fromCp1252(QByteArray::fromRawData(bytes, size));
    QByteArray utf8;
    if (!convert(iconv_->toUtf8, bytes, size_t(size), utf8))
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

std::optional<QByteArray> CodePage::encode(const QString& text) const
{
    if (!iconv_) {
        // ASCII passes. Any other character needs a byte in the 1252 table, so one unmapped
        // character makes the whole text nullopt rather than a substituted byte.
        for (const char32_t c : text.toUcs4())
            if (c >= 0x80 && cp1252Byte(c) < 0)
                return std::nullopt;
        return toCp1252(text);
    }
    // The iconv descriptor reads UTF-8, so the text is turned into it first.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    if (!convert(iconv_->fromUtf8, utf8.constData(), size_t(utf8.size()), out))
        return std::nullopt;
    return out;
}

} // namespace zarnel
