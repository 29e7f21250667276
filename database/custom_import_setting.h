#pragma once

#include <QString>

#include "database/custom_create_doc_setting.h"
#include "foundation/ixa_types.h"

namespace zv {

class TCustomIniFile;

// How a stack of pages is split into documents; stored by ordinal.
enum TStackScan {
    stscNone,       // the whole stack is one document
    stscPageCount,  // a new document every PageCount pages
    stscBarcode,    // at separator pages carrying the barcode named in Barcode
    stscManually,   // where the user marks it, offered from PageCount pages on
    stscMacro,      // where Macro, evaluated on a page, gives MacroRes
};

// How a profile splits a page stack.
struct TStackScanSettings {
    TStackScan Mode = stscNone;
    // Pages per document (stscPageCount), or the least number of pages for manual splitting.
    int PageCount = 0;
    // "type name,barcode text[,resolution]": the separator barcode, its type by the names of
    // BarcodeTypeFromStr; the optional third item is the resolution PDF pages are rendered at.
    QString Barcode;
    // Scanned stacks: drop a separator page (true) or keep it as the last page of the document it
    // ends. Splitting a PDF file always drops them.
    bool DelBarcodePage = true;
    // The macro evaluated per page, and the result at which the stack is split (stscMacro).
    QString Macro;
    QString MacroRes;

    // Whether the stack is split at all.
    bool HasActiveStackMode() const { return Mode != stscNone; }
};

// The settings that import and scan profiles share: on top of the document-creation core, who
// and where the profile applies (users, computer, archive), how a stack is split, which
// automatic field-capture recognizers run, the cloud recognition service's address and key, and
// whether capture results are shown. Every profile section of import.ini and scan.ini holds
// these keys beside the keys of the derived profile.
class TCustomImportSetting : public TCustomCreateDocSetting {
public:
    TCustomImportSetting() = default;

    TStackScanSettings StackScan;

    // Recognizers that automatic field capture runs; acrInternal alone for a new setting.
    TAutoCaptureRecognizers AutoCaptureRecs() const { return m_autoCaptureRecs; }
    void SetAutoCaptureRecs(TAutoCaptureRecognizers recs) { m_autoCaptureRecs = recs; }
    // Address of the cloud recognition service's analysis endpoint, and the key sent to it.
    const QString& AzureApiUrl() const { return m_azureApiUrl; }
    void SetAzureApiUrl(const QString& url) { m_azureApiUrl = url; }
    const QString& AzureApiKey() const { return m_azureApiKey; }
    void SetAzureApiKey(const QString& key) { m_azureApiKey = key; }
    // Visibility setting: empty everyone, "(Nobody)" nobody, "(zeAdmin)" administrator mode,
    // otherwise a comma list of account and group names.
    const QString& Users() const { return m_users; }
    void SetUsers(const QString& users) { m_users = users; }
    // The one computer the profile belongs to; empty for every computer.
    const QString& Computer() const { return m_computer; }
    void SetComputer(const QString& computer) { m_computer = computer; }
    // File name (without folder) of the one archive the profile belongs to; empty for every one.
    const QString& Archive() const { return m_archive; }
    void SetArchive(const QString& archive) { m_archive = archive; }
    // Show the results of automatic field capture.
    bool AutoCaptShowResults() const { return m_autoCaptShowResults; }
    void SetAutoCaptShowResults(bool show) { m_autoCaptShowResults = show; }

    // Whether a profile with these settings applies here: `forComputer`, when set, must be this
    // computer's name (SameTextLocale); `forUsers` is a visibility setting; with `checkArchive`,
    // a set `forArchive` must equal the file-name part of `openedArchive` without case (no open
    // archive: false). Lets callers test values read straight from a file. Never fails.
    static bool ShouldBeActive(const QString& forUsers, const QString& forComputer, const QString& forArchive,
                               const QString& openedArchive, bool checkArchive);
    // ShouldBeActive of this profile's Users, Computer and Archive; `openedArchive` is the open
    // archive's database file name (empty when none is open).
    virtual bool IsActive(const QString& openedArchive, bool checkArchive) const;

    // Reads the common keys of the section. Never fails on bad values: missing or unreadable ones
    // give the defaults, older forms are brought up to date, a StackScan outside 0 to 4 reads as
    // stscNone with an error-log line. An enciphered Cloud.Azure.Key that does not decipher reads
    // as empty with an error-log line naming the key and the file, and is kept for WriteToIni.
    void ReadFromIni(const TCustomIniFile& ini, const QString& section);
    // Writes the common keys into the section, the Cloud.Azure.Key enciphered, and replaces its
    // "Field_" keys by DefaultFields; every other key of the section stays. An empty key with an
    // undecipherable one kept from ReadFromIni writes the kept one back. Errors of the INI object
    // reach the caller, who saves the file.
    void WriteToIni(TCustomIniFile& ini, const QString& section) const;

private:
    TAutoCaptureRecognizers m_autoCaptureRecs{acrInternal};
    QString m_azureApiUrl;
    QString m_azureApiKey;
    QString m_azureApiKeyUnreadable;  // the stored form of a key that did not decipher
    QString m_users;
    QString m_computer;
    QString m_archive;
    bool m_autoCaptShowResults = false;
};

}  // namespace zv
