/*
 * Drives the wizard that creates an archive, a synchronous archive, an application database or a
 * contact database. Next checks the page being left, asks m_pages for the following one, shows it
 * and then fills it; a check stops the move through FCancelPageChange. Kind and engine decide
 * which controls are hidden, and that is state too: a tick in a hidden box doesn't count.
 * FConDefParams gathers the connection parameters from the engine page and the optional parameter
 * page. BtnFinishClick passes everything to a TDbNewCreator and takes over its result.
 */
#include "admin/form_db_new.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "admin/db_new_firebird.h"
#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/db_engines.h"
#include "database/dmodul_services.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

// The & marks the mnemonic of a button. Where a caption is quoted inside another text, plain()
// takes it out again.
ZV_RESTEXT(rsDbNewNext, "&Weiter");
ZV_RESTEXT(rsDbNewCancel, "&Abbrechen");
ZV_RESTEXT(rsDbNewHelp, "&Hilfe");
ZV_RESTEXT(rsDbNewFinish, "&Fertigstellen");
// Texts without a mnemonic can get one where the control is made: the constructor turns this one
// into "&Verbindung testen".
ZV_RESTEXT(rsDbNewTest, "Verbindung testen");
ZV_RESTEXT(rsDbNewEncrypt, "Verschlüsseln");
ZV_RESTEXT(rsDbNewFileLabel, "Dateiname");
ZV_RESTEXT(rsDbNewArchiveName, "Archiv-Name");
ZV_RESTEXT(rsDbNewInfoArchive,
           "Erstellt ein neues Dokumentenarchiv. Im Archiv werden die Dateiverknüpfungen, Dokumentattribute und der "
           "Volltextindex gespeichert.");
ZV_RESTEXT(rsDbNewInfoArchiveTemplate, "Die Einstellungen des geöffneten Archivs werden übernommen.");
ZV_RESTEXT(rsDbNewInfoSyncEmpty,
           "Ein Synchronarchiv kann jetzt nicht erstellt werden, weil die aktuelle Suche des geöffneten Archivs leer ist.");
ZV_RESTEXT(rsDbNewInfoAuditor,
           "Einen Teil des geöffneten Archivs für eine Prüfung auslagern. Beispielsweise zur Vorlage an einen Steuer- "
           "oder Wirtschaftsprüfer. Suchen Sie vor dem Aufruf dieser Funktion die gewünschten Dokumente im geöffneten "
           "Archiv.");
ZV_RESTEXT(rsDbNewInfoSync,
           "Erstellt ein synchrones Dokumentenarchiv mit den Dokumenten der aktuellen Suche. Mit diesem Typ können Sie "
           "z.B. ausgewählte Dokumente auf ein Notebook auslagern und später wieder mit dem Netzwerk synchronisieren.");
ZV_RESTEXT(rsDbNewNoArchiveOpen, "Ein synchrones Archiv kann nicht erstellt werden, solange kein Archiv geöffnet ist.");
ZV_RESTEXT(rsDbNewInfoApplDB,
           "Erstellt eine neue Anwendungsdatenbank. In einer Anwendungsdatenbank werden die Einstellungen der "
           "Windows-Anwendungen gespeichert");
ZV_RESTEXT(rsDbNewInfoContactDB, "Erstellt eine neue Kontakt-Datenbank.");
ZV_RESTEXT(rsDbNewSwitchView, "Ansicht wechseln");
ZV_RESTEXT(rsDbNewArchivedView,
           "Synchronisierung ist nicht möglich, weil die Ansicht \"Archivierte Dokumente\" geöffnet ist.");
// CheckTypePage fills %0:s with the caption of the open archive and %1:s with the archive it was
// made from.
ZV_RESTEXT(rsDbNewAlreadySync, "Das geöffnete Archiv \"%0:s\" ist bereits ein Synchronarchiv von \"%1:s\".");
ZV_RESTEXT(rsDbNewAlreadySyncSure, "Sind Sie sicher, dass Sie ein Synchronarchiv zu \"%0:s\" erstellen möchten?");
ZV_RESTEXT(rsDbNewSyncNow, "Ein Synchronarchiv kann jetzt nicht erstellt werden.");
ZV_RESTEXT(rsDbNewSqliteInfo,
           "SQLite-Datenbanken sind insbesondere für den Einzelbenutzer-Zugriff geeignet. Sie können lokal oder im "
           "Netzwerk gespeichert werden. Für gleichzeitige Zugriffe mehrerer Benutzer im Netzwerk verwenden Sie aber "
           "besser Microsoft Access oder einen SQL-Server.");
ZV_RESTEXT(rsDbNewNoDrivers, "Es sind keine Datenbanktreiber erforderlich.");
ZV_RESTEXT(rsDbNewSqliteEncryptInfo,
           "Bei hohen Sicherheitsanforderungen können Sie die Datenbank verschlüsseln. Für den Zugriff ist dann immer "
           "ein Kennwort erforderlich.");
ZV_RESTEXT(rsDbNewConnected, "Verbindung erfolgreich hergestellt.");
ZV_RESTEXT(rsDbNewDiscardChanges, "Änderungen verwerfen?");
// %0:s becomes the caption of the Finish button without its &, %1:s the name of the program.
ZV_RESTEXT(rsDbNewFinishInfo,
           "Klicken Sie auf \"%0:s\", um die neue Datenbank zu erzeugen. Der %1:s erstellt die erforderlichen Tabellen "
           "und Daten.");
ZV_RESTEXT(rsDbNewParamsLabel, "&Datenbank-Verbindungsparameter. ");
ZV_RESTEXT(rsDbNewParamsCare, "Gehen Sie bei Änderungen der Parameter sehr sorgfälltig vor!");
ZV_RESTEXT(rsDbNewUndo, "&Rückgängig");
ZV_RESTEXT(rsDbNewEditParams, "Verbindungsparameter bearbeiten");
ZV_RESTEXT(rsDbNewTransferGuid, "Die neue Datenbank wird die derzeit geöffnete ersetzen.");
ZV_RESTEXT(rsDbNewAudit, "&GoBD-Modus (Revisionssicheres Archiv für Buchungsbelege u. ä.)");
ZV_RESTEXT(rsDbNewDesktopLink, "Desktop-Verknüpfung für das Prüfungsarchiv erstellen");
ZV_RESTEXT(rsDbNewLogin, "Datenbank-L&ogin (falls zusätzliche Berechtigungen nötig)");
ZV_RESTEXT(rsDbNewCopyDataInfo,
           "Markieren Sie diese Option, wenn Sie die Daten der derzeit geöffneten Datenbank in die neue kopieren "
           "möchten.");
ZV_RESTEXT(rsDbNewOSAuth, "&Integrierte Sicherheit verwenden");
ZV_RESTEXT(rsDbNewFullText, "SQL Server-Inde&x aktivieren");

namespace {

// "&Weiter" becomes "Weiter". All & characters go, so a doubled one that stands for a literal & is
// lost too.
QString plain(const QString& caption)
{
    QString text = caption;
    text.remove(u'&');
    return text;
}

// The wrapped driver note of the engine page. A height-for-width row among rows that are
// shown and hidden makes the form layout (Qt 6.4) write past its row data when the
// page is shown again; the note therefore wraps by its own size hint.
class WrappedInfoLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool hasHeightForWidth() const override { return false; }
};

}  // namespace

// The databases may be null or closed, and the dialog doesn't own them. Their state is read here
// once into FDocDBActive, FApplDBActive and FGobdMode, which are not refreshed while the dialog
// lives.
TFormDbNew::TFormDbNew(TArchiveDB* archive, TApplDatabase* applDB, TContactDB* contactDB, QWidget* parent)
    : QDialog(parent), m_archive(archive), m_applDB(applDB), m_contactDB(contactDB)
{
    setObjectName(QStringLiteral("FormDbNew"));
    setWindowTitle(LoadResString(rsDbNewCaption));
    auto* layout = new QVBoxLayout(this);
    // ShowPage uses the page number as the index in this stack, so the pages must be added in the
    // order of the dnp constants: kind, engine, file name, parameters, finish.
    PageControl = new QStackedWidget(this);
    layout->addWidget(PageControl);

    // kind
    auto* main = new QWidget(PageControl);
    auto* mainLayout = new QVBoxLayout(main);
    ListBoxType = new QListWidget(main);
    // kind() returns the row, so this order must match the dnk constants. The tests "k <=
    // dnkSynchronArchive" also rely on the two archive kinds coming first.
    ListBoxType->addItems({LoadResString(rsDbNewKindArchive), LoadResString(rsDbNewKindSynchron),
                           LoadResString(rsDbNewKindApplDB), LoadResString(rsDbNewKindContactDB)});
    LabelDBType = new QLabel(main);
    LabelDBType->setWordWrap(true);
    LabelDBType->setBuddy(ListBoxType);
    LabelHint = new QLabel(main);
    LabelHint->setWordWrap(true);
    mainLayout->addWidget(LabelDBType);
    mainLayout->addWidget(ListBoxType);
    mainLayout->addWidget(LabelHint);
    LinkLabelSampleArchives = new QLabel(QStringLiteral("<a href=\"#\">Beispielarchive</a>"), main);
    mainLayout->addWidget(LinkLabelSampleArchives);
    PageControl->addWidget(main);

    // engine
    auto* driver = new QWidget(PageControl);
    auto* driverLayout = new QFormLayout(driver);
    CoboxDBDriver = new QComboBox(driver);
    CoboxDBDriver->setMaxVisibleItems(ConfigurationOrDefaults().DropDownCount);
    LabelDriverInfo = new WrappedInfoLabel(driver);
    LabelDriverInfo->setWordWrap(true);
    CoboxServerName = new QComboBox(driver);
    CoboxServerName->setEditable(true);
    EditDatabase = new QLineEdit(driver);
    CoboxPort = new QComboBox(driver);
    CoboxPort->setEditable(true);
    CBOSAuthentication = new QCheckBox(LoadResString(rsDbNewOSAuth), driver);
    CBOSAuthentication->setChecked(true);
    CBOSAuthentication->setToolTip(QStringLiteral("Die Windows-Benutzerdaten für das Datenbank-Login verwenden"));
    EditUser = new QLineEdit(driver);
    EditPassword = new QLineEdit(driver);
    EditPassword->setEchoMode(QLineEdit::Password);
    CBEncrypt = new QCheckBox(LoadResString(rsDbNewEncrypt), driver);
    CBEncrypt->setToolTip(QStringLiteral("Archiv mit Kennwort schützen"));
    CBSqlServerFullTextIndex = new QCheckBox(LoadResString(rsDbNewFullText), driver);
    CBSqlServerFullTextIndex->setChecked(true);
    CBSqlServerFullTextIndex->setToolTip(QStringLiteral("Die Volltext-Engine des MS SQL-Servers verwenden"));
    BtnDBTest = new QPushButton(u'&' + LoadResString(rsDbNewTest), driver);
    BtnDBTest->setToolTip(QStringLiteral("Datenbanktreiber und Server-Verbindung testen"));
    const auto label = [driver](const QString& caption, QWidget* buddy, const QString& hint) {
        auto* l = new QLabel(caption, driver);
        l->setBuddy(buddy);
        l->setToolTip(hint);
        return l;
    };
    const QString serverHint = QStringLiteral("Name oder IP ev. mit Instanzname");
    const QString loginHint = QStringLiteral("Datenbank-Anmeldung");
    // Hiding a field in a form layout doesn't hide its label. The labels are therefore kept as
    // members, and UpdateDriverControls hides and shows them together with their fields.
    LabelDBDriver = label(QStringLiteral("&Datenbanktreiber"), CoboxDBDriver, QStringLiteral("Legt das Datenbankformat fest"));
    LabelServerName = label(QStringLiteral("&Server"), CoboxServerName, serverHint);
    LabelDatabase = label(LoadResString(rsDbNewDatabaseLabel), EditDatabase, QStringLiteral("Name der Datenbank auf dem Server"));
    LabelPort = label(QStringLiteral("&Port"), CoboxPort, serverHint);
    LabelUser = label(QStringLiteral("&Benutzer"), EditUser, loginHint);
    LabelPassword = label(QStringLiteral("&Kennwort"), EditPassword, loginHint);
    EditUser->setToolTip(loginHint);
    EditPassword->setToolTip(loginHint);
    driverLayout->addRow(LabelDBDriver, CoboxDBDriver);
    driverLayout->addRow(LabelDriverInfo);
    driverLayout->addRow(LabelServerName, CoboxServerName);
    driverLayout->addRow(LabelDatabase, EditDatabase);
    driverLayout->addRow(LabelPort, CoboxPort);
    driverLayout->addRow(CBOSAuthentication);
    driverLayout->addRow(LabelUser, EditUser);
    driverLayout->addRow(CBEncrypt);
    driverLayout->addRow(LabelPassword, EditPassword);
    driverLayout->addRow(CBSqlServerFullTextIndex);
    driverLayout->addRow(BtnDBTest);
    LinkLabelSupportURL =
        new QLabel(QStringLiteral("<a href=\"#\">Online-Hinweise für den Zugriff auf SQL-Server</a>"), driver);
    driverLayout->addRow(LinkLabelSupportURL);
    PageControl->addWidget(driver);

    // file name
    auto* file = new QWidget(PageControl);
    auto* fileLayout = new QFormLayout(file);
    LabelDbCaption = new QLabel(file);
    EditDbCaption = new QLineEdit(file);
    LabelDbCaption->setBuddy(EditDbCaption);
    LabelDbCaption->setToolTip(QStringLiteral("Bezeichnung"));
    EditDbCaption->setToolTip(QStringLiteral("Bezeichnung"));
    EditDbFile = new QLineEdit(file);
    LabelDbFile = new QLabel(u'&' + LoadResString(rsDbNewFileLabel) + u':', file);
    LabelDbFile->setBuddy(EditDbFile);
    LabelDbFile->setToolTip(LoadResString(rsDbNewFileLabel));
    BtnDbFileBrowse = new QPushButton(QStringLiteral("..."), file);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EditDbFile);
    fileRow->addWidget(BtnDbFileBrowse);
    CBEditParams = new QCheckBox(LoadResString(rsDbNewEditParams), file);
    fileLayout->addRow(LabelDbCaption, EditDbCaption);
    fileLayout->addRow(LabelDbFile, fileRow);
    fileLayout->addRow(CBEditParams);
    PageControl->addWidget(file);

    // parameters
    auto* params = new QWidget(PageControl);
    auto* paramsLayout = new QVBoxLayout(params);
    paramsLayout->addWidget(
        new QLabel(LoadResString(rsDbNewParamsLabel) + u'\n' + LoadResString(rsDbNewParamsCare), params));
    MemoParams = new QPlainTextEdit(params);
    MemoParams->setToolTip(QStringLiteral("Datenbankverbindungsparameter bearbeiten"));
    MemoParams->setLineWrapMode(QPlainTextEdit::NoWrap);
    BtnParamsUndo = new QPushButton(LoadResString(rsDbNewUndo), params);
    BtnParamsUndo->setToolTip(QStringLiteral("Alle Änderungen verwerfen"));
    paramsLayout->addWidget(MemoParams);
    paramsLayout->addWidget(BtnParamsUndo);
    PageControl->addWidget(params);

    // finish
    auto* finish = new QWidget(PageControl);
    auto* finishLayout = new QVBoxLayout(finish);
    LabelInfoCreateDB = new QLabel(finish);
    LabelInfoCreateDB->setWordWrap(true);
    CBCopyData = new QCheckBox(LoadResString(rsDbNewCopyData), finish);
    LabelCopyData = new QLabel(LoadResString(rsDbNewCopyDataInfo), finish);
    LabelCopyData->setWordWrap(true);
    CBTransferDBGuid = new QCheckBox(LoadResString(rsDbNewTransferGuid), finish);
    CBAuditActivate = new QCheckBox(LoadResString(rsDbNewAudit), finish);
    CBCreateDesktopLnk = new QCheckBox(LoadResString(rsDbNewDesktopLink), finish);
    // Ticked from the start, but it counts only while the box is shown, which CheckTypePage does
    // for an auditor's copy.
    CBCreateDesktopLnk->setChecked(true);
    CBLoginDatabaseNew = new QCheckBox(LoadResString(rsDbNewLogin), finish);
    CBLoginDatabaseNew->setToolTip(QStringLiteral(
        "Markieren Sie diese Option, wenn zum Erstellen der Daten-Tabellen besondere Benutzerrechte erforderlich sind."));
    BtnFinish = new QPushButton(LoadResString(rsDbNewFinish), finish);
    BtnFinish->setToolTip(QStringLiteral("Neue Datenbank fertigstellen"));
    for (QWidget* w : std::initializer_list<QWidget*>{LabelInfoCreateDB, CBCopyData, LabelCopyData, CBTransferDBGuid,
                                                      CBAuditActivate, CBCreateDesktopLnk, CBLoginDatabaseNew,
                                                      BtnFinish})
        finishLayout->addWidget(w);
    PageControl->addWidget(finish);

    auto* buttons = new QHBoxLayout;
    BtnPrev = new QPushButton(LoadResString(rsDbNewPrev), this);
    BtnNext = new QPushButton(LoadResString(rsDbNewNext), this);
    BtnClose = new QPushButton(LoadResString(rsDbNewClose), this);
    BtnCancel = new QPushButton(LoadResString(rsDbNewCancel), this);
    BtnHelp = new QPushButton(LoadResString(rsDbNewHelp), this);
    BtnPrev->setToolTip(QStringLiteral("Vorherige Assistenten-Seite"));
    BtnNext->setToolTip(QStringLiteral("Nächste Assistenten-Seite"));
    BtnClose->setToolTip(QStringLiteral("Fenster schließen"));
    BtnCancel->setToolTip(QStringLiteral("Änderungen verwerfen und Fenster schließen"));
    BtnHelp->setToolTip(QStringLiteral("Hilfeüberblick"));
    BtnNext->setDefault(true);
    buttons->addStretch();
    for (QPushButton* b : {BtnPrev, BtnNext, BtnClose, BtnCancel, BtnHelp})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Quotes the caption of the Next button, so it can be set only after that button exists.
    LabelDBType->setText(SafeFormat(
        QStringLiteral("Markieren Sie den Datenbankt&yp, den Sie erstellen möchten und klicken Sie anschließend auf \"%s\""),
        {plain(BtnNext->text())}));
    // The hint lies under the kind list in the same column, so the layout gives it the list's
    // width (the list has no width of its own before the form is laid out).
    SetupInfoLabel(LabelHint, -1, QStringLiteral("Hinweis"));

    connect(BtnPrev, &QPushButton::clicked, this, &TFormDbNew::BtnPrevClick);
    connect(BtnNext, &QPushButton::clicked, this, &TFormDbNew::BtnNextClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, &TFormDbNew::BtnHelpClick);
    connect(BtnFinish, &QPushButton::clicked, this, &TFormDbNew::BtnFinishClick);
    connect(BtnParamsUndo, &QPushButton::clicked, this, &TFormDbNew::BtnParamsUndoClick);
    connect(ListBoxType, &QListWidget::currentRowChanged, this, &TFormDbNew::ListBoxTypeClick);
    connect(ListBoxType, &QListWidget::itemDoubleClicked, this, &TFormDbNew::BtnNextClick);
    // Filling the list changes its index as well. m_filling keeps that from running the engine
    // change before the list is complete.
    connect(CoboxDBDriver, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            CoboxDBDriverChange();
    });
    for (QLineEdit* edit : {EditDatabase, EditUser, EditPassword})
        connect(edit, &QLineEdit::textChanged, this, &TFormDbNew::DatabaseControlChange);
    connect(CoboxServerName, &QComboBox::editTextChanged, this, &TFormDbNew::DatabaseControlChange);
    connect(CBOSAuthentication, &QCheckBox::toggled, this, &TFormDbNew::DatabaseControlChange);
    connect(CBEncrypt, &QCheckBox::toggled, this, &TFormDbNew::DatabaseControlChange);
    connect(BtnDBTest, &QPushButton::clicked, this, &TFormDbNew::BtnDBTestClick);
    connect(LinkLabelSampleArchives, &QLabel::linkActivated, this, &TFormDbNew::LinkLabelSampleArchivesLinkClick);
    connect(LinkLabelSupportURL, &QLabel::linkActivated, this, &TFormDbNew::LinkLabelSupportURLLinkClick);
    connect(CBCopyData, &QCheckBox::toggled, this, &TFormDbNew::CBCopyDataClick);
    // textEdited reports typing but not setText. Code that sets the caption itself must call
    // EditDbCaptionChange when the file name is to follow, as PrepareFilePage does.
    connect(EditDbCaption, &QLineEdit::textEdited, this, &TFormDbNew::EditDbCaptionChange);
    connect(EditDbFile, &QLineEdit::textChanged, this, &TFormDbNew::EditFileChange);
    connect(BtnDbFileBrowse, &QPushButton::clicked, this, &TFormDbNew::EditDbFilePropertiesButtonClick);
    // Text put in by PrepareParamsPage is not an edit. Without the m_filling test the page would
    // count as changed as soon as it opened, and Undo would be enabled with nothing to undo.
    connect(MemoParams, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling)
            return;
        m_memoModified = true;
        BtnParamsUndo->setEnabled(true);
    });

    SetDefaultConnectionParams(QStringLiteral("MSAcc"), {}, {}, FConDefParams);
    // A synchronous archive holds the documents of the current search, so an open connection is
    // not enough: the document query must be active too.
    FDocDBActive = m_archive && m_archive->GetConnected() && m_archive->QueryDoc().Active();
    FApplDBActive = m_applDB && m_applDB->GetConnected();
    FGobdMode = m_archive && m_archive->GetConnected() && m_archive->WormMode() == wormAuditProof;
    // The row stays the same and so does the kind; in audit mode it merely carries the auditor's
    // caption, which the window title then shows as well.
    if (FGobdMode)
        ListBoxType->item(dnkSynchronArchive)->setText(LoadResString(rsDbNewKindAuditor));
    CBTransferDBGuid->hide();
    ListBoxType->setCurrentRow(0);
    // setCurrentRow signals only a change of row. The direct call sets hint, title and Next in
    // either case.
    ListBoxTypeClick();
    ShowPage(dnpMain);
}

TFormDbNew::~TFormDbNew() = default;

// The pointers are just stored here and handed to the creator when Finish is clicked, so they must
// stay valid until then.
void TFormDbNew::SetApplDatabases(IApplDatabase* applDatabase, TApplDatabase* applDB)
{
    m_applDatabaseForNew = applDatabase;
    m_applDBForNew = applDB;
}

// The result is -1 when no row is selected; ListBoxTypeClick then disables Next.
int TFormDbNew::kind() const
{
    return ListBoxType->currentRow();
}

// Asks isHidden and not isVisible on purpose. A box on a page that isn't in front is not visible,
// though nobody hid it; with isVisible the encryption would be forgotten on the file name and
// finish pages, where the extension and the options are worked out.
bool TFormDbNew::encrypted() const
{
    return !CBEncrypt->isHidden() && CBEncrypt->isChecked();
}

void TFormDbNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
        // The kind list shows all its items without scrolling.
        const int rows = ListBoxType->count();
        const int itemHeight = rows > 0 ? ListBoxType->sizeHintForRow(0) : 0;
        // Four rows of 18 pixels, for example, want 4 * 18 + 4 = 76 pixels. The minimum is raised
        // only when the list is lower than that, so a taller list stays as it is.
        const int wanted = rows * itemHeight + 4;
        if (ListBoxType->height() < wanted)
            ListBoxType->setMinimumHeight(wanted);
    }
    // Runs at each showing by the program, so a dialog that is used again doesn't report the
    // database of its last use.
    CreatedDBType = dbtNone;
    CreatedDBFile.clear();
    ListBoxType->setFocus();
}

// The way out for Close, Cancel and Esc alike, since QDialog's reject() ends in done(). When
// nothing was created, or the file has gone since, CreatedDBFile names no existing file and the
// type falls back to dbtNone.
void TFormDbNew::done(int result)
{
    if (!QFileInfo::exists(CreatedDBFile))
        CreatedDBType = dbtNone;
    SaveFormSettings(this);
    QDialog::done(result);
}

// UpdateWizardButtons enables Next on every page but the last. A page that wants it disabled must
// say so after this call.
void TFormDbNew::ShowPage(int page)
{
    PageControl->setCurrentIndex(page);
    UpdateWizardButtons();
}

void TFormDbNew::UpdateWizardButtons()
{
    BtnPrev->setEnabled(PageControl->currentIndex() > 0);
    BtnNext->setEnabled(PageControl->currentIndex() < PageControl->count() - 1);
    // Moving to another page brings Cancel back; BtnFinishClick replaces it by Close after a
    // creation.
    BtnCancel->show();
    BtnClose->hide();
}

void TFormDbNew::BtnNextClick()
{
    // A double click in the kind list arrives here too, even while Next is disabled, for example
    // for a synchronous archive without an open one.
    if (!BtnNext->isEnabled())
        return;
    // Cleared for each click, because the checks below only ever set it. A flag left from a
    // refused attempt would block the wizard.
    FCancelPageChange = false;
    switch (PageControl->currentIndex()) {
    case dnpMain: CheckTypePage(); break;
    case dnpDriver: CheckDriverPage(); break;
    case dnpFileName: CheckFilePage(); break;
    case dnpParams: ApplyParamsPage(); break;
    default: break;
    }
    if (FCancelPageChange)
        return;
    // Asked after the check, since the checks change the list of pages. A negative or unchanged
    // number means there is nowhere to go.
    const int before = m_pages.Active();
    const int page = m_pages.Next();
    if (page < 0 || page == before)
        return;
    ShowPage(page);
    // The filling comes after ShowPage for two reasons: it overrides the state ShowPage gave Next,
    // and EditFileChange acts only when the file name page is the current one.
    switch (page) {
    case dnpDriver: LoadDriverList(); break;
    case dnpFileName: PrepareFilePage(); break;
    case dnpParams: PrepareParamsPage(); break;
    case dnpFinish: PrepareFinishPage(); break;
    default: break;
    }
}

// Going back doesn't fill or check anything, so the inputs stay as they were. The page ahead is
// prepared again when the user returns to it with Next.
void TFormDbNew::BtnPrevClick()
{
    const int page = m_pages.Prev();
    if (page >= 0)
        ShowPage(page);
}

void TFormDbNew::BtnHelpClick()
{
    ShowHelpContext(FGobdMode && kind() == dnkSynchronArchive ? kDbNewAuditorHelpContext : kDbNewHelpContext);
}

void TFormDbNew::ListBoxTypeClick()
{
    const bool archiveOpen = m_archive && m_archive->GetConnected();
    // Starts from enabled, and the cases below switch it off where the kind can't be created now.
    BtnNext->setEnabled(true);
    QString caption = LoadResString(rsDbNewCaption);
    const int k = kind();
    switch (k) {
    case dnkArchive:
        LabelHint->setText(LoadResString(rsDbNewInfoArchive) +
                           (archiveOpen ? u'\n' + LoadResString(rsDbNewInfoArchiveTemplate) : QString()));
        break;
    case dnkSynchronArchive:
        if (FDocDBActive) {
            int count = m_archive->DocRecordCount();
            // In audit mode the records of the other table count as well, so a search with hits
            // only there is enough. With 3 records here and a failed count of -1 there, qMax makes
            // it 3 + 0 and not 2.
            if (FGobdMode)
                count += qMax(0, m_archive->DocRecordCountOtherTable());  // -1 on a failed count
            if (count < 1) {
                LabelHint->setText(LoadResString(rsDbNewInfoSyncEmpty));
                BtnNext->setEnabled(false);
            } else {
                LabelHint->setText(LoadResString(FGobdMode ? rsDbNewInfoAuditor : rsDbNewInfoSync));
            }
        } else {
            LabelHint->setText(LoadResString(rsDbNewNoArchiveOpen));
            BtnNext->setEnabled(false);
        }
        break;
    case dnkApplDB: {
        // Menu names come from the main window, so the hint follows its captions. Without a main
        // window they are empty and the rest of the sentence still appears.
        const auto menu = [](TAdminMenuCaption item) {
            QString text = AdminMainWindow() ? AdminMainWindow()->MenuCaption(item) : QString();
            return text.remove(u'&');
        };
        LabelHint->setText(LoadResString(rsDbNewInfoApplDB) + u' ' +
                           SafeFormat(QStringLiteral("(siehe Menü \"%s | %s | %s\")"),
                                      {menu(TAdminMenuCaption::ApplicationMenu), QStringLiteral("Optionen"),
                                       menu(TAdminMenuCaption::ActOptionsApplication)}) +
                           u'.');
        break;
    }
    case dnkContactDB: LabelHint->setText(LoadResString(rsDbNewInfoContactDB)); break;
    default: BtnNext->setEnabled(false); break;
    }
    LinkLabelSampleArchives->setVisible(k == dnkArchive && ConfigurationOrDefaults().CurrUsingGermanResources());
    // Adds the kind to the title in brackets. A synchronous archive without an active search gets
    // no addition, as it can't be created.
    if (k == dnkArchive || k == dnkApplDB || k == dnkContactDB || (k == dnkSynchronArchive && FDocDBActive))
        caption += QStringLiteral(" (") + ListBoxType->item(k)->text() + u')';
    setWindowTitle(caption);
}

// Guards the step from the kind page. A synchronous archive has to pass four tests in turn: an
// archive is open, its view fits, the user agrees to a copy of a copy, and the archive can be
// closed. The first one that fails sets FCancelPageChange and returns, so nothing below is
// prepared.
void TFormDbNew::CheckTypePage()
{
    const int k = kind();
    const bool archiveOpen = m_archive && m_archive->GetConnected();
    if (k == dnkSynchronArchive) {
        if (!archiveOpen) {
            FCancelPageChange = true;
            MessageDlgText(this, LoadResString(rsDbNewNoArchiveOpen) + u'\n' + ConfigurationOrDefaults().ErrorMessageEx,
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 518);
            return;
        }
        // Audit mode skips this test: there the records of both tables are counted, so it doesn't
        // matter which view is open.
        if (!FGobdMode && m_archive->DocTableSource() == dtsDocArchive) {
            FCancelPageChange = true;
            MessageDlgTitled(this, LoadResString(rsDbNewSwitchView), LoadResString(rsDbNewArchivedView),
                             TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 2510);
            return;
        }
        if (m_archive->IsSynchronArchive()) {
            const QString text =
                SafeFormat(LoadResString(rsDbNewAlreadySync), {m_archive->Caption(), m_archive->SyncSource()}) + u'\r' +
                SafeFormat(LoadResString(rsDbNewAlreadySyncSure), {m_archive->Caption()});
            // Making a copy from an archive that is itself a copy is allowed, but only after an
            // explicit Yes; the default button is No.
            if (MessageDlgText(this, text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                               TMsgDlgBtn::mbNo) != mrYes) {
                FCancelPageChange = true;
                return;
            }
        }
        // CanClose() serves as the test for work in progress here; the archive is not closed.
        if (!m_archive->CanClose()) {
            FCancelPageChange = true;
            MessageDlgTitled(this, LoadResString(rsDbNewBusyTitle),
                             LoadResString(rsDbNewBusyIndex) + u'\n' + LoadResString(rsDbNewSyncNow),
                             TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kDbNewBusyHelpContext);
            return;
        }
    }
    // BtnFinishClick and ResetForNextDatabase switch Finish off. Passing this page starts a new
    // database, so it is switched on again.
    BtnFinish->setEnabled(true);
    // Only the engine page is known to follow. CheckDriverPage adds the rest once the engine is
    // accepted.
    m_pages.SetPages({dnpDriver});
    const QString dataPath = ConfigurationOrDefaults().DataPathArchives();
    m_saveInitialDir = k == dnkSynchronArchive ? GetSyncCommonFilesPath() + QStringLiteral("Archive/") : dataPath;
    // Copying needs an open database of the same kind as its source, so a synchronous archive
    // never offers it.
    CBCopyData->setVisible((k == dnkArchive && archiveOpen) || (k == dnkApplDB && FApplDBActive) ||
                           (k == dnkContactDB && m_contactDB && m_contactDB->GetConnected()));
    CBAuditActivate->setVisible(k == dnkArchive && archiveOpen);
    // A new archive starts with the mode of the open one. For the other kinds the box is unticked
    // as well as hidden.
    CBAuditActivate->setChecked(k == dnkArchive && FGobdMode);
    CBCreateDesktopLnk->setVisible(k == dnkSynchronArchive && FGobdMode);
    // Only the two archive kinds have a caption of their own; for the others the label stays empty
    // and PrepareFilePage hides it with its field.
    LabelDbCaption->setText(k <= dnkSynchronArchive ? u'&' + LoadResString(rsDbNewArchiveName) : QString());
    LabelCopyData->setVisible(!CBCopyData->isHidden());
    // Must follow the lines that show or hide CBCopyData, because it derives the visibility of the
    // transfer box from that.
    CBCopyDataClick();
    // Names typed for another kind would carry the wrong folder or extension. EditFileChange
    // ignores this clearing because the kind page is still in front.
    EditDbCaption->clear();
    EditDbFile->clear();
}

void TFormDbNew::LoadDriverList()
{
    // The list is built at the first visit and keeps the chosen engine later.
    if (!FCoboxDBDriverLoaded) {
        m_filling = true;
        // DriverListed, when set, answers in place of DbNewDriverListed. The answer goes into the
        // item's text, from which UpdateDriverControls later reads whether the driver is missing.
        for (int i = 0; i < kDbNewEngineCount; ++i)
            CoboxDBDriver->addItem(DbNewDriverItemText(i, DriverListed ? DriverListed(i) : DbNewDriverListed(i)));
        CoboxDBDriver->setCurrentIndex(0);
        m_filling = false;
        FCoboxDBDriverLoaded = true;
    }
    CoboxDBDriver->setFocus();
    // Called directly because the signal was muted during the filling, and because the kind may
    // have changed since the last visit, which changes the controls on offer.
    CoboxDBDriverChange();
}

void TFormDbNew::CoboxDBDriverChange()
{
    // Hidden first, since only the SQLite branch shows it again.
    LabelDriverInfo->hide();
    BuildConnectionParams();
    CoboxServerName->clear();
    FDBDriver = DbNewDriverOfIndex(CoboxDBDriver->currentIndex());
    LinkLabelSupportURL->setVisible(DbNewIsServerDriver(FDBDriver));
    if (FDBDriver == dbdSQLite) {
        if (ConfigurationOrDefaults().CurrUsingGermanResources()) {
            QString text = LoadResString(rsDbNewSqliteInfo) + u'\n' + LoadResString(rsDbNewNoDrivers);
            // The hint on encryption is added for an archive alone, after the general text on
            // SQLite.
            if (kind() == dnkArchive)
                text += QStringLiteral("\n\n") + LoadResString(rsDbNewSqliteEncryptInfo);
            LabelDriverInfo->setText(text);
            LabelDriverInfo->show();
        }
    } else if (FDBDriver == dbdFBSrv || FDBDriver == dbdMySQL) {
        // Without Windows login the user and password fields appear, as UpdateDriverControls ties
        // them to this box.
        CBOSAuthentication->setChecked(false);
    } else if (FDBDriver == dbdMSSQL) {
        CBOSAuthentication->setChecked(true);
    }
    // Last, because it works from the engine, the login box and the server name set above.
    UpdateDriverControls();
}

// Derives the visibility and state of the engine page from kind, engine and inputs. It may run any
// number of times: it keeps what the user typed, including a port. The order matters in places, as
// later lines ask isHidden of controls that earlier lines have set.
void TFormDbNew::UpdateDriverControls()
{
    const bool server = DbNewIsServerDriver(FDBDriver);
    const int k = kind();
    // Has to precede the password field and the Next rule below, since both ask encrypted(), which
    // reads whether this box is hidden.
    CBEncrypt->setVisible(FDBDriver == dbdSQLite && (k == dnkArchive || k == dnkContactDB));
    SetHelpContext(EditPassword, FDBDriver == dbdSQLite ? 12052 : 12055);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelServerName, CoboxServerName, LabelDatabase, EditDatabase})
        w->setVisible(server);
    CBSqlServerFullTextIndex->setVisible(FDBDriver == dbdMSSQL && k <= dnkSynchronArchive);
    // An archive whose full text lies in the database keeps the server's full-text index.
    const bool fullTextInDatabase =
        m_archive && m_archive->GetConnected() &&
        (m_archive->FullTextRetrieval().FtiEngine() == ftieSQLite ||
         m_archive->FullTextRetrieval().FtiEngine() == ftieSqlEngine);
    if (fullTextInDatabase)
        CBSqlServerFullTextIndex->setChecked(true);
    // Where the box is forced on it is locked too, so the user sees the setting but can't untick
    // it.
    CBSqlServerFullTextIndex->setEnabled(!fullTextInDatabase);
    EditUser->setPlaceholderText({});
    EditPassword->setPlaceholderText({});
    EditDatabase->setPlaceholderText({});
    CoboxPort->setVisible(FDBDriver == dbdFBSrv || FDBDriver == dbdMySQL);
    LabelPort->setVisible(!CoboxPort->isHidden());
    if (FDBDriver == dbdFBSrv || FDBDriver == dbdMySQL) {
        const QString port = FDBDriver == dbdFBSrv ? QStringLiteral("3050") : QStringLiteral("3306");
        const QString otherPort = FDBDriver == dbdFBSrv ? QStringLiteral("3306") : QStringLiteral("3050");
        // The list holds just the default port of the engine. It is rebuilt only when that port is
        // not the one in it, so repeated calls for the same engine leave a typed port alone.
        if (CoboxPort->count() != 1 || CoboxPort->itemText(0) != port) {
            // Read before clear(), which empties the edit text as well. Going from Firebird to
            // MySQL, the default 3050 or an empty field becomes 3306, while a typed 3055 stays.
            const QString typed = CoboxPort->currentText();
            CoboxPort->clear();
            CoboxPort->addItem(port);
            // The other engine's default does not carry over.
            CoboxPort->setEditText(typed.isEmpty() || typed == otherPort ? port : typed);
        }
        if (FDBDriver == dbdFBSrv) {
            EditUser->setPlaceholderText(SafeFormat(QStringLiteral("z.B. %s"), {QStringLiteral("sysdba")}));
            if (ConfigurationOrDefaults().CurrUsingGermanResources())
                EditDatabase->setPlaceholderText(QStringLiteral("Kompletter Dateiname"));
        }
    }
    CBOSAuthentication->setVisible(server);
    const bool userVisible = server && !CBOSAuthentication->isChecked();
    EditUser->setVisible(userVisible);
    LabelUser->setVisible(userVisible);
    // One field for two purposes: the login password of a server, or the password that encrypts an
    // SQLite file.
    EditPassword->setVisible(userVisible || encrypted());
    LabelPassword->setVisible(!EditPassword->isHidden());
    const QString serverName = CoboxServerName->currentText();
    // Testing makes sense for a server. For Access the empty database shipped in the program
    // folder is the test object, so without that file there is no button.
    BtnDBTest->setVisible(server || (FDBDriver == dbdAccess && QFileInfo::exists(emptyMdbFile())));
    BtnDBTest->setEnabled(FDBDriver == dbdAccess || !serverName.isEmpty());
    bool next;
    // The order decides. A missing driver blocks Next whatever else is filled in. Encryption
    // demands a password, and this must come before the file engines, because an encrypted SQLite
    // database is one of them and would otherwise pass without. A server needs both its name and a
    // database name.
    if (DbNewDriverItemMissing(CoboxDBDriver->currentText()))
        next = false;
    else if (encrypted())
        next = !EditPassword->text().isEmpty();
    else if (DbNewIsFileDriver(FDBDriver))
        next = true;
    else
        next = !serverName.isEmpty() && !EditDatabase->text().isEmpty();
    BtnNext->setEnabled(next);
}

// Carries the inputs of the engine page into FConDefParams. It has to run before anything that
// uses these parameters, such as a test or the file name page.
void TFormDbNew::BuildConnectionParams()
{
    TDbNewConnection c;
    c.driverIndex = CoboxDBDriver->currentIndex();
    c.server = CoboxServerName->currentText();
    c.database = EditDatabase->text();
    // A hidden port field may still hold a number typed for another engine. Passing an empty port
    // keeps, say, a Firebird port away from an SQL Server connection.
    c.port = CoboxPort->isHidden() ? QString() : CoboxPort->currentText();
    // The tick alone would mislead: the box starts ticked and keeps its tick while hidden, so both
    // facts are passed on.
    c.osAuthVisible = !CBOSAuthentication->isHidden();
    c.osAuth = CBOSAuthentication->isChecked();
    c.user = EditUser->text();
    c.password = EditPassword->text();
    DbNewBuildConnectionParams(c, FConDefParams);
}

void TFormDbNew::CheckDriverPage()
{
    bool ok = true;
    // For SQL Server and MySQL the name is cleaned first and judged second. The cleaned name stays
    // in the field even if the user then decides to change it.
    if ((FDBDriver == dbdMSSQL || FDBDriver == dbdMySQL) && !EditDatabase->text().isEmpty()) {
        const QString cleaned = DbNewRemoveInvalidServerChars(EditDatabase->text());
        if (cleaned != EditDatabase->text()) {
            EditDatabase->setText(cleaned);
            MessageDlgText(this, SafeFormat(LoadResString(rsDbNewCharsRemoved), {plain(LoadResString(rsDbNewDatabaseLabel))}),
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        }
        // A name that is unusual but possible is the user's decision: Ignore goes on, while OK or
        // closing the message stays on the page.
        if (!DbNewIsPlainServerDatabaseName(cleaned))
            ok = MessageDlgText(this, SafeFormat(LoadResString(rsDbNewServerNameWarning), {cleaned}),
                                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbIgnore}) == mrIgnore;
    }
    // Firebird addresses a database by its file on the server, so a bare name can't work and there
    // is no Ignore here.
    if (ok && FDBDriver == dbdFBSrv && !DbNewIsFirebirdFullPath(EditDatabase->text())) {
        MessageDlgText(this, LoadResString(rsDbNewFirebirdFullPath), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        ok = false;
    }
    if (!ok) {
        FCancelPageChange = true;
        EditDatabase->setFocus();
        return;
    }
    // Built only now, so that the parameters contain the cleaned database name. The password test
    // below reads them.
    BuildConnectionParams();
    if (!FConDefParams.Password().isEmpty() && DbNewIsServerDriver(FDBDriver))
        MessageDlgTitled(this, LoadResString(rsDbNewPrivacyTitle), LoadResString(rsDbNewPrivacy),
                         TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kDbNewPrivacyHelpContext);
    if (encrypted() && !EditPassword->text().isEmpty())
        MessageDlgTitled(this, LoadResString(rsDbNewEncryptTitle),
                         LoadResString(rsDbNewEncryptForget) + QStringLiteral("\n\n") + LoadResString(rsDbNewEncryptFiles),
                         TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kDbNewEncryptHelpContext);
    // The parameter page is not in this list; CheckFilePage puts it in or takes it out according
    // to its box.
    m_pages.SetPages({dnpFileName, dnpFinish});
}

void TFormDbNew::PrepareFilePage()
{
    // Forgets an earlier choice in the file dialog, so the file name follows the caption again.
    m_fileBrowsed = false;
    const int k = kind();
    LabelDbCaption->setVisible(k <= dnkSynchronArchive);
    EditDbCaption->setVisible(k <= dnkSynchronArchive);
    if (DbNewIsServerDriver(FDBDriver) && !FConDefParams.Database().isEmpty()) {
        QString name = FConDefParams.Database();
        if (FDBDriver == dbdFBSrv) {
            // The path belongs to the server and may use backslashes, which QFileInfo takes as
            // separators only on Windows. "C:\Data\Archiv.fdb" becomes "C:/Data/Archiv.fdb" and
            // gives the caption "Archiv".
            name.replace(u'\\', u'/');
            name = QFileInfo(name).completeBaseName();
        }
        // Filled for the other kinds too, although their caption field is hidden, because the file
        // name is derived from it.
        EditDbCaption->setText(name);
        EditDbCaptionChange();
    } else if (k == dnkSynchronArchive && m_archive) {
        // The copy is named after the open archive without the extension: "Buch.rir" gives "Buch".
        EditDbCaption->setText(QFileInfo(m_archive->Caption()).completeBaseName());
        EditDbCaptionChange();
    }
    // The file of a synchronous archive can't be typed or browsed; it follows from the caption and
    // the folder that CheckTypePage chose.
    EditDbFile->setReadOnly(k == dnkSynchronArchive);
    BtnDbFileBrowse->setEnabled(k != dnkSynchronArchive);
    // isVisible is right here, unlike in encrypted(): the page is already in front, and the focus
    // needs a field that can be seen.
    if (EditDbCaption->isVisible())
        EditDbCaption->setFocus();
    else
        EditDbFile->setFocus();
    // textChanged doesn't fire if the name is the same as before, so the state of Next is set
    // explicitly.
    EditFileChange();
}

// Keeps the file name in step with the caption while the user types. Once a file was picked in the
// dialog the two are independent, or the next letter in the caption would overwrite that choice.
void TFormDbNew::EditDbCaptionChange()
{
    if (m_fileBrowsed)
        return;
    EditDbFile->setText(DbNewFileFromCaption(m_saveInitialDir, EditDbCaption->text(),
                                             DbNewFileExt(kind(), FDBDriver, encrypted())));
}

void TFormDbNew::EditDbFilePropertiesButtonClick()
{
    const QString ext = DbNewFileExt(kind(), FDBDriver, encrypted());
    TOpenFileDialogRequest request;
    request.owner = this;
    request.title = LoadResString(rsDbNewSaveDlgTitle);
    request.filter = DbNewSaveFilter(kind(), ext);
    request.initialDir = m_saveInitialDir;
    request.fileName = EditDbFile->text().isEmpty() ? QString() : QFileInfo(EditDbFile->text()).fileName();
    request.save = true;
    // The extension starts with its dot, while the dialog expects a suffix without: ".rir" becomes
    // "rir".
    request.defaultSuffix = ext.mid(1);
    const QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return;
    EditDbFile->setText(chosen);
    // Set only after a real choice, so cancelling the dialog leaves the caption in charge of the
    // file name.
    m_fileBrowsed = true;
}

void TFormDbNew::EditFileChange()
{
    // The field is also cleared from the kind page and the finish page. Without this test an empty
    // name would disable Next there.
    if (PageControl->currentIndex() == dnpFileName)
        BtnNext->setEnabled(IsValidFullPath(EditDbFile->text()) && QFileInfo(EditDbFile->text()).isAbsolute());
}

void TFormDbNew::CheckFilePage()
{
    const TDbNewFileCheck check =
        DbNewCheckFile(kind(), DbNewFileExt(kind(), FDBDriver, encrypted()), EditDbFile->text(), EditDbCaption->text(),
                       ConfigurationOrDefaults().DataPathArchives());
    // The check returns a corrected name and caption even when it fails. They go into the fields
    // before the message, so the user sees the names it speaks of.
    EditDbFile->setText(check.fileName);
    if (EditDbCaption->text() != check.caption) {
        const bool browsed = m_fileBrowsed;
        m_fileBrowsed = true;
        EditDbCaption->setText(check.caption);
        m_fileBrowsed = browsed;
    }
    if (!check.ok) {
        MessageDlgText(this, check.error, check.errorIsWarning ? TMsgDlgType::mtWarning : TMsgDlgType::mtError,
                       {TMsgDlgBtn::mbOK});
        EditDbFile->setFocus();
        FCancelPageChange = true;
        return;
    }
    // Has to happen before BtnNextClick asks for the following page, since it decides whether that
    // is the parameter page or the finish page.
    m_pages.SetParamsPage(CBEditParams->isChecked());
}

// Fills the editor from FConDefParams with masked lines, so that the password isn't shown. It also
// marks the text as unedited and is used for Undo too.
void TFormDbNew::PrepareParamsPage()
{
    MemoParams->setFocus();
    m_filling = true;
    MemoParams->setPlainText(DbNewMaskedParamLines(FConDefParams).join(u'\n'));
    m_filling = false;
    m_memoModified = false;
    BtnParamsUndo->setEnabled(false);
}

// Undo can rebuild the text because FConDefParams stays untouched until the page is left with
// Next. It takes back all edits at once, hence the question.
void TFormDbNew::BtnParamsUndoClick()
{
    if (MessageDlgText(this, LoadResString(rsDbNewDiscardChanges), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes) != mrYes)
        return;
    PrepareParamsPage();
}

void TFormDbNew::ApplyParamsPage()
{
    // An untouched text is not written back. An edited one holds masked lines, so it is unmasked
    // with the help of the present parameters before these are replaced. Blank lines are dropped
    // by the split.
    if (m_memoModified)
        FConDefParams.SetText(
            DbNewUnmaskedParamLines(MemoParams->toPlainText().split(u'\n', Qt::SkipEmptyParts), FConDefParams));
    m_memoModified = false;
    BtnParamsUndo->setEnabled(false);
}

void TFormDbNew::PrepareFinishPage()
{
    BtnFinish->setFocus();
    LabelInfoCreateDB->setText(
        SafeFormat(LoadResString(rsDbNewFinishInfo), {plain(BtnFinish->text()), QStringLiteral("Zevara")}));
    // An extra login concerns a server's rights; for a file engine the box is hidden and
    // creationOptions then takes it as not ticked.
    CBLoginDatabaseNew->setVisible(DbNewIsServerDriver(FDBDriver));
}

// Taking over the identity makes sense only together with the data, so the box depends on the copy
// box being shown and ticked, and on the kind. It runs while the finish page is still behind,
// which is why it asks isHidden.
void TFormDbNew::CBCopyDataClick()
{
    CBTransferDBGuid->setVisible(!CBCopyData->isHidden() && CBCopyData->isChecked() &&
                                 (kind() == dnkArchive || kind() == dnkContactDB));
}

void TFormDbNew::BtnDBTestClick()
{
    // With a database name the test covers that database as well, and it normally doesn't exist
    // before the wizard has finished. The user is told so before a failure that would look like a
    // server problem.
    if (ConfigurationOrDefaults().CurrUsingGermanResources() && (FDBDriver == dbdMSSQL || FDBDriver == dbdMySQL) &&
        !EditDatabase->text().isEmpty()) {
        const QString question =
            QStringLiteral("Wenn Sie nur die Verbindung zum SQL-Server testen möchten, lassen Sie \"") +
            plain(LoadResString(rsDbNewDatabaseLabel)) +
            QStringLiteral("\" bitte leer. Da der Datenbankname angegeben ist, wird jetzt auch getestet, ob die "
                           "Datenbank bereits vorhanden ist. Diese ist normalerweise nicht der Fall. Die Datenbank "
                           "wird erst mit Abschluss des Assistenten erstellt.\n") +
            LoadResString(rsDbNewContinueAnyway);
        if (MessageDlgText(this, question, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
            return;
    }
    try {
        // TestConnection starts from FConDefParams, so the current inputs must be carried over
        // first.
        BuildConnectionParams();
        if (TestConnection(FDBDriver == dbdAccess ? emptyMdbFile() : EditDatabase->text(), false))
            MessageDlgText(this, LoadResString(rsDbNewConnected), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

// Returns true when a connection could be opened. False comes back only for an empty database
// name, when HandleMissingDriverError has dealt with the error; other errors are thrown to the
// caller, so callers need a try block around it.
bool TFormDbNew::TestConnection(const QString& database, bool loginPrompt)
{
    const bool firebirdTestDatabase = FDBDriver == dbdFBSrv && database.isEmpty();
    const QString testDatabase = firebirdTestDatabase ? DbNewFirebirdTestDatabase() : QString();
    if (firebirdTestDatabase && ConfigurationOrDefaults().CurrUsingGermanResources())
        MessageDlgTitled(this, QStringLiteral("Hinweis"),
                         QStringLiteral("Firebird erlaubt einen Verbindungstest nur mit einer vorhandenen Datenbank. "
                                        "Für den Test wird versucht, die Datenbank \"") +
                             testDatabase + QStringLiteral("\" auf dem Server zu erstellen."),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    // Starts after the notice above, so the wait cursor doesn't show while the user reads it.
    WaitCursor cursor;
    // Works on a copy: the test database and the open mode must not get into the parameters used
    // for the creation.
    TFDConnectionParams params = FConDefParams;
    params.SetValue(QStringLiteral("Database"), firebirdTestDatabase ? testDatabase : database);
    // Each attempt gets a new connection of its own. If Open() throws, the local object is
    // destroyed on the way out.
    const auto open = [&](const TFDConnectionParams& with) {
        TFDConnection connection;
        connection.Params() = with;
        connection.SetLoginPrompt(loginPrompt);
        connection.Open();
        connection.Close();
    };
    try {
        if (!firebirdTestDatabase) {
            open(params);
            return true;
        }
        // Firebird connects only to an existing database. A test database that is already
        // there is only opened; one that the test creates is dropped again afterwards, so that
        // no database of somebody else is ever dropped.
        params.SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadWrite"));
        // A missing driver is passed on, since creating a database wouldn't cure it. Other
        // database errors are dropped here, as the test database may simply not exist yet, and the
        // attempt to create it below shows whether the server can be used.
        try {
            open(params);
            return true;
        } catch (const EDriverMissing&) {
            throw;
        } catch (const EDatabaseError&) {
        }
        params.SetValue(QStringLiteral("OpenMode"), QStringLiteral("Create"));
        open(params);
    } catch (const EDatabaseError& error) {
        if (database.isEmpty() && HandleMissingDriverError(error, FDBDriver, false, database))
            return false;
        throw;
    }
    // Reached only when the Create attempt succeeded; all other ways have returned or thrown by
    // now. That is what ties the drop to a database made by this very test.
    DbNewDropFirebirdDatabase(params, testDatabase);
    return true;
}

// Collects the options for the creator. Ticks count only if their box isn't hidden: a transfer box
// ticked for an archive keeps its tick when the user goes back and chooses an application
// database, but it is hidden then and gives false.
TDbNewOptions TFormDbNew::creationOptions() const
{
    TDbNewOptions o;
    o.driver = FDBDriver;
    o.caption = EditDbCaption->text();
    o.fileName = EditDbFile->text();
    o.params = FConDefParams;
    o.loginPrompt = !CBLoginDatabaseNew->isHidden() && CBLoginDatabaseNew->isChecked();
    o.copyData = !CBCopyData->isHidden() && CBCopyData->isChecked();
    o.transferDBGuid = !CBTransferDBGuid->isHidden() && CBTransferDBGuid->isChecked();
    o.auditActivate = !CBAuditActivate->isHidden() && CBAuditActivate->isChecked();
    o.sqlServerFullText = !CBSqlServerFullTextIndex->isHidden() && CBSqlServerFullTextIndex->isChecked();
    o.encrypt = encrypted();
    o.password = EditPassword->text();
    o.showLog = DebugMode;
    return o;
}

QString TFormDbNew::emptyMdbFile() const
{
    // Falls back to the folder of the executable when no program folder is set. The separator is
    // added only if it is lacking, so "C:/Prog" and "C:/Prog/" both give "C:/Prog/Empty.mdb".
    QString folder = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Empty.mdb");
}

// Tests the connection, creates the database and keeps the result. The connection tests come
// before Finish is switched off, so after a failed one the user can correct the inputs and click
// again.
void TFormDbNew::BtnFinishClick()
{
    try {
        if (FDBDriver == dbdAccess && QFileInfo::exists(emptyMdbFile()) && !TestConnection(emptyMdbFile(), false))
            return;
        // The database name is left empty because the database doesn't exist yet: this tests the
        // server alone, with a login prompt if the user asked for one.
        if ((FDBDriver == dbdMSSQL || FDBDriver == dbdMySQL) &&
            !TestConnection({}, !CBLoginDatabaseNew->isHidden() && CBLoginDatabaseNew->isChecked()))
            return;
        // Stops a second click from starting another creation. The button comes back when
        // CheckTypePage is passed again.
        BtnFinish->setEnabled(false);
        // A new creator for each run, so no result of an earlier one can be mistaken for the
        // present one.
        TDbNewCreator creator(m_archive, m_applDB, m_contactDB);
        creator.SetApplDatabases(m_applDatabaseForNew, m_applDBForNew);
        const TDbNewOptions options = creationOptions();
        bool created = false;
        switch (kind()) {
        case dnkArchive: created = creator.CreateNewArchive(options); break;
        case dnkApplDB: created = creator.CreateApplDatabase(options); break;
        case dnkContactDB: created = creator.CreateContactDatabase(options); break;
        // This method returns a number, unlike the others. Zero counts as created too; only a
        // negative result means that no archive was made.
        case dnkSynchronArchive:
            created = creator.CreateSynchronArchive(options, FGobdMode,
                                                    !CBCreateDesktopLnk->isHidden() && CBCreateDesktopLnk->isChecked()) >= 0;
            break;
        default: break;
        }
        // Only a database made sets the result: a run that fails or creates nothing keeps that of
        // an earlier creation.
        if (created) {
            CreatedDBType = creator.CreatedDBType;
            CreatedDBFile = creator.CreatedDBFile;
            // Comes after the two results are stored. It clears the input fields but leaves
            // CreatedDBType and CreatedDBFile, which done() still needs.
            ResetForNextDatabase();
        }
        // From here on the window can just be closed. An exception skips this and leaves Cancel in
        // place.
        BtnCancel->hide();
        BtnClose->show();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

namespace {

// An entry under [Maker] in admin.ini wins over the built-in address. A missing file, a missing
// key and a value of blanks all lead to the product's address with the page appended, and a slash
// is put between them only if the address doesn't end in one.
QString makerAddress(const char* key, const char* page)
{
    const QString adminIni = ConfigurationOrDefaults().CurrAdminIniFileName;
    if (!adminIni.isEmpty() && QFileInfo::exists(adminIni)) {
        const QString address =
            TMemIniFile(adminIni).ReadString(QStringLiteral("Maker"), QLatin1String(key), QString()).trimmed();
        if (!address.isEmpty())
            return address;
    }
    QString home = ProductWebAddress();
    if (!home.endsWith(u'/'))
        home += u'/';
    return home + QLatin1String(page);
}

}  // namespace

QString TFormDbNew::SampleArchivesAddress()
{
    return makerAddress("SampleArchivesAddress", "beispielarchive");
}

QString TFormDbNew::SqlServerNotesAddress()
{
    return makerAddress("SqlServerNotesAddress", "sql-server");
}

void TFormDbNew::LinkLabelSampleArchivesLinkClick()
{
    ShellOpenFile(SampleArchivesAddress(), true);
}

void TFormDbNew::LinkLabelSupportURLLinkClick()
{
    ShellOpenFile(SqlServerNotesAddress(), true);
}

// Makes the wizard ready for another database after a success. Finish is off until the kind page
// is passed again, and the names are cleared so the next database doesn't start with the file just
// created. Kind, engine and server inputs stay for reuse.
void TFormDbNew::ResetForNextDatabase()
{
    BtnFinish->setEnabled(false);
    m_pages.ResetForNextDatabase();
    EditDbCaption->clear();
    EditDbFile->clear();
}

}  // namespace zv
