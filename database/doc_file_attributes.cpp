/*
 * Brings the file columns of a document row into line with the document's file or rich text, and
 * locates, reads and writes the sidecar files with extracted text. UpdateAttributesFromFile drives
 * the first part: it passes one RowUpdater through the helpers for size, hash, times, owner and
 * mail, and afterwards posts or cancels the edit if the updater started it. Work this layer cannot
 * do itself goes through the shared DocFileHooks, which must be installed before the helpers can
 * fill the columns that depend on them.
 */
#include "database/doc_file_attributes.h"

#include <limits>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "database/dataaccess/dataset.h"
#include "database/history_writer.h"
#include "database/letter_codes.h"
#include "foundation/platform/accounts.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/ciphers.h"
#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kNoteLinesPerPage = 68;

ZV_RESTEXT(rsDocFileUnreadable, "Die Datei \"%s\" konnte nicht gelesen werden.");

// A missing column reads as an empty string, so callers need no check of their own.
QString fieldText(TDataSet& dataSet, const char* name)
{
    const TField* field = dataSet.FindField(QLatin1String(name));
    return field ? field->AsString() : QString();
}

QString sha512OfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZeError(SafeFormat(LoadResString(rsDocFileUnreadable), {fileName}));
    // The hash reads from the open device up to its end, so the file is never held in memory as a
    // whole; a read error makes addData return false.
    QCryptographicHash hash(QCryptographicHash::Sha512);
    if (!hash.addData(&file))
        throw EZeError(SafeFormat(LoadResString(rsDocFileUnreadable), {fileName}));
    return QString::fromLatin1(hash.result().toHex());
}

// Differences under a second do not count, in either direction: 999 ms is equal, 1000 ms is a
// change. Without this tolerance, a column that stores whole seconds would look changed on every
// run.
bool differsBySecond(const TField& field, const QDateTime& value)
{
    if (field.IsNull())
        return true;
    return qAbs(field.AsDateTime().msecsTo(value)) >= 1000;
}

// Collects the changes of one row: enters edit state at the first change (unless the dataset
// is editing already) and remembers whether it did.
class RowUpdater {
public:
    explicit RowUpdater(TDataSet& dataSet) : m_ds(dataSet) {}

    TField* field(const char* name) { return m_ds.FindField(QLatin1String(name)); }

    // Must run before a field is written. When the caller is already editing, m_enteredEdit stays
    // false, and that is what keeps UpdateAttributesFromFile from posting or cancelling the
    // caller's edit.
    void beginChange()
    {
        m_changed = true;
        if (m_ds.State() == dsEdit || m_ds.State() == dsInsert)
            return;
        m_ds.Edit();
        // Set only after Edit has succeeded, so a failing Edit leaves nothing to cancel.
        m_enteredEdit = true;
    }
    // Null and empty text count as equal here: an empty value leaves a null column null, but does
    // empty a column that holds text.
    void setText(TField& f, const QString& value)
    {
        if (!f.IsNull() && f.AsString() == value)
            return;
        if (f.IsNull() && value.isEmpty())
            return;
        beginChange();
        f.SetAsString(value);
    }
    // Unlike in setText, null differs from the zero value: a null column given 0 is written and
    // counts as a change.
    void setInteger(TField& f, int value)
    {
        if (!f.IsNull() && f.AsInteger() == value)
            return;
        beginChange();
        f.SetAsInteger(value);
    }
    void clear(TField& f)
    {
        if (f.IsNull())
            return;
        beginChange();
        f.Clear();
    }
    // Takes a pointer so that a missing column can be passed straight from field(); an invalid
    // time is skipped as well and keeps the stored one.
    void setTime(TField* f, const QDateTime& value)
    {
        if (!f || !value.isValid() || !differsBySecond(*f, value))
            return;
        beginChange();
        f->SetAsDateTime(value);
    }

    bool changed() const { return m_changed; }
    bool enteredEdit() const { return m_enteredEdit; }

private:
    TDataSet& m_ds;
    bool m_changed = false;
    bool m_enteredEdit = false;
};

QStringList notePlainText(const QString& rtf)
{
    const auto& hook = DocFileHooks().RtfToPlainTextList;
    return hook ? hook(rtf) : QStringList();
}

// Returns -1 for "unknown" without the hook, which callers must keep apart from a real count of 0.
int countWords(const QString& text)
{
    const auto& hook = DocFileHooks().CountTextWords;
    return hook ? hook(text) : -1;
}

// Asks three sources in turn, each only while the count is still negative: the file's OLE
// property, the record of the last conversion, then the stored content text. A property of "0" is
// a valid answer and ends the search; an empty one fails toInt and leaves -1.
int fileWordCount(TDataSet& dataSet, const QString& fileName)
{
    const TDocFileHooks& hooks = DocFileHooks();
    int count = -1;
    if (hooks.GetOlePropertyValue) {
        bool ok = false;
        const int value =
            hooks.GetOlePropertyValue(fileName, QStringLiteral("Number of Words"), kSummaryInformationFmtId).toInt(&ok);
        if (ok)
            count = value;
    }
    if (count < 0 && hooks.ConvertedFileInfo) {
        const TConvertedFileInfo info = hooks.ConvertedFileInfo();
        // The record describes whichever file was converted last, so its count is valid only if
        // the paths match.
        if (!info.FileName.isEmpty() && SamePath(info.FileName, fileName))
            count = info.WordCount;
    }
    if (count < 0 && hooks.DocumentContentText) {
        const QString text = hooks.DocumentContentText(dataSet);
        if (!text.isEmpty())
            count = countWords(text);
    }
    return count;
}

void updateSizePagesWords(RowUpdater& row, TDataSet& dataSet, bool isNote, const QString& fileName,
                          const QString& rtf)
{
    const QStringList noteLines = isNote ? notePlainText(rtf) : QStringList();
    if (TField* f = row.field("filesize")) {
        // A note's size is the number of bytes of its rich text in ANSI encoding, not its number
        // of characters.
        const qint64 size = isNote ? toAnsi(rtf).size() : QFileInfo(fileName).size();
        // The column takes a 32-bit integer, so a file of 3 GB is stored as 2147483647 instead of
        // wrapping to a negative size.
        row.setInteger(*f, static_cast<int>(qMin<qint64>(size, std::numeric_limits<qint32>::max())));
    }
    // Without the converters of capture nothing can be counted: a stored count then stays.
    const bool canCount = isNote ? bool(DocFileHooks().RtfToPlainTextList) : bool(DocFileHooks().GetDocumentPageCount);
    if (TField* f = row.field("filepagecount"); f && canCount) {
        // Rounds up to whole pages: 68 lines give (68 + 67) / 68 = 1, 69 lines give 2, and a note
        // without lines gives 0.
        const int pages = isNote ? (static_cast<int>(noteLines.size()) + kNoteLinesPerPage - 1) / kNoteLinesPerPage
                                 : DocFileHooks().GetDocumentPageCount(fileName);
        // A failed page count clears the column, while a failed word count below leaves the stored
        // value alone.
        if (pages < 0)
            row.clear(*f);
        else
            row.setInteger(*f, pages);
    }
    if (TField* f = row.field("filewordcount")) {
        const int words = isNote ? countWords(noteLines.join(u'\n')) : fileWordCount(dataSet, fileName);
        if (words >= 0)
            row.setInteger(*f, words);
    }
}

// Errors of type EZeError end here, so an unreadable file costs only the hash and the remaining
// columns are still updated. Other exceptions reach the caller and cancel the edit it started.
void updateHash(RowUpdater& row, TDataSet& dataSet, const QString& fileName, const QString& userName,
                const QString& currFileHash)
{
    TField* hashField = row.field("filehashmd5");
    if (!hashField)
        return;
    try {
        // A hash passed in by the caller saves reading the whole content again; it has to be of
        // the same kind as the MD5 text computed here, or the comparison below would report a
        // change.
        const QString hash = currFileHash.isEmpty() ? GetDocContentHash(dataSet, false) : currFileHash;
        const QString oldHash = hashField->AsString();
        if (hash == oldHash)
            return;
        // The first hash of a row is stored without a protocol entry. The entry is written before
        // the column, so if writing it raises EZeError the old hash stays and the next run detects
        // the change again.
        if (!oldHash.isEmpty()) {
            const TField* docId = dataSet.FindField(QStringLiteral("docid"));
            THistoryWriter writer(dataSet.Connection(), dbcatDocument);
            writer.WriteProtocol(DocIDToGuid(docId ? docId->AsInteger() : 0),
                                 SafeFormat(LoadResString(rsDocFileModified),
                                            {GetFileDateText(fileName),
                                             userName.isEmpty() ? LoadResString(rsUnknown) : userName}),
                                 jtFileModified, false, hash);
        }
        row.setText(*hashField, hash);
    } catch (const EZeError&) {
        // The OCR task runs this on its worker, where no window may be touched.
        Beep();
    }
}

void updateMailColumns(RowUpdater& row, const QString& fileName, const TConfiguration* settings)
{
    static const char* const columns[] = {"mailattachico", "mailattachlst", "mailmsgid", "mailto", "mailfrom"};
    bool any = false;
    // The mail file is parsed only if at least one target column exists, the setting is on and the
    // hook is installed.
    for (const char* column : columns)
        any = any || row.field(column);
    if (!any || !settings || !settings->ReadMsgMail || !IsMailFile(fileName, false) ||
        !DocFileHooks().ReadMailFileProperties)
        return;
    const QStringList props = DocFileHooks().ReadMailFileProperties(fileName);
    const auto value = [&props](const QString& name) { return MailFileProperty(props, name); };
    if (TField* f = row.field("mailattachico")) {
        const QString attachment = value(QStringLiteral("Attachment"));
        // "no attachments" does not overwrite a column nobody has filled yet.
        if (!(attachment == u"F" && f->AsString().isEmpty()))
            row.setText(*f, attachment);
    }
    const struct {
        const char* column;
        const char* property;
    } plain[] = {{"mailattachlst", "AttachNames"}, {"mailmsgid", "Message-ID"}, {"mailto", "To"}, {"mailfrom", "From"}};
    // A property missing from the mail gives an empty text, which empties a filled column but
    // leaves a null one null.
    for (const auto& p : plain)
        if (TField* f = row.field(p.column))
            row.setText(*f, value(QLatin1String(p.property)));
}

void updateFromExistingFile(RowUpdater& row, const QString& fileName, bool updateFtiUpdate,
                            const TConfiguration* settings)
{
    const QFileInfo info(fileName);
    row.setTime(row.field("filelastaccess"), info.lastRead());
    TField* owner = row.field("fileowner");
    TField* ownerFull = row.field("fileownerfull");
    if (owner || ownerFull) {
        QString domain, user;
        if (GetFileOwner(fileName, domain, user, false)) {
            if (domain.isEmpty())
                domain = GetWinComputerName();
            if (owner)
                row.setText(*owner, user);
            if (ownerFull)
                row.setText(*ownerFull, domain + u'\\' + user);
        }
    }
    // Without a birth time the column keeps what it has.
    row.setTime(row.field("filecreate"), info.birthTime());
    row.setTime(row.field("fileedit"), info.lastModified());
    if (TField* f = row.field("fileprotected"); f && DocFileHooks().GetPdfProtectionState) {
        const int state = DocFileHooks().GetPdfProtectionState(fileName);
        // States 0 and 1 give an empty text, so a letter stored earlier disappears once the file
        // is no longer protected or signed.
        row.setText(*f, state == 2 ? QStringLiteral("T") : state == 3 ? QStringLiteral("S") : QString());
    }
    if (updateFtiUpdate)
        row.setTime(row.field("ftiupdate"), info.lastModified());
    updateMailColumns(row, fileName, settings);
}

}  // namespace

// The single instance is created on first use and handed out by reference, so an installer's
// assignment is seen by every later call.
TDocFileHooks& DocFileHooks()
{
    static TDocFileHooks hooks;
    return hooks;
}

// Only the first "=" separates name and value: "To=a=b" gives "a=b" for "to". The first matching
// line wins.
QString MailFileProperty(const QStringList& properties, const QString& name)
{
    for (const QString& line : properties)
        if (line.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return line.section(u'=', 1);
    return {};
}

bool UpdateAttributesFromFile(TDataSet& dataSet, bool updateFtiUpdate, const QString& userName,
                              const QString& currFileHash, const TConfigurationSnapshot& settings)
{
    // Read ahead of the try block because the error log entry in the handler names the file too.
    const QString fileName = fieldText(dataSet, "filename");
    RowUpdater row(dataSet);
    try {
        const bool isNote = DocTypeFromField(dataSet.FindField(QStringLiteral("doctype"))) == dctNote;
        const bool fileExists = !fileName.isEmpty() && QFileInfo(fileName).isFile();
        // Both branches can run for one row: a note whose "filename" names an existing file takes
        // size and hash from its rich text, but times and owner from that file.
        if (isNote || fileExists) {
            updateSizePagesWords(row, dataSet, isNote, fileName, fieldText(dataSet, "rtftext"));
            updateHash(row, dataSet, fileName, userName, currFileHash);
        }
        if (fileExists)
            updateFromExistingFile(row, fileName, updateFtiUpdate, settings.get());
        // If the caller was already editing, the new values stay in its open edit and the caller
        // must post them; the result is still true.
        if (row.enteredEdit())
            dataSet.Post();
        return row.changed();
    } catch (const std::exception& e) {
        // The state is checked again because the dataset may already have left edit state when the
        // exception arrives.
        if (row.enteredEdit() && (dataSet.State() == dsEdit || dataSet.State() == dsInsert))
            dataSet.Cancel();
        // An EZeError carries its text as a QString; the what() text of other exceptions is read
        // in the local 8-bit encoding.
        const auto* zeError = dynamic_cast<const EZeError*>(&e);
        WriteErrorLog(QStringLiteral("UpdateAttributesFromFile ") + fileName + QStringLiteral(": ") +
                      (zeError ? zeError->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
}

// A row counts as a note here only if it also has an "rtftext" column; otherwise the file decides.
// The SHA-512 of a note covers its UTF-8 bytes, so another encoding would change the hash of a
// text with umlauts.
QString GetDocContentHash(TDataSet& dataSet, bool sha512)
{
    const TField* rtf = dataSet.FindField(QStringLiteral("rtftext"));
    if (rtf && DocTypeFromField(dataSet.FindField(QStringLiteral("doctype"))) == dctNote) {
        const QString text = rtf->AsString();
        if (sha512)
            return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha512).toHex());
        return MD5HexOfText(text);
    }
    const QString fileName = fieldText(dataSet, "filename");
    if (!QFileInfo(fileName).isFile())
        return {};
    return sha512 ? sha512OfFile(fileName) : FileMD5Hex(fileName);
}

QDateTime GetFileOriginDate(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QDateTime written = info.exists() ? info.lastModified() : QDateTime();
    if (!written.isValid())
        return QDateTime::currentDateTime();
    const QDateTime born = info.birthTime();
    // A copied file often has a birth time later than its last write; the write time is then the
    // better origin.
    return born.isValid() && born < written ? born : written;
}

QString GetFileOwnerName(const QString& fileName)
{
    QString domain, user;
    if (GetFileOwner(fileName, domain, user, false) && !user.isEmpty())
        return user;
    return GetWinUserName();
}

bool DocFileExists(const QString& fileName, TDocType docType)
{
    switch (docType) {
    case dctFile: case dctUrl: case dctEMail: {
        if (IsWebUrl(fileName))
            return true;
        const QFileInfo info(fileName);
        return info.isFile() || (docType == dctUrl && info.isDir());
    }
    case dctUnknown: case dctNote:
        return true;
    }
    // Reached only by a value outside the cases above.
    return true;
}

// The suffix is added to the complete name, so a.pdf and a.doc in one folder get separate
// sidecars.
QString ExtractedTextFileName(const QString& fileName, bool createFolder)
{
    static const QString ext = QStringLiteral(".zefti");
    if (IsInternalDocumentMarker(fileName) || fileName.startsWith(u'{') || IsWebUrl(fileName))
        return GetProgramTempDir() + CleanFileName(fileName, true) + ext;
    const TConfiguration* config = Configuration();
    const QString root = config ? config->FtiZeftiPath : QString();
    if (root.isEmpty())
        return fileName + ext;
    // The file's path becomes levels below the root: cleaning leaves ".." only at the top of an
    // absolute path, and no level may climb out of the root.
    QStringList levels = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()).split(u'/', Qt::SkipEmptyParts);
    levels.removeIf([](const QString& level) { return level == u"." || level == u".."; });
    // With the root /fti, the file /docs/a.pdf maps to /fti/docs/a.pdf.zefti; a slash already
    // ending the root is not doubled.
    const QString result = (root.endsWith(u'/') ? root : root + u'/') + levels.join(u'/') + ext;
    if (createFolder)
        QDir().mkpath(QFileInfo(result).absolutePath());
    return result;
}

bool LoadExtractedText(const QString& sidecarFileName, QString& text)
{
    // Cleared first, so a failed open cannot leave the caller with the text of another file.
    text.clear();
    QFile file(sidecarFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Written in Windows-1252 unless a byte-order mark says otherwise.
    text = DecodeMarkedOrAnsi(bytes);
    return true;
}

void WriteExtractedText(const QString& fileName, const QString& wordList)
{
    // Asking for the path with createFolder set makes the folder before the write needs it.
    WriteAnsiStringToFile(EncodeAnsiOrMarkedUtf8(wordList), ExtractedTextFileName(fileName, true), true);
}

// Only EZeError is swallowed; any other exception still reaches the caller.
void SaveExtractedText(const QString& fileName, const QString& wordList)
{
    try {
        WriteExtractedText(fileName, wordList);
    } catch (const EZeError&) {
        // The words are read from the file again next time.
    }
}

}  // namespace zv
