// The locked-PDF module: opening password-protected PDFs with libqpdf (money/lockedfiles.h).
#include "money/lockedfiles.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

// Opens `path` with `password`; Opened: `decrypted` holds the document without its encryption.
extern "C" Q_DECL_EXPORT mivel::PdfOpen mivel_qpdf_decrypt(const QString &path, const QByteArray &password,
                                                           QByteArray *decrypted)
{
    using mivel::PdfOpen;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(path).constData(), password.constData());
    } catch (const QPDFExc &e) {
        return e.getErrorCode() == qpdf_e_password ? PdfOpen::WrongPassword : PdfOpen::Unreadable;
    } catch (const std::exception &) {
        return PdfOpen::Unreadable;
    }
    if (!pdf.isEncrypted())
        return PdfOpen::NotLocked;
    try {
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setPreserveEncryption(false);
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        if (!buffer)
            return PdfOpen::NotWritten;
        *decrypted = QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &) {
        return PdfOpen::NotWritten;
    }
    return PdfOpen::Opened;
}

// Whether the file is a PDF that needs a password to be read.
extern "C" Q_DECL_EXPORT bool mivel_qpdf_locked(const QString &path)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(QFile::encodeName(path).constData(), "");
    } catch (const QPDFExc &e) {
        return e.getErrorCode() == qpdf_e_password;
    } catch (const std::exception &) {
        return false;
    }
    return false; // opens without a password (an owner password alone locks nothing for reading)
}
