#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QString>
#include <QStringList>

#include "archive/archive_db.h"
#include "capture/import/import_hooks.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "tests/archive/archive_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scoped_env.h"

// Readable failure messages for the texts and lists these tests compare.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zv::test {

// The MD5 of the bytes in upper-case hex, as the archive stores it.
QString md5Hex(const QByteArray& bytes);

// The document properties dialog of the import: records what each showing was given (and the
// record's "name" at that moment) and answers from a queue (1 when it is empty).
class RecordingImportDialog : public TImportDocumentDialog {
public:
    struct Shown {
        TImpSource source;
        QString sourceFile;
        TImpFileOperation offered;
        QString name;
    };

    int ShowForImport(TImportDialogRequest& request) override;
    bool ImportPathIgnorePflichtfeld() const override { return ignoreRequired; }
    void SetImportPathIgnorePflichtfeld(bool ignore) override { ignoreRequired = ignore; }

    std::deque<int> answers;
    // The file operation the user picks; none: the offered one stays.
    std::optional<TImpFileOperation> chosenOperation;
    // Runs while the dialog is open (e.g. "A&lle OK" storing changed fields).
    std::function<void(TImportDialogRequest&)> whileOpen;
    std::vector<Shown> shown;
    bool ignoreRequired = false;
};

// The main window as the import sees it: one line per call, "SelectFocusedRecord(<clear>)
// <query state>" with "einfügen" while a record is being inserted, "BringToFront", and the calls
// of the folder import dialog.
class RecordingImportMainWindow : public TImportMainWindow {
public:
    void SelectFocusedRecord(bool clearSelection) override;
    void BringToFront() override { calls << QStringLiteral("BringToFront"); }
    bool IsActiveForm() const override { return active; }
    bool MainFormReady() const override { return false; }
    // "ActDocExplorer", "Grid <attached|detached>", "SetGridLoadAllRecords(<0|1>,<0|1>)",
    // "PickListChanged(<field>)".
    void ActDocExplorer() override { calls << QStringLiteral("ActDocExplorer"); }
    QString ActOptionsLoadAllRecordsCaption() const override { return QStringLiteral("Datensätze in S&peicher laden"); }
    void SetDocumentGridAttached(bool attached) override;
    void SetGridLoadAllRecords(bool loadAll, bool columnFiltering) override;
    void PickListChanged(TFieldAttr* field) override;

    TArchiveDB* archive = nullptr;
    bool active = true;
    QStringList calls;
};

// An open archive on one engine with the document types "PDF" (file, ".pdf"), "Text" (file,
// ".txt"), "Mail" (e-mail, ".eml"), "Link" (web address) and "Notiz" (note); new documents go to
// the folder "Ablage" named "{Doc:Name}"; the work folder, the user's temporary folder, the trash
// and the user's registry lie in the place. An importer on the archive, the program-wide import
// profiles of the place's common files folder, and recording doubles for the properties dialog,
// the main window, the macro language, the event scripts (event scripting allowed) and the info
// log are installed for the fixture's life.
class ImportPlace {
public:
    explicit ImportPlace(Engine engine = Engine::SQLite);
    ~ImportPlace();
    ImportPlace(const ImportPlace&) = delete;
    ImportPlace& operator=(const ImportPlace&) = delete;

    bool ready() const { return m_ready; }
    // Creates the file below the place's folder "Quelle" (folders made) and returns its path.
    QString sourceFile(const QString& relative, const QByteArray& bytes = "Inhalt");
    // The place's folder of new documents, with trailing "/".
    QString documentFolder() const;
    // The work folder, with trailing "/".
    QString workFolder() const;
    // An import profile (manual, only new files, copying, no default fields, no recognizers) for
    // the folder below the place, added to the program-wide list.
    TImportProfile& addProfile(const QString& name, const QString& relativeFolder);

    // Queues the file as a dropped file and runs the importer with the modes.
    int importFile(const QString& fileName, TImpOptionMode showDlgMode = iomItem,
        TImpOptionMode onlyNewFilesMode = iomItem, const QStringList* fieldValues = nullptr);

    // The docids of "document", ascending.
    QList<int> documents();
    // A column of the stored document as text; "<kein Datensatz>" without one.
    QString stored(int docID, const QString& column);
    QDateTime storedDate(int docID, const QString& column);
    // The history entries of the document: "<type>|<protocol>|<hash>", sorted.
    QStringList history(int docID);

    ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
    std::unique_ptr<TImporter> importer;
    RecordingImportDialog dialog;
    RecordingImportMainWindow mainWindow;
    // Every macro text the import had expanded, followed by " [Quelle da]" or " [Quelle weg]"
    // when watchedSource is set, telling whether that file existed then. A macro holding
    // "{Ziel belegen}" writes "belegt" into the current document's file, as another program
    // would; one holding "{Fehler}" raises.
    QStringList macros;
    QString watchedSource;
    // Every script event raised: "<name>(<arguments, field lists as their lines joined by ;>)".
    QStringList events;
    // Script events whose function returns false: "<name>" always, "<name>:<first argument>" for
    // that argument.
    QStringList refusingEvents;
    QStringList infoLines;

private:
    RestoreInstallPoints m_points { "MacroLineExpander", "EventScriptCaller", "InfoLogLineHook",
        "MacroSource", "ImportProfiles", "ImportMainWindow", "ImportDocumentDialog", "ImportDriveTypeProbe",
        "ImportChoiceMenuHandler", "ImportSoundPlayer", "AutoCaptureFactory" };
    ScopedEnv m_dataHome;
    ScopedEnv m_configHome;
    bool m_ready = false;
};

} // namespace zv::test
