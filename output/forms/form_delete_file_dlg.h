#pragma once

// The confirmation of deleting documents or a document version: moving them to the trash or
// deleting them for good, and whether their files go from the disk too. It decides nothing:
// the caller passes what is allowed and reads the choice after a Yes. One instance lives for the
// whole run, so its two check boxes keep their state from one confirmation to the next.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QPixmap>
#include <QString>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zv {

ZV_RESTEXT(rsDelConfirmCaption, "Bestätigen");
ZV_RESTEXT(rsDelDelete, "%s löschen");
ZV_RESTEXT(rsDelFile, "Datei");
ZV_RESTEXT(rsDelFiles, "Dateien");
ZV_RESTEXT(rsDelFileOrFiles, "Datei(en)");
ZV_RESTEXT(rsDelDocument, "Dokument");
ZV_RESTEXT(rsDelDocuments, "Dokumente");
ZV_RESTEXT(rsDelDocumentOrDocuments, "Dokument(e)");
ZV_RESTEXT(rsDelPermanently, "Endgültig löschen");
ZV_RESTEXT(rsDelPermanentlyHint, "Können dann nicht mehr wiederhergestellt werden");
ZV_RESTEXT(rsDelFilesHint, "Auch die Dateien vom Datenträger löschen");
ZV_RESTEXT(rsDelYes, "&Löschen");
ZV_RESTEXT(rsDelNo, "&Nicht löschen");
ZV_RESTEXT(rsDelNoHint, "Dokumente nicht löschen");
ZV_RESTEXT(rsDelHelp, "&Hilfe");
ZV_RESTEXT(rsDelHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsDelTrashOne, "Möchten Sie dieses Dokument in den Papierkorb verschieben?");
ZV_RESTEXT(rsDelTrashSeveral, "Möchten Sie diese %d Dokumente in den Papierkorb verschieben?");
ZV_RESTEXT(rsDelCount, "%d Dokumente");
ZV_RESTEXT(rsDelPermanentOne, "Möchten Sie dieses Dokument unwiderruflich löschen?");
ZV_RESTEXT(rsDelPermanentSeveral, "Möchten Sie diese %d Dokumente unwiderruflich löschen?");

// The dialog (its name beside the main window's interface of it, which the program's start-up
// answers with this form).
class TFormDeleteFileDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormDeleteFileDialog(QWidget* parent = nullptr);
    // Stores the form's position in its settings file.
    ~TFormDeleteFileDialog() override;

    // Asks for one document and returns the modal result: mrYes only when "&Löschen" was
    // pressed, mrNo for every other way of closing. The file box is enabled only when the file
    // exists and permanent deletion is allowed.
    int Execute(const QString& docName, const QString& fileName, TZeMainDatasource source, bool canUseTrash,
                bool allowDeletePermanently, const QPixmap* picture);
    // Asks for several documents; as above. A count below 1 raises the internal error of
    // SetLabel before the dialog shows.
    int Execute(int docCount, TZeMainDatasource source, bool canUseTrash, bool allowDeletePermanently);

    // What Execute sets before it shows the dialog; for tests that show it themselves.
    void PrepareSingle(const QString& docName, const QString& fileName, TZeMainDatasource source, bool canUseTrash,
                       bool allowDeletePermanently, const QPixmap* picture);
    void PrepareSeveral(int docCount, TZeMainDatasource source, bool canUseTrash, bool allowDeletePermanently);

    // The documents go to the trash: always without permission to delete permanently, never
    // where the trash cannot be used, else unless "Endgültig löschen" is checked.
    bool UseTrash() const;
    // The files are deleted too: permanent deletion was allowed at the showing, the box is
    // checked, and the documents do not go to the trash.
    bool DeleteFiles() const;

    // The question, description, warning image and check boxes after the current choice.
    // Raises "Interner Fehler. (TFormDeleteFileDlg.SetLabel)" for a count below 1.
    void SetLabel();

    // The picture number the warning image shows (12 the trash, 98 permanent deletion).
    int WarningImageIndex() const { return FWarningImage; }
    TZeMainDatasource Source() const { return FSource; }

    QLabel* LabelMessage = nullptr;
    QLabel* LabelDocDescription = nullptr;
    QCheckBox* CBDeletePermanently = nullptr;
    QCheckBox* CBDeleteFiles = nullptr;
    QPushButton* BtnYes = nullptr;
    QPushButton* BtnNo = nullptr;
    QPushButton* BtnHelp = nullptr;
    QLabel* ImageDocIcon = nullptr;
    QLabel* ImageWarning = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    int run();
    // The description of one document: its name, and under it the file's path shortened to the
    // label's width while FFilePathShown.
    void ShowDocDescription();

    bool FFirstShow = true;
    int FSelectedCount = 0;
    QString FDocName;
    QString FFileName;
    TZeMainDatasource FSource = zedsNone;
    bool FCanUseTrash = false;
    bool FAllowDeletePermanently = false;
    bool FAllowDeleteFile = false;
    bool FFilePathShown = false;
    int FWarningImage = -1;
    bool FYesPressed = false;
};

}  // namespace zv
