#pragma once

// Outlook, an outside program, driven by late-bound automation on "Outlook.Application" and its
// "MAPI" namespace: default folders, contacts (the source of pick lists), the active explorer's
// selection, and mails created for archive documents and found again by their marker.
//
// This system has no Outlook: the automation factory refuses "Outlook.Application", so
// connecting, and with it every Outlook call of the program, ends in "Outlook ist auf diesem
// System nicht verfügbar." Tests drive the class through a scripted automation object.
//
// Thread rule: main thread only; every call is a synchronous call into Outlook.

#include <memory>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "capture/automation/automation_object.h"

namespace zv {

class TArchiveDB;

// Outlook's numbers of its default folders.
enum TOutlookDefaultFolder : int {
    olFolderDeletedItems = 3,
    olFolderOutbox = 4,
    olFolderSentMail = 5,
    olFolderInbox = 6,
    olFolderCalendar = 9,
    olFolderContacts = 10,
    olFolderJournal = 11,
    olFolderNotes = 12,
    olFolderTasks = 13,
    olFolderDrafts = 16,
};

// The start of the BillingInformation of a mail the program made, followed by the mail's GUID.
inline constexpr char16_t kOutlookMailMarker[] = u"RIR ID=";
// The start of the file name of a document that stands for such a mail, followed by the GUID.
inline constexpr char16_t kOutlookMailFilePrefix[] = u"Outlook.Application:";

// The operations that use the namespace, the explorer or a folder raise "Es besteht keine
// Verbindung zu Outlook." first when the connection is not open (all but ActiveExplorer,
// SelectFolderGetEntryID, OpenEMail and CreateEMail); that check comes before the error handling
// the operation describes.
class TOutlookConnect {
public:
    // Connects (OpenConnection); raises as it does.
    TOutlookConnect();
    // Disconnects (CloseConnection).
    ~TOutlookConnect();
    TOutlookConnect(const TOutlookConnect&) = delete;
    TOutlookConnect& operator=(const TOutlookConnect&) = delete;

    // Makes the application object and its "MAPI" namespace; Active becomes true. When no
    // object can be made, raises "Outlook ist auf diesem System nicht verfügbar." (on this system
    // always); when Outlook gives no namespace, "Verbindung zu Outlook konnte nicht hergestellt
    // werden."; Active stays false.
    void OpenConnection();
    // Releases application object and namespace; Active becomes false.
    void CloseConnection();

    const TAutomationObject& OutlookAppl() const { return m_outlookAppl; }
    const TAutomationObject& NameSpace() const { return m_nameSpace; }
    bool Active() const { return m_active; }

    // The application's active explorer; null when there is none.
    TAutomationObject ActiveExplorer();
    // The active explorer's command bars.
    TAutomationObject CommandBars();
    // The default folders. Automation errors pass on, except for ContactFolder, which raises
    // "Outlook-Kontaktliste konnte nicht geöffnet werden." on any failure.
    TAutomationObject DeletedFolder() { return DefaultFolder(olFolderDeletedItems); }
    TAutomationObject OutboxFolder() { return DefaultFolder(olFolderOutbox); }
    TAutomationObject SentMailFolder() { return DefaultFolder(olFolderSentMail); }
    TAutomationObject InboxFolder() { return DefaultFolder(olFolderInbox); }
    TAutomationObject CalendarFolder() { return DefaultFolder(olFolderCalendar); }
    TAutomationObject ContactFolder();
    TAutomationObject JournalFolder() { return DefaultFolder(olFolderJournal); }
    TAutomationObject NotesFolder() { return DefaultFolder(olFolderNotes); }
    TAutomationObject TasksFolder() { return DefaultFolder(olFolderTasks); }
    TAutomationObject DraftsFolder() { return DefaultFolder(olFolderDrafts); }
    TAutomationObject DefaultFolder(int number);

    // Lets the user pick a folder in Outlook's dialog and returns its EntryID. Errors pass on.
    QString SelectFolderGetEntryID();
    // The folder of a designation: empty the contact folder; "#select" (without case) the folder
    // the user picks (in developer mode its Name, FolderPath and EntryID are shown); "#id…"
    // (without case) the folder of the id after the first three characters; "#n" sub-folder n of
    // the contact folder, any other "#…" the contact folder's sub-folder of that whole name; a
    // designation with "\" a path of folder names from the namespace's top (leading "\"
    // dropped); any other the contact folder's sub-folder of that name. Any failure raises
    // "<designation> konnte nicht geöffnet werden.", a carriage return and the failure's message.
    TAutomationObject GetContactSubFolder(const QString& folderName);
    // Item `index` (a number or a name) of the contact folder; any failure raises
    // "Outlook-Kontaktliste konnte nicht geöffnet werden.".
    TAutomationObject Contact(const QVariant& index);
    // The number of contacts; 0 when Outlook fails.
    int ContactCount();
    // Replaces the list by an empty line and one line per contact of the folder (the sub-folder
    // when one is named): with an empty format or exactly "CompanyName, FirstName LastName" the
    // company, ", ", first name, a blank and last name; otherwise the format with each contact
    // property name (CompanyName, LastName, FirstName, FullName, CustomerID, Email1Address,
    // EntryID, OrganizationalIDNumber, ComputerNetworkName, matched without case) replaced by
    // the contact's value. Blanks, control characters, ",", "." and ":" are trimmed at both
    // ends; empty lines are left out; with sort the lines after the empty one are sorted. A
    // value that cannot be read is empty; other failures raise.
    void ContactList(QStringList& list, const QString& returnFmt, bool sort, const QString& subFolderName);
    // Shows contact `index`; any failure raises "Cannot display contact".
    void ShowContact(const QVariant& index);
    // Item `index` (from 1) of the active explorer's selection; raises "Kein Eintrag markiert"
    // when nothing is selected, there is no explorer or the item cannot be had.
    TAutomationObject GetSelection(int index);
    // The number of selected items; 0 when Outlook fails.
    int GetSelectionCount();
    // A new, unsaved contact; any failure raises "Kontakt konnte nicht erzeugt werden".
    TAutomationObject CreateContact();
    // Deletes the contact; any failure raises "Eintrag konnte nicht gelöscht werden.".
    void DeleteContact(const TAutomationObject& contact);
    // The first contact that matches the Outlook filter expression; null for no match. A failing
    // call raises "Eintrag wurde nicht gefunden.".
    TAutomationObject FindContact(const QString& filter);

    // Shows the mail of the archive's current document (its file name is kOutlookMailFilePrefix
    // and the mail's GUID), looked up in the sent items, then in the outbox; when it is in
    // neither, the error message "Die Mail wurde in Outlook nicht gefunden." is shown.
    void OpenEMail(TArchiveDB& docArchive);
    // Creates a mail (from the template file when it exists) with recipient, subject, body and
    // the attachments that name existing files, marks it with kOutlookMailMarker and a new GUID,
    // saves it and shows it modally. When the mail is then found in the outbox or the sent
    // items, the current document gets the file name kOutlookMailFilePrefix + GUID (for a file
    // name beginning with "Outlook.Application") or the mail is saved as message file under
    // fileName; "mailfrom", "mailto", "name" and "notes" take sender, recipients, subject and
    // body where the query has them and they differ, "mailattachico" "T" when the mail has
    // attachments; then the document query is posted. Nothing is stored when the mail is not
    // found. docID is not needed.
    void CreateEMail(const QString& fileName, const QString& templateFile, const QString& to, const QString& subject,
                     const QString& body, int docID, const QStringList* attach, TArchiveDB& docArchive);

private:
    void checkActive() const;
    // The first item of the default folder whose BillingInformation marks the GUID (the marker
    // as written, the GUID without case); null when none does.
    TAutomationObject findMarkedItem(int folderNumber, const QString& guid);

    TAutomationObject m_outlookAppl;
    TAutomationObject m_nameSpace;
    bool m_active = false;
};

// The program-wide connection, made (and connected) on first use; when making it fails, the
// error reaches the caller and the next call tries again. Freed at program end.
TOutlookConnect& OutlookConnect();
// The program-wide connection when it exists; null before the first successful use.
TOutlookConnect* ExistingOutlookConnect();
// Frees the program-wide connection and puts `connect` in its place (null: none until the next
// use).
void SetOutlookConnect(std::unique_ptr<TOutlookConnect> connect);

}  // namespace zv
