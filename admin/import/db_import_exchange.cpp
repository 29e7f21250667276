// Reading an archive exchange package into a document archive.

#include "admin/import/db_import_exchange.h"

#include <algorithm>
#include <exception>
#include <memory>

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "admin/import/db_import_map.h"
#include "archive/archive_db.h"
#include "capture/import/importer.h"
#include "database/adaptable_database.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/doc_file_attributes.h"
#include "database/letter_codes.h"
#include "database/application/appl_database.h"
#include "foundation/addresses.h"
#include "foundation/ansi_codec.h"
#include "foundation/exceptions.h"
#include "foundation/files/archive_formats.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsExcCannotRead, "Die Austauschdatei \"%0:s\" kann nicht gelesen werden: %1:s");
ZV_RESTEXT(rsExcCannotWrite, "Die Datei \"%s\" kann nicht geschrieben werden.");

namespace {

// The two index entries of a package are recognised by these names at its root, in any case; all
// other entries belong to the second unpacking.
const QString kIndexTable = QStringLiteral("Document.adb");
const QString kIndexIni = QStringLiteral("Export.ini");
const QString kInfo = QStringLiteral("Info");
const QString kTempPathToken = QStringLiteral("{temppath}");

// Runs on every way out of a scope, so a thrown error also closes the package and frees the
// reader.
struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

ArchiveReader openPackage(const QString& packageFile)
{
    ArchiveReader reader(archive_read_new());
    SupportArchiveFormats(reader.get(), true);
    // The reader holds the reason of a failed open, so the text is copied into the exception
    // before unwinding frees the reader.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(packageFile).constData(), 64 * 1024) != ARCHIVE_OK)
        throw EZeError(SafeFormat(LoadResString(rsExcCannotRead),
                                  {packageFile, QString::fromUtf8(archive_error_string(reader.get()))}));
    return reader;
}

QString entryName(archive_entry* entry)
{
    // The UTF-8 form of the name comes first; the raw bytes in the local encoding are the
    // fallback. An entry with neither gives an empty name, which confinedPath passes on as empty
    // and the extraction then treats as outside the target.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(raw);
    return {};
}

// The entry's path below the target, "/" separated and without "." parts; empty when it would
// leave the target (absolute, a drive, a ".." climbing out) or names nothing.
QString confinedPath(const QString& stored)
{
    QString path = stored;
    path.replace(u'\\', u'/');
    // The second character is tested for a colon so that "C:/x" and "C:x" are both refused.
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return {};
    // Cleaning resolves inner ".." parts, so one that climbs out can only remain at the front:
    // "a/../b.txt" becomes "b.txt" and is accepted, "a/../../b.txt" becomes "../b.txt" and is
    // refused.
    path = QDir::cleanPath(path);
    if (path == QLatin1String(".") || path == QLatin1String("..") || path.startsWith(QLatin1String("../")) ||
        path.startsWith(u'/'))
        return {};
    return path;
}

bool isIndexEntry(const QString& path)
{
    return path.compare(kIndexTable, Qt::CaseInsensitive) == 0 || path.compare(kIndexIni, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void readFailure(const QString& packageFile, archive* reader)
{
    throw EZeError(
        SafeFormat(LoadResString(rsExcCannotRead), {packageFile, QString::fromUtf8(archive_error_string(reader))}));
}

}  // namespace

// The returned path ends in "/" because the import appends names such as "Export.ini" to it
// directly. The folder is not removed here.
QString CreateExchangeTempFolder()
{
    QString folder = QDir::cleanPath(GetProgramTempDir() + QStringLiteral("zeexc"));
    MakeFileNameUnique(folder);
    if (!CreateFolderPath(folder))
        throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder + u'/'}));
    return folder + u'/';
}

// Unpacks either the two index entries or everything else, as onlyIndex says. The package is read
// forward only, so with a progress callback it is opened twice, once for the sizes and once for
// the data. A callback that returns true cancels by an exception; files finished before that stay
// in the target folder.
void ExtractExchangeEntries(const QString& packageFile, const QString& targetFolder, bool onlyIndex,
                            const std::function<bool(qint64 done, qint64 total)>& progress)
{
    // The first pass only sums the sizes for the progress display.
    qint64 total = 0;
    if (progress) {
        ArchiveReader reader = openPackage(packageFile);
        archive_entry* entry = nullptr;
        int rc;
        while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
            const QString path = confinedPath(entryName(entry));
            // The same choice of entries as in the second pass, so that done and total refer to
            // the same set. A negative size counts as zero.
            if (!path.isEmpty() && archive_entry_filetype(entry) == AE_IFREG && isIndexEntry(path) == onlyIndex)
                total += std::max<qint64>(0, archive_entry_size(entry));
            archive_read_data_skip(reader.get());
        }
        if (rc != ARCHIVE_EOF)
            readFailure(packageFile, reader.get());
    }

    const QString target = QDir::cleanPath(targetFolder);
    ArchiveReader reader = openPackage(packageFile);
    archive_entry* entry = nullptr;
    qint64 done = 0;
    int rc;
    while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const QString stored = entryName(entry);
        const QString path = confinedPath(stored);
        const auto type = archive_entry_filetype(entry);
        // The index entries lie at the root: an entry outside is reported by the pass that
        // unpacks the rest, once.
        if (path.isEmpty()) {
            if (!onlyIndex)
                WriteErrorLog(SafeFormat(LoadResString(rsExcEntryOutside), {stored, packageFile}));
            continue;
        }
        // Data of a passed-over entry needs no reading: the next header call moves past it.
        if (isIndexEntry(path) != onlyIndex)
            continue;
        if (type == AE_IFDIR) {
            CreateFolderPath(target + u'/' + path);
            continue;
        }
        // Links could point outside the target, so they are logged and left out. A hard link can
        // carry the type of a regular file, hence the separate test.
        if (type != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
            WriteErrorLog(SafeFormat(LoadResString(rsExcEntrySpecial), {stored, packageFile}));
            continue;
        }
        const QString fileName = target + u'/' + path;
        if (!CreateFolderPath(QFileInfo(fileName).path()))
            throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {QFileInfo(fileName).path() + u'/'}));
        // Compared canonically: a folder on the way that is a link leading out is refused.
        if (!IsFileInFolder(fileName, target, true)) {
            WriteErrorLog(SafeFormat(LoadResString(rsExcEntryOutside), {stored, packageFile}));
            continue;
        }
        // QSaveFile writes to a temporary file and takes the final name only on commit, so an
        // error or a cancel in the loop leaves no half-written file under that name. If two
        // entries share a path, the later one replaces the earlier.
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly))
            throw EZeError(SafeFormat(LoadResString(rsExcCannotWrite), {fileName}));
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.get(), buffer, sizeof buffer);
            if (n < 0)
                readFailure(packageFile, reader.get());
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                throw EZeError(SafeFormat(LoadResString(rsExcCannotWrite), {fileName}));
            done += n;
            if (progress && progress(done, total))
                throw EZeError(LoadResString(rserrUserCancel));
        }
        if (!out.commit())
            throw EZeError(SafeFormat(LoadResString(rsExcCannotWrite), {fileName}));
        // Called once more after the commit, which also covers an empty file, whose read loop ends
        // before the callback is reached.
        if (progress && progress(done, total))
            throw EZeError(LoadResString(rserrUserCancel));
    }
    // Only the end of the package is a normal end of the loop; any other code, a warning included,
    // is raised as a read error.
    if (rc != ARCHIVE_EOF)
        readFailure(packageFile, reader.get());
}

namespace {

// Writes the error text as the user log "import-zeexc" in Windows-1252; its name, or empty when
// it could not be written.
QString writeUserLog(const QString& text, int errorCount)
{
    const TConfiguration* config = Configuration();
    const QString fileName = config ? config->GetUserLogFileName(QStringLiteral("import-zeexc"), true) : QString();
    QString lines = text;
    // The text mixes "\n" and "\r\n". All line ends are first reduced to "\n", because replacing
    // "\n" directly would turn an existing "\r\n" into "\r\r\n".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    if (!WriteImportLogFile(fileName, QStringLiteral("import-zeexc.log"), toAnsi(lines), errorCount))
        return {};
    return fileName;
}

// A document's file name from the package: its first "{temppath}" (any case) becomes the
// folder of the unpacked files, and then the package's "\" separators become "/".
QString packageFileName(const QString& stored, const QString& filesRoot)
{
    QString fileName = stored;
    const qsizetype token = fileName.indexOf(kTempPathToken, 0, Qt::CaseInsensitive);
    // With the root "T/Document" the name "{TempPath}\ab\1.pdf" becomes "T/Document/ab/1.pdf". A
    // name without the token, such as a web address, is returned unchanged.
    if (token >= 0) {
        fileName.replace(token, kTempPathToken.size(), filesRoot);
        fileName.replace(u'\\', u'/');
    }
    return fileName;
}

// Whether the document's file name is taken as a local file: a name given to a file, mail or
// web-link document that is no web address. Notes and unknown types use no file.
bool namesLocalFile(TDocType docType, const QString& fileName)
{
    return (docType == dctFile || docType == dctEMail || docType == dctUrl) && !fileName.isEmpty() &&
           !IsWebUrl(fileName);
}

void removeListLine(QStringList& lines, const QString& name)
{
    // Goes backwards so that a removal does not shift the lines still to be checked. The name is
    // the part before the first "=", and every line with that name goes.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            lines.removeAt(i);
}

}  // namespace

// Expects "Export.ini" already unpacked in TmpPath, which must end in "/", and the package's
// document table as Source. After the user's confirmation it unpacks the remaining entries, hands
// each record to the importer's queue, writes the errors to a log and finally lets the importer
// process the queue. A bad record is collected as an error and does not stop the others; an
// exception ends the import.
TExchangeImportResult ImportArchiveExchange(const TExchangeImportRequest& request)
{
    TExchangeImportResult result;
    if (!request.Source || !request.Destination)
        throw EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ImportArchiveExchange"));
    TDataSet& src = *request.Source;
    TArchiveDB& archive = *request.Destination;
    TImporter& importer = request.Importer ? *request.Importer : Importer();
    // The documents must reach the archive the dialog imports into.
    if (importer.Archive() != &archive)
        throw EZeError(LoadResString(rsDeveloper) + QStringLiteral(": ImportArchiveExchange 2"));
    const int n = src.Active() ? src.RecordCount() : 0;

    TMemIniFile ini(request.TmpPath + kIndexIni);
    // The count is compared only when the package states one. A differing number means that the
    // table and its description do not belong together, and nothing has been changed at this
    // point.
    if (ini.ValueExists(kInfo, QStringLiteral("DocRecCnt")) && ini.ReadInteger(kInfo, QStringLiteral("DocRecCnt"), -1) != n)
        throw EZeError(SafeFormat(LoadResString(rsExcBadRecordCount), {n}));

    QString text = SafeFormat(LoadResString(rsDbImpAskImport), {n, request.FileName});
    const QString comment = ini.ReadString(kInfo, QStringLiteral("Comment"), QString());
    if (!comment.isEmpty())
        text += u'\n' + LoadResString(rsExcComment) + QStringLiteral(": ") + comment;
    QStringList details;
    details << ini.ReadString(kInfo, QStringLiteral("ProgramName"), QString()) + u' ' +
                   ini.ReadString(kInfo, QStringLiteral("Version"), QString());
    details << LoadResString(rsExcFileCreated) + QStringLiteral(": ") +
                   ini.ReadString(kInfo, QStringLiteral("FileCreate"), QString());
    // The stored path may use "\" separators, which QFileInfo does not split on every platform;
    // after the replacement "C:\Data\a.adb" gives "a.adb".
    details << QFileInfo(ini.ReadString(kInfo, QStringLiteral("SourceFile"), QString()).replace(u'\\', u'/')).fileName() +
                   QStringLiteral(", ") + LoadResString(rsDbTable) + u' ' +
                   ini.ReadString(kInfo, QStringLiteral("SourceTable"), QString());
    if (ini.ReadBool(kInfo, QStringLiteral("CopyError"), false) || ini.ReadInteger(kInfo, QStringLiteral("DocErrCnt"), 0) >= 1)
        details << LoadResString(rsExcIncomplete);
    // Any answer but Yes returns with Started still false, before the archive is put into import
    // mode.
    if (MessageDlgFull(request.Owner, LoadResString(rsExcArchiveWithFiles), text, details.join(u'\n'), QString(),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                       TMsgDlgBtn::mbYes, DbImportHelpContext) != mrYes)
        return result;
    result.Started = true;

    // The bar has 200 steps: the first 100 for unpacking, the other 100 for handing over the
    // records.
    std::unique_ptr<IProgressWindow> progress =
        CreateProgressWindow(QStringLiteral(" "), QStringLiteral(" "), 200, true, false, request.Owner);
    QStringList errors;
    archive.BeginDBImport();
    // The exception is kept rather than passed on at once, so that EndDBImport follows
    // BeginDBImport on the failing way as well.
    std::exception_ptr failure;
    try {
        auto wait = std::make_unique<WaitCursor>();
        progress->SetCaption(LoadResString(rsExcArchiveWithFiles));
        progress->SetLabelTop(UpperFirstChar(LoadResString(rsExcExtract)) + QStringLiteral("..."));
        progress->SetLabelBottom(FileSizeText(0, QFileInfo(request.FileName).size()));
        progress->Show();

        // A cancel during unpacking raises an exception out of this call, so no document has been
        // queued yet and none is imported.
        ExtractExchangeEntries(request.FileName, request.TmpPath, false, [&](qint64 done, qint64 total) {
            // The sizes come from the package: a wrong one must not push the bar past 100.
            progress->SetPosition(total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100);
            return progress->CheckUserCancel();
        });

        progress->SetPosition(100);
        progress->SetLabelTop(SafeFormat(LoadResString(rsExcHandedOver), {n}));
        // Has no trailing "/": the separator comes from the stored name behind the token.
        const QString filesRoot = request.TmpPath + QStringLiteral("Document");
        int lastPopupItemTag = -1;
        int recNo = 0;
        for (src.First(); !src.Eof(); src.Next()) {
            ++recNo;
            progress->SetLabelBottom(SafeFormat(LoadResString(rsProgressCount), {recNo, n}));
            // A missing or empty type field gives dctUnknown, which also avoids reading the first
            // character of an empty text.
            TField* typeField = src.FindField(QStringLiteral("doctype"));
            const QString typeText = typeField ? typeField->AsString() : QString();
            const TDocType docType = typeText.isEmpty() ? dctUnknown : DocTypeFromChar(typeText.at(0));
            TField* fileField = src.FindField(QStringLiteral("filename"));
            const QString fileName = packageFileName(fileField ? fileField->AsString() : QString(), filesRoot);

            QStringList values;
            // The mapped values are collected as "name=value" lines and travel with the document
            // through the importer; a line taken out of the list is not handed over.
            TransferMappedFields(src, archive.QueryDoc(), request.Mappings, &values);
            removeListLine(values, QStringLiteral("combincnt"));
            TField* keyField = src.FindField(request.KeyFieldName);
            TField* nameField = src.FindField(QStringLiteral("name"));
            const QString description = QStringLiteral("ID ") + (keyField ? keyField->AsString() : QString()) +
                                        QStringLiteral(", ") + (nameField ? nameField->AsString() : QString());

            // Only an item the importer really returned counts as handed over; a null result
            // leaves the counter as it is.
            const auto queued = [&](const void* item) {
                if (item)
                    ++result.HandedOver;
            };
            // The folder test comes before any look at the file, so a local name that leads out of
            // the temporary folder is reported and never handed to the importer. Web addresses and
            // notes skip this test.
            if (namesLocalFile(docType, fileName) && !IsFileInFolder(fileName, request.TmpPath, true)) {
                errors << SafeFormat(LoadResString(rsExcFileOutside), {fileName, description});
            } else if (!DocFileExists(fileName, docType)) {
                errors << SafeFormat(LoadResString(rsExcFileNotFound), {description});
            } else {
                switch (docType) {
                case dctFile:
                case dctEMail:
                    if (QFileInfo(fileName).isFile())
                        queued(importer.AddFile(fileName, ipsZeExc, &values));
                    else
                        errors << SafeFormat(LoadResString(rsExcFileNotFound), {fileName});
                    break;
                case dctNote:
                    queued(importer.AddNote(ipsZeExc, &values));
                    break;
                // A link document may hold a web address, which stays a link, or the name of an
                // unpacked file, which is added as a file.
                case dctUrl:
                    if (IsWebUrl(fileName))
                        queued(importer.AddURL(fileName, ipsZeExc, &values, lastPopupItemTag));
                    else if (QFileInfo(fileName).isFile()) {
                        // Stored as a file, the document takes its type from the file, not
                        // the link type it had.
                        QStringList fileValues = values;
                        removeListLine(fileValues, QStringLiteral("doctype"));
                        removeListLine(fileValues, QStringLiteral("applname"));
                        queued(importer.AddFile(fileName, ipsZeExc, &fileValues));
                    } else {
                        errors << SafeFormat(LoadResString(rsExcFileNotFound), {fileName});
                    }
                    break;
                case dctUnknown:
                    errors << UpperFirstChar(LoadResString(rsApplUnknownDocType)) + u'\n' + description;
                    break;
                }
            }
            // With 4 records the first one moves the bar to 125 and the last one to 200.
            progress->SetPosition(100 + (n > 0 ? recNo * 100 / n : 100));
            // Unlike a cancel during unpacking, this one only ends the handing over: the documents
            // queued so far are still imported below.
            if (progress->CheckUserCancel())
                break;
        }

        result.Errors = int(errors.size());
        const QString caption = archive.ContentTypeCaption();
        if (!errors.isEmpty()) {
            const QString logText =
                SafeFormat(LoadResString(rsDbImpProtocol), {request.FileName, result.HandedOver, caption}) +
                QStringLiteral(", ") + SafeFormat(LoadResString(rsDbImpErrorCount), {result.Errors}) +
                QStringLiteral(":\r\n") + errors.join(QStringLiteral("\r\n"));
            result.LogFileName = writeUserLog(logText, result.Errors);
            // The question whether to open the log is asked only if the log was written; otherwise
            // the errors show just as a count in the protocol entry.
            if (!result.LogFileName.isEmpty() &&
                MessageDlgText(request.Owner,
                               SafeFormat(LoadResString(rsDbImpErrorCount), {result.Errors}) + QStringLiteral(".\n") +
                                   SafeFormat(LoadResString(rsExcOpenLog), {result.LogFileName}),
                               TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                               TMsgDlgBtn::mbYes) == mrYes)
                OpenAddress(result.LogFileName);
        }

        // The hourglass and the progress window are gone before the importer starts on its queue.
        wait.reset();
        progress.reset();
        result.Imported = importer.Execute(nullptr, iomItem, iomItem, {});
        // The skipped number is what was queued but not imported: 10 handed over and 8 imported
        // give 2. Records that failed before queuing are in the error count instead.
        archive.DBWriteProtocol(
            SafeFormat(LoadResString(rsDbImpProtocol), {request.FileName, result.HandedOver, caption}) +
                QStringLiteral(", ") + SafeFormat(LoadResString(rsDbImpErrorCount), {result.Errors}) +
                QStringLiteral(", ") + LoadResString(rsExcSkipped) + u' ' +
                QString::number(result.HandedOver - result.Imported),
            jtInfo);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached with and without an error. The progress window is still open only if the import
    // failed early; resetting an already empty pointer does nothing. The kept exception goes on to
    // the caller last.
    archive.EndDBImport();
    progress.reset();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

}  // namespace zv
