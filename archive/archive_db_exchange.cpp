// The archive exchange package: the current result's rows, files and information packed into
// one ZIP file.

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>

#include "archive/archive_db.h"
#include "archive/path_confinement.h"
#include "database/dataaccess/saved_dataset.h"
#include "database/doc_file_attributes.h"
#include "database/letter_codes.h"
#include "foundation/date_text.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/files/zip_archive.h"
#include "foundation/ixa_types.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

// Builds the package in a temporary work folder and moves it to the target only at the end. The
// rows are saved to a table file and reloaded into memory, where each name of an existing file is
// replaced by a path relative to the package; the files themselves are copied afterwards in one
// go. An INI file, a list of missing files and a read-me join them before everything is zipped.
// Cancelling and failing both travel as exceptions to one handler, which removes the work folder
// and a target file made by this call.
ZV_RESTEXT(rsExchangeFileNotCreated, "Datei \"%s\" konnte nicht erstellt werden.");
ZV_RESTEXT(rsExchangeCommentCaption, "Optionale Information");
ZV_RESTEXT(rsExchangeCommentPrompt, "Kommentar");
ZV_RESTEXT(rsExchangeArchiveWithFiles, "Archiv mit Dokumentdateien");
ZV_RESTEXT(rsExchangeFileMissing, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsExchangeDocumentCopied, "Dokument in Austauschdatei \"%s\" kopiert");
ZV_RESTEXT(rsExchangeCopying, "%s kopieren");
ZV_RESTEXT(rsExchangeFiles, "Dateien");
ZV_RESTEXT(rsExchangeMarqueeHint, "(Hinweis: Fortschrittsbalken bewegt sich länger nicht)");
ZV_RESTEXT(rsExchangeContinueTitle, "Fortfahren?");
ZV_RESTEXT(rsExchangeDocsWithoutFile, "%d Dokument(e) ohne verknüpfte Datei");
ZV_RESTEXT(rsExchangeContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsExchangeCompress, "komprimieren");
ZV_RESTEXT(rsExchangeSeeAlso, "Siehe auch");
ZV_RESTEXT(rsExchangeDescription, "Beschreibung");

namespace {

constexpr int kHelpDocsWithoutFile = 506;
const QString kProgramDisplayName = QStringLiteral("Zevara");
const QString kExchangeExt = QStringLiteral(".zeexc");
// The importer puts its own extraction folder + "Document" in place of this token.
const QString kTempPathToken = QStringLiteral("{temppath}");
const QString kInfoSection = QStringLiteral("Info");
const QString kLineEnd = QStringLiteral("\r\n");

// Writes the lines, each ended by CR LF, as UTF-8 with byte-order mark.
void saveLinesUtf8(const QStringList& lines, const QString& fileName)
{
    // An empty list gives a file that holds only the byte-order mark, so Error.log exists even
    // when no file is missing.
    QString text;
    for (const QString& line : lines)
        text += line + kLineEnd;
    WriteAnsiStringToFile(ByteOrderMark(TTextEncoding::Utf8) + EncodeText(text, TTextEncoding::Utf8), fileName, true);
}

// The day number of the date-time with "." before the fraction whatever the locale, so that
// every reader of the package reads the same number.
QString dayNumberText(const QDateTime& value)
{
    // Fifteen significant digits leave ten for the fraction of a five-digit day number, which is
    // finer than a millisecond. A value of 45292.75 is written as "45292.75".
    return QString::number(DateTimeToDayNumber(value), 'g', 15);
}

// Packs the work folder into the target. The package is written under a temporary name beside
// the target and takes its place only when complete, so a failed or cancelled packing leaves
// whatever stood there before. Raises ""<target>" konnte nicht überschrieben werden." when the
// target cannot be replaced; the failures of ZipDirectory and its EUserCancel pass on.
void packInto(const QString& workFolder, const QString& target, IProgressWindow& progress)
{
    const QFileInfo info(target);
    // The temporary file lies in the folder of the target because a rename works only within one
    // file system. For "x.zeexc" the name begins with ".~x.zeexc." and ends in random characters.
    QTemporaryFile reserved(info.absolutePath() + QStringLiteral("/.~") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The file has to outlive this object, as it becomes the package itself; both failure paths
    // below therefore remove it by hand.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw EZeError(SafeFormat(LoadResString(rsCouldNotOverwrite), {target}));
    // The random part of the name is settled only by open(), so the name is read afterwards. The
    // file is then closed, and ZipDirectory writes to it by name.
    const QString packed = reserved.fileName();
    reserved.close();
    try {
        ZipDirectory(workFolder, packed, true, [&progress](int percent) {
            // The position is a percentage, so the caller has to set the range of the window to 0
            // to 100 beforehand.
            progress.SetPosition(percent);
            return progress.OnAbArchiveProgressEvent(percent);
        });
    } catch (...) {
        QFile::remove(packed);
        throw;
    }
    if (std::rename(QFile::encodeName(packed).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(packed);
        throw EZeError(SafeFormat(LoadResString(rsCouldNotOverwrite), {target}));
    }
}

}  // namespace

// Writes the exchange package to fileName. An empty comment makes the method ask the user for one.
// An existing target keeps its content until packInto replaces it.
void TArchiveDB::CreateArchiveExchange(const QString& fileName, const QString& comment)
{
    bool createdTarget = false;
    if (!QFileInfo::exists(fileName)) {
        // Creating the file at once shows whether the target can be written before the long work
        // starts.
        if (!CreateEmptyFile(fileName, true))
            throw EZeError(SafeFormat(LoadResString(rsExchangeFileNotCreated), {fileName}));
        createdTarget = true;
    }
    // Declared outside the try block so that the handler can see it. It stays empty until the
    // folder really exists, which tells the handler whether there is anything to delete.
    QString workFolder;
    try {
        // The comment is one INI value: a line break in it becomes a blank.
        QString info = comment.isEmpty() ? InputBox(LoadResString(rsExchangeCommentCaption),
                                                    LoadResString(rsExchangeCommentPrompt), QString())
                                          : comment;
        // The pair CR LF is replaced first, so "a\r\nb" becomes "a b" with one blank; replacing
        // the single characters first would give two.
        info.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        QString folder = QDir::cleanPath(GetProgramTempDir() + QStringLiteral("zeexc"));
        // Changes the folder name in place if it is taken, so the paths of the work folder have to
        // be built from it afterwards.
        MakeFileNameUnique(folder);
        if (!CreateFolderPath(folder))
            throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder + u'/'}));
        workFolder = folder + u'/';
        const QString docFolder = folder + QStringLiteral("/Document");
        const QString tableFile = workFolder + QStringLiteral("Document.adb");

        const WaitCursor wait;
        SaveDataSetToFile(QueryDoc(), tableFile);
        auto table = std::make_unique<TFDMemTable>();
        // The rows are edited in this memory copy, so the rewritten file names do not reach the
        // archive's own records.
        table->LoadFromFile(tableFile);
        const int count = table->RecordCount();

        // Each row takes one of four parts: with 10 documents the maximum is 40 and the loop ends
        // at 10. The copying that follows switches to a marquee.
        const std::unique_ptr<IProgressWindow> progress =
            CreateProgressWindow(QStringLiteral(" "), QStringLiteral(" "), 4 * count, true, false);
        progress->SetCaption(LoadResString(rsExchangeArchiveWithFiles));
        progress->Show();

        std::vector<std::pair<QString, QString>> copies;
        QSet<QString> listedTargets;
        QStringList missing;
        const QString protocolText =
            SafeFormat(LoadResString(rsExchangeDocumentCopied), {QFileInfo(fileName).fileName()});
        TField& fileField = table->FieldByName(QStringLiteral("filename"));
        TField& docIDField = table->FieldByName(QStringLiteral("docid"));
        const TField* projectField = table->FindField(QStringLiteral("project"));
        const TField* docTypeField = table->FindField(QStringLiteral("doctype"));
        int row = 0;
        for (table->First(); !table->Eof(); table->Next()) {
            ++row;
            const QString stored = fileField.AsString();
            const int docID = docIDField.AsInteger();
            // There are three outcomes. An existing file is copied and its name rewritten; a name
            // that is no plain file but passes DocFileExists for its document type stays
            // unchanged; anything else is reported as missing and loses its name.
            if (QFileInfo(stored).isFile()) {
                const QString target =
                    DocumentCopyTarget(docFolder, QString::number(docID) + u'-',
                                       projectField ? projectField->AsString() : QString(), stored);
                // A result may contain the same target twice. The file is then copied once, but
                // each of the rows gets the new name.
                if (!listedTargets.contains(target)) {
                    listedTargets.insert(target);
                    copies.emplace_back(stored, target);
                }
                table->Edit();
                // The part after the document folder is kept, including its leading slash: a
                // target of docFolder + "/12-a.pdf" is stored as "{temppath}/12-a.pdf".
                fileField.SetValue(kTempPathToken + target.mid(docFolder.size()));
                table->Post();
            } else if (!DocFileExists(stored, DocTypeFromField(docTypeField))) {
                missing << SafeFormat(LoadResString(rsExchangeFileMissing), {stored});
                table->Edit();
                fileField.SetValue(QString());
                table->Post();
            }
            WriteProtocol(docID, protocolText, jtInfo, false);
            progress->Step();
            progress->SetLabelTop(SafeFormat(LoadResString(rsProgressCount), {row, count}));
            // The exception runs through the handler at the end, so cancelling removes the same
            // things as a failure does.
            if (progress->CheckUserCancel())
                throw EUserCancel();
        }
        // Replaces the first saved table with the rewritten one, which is the one that goes into
        // the package.
        table->SaveToFile(tableFile);
        // The field references and pointers taken above end with the table and must not be used
        // from here on.
        table.reset();

        progress->SetLabelTop(SafeFormat(LoadResString(rsExchangeCopying), {LoadResString(rsExchangeFiles)}));
        progress->SetLabelBottom(LoadResString(rsExchangeMarqueeHint));
        progress->SetMarqueeProgress();
        // With nothing to copy the call is skipped and does not count as a copy error.
        const bool copyError = !copies.empty() && !ShellCopyFilePairs(copies);
        if (copyError || !missing.isEmpty()) {
            QString question = LoadResString(rsExchangeCopyIncomplete) + u'\n';
            if (!missing.isEmpty()) {
                const QString linkText = SafeFormat(LoadResString(rsExchangeDocsWithoutFile), {int(missing.size())});
                question += SafeFormat(QStringLiteral("<a href=\"helpcontext:%d\">%s</a>"),
                                       {kHelpDocsWithoutFile, linkText}) +
                            QStringLiteral(".\n");
            }
            question += LoadResString(rsExchangeContinueAnyway);
            // No is the preselected answer and cancels the whole package. After Yes the gaps are
            // still recorded, in CopyError and DocErrCnt of Export.ini and in Error.log.
            if (MessageDlgTitled(nullptr, LoadResString(rsExchangeContinueTitle), question, TMsgDlgType::mtWarning,
                                 {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo) != mrYes)
                throw EUserCancel();
        }

        const TConfiguration* config = Configuration();
        // The cast gives both branches the same type. Only the maker part of the configuration is
        // copied, and without a configuration the default values apply.
        const TMakerSettings maker = config ? static_cast<const TMakerSettings&>(*config) : TMakerSettings();
        // Taken once, so that the readable date and the day number in the INI file name the same
        // moment.
        const QDateTime now = QDateTime::currentDateTime();
        {
            TMemIniFile ini(workFolder + QStringLiteral("Export.ini"));
            ini.WriteString(kInfoSection, QStringLiteral("ProgramName"), kProgramDisplayName);
            ini.WriteString(kInfoSection, QStringLiteral("Version"), ProcessIdentity().ProgramVersion);
            ini.WriteString(kInfoSection, QStringLiteral("SourceTable"),
                            DocTableSource() == dtsDocument ? QStringLiteral("document") : QStringLiteral("docarch"));
            // Counts all rows of the result, also those whose file is missing; DocErrCnt gives the
            // number of the latter.
            ini.WriteInteger(kInfoSection, QStringLiteral("DocRecCnt"), count);
            ini.WriteBool(kInfoSection, QStringLiteral("CopyError"), copyError);
            ini.WriteInteger(kInfoSection, QStringLiteral("DocErrCnt"), int(missing.size()));
            ini.WriteString(kInfoSection, QStringLiteral("FileCreate"), DateTimeToText(now));
            ini.WriteString(kInfoSection, QStringLiteral("FileCreateF"), dayNumberText(now));
            ini.WriteString(kInfoSection, QStringLiteral("UserName"), GetWinUserName());
            ini.WriteString(kInfoSection, QStringLiteral("Info"), GetSaveStamp(false));
            ini.WriteString(kInfoSection, QStringLiteral("SourceFile"), DBFileName());
            ini.WriteString(kInfoSection, QStringLiteral("Comment"), info);
            ini.WriteString(kInfoSection, QStringLiteral("WebSite"), maker.MakerWebAddress);
            // The values are collected in memory and reach the disk only here, which has to happen
            // before the folder is packed.
            ini.UpdateFile();
        }
        saveLinesUtf8(missing, workFolder + QStringLiteral("Error.log"));
        saveLinesUtf8({kProgramDisplayName + u' ' + maker.MakerWebAddress, maker.MakerReadMeNotice,
                       LoadResString(rsExchangeArchiveWithFiles) + QStringLiteral(" *") + kExchangeExt,
                       LoadResString(rsExchangeSeeAlso) + QStringLiteral(" Export.ini"),
                       LoadResString(rsExchangeDescription) + u' ' + maker.MakerWebAddress},
                      workFolder + QStringLiteral("Readme.txt"));

        progress->SetLabelTop(UpperFirstChar(LoadResString(rsExchangeCompress)));
        // Ends the marquee and sets the percentage range that packInto reports in.
        progress->SetNormalProgress(0, 100);
        packInto(workFolder, fileName, *progress);
    } catch (...) {
        // Catches everything, EUserCancel included, and passes it on after tidying up. A target
        // that existed before the call is not touched.
        if (!workFolder.isEmpty())
            ShellDeleteFolder(workFolder, false, false, false);
        // An empty package left behind would look like one: the file this call made goes again.
        if (createdTarget)
            QFile::remove(fileName);
        throw;
    }
    ShellDeleteFolder(workFolder, false, false, false);
}

}  // namespace zv
