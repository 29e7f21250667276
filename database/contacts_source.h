#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "foundation/files/vcard_reader.h"

namespace zv {

ZV_RESTEXT(rsContactsFolderMissing, "Der Kontaktordner \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsBadInputExpected, "Fehlerhafte Eingabe, \"%s\" erwartet.");

// The user's contact store: a folder of vCard files (".vcf", ".vcard"). Pick lists of the edit
// style "Windows-Kontaktliste" are filled from it. Main thread only.
class TContactManager {
public:
    explicit TContactManager(QString folder) : m_folder(std::move(folder)) {}

    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
};

// The store of the run: the folder "Contacts" in the user's home folder, made on first use.
TContactManager& GetContactManager();

// Points the store of the run at another folder (tests, a differently placed store); empty
// restores the default. Returns the previous folder (empty for the default).
QString SetContactsFolder(const QString& folder);

// Every card of the store: file by file in name order, card by card within a file. Raises
// EZeError "Der Kontaktordner "<folder>" wurde nicht gefunden." for a missing folder and the
// reader's error for a file that cannot be read.
QList<TVCard> ListAllContacts(const TContactManager& manager);

// The contact's text at a property path: PositionCollection/Position[1]/Company (the first part
// of ORG), NameCollection/Name[1]/FamilyName, /GivenName (the first and second parts of N),
// /FormattedName (FN), EMailAddressCollection/EMailAddress[1]/Address (the first EMAIL) and
// ContactIDCollection/ContactID[1]/Value (UID); paths compare without case. Any other path,
// and a property the card lacks, gives an empty text.
QString GetContactPropertyString(const TVCard& contact, const QString& propertyPath);

// Fills `list` with one line per contact of the store after the entry format: the short names
// CompanyName, LastName, FirstName, FullName, Email1Address and EntryID become property paths in
// braces, each "{path}" is replaced by the contact's value, and blanks, commas, full stops and
// semicolons are trimmed from both ends. `sorted` is not used: the store's order is kept. Raises
// EZeError "Windows Contacts: <message>" for a missing store or a "}" without "{" before it;
// the list keeps the lines made so far.
void LoadWindowsContacts(const QString& format, QStringList& list, bool sorted);

// Installs LoadWindowsContacts as the contact source of the pick lists.
void InstallWindowsContactsSource();

}  // namespace zv
