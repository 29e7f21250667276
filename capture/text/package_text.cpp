// The package kinds of TFileConverter: Office Open XML and OpenDocument files give the text of
// every XML part, XPS files the text of their glyph runs.

#include "capture/text/package_text.h"

#include <functional>

#include <QFile>

#include <zip.h>

#include "capture/text/converter_state.h"
#include "capture/text/file_converter.h"
#include "database/module_hooks.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/text_encoding.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr qint64 kReadChunk = 64 * 1024;

QString zipErrorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Runs the reading of the package; any failure becomes the message that names the file and the
// kind, with the reader's message in brackets on the next line.
void readPackage(const QString& fileName, const QString& kindName, const std::function<void(TZipPackage&)>& read)
{
    try {
        TZipPackage package(fileName);
        read(package);
    } catch (const std::exception& error) {
        throw EZeError(SafeFormat(LoadResString(rsNoValidPackage), {fileName, kindName}) + kCrLf + u'(' +
                       ErrorMessageOf(error) + u')');
    }
}

// The developer sees what the package holds: in a message on the main thread, in the info log
// on a worker, which shows nothing.
void showPackageEntries(const TZipPackage& package, bool onWorker)
{
    QStringList lines{TZipPackage::VersionText()};
    lines += package.EntryNames();
    const QString text = lines.join(u'\n');
    if (onWorker)
        AddInfoLogLine(text);
    else
        MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// Hands the bytes of every entry whose extension is the one given (without case) to `use`, in
// archive order, until the conversion's bound stops the reading.
void forEachEntry(TConverterState& converter, const TZipPackage& package, QLatin1String extension,
                  const std::function<void(const QByteArray&)>& use)
{
    const QStringList& names = package.EntryNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!names.at(i).endsWith(extension, Qt::CaseInsensitive))
            continue;
        QByteArray bytes;
        if (!ReadPackageEntry(converter, package, i, bytes))
            return;
        use(bytes);
    }
}

// A page's text as a text file is read: by its byte-order mark, else as UTF-8.
QString decodePage(const QByteArray& bytes)
{
    TTextEncoding encoding = DetectTextEncoding(bytes);
    if (encoding == TTextEncoding::Ansi)
        encoding = TTextEncoding::Utf8NoMark;
    return DecodeText(QByteArrayView(bytes).sliced(ByteOrderMark(encoding).size()), encoding);
}

}  // namespace

// ---------------------------------------------------------------- TZipPackage

struct TZipPackage::Private {
    zip_t* zip = nullptr;
    QStringList names;

    ~Private()
    {
        if (zip)
            zip_discard(zip);
    }

    [[noreturn]] void raiseEntryError(qsizetype index, const QString& reason) const
    {
        throw EZeError(SafeFormat(LoadResString(rsPackageEntryNotReadable), {names.value(index), reason}));
    }
};

TZipPackage::TZipPackage(const QString& fileName) : d(std::make_unique<Private>())
{
    int code = 0;
    d->zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!d->zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw EZeError(SafeFormat(LoadResString(rsPackageNotReadable), {reason}));
    }
    const zip_int64_t count = zip_get_num_entries(d->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(d->zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        d->names << (name ? QString::fromUtf8(name) : QString());
    }
}

TZipPackage::~TZipPackage() = default;

const QStringList& TZipPackage::EntryNames() const
{
    return d->names;
}

qsizetype TZipPackage::IndexOf(const QString& name) const
{
    return d->names.indexOf(name);
}

qint64 TZipPackage::EntrySize(qsizetype index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(d->zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return qint64(stat.size);
}

bool TZipPackage::Read(qsizetype index, qint64 maxBytes, QByteArray& bytes) const
{
    bytes.clear();
    if (EntrySize(index) > maxBytes)
        return false;
    zip_file_t* file = zip_fopen_index(d->zip, zip_uint64_t(index), 0);
    if (!file)
        d->raiseEntryError(index, zipErrorText(zip_get_error(d->zip)));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    // The stated size may lie: no more than the bound is ever held.
    for (;;) {
        const qint64 chunk = std::min(kReadChunk, maxBytes - bytes.size() + 1);
        const qsizetype at = bytes.size();
        bytes.resize(at + chunk);
        const zip_int64_t read = zip_fread(file, bytes.data() + at, zip_uint64_t(chunk));
        if (read < 0)
            d->raiseEntryError(index, zipErrorText(zip_file_get_error(file)));
        bytes.resize(at + read);
        if (bytes.size() > maxBytes) {
            bytes.clear();
            return false;
        }
        if (read == 0)
            return true;
    }
}

QString TZipPackage::VersionText()
{
    return QStringLiteral("libzip ") + QString::fromLatin1(zip_libzip_version());
}

// ---------------------------------------------------------------- reading for the converter

bool ReadPackageEntry(TConverterState& converter, const TZipPackage& package, qsizetype index, QByteArray& bytes)
{
    const qint64 left = converter.q.Setup.MaxUnpackedBytes - converter.run->unpackedBytes;
    if (left <= 0 || !package.Read(index, left, bytes)) {
        converter.reachUnpackLimit();
        return false;
    }
    converter.run->unpackedBytes += bytes.size();
    return true;
}

QString TrimLowCharacters(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString XpsPageText(QString page)
{
    static const QString kMarker = QStringLiteral("UnicodeString");
    QString text;
    for (qsizetype at = page.indexOf(kMarker); at >= 0; at = page.indexOf(kMarker)) {
        page.remove(0, at + kMarker.size());
        const qsizetype open = page.indexOf(u'"');
        if (open < 0)
            break;
        page.remove(0, open + 1);
        const qsizetype close = page.indexOf(u'"');
        if (close < 0)
            break;
        const QString value = TrimLowCharacters(
            page.left(close).replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive));
        if (!value.isEmpty())
            text += value + u' ';
        page.remove(0, close + 1);
    }
    return text;
}

// ---------------------------------------------------------------- the routines

bool TConverterState::ConvertOpenXml2Txt()
{
    FDocumentText.clear();
    readPackage(FSrcFile, QStringLiteral("Office Open XML"), [this](TZipPackage& package) {
        if (DevActive)
            showPackageEntries(package, FCalledFromThread);
        forEachEntry(*this, package, QLatin1String(".xml"), [this](const QByteArray& bytes) {
            const QString text = TrimLowCharacters(HtmlToText(QString::fromUtf8(bytes), true));
            if (!text.isEmpty())
                FDocumentText += text + kCrLf;
        });
    });
    return true;
}

bool TConverterState::ConvertXps2Txt()
{
    FDocumentText.clear();
    readPackage(FSrcFile, QStringLiteral("XPS"), [this](TZipPackage& package) {
        forEachEntry(*this, package, QLatin1String(".fpage"),
                     [this](const QByteArray& bytes) { FDocumentText += XpsPageText(decodePage(bytes)) + kCrLf; });
    });
    return true;
}

}  // namespace zv
