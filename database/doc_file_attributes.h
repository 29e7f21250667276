#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "foundation/settings/configuration.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TDataSet;

ZV_RESTEXT(rsDocFileModified, "Dokumentdatei wurde am %0:s von %1:s geändert");

// The OLE property set of the summary information ("Number of Words", "Number of Pages").
inline const QUuid kSummaryInformationFmtId = QUuid(QStringLiteral("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}"));

// What the text extraction remembers of the file it converted last.
struct TConvertedFileInfo {
    bool SaveWordCount = false;
    QString FileName;
    int WordCount = -1;
};

// The result code of ProtectPdfFile while capture has not installed it: "format not supported".
inline constexpr int kPdfProtectNotAvailable = 3;

// Details of a PDF signature; empty texts take capture's defaults.
struct TPdfSignOptions {
    QString Location;
    QString ContactInfo;
    QString Reason;
    QString FieldName;
    // The password that opens the PDF; empty for none.
    QString OpenPassword;
};

// The PDF class functions of capture.
struct TPdfApi {
    // Whether the file is a PDF holding a JBIG2-coded image ("/JBIG2Decode").
    std::function<bool(const QString& fileName)> ContainsJBig2Image = [](const QString&) { return false; };
    // Adds the PDF's document properties to the list ("Author=", "Title=", "Subject=",
    // "Keywords=" lines; with onlyValues the values alone); nothing for an unreadable file.
    std::function<void(const QString& fileName, QStringList& list, bool onlyValues)> GetDocumentProperties =
        [](const QString&, QStringList&, bool) {};
};

// The converters of document capture and the archive's document query, which this layer cannot
// reach itself: capture and the archive install them at start-up. A hook that is not installed
// counts as "unknown": the columns it would fill keep their values, and its fallback is skipped.
// The hooks that start with a value report nothing done until capture installs its own: the text
// stays unchanged, lists stay empty, answers are false and ProtectPdfFile gives
// kPdfProtectNotAvailable; installing an empty function in their place is not allowed.
struct TDocFileHooks {
    // Pages of a document file; -1 when they cannot be counted.
    std::function<int(const QString& fileName)> GetDocumentPageCount;
    // The text of one OLE property of a file; empty when missing.
    std::function<QString(const QString& fileName, const QString& propertyName, const QUuid& fmtId)>
        GetOlePropertyValue;
    // A mail file's properties as name=value lines ("Attachment", "AttachNames", "Message-ID",
    // "To", "From").
    std::function<QStringList(const QString& fileName)> ReadMailFileProperties;
    // 0 missing or no PDF, 1 plain, 2 protected by the program, 3 signed.
    std::function<int(const QString& fileName)> GetPdfProtectionState;
    // Runs of letters and digits in a text.
    std::function<int(const QString& text)> CountTextWords;
    // The plain-text lines of a rich text.
    std::function<QStringList(const QString& rtf)> RtfToPlainTextList;
    // A copy of the text extraction's record of its last file.
    std::function<TConvertedFileInfo()> ConvertedFileInfo;
    // Sets SaveWordCount of the text extraction's record (the archive, when it opens, by whether
    // its document table has "filewordcount").
    std::function<void(bool saveWordCount)> SetSaveWordCount = [](bool) {};
    // Appends the extracted text of a file to the text; without noProgress a progress window
    // shows for large files (main thread only). The extraction reads its settings from
    // `settings`, the snapshot a worker thread holds; null: the run's configuration on the main
    // thread, the built-in settings on a worker.
    std::function<void(const QString& fileName, QString& text, bool noProgress, const TConfigurationSnapshot& settings)>
        GetDocumentFileText = [](const QString&, QString&, bool, const TConfigurationSnapshot&) {};
    // The values (or name=value lines) of one OLE property set of a file added to the list;
    // unreadable values "(Error)". True when the set holds more than one property.
    std::function<bool(const QString& fileName, const QUuid& fmtId, QStringList& list, bool valuesOnly)>
        GetOlePropertyList = [](const QString&, const QUuid&, QStringList&, bool) { return false; };
    // Whether an existing PDF is encrypted the way the program protects documents.
    std::function<bool(const QString& fileName)> PdfIsProtected = [](const QString&) { return false; };
    // Protects a PDF in place with the parameters (empty: the configured protection); 0 on
    // success, else a result code (1 already encrypted, 8 signed, ...).
    std::function<int(const QString& fileName, const QStringList& params, bool setOpenAction)> ProtectPdfFile =
        [](const QString&, const QStringList&, bool) { return kPdfProtectNotAvailable; };
    // Signs a PDF in place with the certificate file; true on success.
    std::function<bool(const QString& fileName, const QString& pfxFileName, const QString& pfxPassword,
                       const TPdfSignOptions& options)>
        SignPdfFile = [](const QString&, const QString&, const QString&, const TPdfSignOptions&) { return false; };
    TPdfApi PdfApi;
    // The extracted content text the dataset (the archive's document query) holds for its
    // current row; empty when it holds none.
    std::function<QString(TDataSet& dataSet)> DocumentContentText;
};

// The installed hooks (main thread at start-up; read-only afterwards).
TDocFileHooks& DocFileHooks();

// The value of the named property (without case) in a list of name=value lines, as
// ReadMailFileProperties gives them; empty when it is missing.
QString MailFileProperty(const QStringList& properties, const QString& name);

// Brings the file columns of the dataset's current document row up to date from its file (or,
// for an internal note, from its rich text): size, pages, words, content hash (with a protocol
// entry when a known hash changes), owner, times, PDF protection, mail headers and, with
// updateFtiUpdate, "ftiupdate". Columns the dataset lacks are skipped. Enters edit state at the
// first change unless the dataset is already editing or inserting, and posts only an edit it
// started. True when a column changed. Never raises: on failure the edit it started is
// cancelled, the error log gets "UpdateAttributesFromFile <file>: <message>" and the result is
// false. The OCR worker runs it too, so it reads no setting of the run's configuration: the mail
// headers are read when `settings` (the snapshot taken on the main thread when the work was
// made; null: none) has ReadMsgMail on.
bool UpdateAttributesFromFile(TDataSet& dataSet, bool updateFtiUpdate, const QString& userName,
                              const QString& currFileHash, const TConfigurationSnapshot& settings);

// The hash of the current row's content: of the rich text for an internal note, else of the file
// named by "filename" (empty when it does not exist). With sha512 the SHA-512 in lower-case hex,
// else the MD5 in upper-case hex. Raises EZeError when the file cannot be read.
QString GetDocContentHash(TDataSet& dataSet, bool sha512);

// The earlier of the file's birth and last-write time (the last-write time where the file
// system keeps no birth time), local time; now for a missing file.
QDateTime GetFileOriginDate(const QString& fileName);

// The account that owns the file; the user running the program when that cannot be told.
QString GetFileOwnerName(const QString& fileName);

// For files, web addresses and mails: true for a web address or an existing file, for a web
// address document also an existing folder. Every other document type: true without looking.
bool DocFileExists(const QString& fileName, TDocType docType);

// Where the extracted text of a file is kept (".zefti"): for internal documents, names beginning
// with "{" and web addresses in the work folder under a file-safe name; with the configuration's
// FtiZeftiPath set, below it under the file's absolute path, cleaned and without any "." or
// ".." level, so that it never leaves that folder (the folder created when createFolder); else
// beside the file.
QString ExtractedTextFileName(const QString& fileName, bool createFolder);
// Reads the text of a sidecar file: Windows-1252 unless a byte-order mark names another
// encoding. False, with an empty text, when it is missing or cannot be read.
bool LoadExtractedText(const QString& sidecarFileName, QString& text);
// Saves the word list as the sidecar of the file, replacing one that exists (folders made): in
// Windows-1252, or as UTF-8 with byte-order mark when a word does not fit it. A failure to write
// is not reported.
void SaveExtractedText(const QString& fileName, const QString& wordList);
// SaveExtractedText that raises EZeError when the sidecar cannot be written.
void WriteExtractedText(const QString& fileName, const QString& wordList);

}  // namespace zv
