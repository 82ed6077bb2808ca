/*
 * Decodes JPEG data in memory with libjpeg into an RGB888 QImage. libjpeg's fatal errors become a
 * longjmp back into decode, so damaged data gives a null image and a message. loadJpeg reads the
 * file and passes its bytes to decodeJpeg, which checks the length and turns the C message buffer
 * into the error text.
 */
#include "JpegImage.h"
#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace zarnel {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// jump back out of the decoder instead of letting it exit the process.
struct ErrorManager {
    // pub must come first so that the cinfo->err pointer can be cast back to ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void onJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->back, 1);
}

// Warnings are ignored; decoding goes on.
extern "C" void onJpegWarning(j_common_ptr, int) {}

QImage fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return QImage();
}

// Everything that setjmp/longjmp may cross lives here, with no destructors.
bool decode(const unsigned char* bytes, unsigned long size, QImage& out, char* why, std::size_t whySize)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.emit_message = onJpegWarning;
    err.message[0] = '\0';
    QImage* image = &out;
    if (setjmp(err.back)) {
        std::snprintf(why, whySize, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        *image = QImage();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB; // grey and YCbCr alike come out as RGB
    jpeg_start_decompress(&cinfo);
    *image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    // A null image means the dimensions could not be allocated.
    if (image->isNull()) {
        std::snprintf(why, whySize, "imagem grande demais");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each decoded row is written straight into the image, since three RGB bytes per pixel
        // match RGB888.
        JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& data, QString* error)
{
    // Fewer than four bytes is refused before libjpeg is called.
    if (data.size() < 4)
        return fail(error, QStringLiteral("arquivo JPEG vazio ou incompleto"));
    QImage image;
    char why[JMSG_LENGTH_MAX + 32] = {};
    if (!decode(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()),
                image, why, sizeof why))
        return fail(error, QString::fromLocal8Bit(why));
    return image;
}

QImage loadJpeg(const QString& fileName, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, f.errorString());
    return decodeJpeg(f.readAll(), error);
}

} // namespace zarnel
