#pragma once

// Versions of the archive's current document: a row of the archive's version query ("docvers")
// with its own file, a copy of the document's file or a file brought in from outside.
// TFormDocVers holds the state of one version edit: CreateDocumentVersion appends a version,
// the check-box states and OK run on that state, which the modal dialog "Dokumentversion" shows
// and edits.
//
// Thread rule: main thread only.

#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsDocVersAsNewVersWithFile, "CreateDocumentVersion: AsNewVers with CreateFromFileName");
ZV_RESTEXT(rsDocVersFileNotFound, "Die Dokumentdatei \"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsDocVersCannotArchive, "Es kann keine Dokumentversion archiviert werden.");
ZV_RESTEXT(rsDocVersDocChanged, "Der Dokumentdatensatz wurde zwischenzeitlich gewechselt.");
ZV_RESTEXT(rsDocVersVersion, "Version");
ZV_RESTEXT(rsDocVersDocumentVersion, "Dokumentversion");
ZV_RESTEXT(rsDocVersRecordEdited, "Datensatz bearbeitet");
ZV_RESTEXT(rsDocVersCreated, "Dokumentversion %0:s erstellt, Datei: %1:s");
ZV_RESTEXT(rsDocVersInvalidEditMode, "TFormDocVers.FormShow: invalid EditMode");
ZV_RESTEXT(rsDocVersOldCaption, "Bezeichnung der alten Dokumentversion");
ZV_RESTEXT(rsDocVersMoveQuestion,
           "Soll die Dokumentdatei\r\"%0:s\"\rnach\r\"%1:s\"\rverschoben werden?\r(Die Änderungen werden dann sofort "
           "gespeichert)");
ZV_RESTEXT(rsDocVersMoveFailed, "\"%0:s\" konnte nicht nach \"%1:s\" verschoben werden.");

class TFormDocVers {
public:
    explicit TFormDocVers(TArchiveDB& archive);

    // Appends a version of the archive's current document (from its own file, or from the
    // outside file createFromFileName) and stores it; true when the row was stored and, for a
    // document whose file exists, the version file exists. asNewVers keeps the document's old
    // file as the version (no outside file allowed). Without showDlg nothing is shown unless
    // the document's file is missing or the outside file's type is unregistered; a failed store
    // returns false without a message. The row is cancelled whenever the call does not end
    // stored.
    static bool CreateDocumentVersion(TArchiveDB& archive, const QString& createFromFileName, bool asNewVers,
                                      const QString& name, bool showDlg, bool readOnly, bool compress,
                                      const QString& notes);

    // Edits the version query's current row in the dialog; true when it was left with OK. The
    // row is cancelled on every other way out.
    static bool EditCurrDocumentVersion(TArchiveDB& archive);

    // Sets up the check boxes for the mode (the information line about an imported file too).
    // Raises "TFormDocVers.FormShow: invalid EditMode" for a mode other than insert and edit.
    void InitVersionForm();
    // The row's file name; for the automatic marker the archive's default name for a version.
    QString VersionTargetFileName();
    // OK: checks that the current document is still the one edited, fills an empty description
    // and stores the row (with the file in insert mode); then the file's compression and
    // read-only attribute follow the boxes. okResult tells whether it ended with OK.
    void BtnOkClick();
    // Writes the version file when it does not exist yet and posts the row with its protocol
    // entry; false when the file could not be written (shown when showErrors is set). When the
    // post fails, the written file is taken back (moved back or removed) before the error passes on.
    bool StoreVersionFile();
    // The file button: a file version's file chosen (when the archive lets the user change file
    // names, else the message that renaming is locked), a web link's address edited.
    void DBEditFileName1PropertiesButtonClick();
    // The save dialog for the version's file name. In insert mode it names the file the new
    // version is written to; an existing file is refused with a message. In edit mode a new
    // name for an existing file offers to move the file (kept read-only when it was; moved back
    // when the row cannot be stored); the row keeps its old name whenever no file exists under
    // the new one.
    void ChooseVersionFile();
    // The main window's web-address dialog edits the row's address.
    void EditVersionUrl();

    TDBEditMode EditMode = demInsert;
    QString ImportSourceFile;
    bool showErrors = true;
    bool defaultReadonly = true;
    bool defaultCompress = false;
    int currDocIDOnFormShow = 0;
    bool okResult = false;

    // What the dialog's boxes and information line show.
    bool readOnlyEnabled = false;
    bool readOnlyChecked = false;
    bool compressEnabled = false;
    bool compressChecked = false;
    bool infoVisible = false;
    QString infoText;
    QString infoHint;
    bool createDateEditable = false;
    QString nameCaption;
    bool nameCaptionBold = false;

private:
    // Shows the modal dialog over the row; true when it closed with OK.
    bool showDialog();
    // ChooseVersionFile's dialog, question and move; oldName is the row's name before.
    void chooseAndMoveVersionFile(const QString& oldName);

    TArchiveDB& m_archive;
};

}  // namespace zv
