#pragma once

// Automatic field capture: the values of a document's index fields read from the document
// itself (the receipt date, pick-list items and the contact by recognition phrases, the values
// of an embedded invoice, the invoice date of the cloud analysis, the year's project item), as
// name=value lines keyed by field names. Captured values lose "{" and "}", so that outside text
// never becomes a macro token when the values are expanded later.
//
// Thread rule: main thread only (the import queue, the document commands and the macro
// interpreter run there). The current capture object is one unguarded reference.

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "capture/import/import_hooks.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TContactDB;
class TZugferdDocument;

ZV_RESTEXT(rsCaptAzureCaption, "Dokumentenerkennung Azure");
ZV_RESTEXT(rsCaptAzureShown1, "Dieses Fenster wird eingeblendet, weil im Scan- oder Importprofil");
ZV_RESTEXT(rsCaptAzureShown2, "die Option \"Erkannte Rohdaten zeigen\" aktiviert ist.");
ZV_RESTEXT(rsCaptAzureShown3,
           "Seite \"Feldwerte\" im Dialog des Profils, Schalter \"Optionen\" bei Azure-Dokumentenerkennung.");
ZV_RESTEXT(rsCaptAzureFile, "Ausgewertete Datei: ");
ZV_RESTEXT(rsCaptZugferdCount, "%d ZUGFeRD-Rechnungen enthalten");

// The file a capture object was made for.
struct TAutoCaptureFileRec {
    QString FFileName;
    // The earlier of creation and last-write time; invalid when unset.
    QDateTime FZeCreateDate;
    // Invalid when unset.
    QDateTime FLastWriteDate;
    qint64 FSize = -1;

    // An empty name clears the record; otherwise all four fields are read from the file.
    void Init(const QString& fileName);
    void Clear();
    // The same path (SamePath), the same size and exactly the same last-write time.
    bool IsSameFile(const QString& fileName) const;
};

// One candidate of the date search; an invalid date stands for a found text that is no date.
struct TCaptureDate {
    QDate TheDate;
    QString FoundText;
    int FoundAtPos = -1;

    void SetValues(const QDate& date, const QString& text, int pos);
    // This date is valid and later than the other's, or the other's day lies after today.
    bool IsLaterThen(const TCaptureDate& other, const QDate& today) const;
    // IsLaterThen and this day is not after today.
    bool IsBetterThen(const TCaptureDate& other, const QDate& today) const;
};

// The root of the capture objects: a document's text, its index words, its invoice and the
// cloud analysis' result, fixed when the object is made.
class TCustomAutoCapture : public IAutoCapture {
public:
    ~TCustomAutoCapture() override;
    TCustomAutoCapture(const TCustomAutoCapture&) = delete;
    TCustomAutoCapture& operator=(const TCustomAutoCapture&) = delete;

    // A capture object of class T on the file. Raises EZeError "Die Datei "<name>" wurde nicht
    // gefunden." for a missing file, and the cloud client's error when the cloud analysis (with
    // acrAzure, address and key given) fails; no object results then. A failed extraction leaves
    // the text empty. With `prepared` its text stands for the extraction (no text when that
    // failed), and its invoice XML is read into the invoice object.
    template <class T>
    static std::unique_ptr<T> CreateWithFile(TArchiveDB* openedArchive, TContactDB* openedContactDB,
                                             const QString& fileName, TAutoCaptureRecognizers recognizers,
                                             const QString& azureUrl, const QString& azureKey, bool showResults,
                                             int maxBytes, const TCapturePreparedSource* prepared = nullptr)
    {
        std::unique_ptr<T> capture(new T());
        capture->loadFile(openedArchive, openedContactDB, fileName, recognizers, azureUrl, azureKey, showResults,
                          maxBytes, prepared);
        return capture;
    }

    // A capture object of class T on the text, with acrInternal alone, no file, no invoice
    // and no cloud result.
    template <class T>
    static std::unique_ptr<T> CreateWithText(TArchiveDB* openedArchive, TContactDB* openedContactDB,
                                             const QString& text)
    {
        std::unique_ptr<T> capture(new T());
        capture->loadText(openedArchive, openedContactDB, text);
        return capture;
    }

    const QString& DocumentText() const { return FDocumentText; }
    // The distinct index words of the text, each followed by ".", the whole starting with ".".
    const QString& FtiKeyWords() const { return FFtiKeyWords; }
    const TAutoCaptureFileRec& CurrFile() const { return FCurrFile; }
    TAutoCaptureRecognizers Recognizers() const { return FRecognizers; }

    // The day the date search takes as today (the current date unless set; tests fix it).
    QDate Today() const;
    void SetToday(const QDate& today) { m_today = today; }

protected:
    TCustomAutoCapture();

    // The normalised text of the recognition phrases, made on first use.
    const QString& DocumentTextLowerNospace();
    TZugferdDocument* zugferdDocument() const { return FZugferdDocument.get(); }
    const QStringList* azureResults() const { return FAzureResults.get(); }

    TArchiveDB* FOpenedArchive = nullptr;
    TContactDB* FOpenedContactDB = nullptr;

private:
    void loadFile(TArchiveDB* openedArchive, TContactDB* openedContactDB, const QString& fileName,
                  TAutoCaptureRecognizers recognizers, const QString& azureUrl, const QString& azureKey,
                  bool showResults, int maxBytes, const TCapturePreparedSource* prepared);
    void loadText(TArchiveDB* openedArchive, TContactDB* openedContactDB, const QString& text);
    void setDocumentText(const QString& text);
    void RunCloudAnalysis();

    QString FDocumentTextLowerNospace;
    bool m_lowerNospaceMade = false;
    QString FDocumentText;
    QString FFtiKeyWords;
    TAutoCaptureFileRec FCurrFile;
    TAutoCaptureRecognizers FRecognizers;
    std::unique_ptr<TZugferdDocument> FZugferdDocument;
    QString FAzureUrl;
    QString FAzureKey;
    std::unique_ptr<QStringList> FAzureResults;
    bool FShowResults = false;
    QDate m_today;
};

// The capture of an archive document's fields.
class TAutoCaptureDocument : public TCustomAutoCapture {
public:
    TAutoCaptureDocument() = default;

    // The invoice object; null without acrZugferd or for a file that cannot carry one.
    TZugferdDocument* ZugferdDocument() const { return zugferdDocument(); }
    // The flattened cloud result; null without acrAzure.
    const QStringList* AzureResults() const { return azureResults(); }

    // Runs CaptDefault into `results` on the current capture object when it describes the same
    // unchanged file, else on a capture object of its own made for the file (freed afterwards).
    // The current object is never freed here. Raises as CreateWithFile and CaptDefault.
    static void AutoCaptureFile(TArchiveDB* openedArchive, TContactDB* openedContactDB, const QString& fileName,
                                QStringList& results, TAutoCaptureRecognizers recognizers);

    // The default capture: receipt date, recognition phrases, contact, cloud values, invoice
    // values and the year's project item, with the script events after each. Adds to and
    // replaces lines of `results`, never deletes one.
    void CaptDefault(QStringList& results) override;

    // The pick-list items of the archive's recognition phrases. Database errors pass on.
    void CaptRecognizeListItems(QStringList& fieldValues);
    // The contact of the contact database's phrases; null without one. Database errors pass on.
    QUuid CaptRecognizeContact();
    // The invoice values; errors keep the values already written.
    void CaptRecognizeZugferd(QStringList& fieldValues);
    // The cloud analysis' invoice date; errors leave the results unchanged.
    void CaptRecognizeAzureAI(QStringList& results);

    // The date search between the 1-based positions. `resultOpt`: "Default", "Auto" or empty,
    // "Latest", "Earliest" (without case), any other: the first candidate. `masks`: "1" to "4"
    // the number masks, "5" the month names, "c" commas as separators. Every candidate's date
    // goes to `foundDates` in the short date form when given. Returns an invalid date when none
    // is found (or the chosen text is no date); `foundAtPos` is -1 and `nearText` empty after
    // it. Raises the mask search's errors.
    QDate CaptFindDate(int startPos, int endPos, int& foundAtPos, QString& nearText, const QString& resultOpt,
                       const QString& masks, QStringList* foundDates);
    // Macro_FtiFindMask on the document text.
    QString CaptFindMask(const QString& params, int& foundAtPos, QString& nearText);
    // Macro_FtiGetKeywordValue on the document text.
    QString CaptKeywordValue(const QStringList& cmdTokens);
    // The item of the field's pick list found in `documentText` (the document text when empty);
    // empty when none. `extended` chooses the terms and what is reported (0, 1, 11 to 19).
    QString CaptSelectionListFindItem(const QString& fieldName, TSearchMode searchMode, int extended,
                                      const QString& documentText);
    // The index word of that number (counting from 1); empty below 1 or beyond the last.
    QString CaptFtiWord(int wordNumber) const;
    // The first word of the "."-separated list found as a whole index word; empty when none.
    QString CaptFirstCorrespondingWord(const QString& words) const;

private:
    // Raises the named event with the file name and the results; false when a script cancels.
    bool raiseEvent(const QString& eventName, QStringList& results) const;
    QDateTime receiptDate(QStringList& results);
    // Returns whether the project pick list was looked at.
    bool captureProjectItem(const QDate& date, QStringList& results);
};

// The current capture object when it is a document capture; null otherwise.
TAutoCaptureDocument* CurrentAutoCaptureDocument();

// Every "{" and "}" removed from the values of the name=value lines.
void RemoveBracesFromValues(QStringList& lines);

// Installs the capture factory of the import: a TAutoCaptureDocument for every request.
void InstallAutoCaptureDocumentFactory();

}  // namespace zv
