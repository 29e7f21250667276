#pragma once

// What the database properties dialog shows and saves, without widgets: per database (archive,
// application database, contact database) the connection parameters of its access file, the
// login prompt, the message shown on opening, and whether the tab has unsaved changes.
//
// Thread rule: main thread only.

#include <array>
#include <functional>

#include <QString>
#include <QStringList>

namespace zv {

class TCustomZeDatabase;

// For an access file (".zecs", ".aplcs", ".crmcs") the name=value lines of its section
// "ConnectionParams" with the password deciphered; for any other file an empty list.
void LoadConDefParams(const QString& databaseFileName, QStringList& list);

// The connection row's text: the entries joined with ";", the value of every parameter whose
// name holds "password" (any case) shown as "******".
QString ConnectionRowText(const QStringList& params);

// One tab of the dialog.
struct TDbPropsTab {
    TCustomZeDatabase* database = nullptr;  // not owned; null: no such database
    bool modified = false;
    bool loginPrompt = false;
    QString onOpenMsg;
    QStringList conDefParams;
    bool reload = false;
    // The values above were read from the open database at the last showing. Only such a tab
    // is edited and saved: a tab whose database is closed, or whose values could not be read,
    // would write values it never read over the stored ones.
    bool loaded = false;

    bool Connected() const;
    // The database is opened through an access file.
    bool UsesAccessFile() const;
};

class TDbProps {
public:
    enum { DocTab = 0, ApplTab = 1, ContactTab = 2 };

    // The three databases (any may be null).
    TDbProps(TCustomZeDatabase* archive, TCustomZeDatabase* applDatabase, TCustomZeDatabase* contactDB);

    // Reads login flag, message and parameters of every connected database (what showing the
    // dialog does), each tab on its own: a tab whose values cannot be read stays unloaded, and
    // onError is called for it from inside the handler of what reading raised.
    void Load(const std::function<void()>& onError);

    // The tab; raises EZeError "Kein Eintrag markiert" for an index other than 0..2.
    TDbPropsTab& Tab(int index);
    bool Modified(int index) const;
    bool AnyModified() const;

    // Saves every modified, loaded tab in the order archive, application, contact database: its reload
    // flag set, the access file written (for a server database), the message written to the
    // option table, the modified flag cleared. An error stops there and passes on; the tab that
    // failed and those after it stay modified.
    void SaveChanges();

private:
    std::array<TDbPropsTab, 3> m_tabs;
};

}  // namespace zv
