#include "capture/pdf/pdf_files.h"

#include <QSaveFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"

namespace zv {

TQpdfFile::TQpdfFile() = default;
TQpdfFile::~TQpdfFile() = default;
TQpdfFile::TQpdfFile(TQpdfFile&&) noexcept = default;
TQpdfFile& TQpdfFile::operator=(TQpdfFile&&) noexcept = default;

TQpdfFile OpenQpdfFile(const QString& fileName)
{
    const QString notOpened = SafeFormat(LoadResString(rsOcrNotOpened), {fileName});
    TQpdfFile file;
    if (!ReadFileToAnsiString(fileName, file.bytes))
        throw EZeError(notOpened);
    try {
        file.pdf = std::make_unique<QPDF>();
        file.pdf->setSuppressWarnings(true);
        file.pdf->processMemoryFile(QFile::encodeName(fileName).constData(), file.bytes.constData(),
                                    size_t(file.bytes.size()));
    } catch (const std::exception&) {
        throw EZeError(notOpened);
    }
    return file;
}

TQpdfFile NewQpdfFile()
{
    TQpdfFile file;
    file.pdf = std::make_unique<QPDF>();
    file.pdf->emptyPDF();
    return file;
}

bool SaveQpdfFile(QPDF& pdf, const QString& fileName, const std::function<void(QPDFWriter&)>& prepare,
                  const std::vector<const QPDF*>& versionSources)
{
    std::shared_ptr<Buffer> written;
    try {
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        for (const QPDF* source : versionSources)
            writer.setMinimumPDFVersion(source->getPDFVersion());
        if (prepare)
            prepare(writer);
        writer.write();
        written = writer.getBufferSharedPointer();
    } catch (const std::exception&) {
        return false;
    }
    // The new file takes the old one's permissions, write protection included.
    const bool readOnly = IsFileReadOnly(fileName);
    if (readOnly)
        SetFileReadOnly(fileName, false, false);
    QSaveFile file(fileName);
    const auto size = qint64(written->getSize());
    const bool saved = file.open(QIODevice::WriteOnly)
                       && file.write(reinterpret_cast<const char*>(written->getBuffer()), size) == size && file.commit();
    if (readOnly)
        SetFileReadOnly(fileName, true, false);
    return saved;
}

void RaiseLibraryErrorsAsZeError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EZeError&) {
        throw;
    } catch (const std::exception& error) {
        throw EZeError(QString::fromUtf8(error.what()));
    }
}

}  // namespace zv
