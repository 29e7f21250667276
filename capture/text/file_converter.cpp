#include "capture/text/file_converter.h"

#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "archive/ocr_hooks.h"
#include "capture/mail/mail_files.h"
#include "capture/text/converter_state.h"
#include "capture/text/file_metadata.h"
#include "capture/text/image_metadata.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr qint64 kMiB = 1024 * 1024;
// Files above this many bytes get a progress window in GetDocumentFileText.
constexpr qint64 kProgressFileBytes = 1000000;

// The extensions Supports accepts besides the kinds of the Is... tests.
const QString kSupportedExtensions = QStringLiteral(
    ".cab.pdf.doc.emf.eml.enex.epub.gz.jar.rtf.xls.msg.dwg.dxf.qrp.tar.tgz.tif.tiff.vcf.wmf.wpd.xml.xps.oxps.zip.");

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// ---------------------------------------------------------------- dispatch

using KindTest = bool (*)(const QString& fileName, const QString& extLw);
using KindRoutine = bool (*)(TConverterState& d, QStringList& nested);

struct KindRow {
    KindTest test;
    const char* routineName;
    KindRoutine routine;  // null: no routine, the result is false
    bool ocrAttachmentsFirst;
    bool mainThreadOnly = false;  // the routine uses a window control
};

bool extIs(const QString& extLw, std::initializer_list<const char*> extensions)
{
    for (const char* extension : extensions) {
        if (extLw == QLatin1String(extension))
            return true;
    }
    return false;
}

// The tests in the order they are made; the first that holds chooses the routine.
const KindRow kKindRows[] = {
    {[](const QString&, const QString& ext) { return ext.isEmpty(); }, "", nullptr, false},
    {[](const QString& f, const QString&) { return IsTextFile(f); }, "ConvertTxt2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertTxt2Txt(); }, false},
    {[](const QString& f, const QString&) { return IsPdfFile(f); }, "ConvertPdf2Txt",
     [](TConverterState& d, QStringList& nested) { return d.ConvertPdf2Txt(nested); }, true},
    {[](const QString& f, const QString&) { return IsHtmlFile(f); }, "ConvertHtml2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertHtml2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".xml", ".enex"}); }, "ConvertXml2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertXml2Txt(); }, false},
    {[](const QString& f, const QString&) { return IsMhtFile(f); }, "ConvertMht2Txt",
     [](TConverterState& d, QStringList& nested) { return d.ConvertMht2Txt(nested); }, false},
    {[](const QString& f, const QString&) { return IsOfficeOpenXmlFile(f); }, "ConvertOpenXml2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertOpenXml2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".doc"}); }, "ConvertDoc2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertDoc2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".wpd"}); }, "ConvertWordPerfect2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertWordPerfect2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".eml"}); }, "ConvertEml2Txt",
     [](TConverterState& d, QStringList& nested) { return d.ConvertEml2Txt(nested); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".rtf"}); }, "ConvertRtf2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertRtf2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".xls"}); }, "ConvertXls2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertXls2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".msg"}); }, "ConvertMsg2Txt",
     [](TConverterState& d, QStringList& nested) { return d.ConvertMsg2Txt(nested); }, false},
    {[](const QString& f, const QString&) { return IsOpenDocumentFile(f); }, "ConvertOpenXml2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertOpenXml2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".xps", ".oxps"}); }, "ConvertXps2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertXps2Txt(); }, false},
    {[](const QString& f, const QString&) { return HasArchiveExt(f); }, "ConvertArchive2Txt",
     [](TConverterState& d, QStringList& nested) { return d.ConvertArchive2Txt(nested); }, false},
    {[](const QString& f, const QString&) { return IsWinmailDat(f); }, "ConvertWinmailDat2Txt",
     [](TConverterState& d, QStringList& nested) { return d.ConvertWinmailDat2Txt(nested); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".dwg"}); }, "ExtractTxtFromDwg",
     [](TConverterState& d, QStringList&) { return d.ExtractTxtFromDwg(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".dxf"}); }, "ConvertDxf2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertDxf2Txt(); }, false},
    {[](const QString& f, const QString&) { return IsJpegFile(f); }, "ConvertJpeg2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertJpeg2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".tif", ".tiff"}); }, "ConvertTiff2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertTiff2Txt(); }, true},
    {[](const QString&, const QString& ext) { return extIs(ext, {".emf", ".wmf"}); }, "ConvertEmf2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertEmf2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".qrp"}); }, "ConvertQrp2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertQrp2Txt(); }, false},
    {[](const QString&, const QString& ext) { return extIs(ext, {".epub"}); }, "ConvertEPubToTxt",
     [](TConverterState& d, QStringList&) { return d.ConvertEPubToTxt(); }, false},
    {[](const QString&, const QString&) { return true; }, "ConvertUnknown2Txt",
     [](TConverterState& d, QStringList&) { return d.ConvertUnknown2Txt(); }, false},
};

const KindRow& kindRowOf(const QString& fileName)
{
    const QString extLw = fileExtension(fileName).toLower();
    for (const KindRow& row : kKindRows) {
        if (row.test(fileName, extLw))
            return row;
    }
    return kKindRows[std::size(kKindRows) - 1];
}

// Whether the character's compatibility form (NFKC) differs from it: it has a compatibility
// decomposition of its own, or one of the characters of its canonical decomposition has one.
// Only such characters are looked at one by one, so that texts without them stay fast.
bool hasCompatibilityForm(char32_t c)
{
    const QChar::Decomposition tag = QChar::decompositionTag(c);
    if (tag == QChar::NoDecomposition)
        return false;
    if (tag != QChar::Canonical)
        return true;
    for (const char32_t part : QChar::decomposition(c).toUcs4()) {
        if (hasCompatibilityForm(part))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- the record of the last file

std::mutex g_convertedLock;
TConvertedFileInfo g_converted;

}  // namespace

// ---------------------------------------------------------------- the converter's inside

TConverterState::TConverterState(TFileConverter& owner, const QString& srcFile, IProgressWindow* formPrgrs,
                                 const TConfiguration* givenSettings)
    : q(owner), FSrcFile(srcFile), FSrcExtLw(fileExtension(srcFile).toLower()), FFormPrgrs(formPrgrs),
      FCalledFromThread(!onMainThread()), settings(givenSettings)
{
    if (!settings && !FCalledFromThread)
        settings = Configuration();
    if (!settings) {
        defaults = std::make_unique<TConfiguration>();
        settings = defaults.get();
    }
}

void TConverterState::StepProgress(int stepBy)
{
    if (FFormPrgrs)
        FFormPrgrs->Step(stepBy);
    else if (!FCalledFromThread)
        QCoreApplication::processEvents();
}

void TConverterState::SetProgress(int position)
{
    if (FFormPrgrs)
        FFormPrgrs->SetPosition(position);
}

QString TConverterState::workFolder() const
{
    if (!q.Setup.WorkFolder.isEmpty())
        return q.Setup.WorkFolder;
    // GetProgramTempDir may report a folder it cannot make, which only the main thread may do;
    // a worker finds the folder set long before it runs.
    if (FCalledFromThread && !WorkFolder.isEmpty())
        return WorkFolder;
    return GetProgramTempDir();
}

QString TConverterState::GetTempTextFileName() const
{
    QString base = QFileInfo(FSrcFile).completeBaseName();
    if (base.size() > 15)
        base.truncate(10);
    QString fileName = workFolder() + u'~' + base + QStringLiteral(".tmp");
    MakeFileNameUnique(fileName);
    return fileName;
}

QString TConverterState::NestedFileName(const QString& embeddedName) const
{
    // The name comes from inside the document: cleaned, it can only name a file in the work
    // folder, its extension kept.
    const qsizetype folderEnd = std::max(embeddedName.lastIndexOf(u'/'), embeddedName.lastIndexOf(u'\\'));
    QString fileName =
        workFolder() + u'~' + CleanFileNameKeepExt(embeddedName.mid(folderEnd + 1), settings->FileNameAllowCharEx);
    MakeFileNameUnique(fileName);
    return fileName;
}

bool TConverterState::runKindRoutine(QStringList& nested, bool isAttachmentConverter)
{
    const KindRow& row = kindRowOf(FSrcFile);
    if (!row.routine)
        return false;
    if (row.mainThreadOnly && FCalledFromThread) {
        if (TWorkAheadScope* scope = TWorkAheadScope::Current())
            scope->Abandon();
    }
    if (row.ocrAttachmentsFirst && isAttachmentConverter && settings->FtiIndexAttachments
        && settings->OcrAttachments && IsFileInFolder(FSrcFile, workFolder(), true))
        ExecuteOcrToFile(FSrcFile, FCalledFromThread, QString(), QString(), QString(), settings);
    return row.routine(*this, nested);
}

void TConverterState::convertNestedFile(const QString& entry, bool onlySupported)
{
    if (run->unpackedBytes >= q.Setup.MaxUnpackedBytes && (HasArchiveExt(entry) || IsWinmailDat(entry))) {
        reachUnpackLimit();
        return;
    }
    if (depth + 1 > q.Setup.MaxNestingDepth) {
        // Containers nested without end would never finish.
        if (!run->nestingLimitLogged) {
            run->nestingLimitLogged = true;
            WriteErrorLog(SafeFormat(LoadResString(rsNestingTooDeep), {run->topLevelFile, q.Setup.MaxNestingDepth, entry}));
        }
        return;
    }
    TFileConverter converter(entry, nullptr, settings);
    converter.pZugferdDocument = q.pZugferdDocument;
    converter.Setup = q.Setup;
    converter.d->depth = depth + 1;
    converter.d->run = run;
    if (converter.Execute(onlySupported, true))
        FDocumentText += kCrLf + converter.DocumentText();
}

int TConverterState::convertNestedFiles(const QStringList& nested, bool onlySupported)
{
    const QString fileTypes = settings->FtiFileTypes.toLower();
    const qint64 limit = qint64(settings->FtiMaxFileSize) * kMiB;
    const QString work = workFolder();
    const int n = int(nested.size());
    int errors = 0;
    for (int j = 0; j < n; ++j) {
        const QString& entry = nested.at(j);
        if (ExtensionInDottedList(entry, fileTypes) || IsWinmailDat(entry)) {
            try {
                convertNestedFile(entry, onlySupported);
            } catch (const std::exception&) {
                ++errors;
            }
            if (IsFileInFolder(entry, work, true))
                QFile::remove(entry);
        }
        SetProgress((400 / (n + 1)) * (j + 1));
        if (limit > 0 && FDocumentText.size() > limit) {
            SetProgress(300);
            break;
        }
    }
    return errors;
}

void TConverterState::removeNestedFiles(const QStringList& nested) const
{
    const QString work = workFolder();
    for (const QString& entry : nested) {
        if (IsFileInFolder(entry, work, true))
            QFile::remove(entry);
    }
}

// ---------------------------------------------------------------- routines of this unit

bool TConverterState::ConvertTxt2Txt()
{
    return LoadTextFromFile(FSrcFile, FDocumentText);
}

bool TConverterState::ConvertHtml2Txt()
{
    QString html;
    const bool loaded = LoadTextFromFile(FSrcFile, html);
    StepProgress(100);
    FDocumentText = HtmlToText(html, true);
    StepProgress(100);
    StepProgress(100);
    return loaded;
}

bool TConverterState::ConvertXml2Txt()
{
    QByteArray bytes;
    const bool read = ReadFilePartToAnsiString(FSrcFile, bytes, 1);
    StepProgress(100);
    const QString xml = bytes.contains("encoding=\"UTF-8\"") ? QString::fromUtf8(bytes) : fromAnsi(bytes);
    StepProgress(100);
    FDocumentText = HtmlToText(xml, true);
    StepProgress(100);
    return read;
}

bool TConverterState::ConvertUnknown2Txt()
{
    return LoadTextFromFile(FSrcFile, FDocumentText);
}

bool TConverterState::ConvertArchive2Txt(QStringList& nested)
{
    FCreatedTmpPath = workFolder() + NewGuidText(false).mid(1, 36) + u'/';
    // What one conversion unpacks is bounded, however deep its archives are nested.
    const qint64 left = q.Setup.MaxUnpackedBytes - run->unpackedBytes;
    const qint64 settingsLimit =
        qint64(settings->MaxUnzipSizeMB >= 1 ? settings->MaxUnzipSizeMB : kDefaultMaxUnzipSizeMB) * kMiB;
    if (left <= 0) {
        reachUnpackLimit();
        return false;
    }
    try {
        // Entries up to the bound are read, the rest skipped.
        int skipped = 0;
        UnzipFiles(FSrcFile, FCreatedTmpPath, QStringLiteral("*.*"), true, false, settings, {}, {}, left, &skipped);
        if (skipped > 0)
            reachUnpackLimit();
    } catch (const EArchiveTooLarge& error) {
        // Refused by the conversion's bound rather than by the archive's own limit?
        if (left < settingsLimit)
            reachUnpackLimit();
        else
            WriteErrorLog(error.message());
        return false;
    } catch (const EZeError& error) {
        WriteErrorLog(error.message());
        return false;
    }
    const qsizetype first = nested.size();
    ListFilesRecursive(FCreatedTmpPath, nested, false);
    for (qsizetype i = first; i < nested.size(); ++i) {
        const QFileInfo file(nested.at(i));
        run->unpackedBytes += file.size();
        FDocumentText += kCrLf + file.fileName();
    }
    return nested.size() > first;
}

void TConverterState::reachUnpackLimit()
{
    run->unpackedBytes = q.Setup.MaxUnpackedBytes;
    if (run->unpackLimitLogged)
        return;
    run->unpackLimitLogged = true;
    const int megabytes = int((q.Setup.MaxUnpackedBytes + kMiB - 1) / kMiB);
    WriteErrorLog(SafeFormat(LoadResString(rsUnpackLimitReached), {run->topLevelFile, megabytes}));
}

bool TConverterState::ConvertWinmailDat2Txt(QStringList& nested)
{
    try {
        FCreatedTmpPath = workFolder() + NewGuidText(false).mid(1, 36) + u'/';
        if (!CreateFolderPath(FCreatedTmpPath))
            return false;
        const qsizetype first = nested.size();
        ExtractWinmailAttachments(FSrcFile, FCreatedTmpPath, QString(), true, false, &nested, settings);
        for (qsizetype i = first; i < nested.size(); ++i)
            FDocumentText += kCrLf + QFileInfo(nested.at(i)).fileName();
        return nested.size() > first;
    } catch (const std::exception&) {
        return false;
    }
}

bool TConverterState::ConvertJpeg2Txt()
{
    try {
        FDocumentText = GetImageMetaText(FSrcFile);
    } catch (const std::exception& error) {
        WriteErrorLog(ErrorMessageOf(error));
        return false;
    }
    return true;
}

bool TConverterState::ConvertTiff2Txt()
{
    try {
        FDocumentText = u' ' + GetTiffTagText(FSrcFile);
    } catch (const EZeError& error) {
        WriteErrorLog(error.message());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- TFileConverter

TFileConverter::TFileConverter(const QString& srcFile, IProgressWindow* formPrgrs, const TConfiguration* settings)
    : d(std::make_unique<TConverterState>(*this, srcFile, formPrgrs, settings))
{
    Setup.ProgramFolder = QCoreApplication::applicationDirPath() + u'/';
}

TFileConverter::~TFileConverter() = default;

bool TFileConverter::Supports(const QString& fileName)
{
    if (fileExtension(fileName).isEmpty())
        return false;
    return ExtensionInDottedList(fileName, kSupportedExtensions) || IsTextFile(fileName)
           || IsOfficeOpenXmlFile(fileName) || IsOpenDocumentFile(fileName) || IsHtmlFile(fileName)
           || IsMhtFile(fileName) || IsJpegFile(fileName) || IsWinmailDat(fileName);
}

QString TFileConverter::RoutineName(const QString& fileName)
{
    return QString::fromLatin1(kindRowOf(fileName).routineName);
}

bool TFileConverter::NeedsMainThread(const QString& fileName)
{
    return kindRowOf(fileName).mainThreadOnly;
}

bool TFileConverter::Execute(bool onlySupported, bool isAttachmentConverter)
{
    d->FDocumentText.clear();
    if (onlySupported && !Supports(d->FSrcFile))
        return false;
    d->FCreatedTmpPath.clear();
    if (d->FFormPrgrs) {
        d->FFormPrgrs->SetLabelTop(LoadResString(rsReadingDocumentText));
        d->FFormPrgrs->SetPosition(100);
    }
    const QFileInfo source(d->FSrcFile);
    if (source.isFile() && source.size() == 0)
        return true;
    if (d->depth == 0) {
        // Each run has the whole unpacking bound; nested converters share their top's run.
        d->run = std::make_shared<TConversionRun>();
        d->run->topLevelFile = d->FSrcFile;
    }

    QStringList nested;
    // What the routine wrote into the work folder goes also when it raises: the listed files and
    // its conversion folder.
    struct RaisedCleanup {
        TConverterState& d;
        const QStringList& nested;
        bool done = false;
        ~RaisedCleanup()
        {
            if (done)
                return;
            try {
                d.removeNestedFiles(nested);
                if (!d.FCreatedTmpPath.isEmpty() && QFileInfo(d.FCreatedTmpPath).isDir())
                    ShellDeleteFolder(d.FCreatedTmpPath, false, false, false);
            } catch (...) {
            }
        }
    } cleanup{*d, nested};
    const bool result = d->runKindRoutine(nested, isAttachmentConverter);
    int errors = 0;
    if (d->settings->FtiIndexAttachments && !nested.isEmpty())
        errors = d->convertNestedFiles(nested, onlySupported);
    // Files that were not converted (not indexed, of another type, beyond the text limit) are
    // not kept either.
    d->removeNestedFiles(nested);
    cleanup.done = true;

    ReplaceNullChars(d->FDocumentText, u' ');
    if (!isAttachmentConverter) {
        // Composed before the cut: a ligature that becomes two letters must not pass the limit.
        d->FDocumentText = ComposeExtractedText(d->FDocumentText);
        const qint64 limit = qint64(d->settings->FtiMaxFileSize) * kMiB;
        if (limit > 0 && d->FDocumentText.size() > limit) {
            qsizetype cut = limit;
            if (d->FDocumentText.at(cut - 1).isHighSurrogate())
                --cut;  // never half a character
            d->FDocumentText.truncate(cut);
        }
    }

    try {
        if (errors > 0) {
            const QString argument =
                d->FSrcFile + QStringLiteral(": ") + QString::number(errors) + u'x' + LoadResString(rsConvAttachment);
            WriteErrorLog(SafeFormat(LoadResString(rsNotConvertedForIndex), {argument}));
        }
        if (!d->FCreatedTmpPath.isEmpty() && QFileInfo(d->FCreatedTmpPath).isDir()
            && !ShellDeleteFolder(d->FCreatedTmpPath, false, false, false))
            Beep();
        if (!result)
            WriteErrorLog(SafeFormat(LoadResString(rsNotConvertedForIndex), {d->FSrcFile}));
    } catch (const std::exception&) {
    }
    return result;
}

void TFileConverter::Macro_ExtractDocumentText(const QString& dstFileName)
{
    if (!Execute(true, false))
        throw EZeError(QStringLiteral("TFileConverter.Execute"));
    SaveTextToFileAnsi(d->FDocumentText, dstFileName, true);
}

const QString& TFileConverter::DocumentText() const
{
    return d->FDocumentText;
}

int TFileConverter::WordCount() const
{
    return CountTextWords(d->FDocumentText);
}

// ---------------------------------------------------------------- free routines

void GetDocumentFileText(const QString& fileName, QString& text, bool noProgress, const TConfiguration* settings)
{
    std::unique_ptr<IProgressWindow> window;
    if (!noProgress && onMainThread() && QFileInfo(fileName).size() > kProgressFileBytes) {
        window = CreateProgressWindow(QString(), QString(), 500, false, true);
        window->SetLabelBottomMinimize(fileName);
        window->SetLabelTop(QString());
        // Aside and below where it shows, so that it leaves a caller's own window in sight.
        window->MoveBy(10, window->Height() + 10);
        QCoreApplication::processEvents();
    }
    struct Closer {
        IProgressWindow* window;
        ~Closer()
        {
            if (window)
                window->Close();
        }
    } closer{window.get()};

    TFileConverter converter(fileName, window.get(), settings);
    converter.Execute(true, false);
    text += converter.DocumentText();
    NoteConvertedFile(fileName, converter.WordCount());
}

void NoteConvertedFile(const QString& fileName, int wordCount)
{
    std::lock_guard lock(g_convertedLock);
    if (g_converted.SaveWordCount) {
        g_converted.FileName = fileName;
        g_converted.WordCount = wordCount;
    }
}

bool SameTextSettings(const TConfiguration& a, const TConfiguration& b)
{
    return a.FtiIndexAttachments == b.FtiIndexAttachments && a.FtiFileTypes == b.FtiFileTypes
           && a.FtiMaxFileSize == b.FtiMaxFileSize && a.OcrAttachments == b.OcrAttachments
           && a.testNewPDF == b.testNewPDF && a.FtiOleToTxt == b.FtiOleToTxt && a.FtiRtfMode == b.FtiRtfMode
           && a.FileNameAllowCharEx == b.FileNameAllowCharEx
           && a.MaxUnzipSizeMB == b.MaxUnzipSizeMB;
}

int CountTextWords(const QString& text)
{
    int count = 0;
    bool inWord = false;
    for (const char32_t c : text.toUcs4()) {
        const bool wordChar = QChar::isLetter(c) || QChar::isDigit(c);
        if (wordChar && !inWord)
            ++count;
        inWord = wordChar;
    }
    return count;
}

QString ComposeExtractedText(const QString& text)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString result;
    qsizetype copied = 0;  // composed up to here is in result
    for (qsizetype i = 0; i < composed.size();) {
        char32_t c = composed.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < composed.size() && composed.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(composed.at(i), composed.at(i + 1));
            width = 2;
        }
        if ((c >= 0x10000 || AnsiByteOf(char16_t(c)) < 0) && hasCompatibilityForm(c)) {
            result += QStringView(composed).mid(copied, i - copied);
            result += QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
            copied = i + width;
        }
        i += width;
    }
    if (copied == 0)
        return composed;
    result += QStringView(composed).mid(copied);
    return result;
}

TConvertedFileInfo ConvertedFileInfo()
{
    std::lock_guard lock(g_convertedLock);
    return g_converted;
}

void SetConvertedFileInfo(const TConvertedFileInfo& info)
{
    std::lock_guard lock(g_convertedLock);
    g_converted = info;
}

void SetConvertedFileSaveWordCount(bool saveWordCount)
{
    std::lock_guard lock(g_convertedLock);
    g_converted.SaveWordCount = saveWordCount;
}

}  // namespace zv
