#pragma once

// The report dialog: output to a printer or a PDF file, the index fields printed and their
// order, the sections added per document and the page options; OK builds the report
// (TReportBuilder). The choices are kept per user ("FormReport.ini", or the terminal-server
// file) and in option sets (".repini").
//
// Thread rule: main thread only.

#include <QDialog>

#include "foundation/res_text.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zv {

class TArchiveDB;
class TCachedDocuments;
struct TReportSettings;

ZV_RESTEXT(rsReportTabGeneral, "A&llgemein");
ZV_RESTEXT(rsReportTabFields, "&Felder");
ZV_RESTEXT(rsReportTabOptions, "O&ptionen");
ZV_RESTEXT(rsReportPrint, "Drucken");
ZV_RESTEXT(rsReportPrinter, "Drucker");
ZV_RESTEXT(rsReportPrinterSetup, "Drucker-&Eigenschaften");
ZV_RESTEXT(rsReportPrinterSetupHint, "Druckereinstellungen ändern");
ZV_RESTEXT(rsReportToFile, "Als PDF-Datei speichern");
ZV_RESTEXT(rsReportFileName, "Dateiname");
ZV_RESTEXT(rsReportOpenFile, "Datei öffnen");
ZV_RESTEXT(rsReportFieldItem, "%0:s (%1:s)");
ZV_RESTEXT(rsReportFieldsHint, "Zum Sortieren bitte die Felder mit der Maus verschieben");
ZV_RESTEXT(rsReportFieldsPanel, "  Markieren Sie bitte die Felder, die im Report berücksichtigt werden sollen:");
ZV_RESTEXT(rsReportPrintError, "Der Report konnte nicht auf dem Drucker \"%s\" ausgegeben werden.");
ZV_RESTEXT(rsReportPrintEmpty, "&Leere Felder im Report berücksichtigen");
ZV_RESTEXT(rsReportIncluded, "&Ausgeben");
ZV_RESTEXT(rsReportIncludedItems, "Dokument;Bild;Versionen;Aufgaben;Protokoll");
ZV_RESTEXT(rsReportImgFormat, "Grafi&kformat");
ZV_RESTEXT(rsReportResolution, "A&uflösung");
ZV_RESTEXT(rsReportImgSize, "G&röße");
ZV_RESTEXT(rsReportImgSizeHint, "Größe der Dokumentenvorschau im Ausdruck");
ZV_RESTEXT(rsReportImgSizeAuto, "Automatisch");
ZV_RESTEXT(rsReportBorder, "&Vorschau umrahmen");
ZV_RESTEXT(rsReportRotate, "Ausrichtung &korrigieren");
ZV_RESTEXT(rsReportRotateHint, "Bitte markieren, falls einige Bilder um 180° gedreht sind");
ZV_RESTEXT(rsReportPagePerDoc, "Seiten&umbruch nach jedem Dokument");
ZV_RESTEXT(rsReportPagePerDocHint, "Jedes Dokument auf einer eigenen Seite ausgeben");
ZV_RESTEXT(rsReportHeadline, "&Überschrift");
ZV_RESTEXT(rsReportHeadlineDefault, "Dokumentbeschreibung");
ZV_RESTEXT(rsReportLogo, "Lo&go");
ZV_RESTEXT(rsReportFontSize, "Schrif&tgröße");
ZV_RESTEXT(rsReportLeftValuePos, "Feldnamen-&Breite [mm]");
ZV_RESTEXT(rsReportLeftValuePosHint, "Linke Position der Spalte mit den Feldwerten");
ZV_RESTEXT(rsReportLoad, "&Laden");
ZV_RESTEXT(rsReportLoadHint, "Einstellungen laden");
ZV_RESTEXT(rsReportSave, "&Speichern");
ZV_RESTEXT(rsReportSaveHint, "Einstellungen speichern");
ZV_RESTEXT(rsReportOptionsHeading, "Optionen");
ZV_RESTEXT(rsReportOk, "&OK");
ZV_RESTEXT(rsReportOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsReportCancel, "&Abbrechen");
ZV_RESTEXT(rsReportCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsReportHelp, "&Hilfe");
ZV_RESTEXT(rsReportHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsReportSaveDlgTitle, "Speichern");
ZV_RESTEXT(rsReportPdfFilter, "Adobe Acrobat (*.pdf)|*.pdf");
ZV_RESTEXT(rsReportChoose, "%s wählen");
ZV_RESTEXT(rsReportGraphic, "Grafik");
ZV_RESTEXT(rsReportBmpFilter, "Bitmap (*.bmp)|*.bmp");
ZV_RESTEXT(rsReportOptionFilter, "%0:s (*%1:s)|*%1:s");
ZV_RESTEXT(rsReportOptionSets, "Einstellungen");

inline constexpr int kReportHelpContext = 25000;
inline constexpr char kReportLogoFile[] = "reportlogo.bmp";
inline constexpr char kReportOptionExt[] = ".repini";

class TFormReport : public QDialog {
    Q_OBJECT
public:
    // The archive gives the field definitions (the central data module's archive when null).
    explicit TFormReport(QWidget* parent = nullptr, TArchiveDB* archive = nullptr);
    // Saves the options to the store they were read from.
    ~TFormReport() override;

    const TCachedDocuments* FDocList = nullptr;

    void LoadOptions(const QString& fileName);
    void SaveOptions(const QString& fileName);
    void LocalizeControls();
    void PropertyChange();
    void CoboxIncludedPropertiesChange();
    // Moves the selected field items to the target index (the number of items: to the end).
    void ListboxFieldsDragDrop(int targetIndex);
    void BtnOkClick();
    void BtnCancelClick();
    void BtnPrinterSetupClick();
    // Builds the report and sends it out; false when cancelled or abandoned.
    bool CreateReport();

    // "IncludedRange": bit n = item n of CoboxIncluded checked.
    int IncludedValue() const;
    void SetIncludedValue(int bits);
    // The builder's settings from the controls.
    TReportSettings ReportSettings() const;
    // The per-user store: the terminal-server file, else the form's settings file.
    QString OptionStoreFileName() const;

    bool FCreatingReport = false;
    bool FCanceled = false;
    QString FOptionFileName;
    // The print dialog's choices: page range (0, 0 for all pages) and copies.
    int PrintFromPage = 0;
    int PrintToPage = 0;
    int PrintCopies = 1;

    QTabWidget* PageControl = nullptr;
    QRadioButton* RadioBtnPrint = nullptr;
    QLabel* LabelPrinter = nullptr;
    QComboBox* CoboxPrinter = nullptr;
    QPushButton* BtnPrinterSetup = nullptr;
    QRadioButton* RadioBtnFile = nullptr;
    QLabel* LabelFileName = nullptr;
    QLineEdit* EditPdfFile = nullptr;
    QPushButton* BtnPdfFile = nullptr;
    QCheckBox* CBOpenFile = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QListWidget* ListboxFields = nullptr;
    QCheckBox* CBPrintEmptyFields = nullptr;
    QComboBox* CoboxIncluded = nullptr;
    QComboBox* CoboxImgFormat = nullptr;
    QComboBox* CoboxImgResolution = nullptr;
    QComboBox* CoboxImgSize = nullptr;
    QCheckBox* CBPreviewBorder = nullptr;
    QCheckBox* CBRotateThumbnail = nullptr;
    QCheckBox* CBNewPagePerDoc = nullptr;
    QLineEdit* EditHeadline = nullptr;
    QLineEdit* EditLogo = nullptr;
    QLineEdit* EditFontSize = nullptr;
    QLineEdit* EditLeftValuePos = nullptr;
    QPushButton* BtnLoadOptions = nullptr;
    QPushButton* BtnSaveOptions = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QList<QWidget*> imageControls() const;

    TArchiveDB* m_archive = nullptr;
    QString m_storeFileName;
    bool m_firstShow = true;
};

// Shows the dialog for the documents; the PDF file name when it closed with OK and file output,
// else empty.
QString ShowReportDialog(const TCachedDocuments* docList, const QString& caption, QWidget* parent = nullptr);

}  // namespace zv
