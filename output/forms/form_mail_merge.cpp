#include "output/forms/form_mail_merge.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importer.h"
#include "database/custom_create_doc_setting.h"
#include "forms/form_db_edit.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul.h"
#include "foundation/confirmations.h"
#include "foundation/ixa_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "output/forms/file_dialog_filter.h"
#include "output/mailmerge/mail_merge_address.h"

namespace zv {

namespace {

bool isInFolder(const QString& fileName, const QString& folder)
{
    return !folder.isEmpty() && fileName.startsWith(folder, Qt::CaseInsensitive);
}

}  // namespace

TFormMailMerge::TFormMailMerge(const QList<TMailMergeRow>* contacts, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMailMerge"));
    FMailMerge = contacts != nullptr;
    if (contacts)
        m_contacts = *contacts;
    FFilePath = ConfigurationOrDefaults().CommonFilesPath + QStringLiteral("Template/MailMerge/");
    QDir().mkpath(FFilePath);
    auto* splitter = new QSplitter(this);
    GridContacts = new QListWidget(splitter);
    RichEditControl = new QTextEdit(splitter);
    RichEditControl->setAcceptRichText(true);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    for (const TMailMergeRow& row : m_contacts) {
        auto* item = new QListWidgetItem(row.value(QStringLiteral("matchcode")), GridContacts);
        item->setData(Qt::UserRole, row.value(QStringLiteral("contactguid")));
    }
    GridContacts->setVisible(FMailMerge);
    auto* bar = addToolBar(QString());
    ActMailMergeInsertAddress = bar->addAction(QString());
    ActSaveAsPDF = bar->addAction(QString());
    ActMergeToPDFs = bar->addAction(QString());
    ActFileCloseWindow = bar->addAction(QString());
    ActMailMergeInsertAddress->setEnabled(FMailMerge);
    ActMergeToPDFs->setEnabled(FMailMerge);
    connect(ActMailMergeInsertAddress, &QAction::triggered, this, [this] {
        QTextCursor cursor = RichEditControl->textCursor();
        InsertAddressBlock(cursor);
    });
    connect(ActSaveAsPDF, &QAction::triggered, this, [this] {
        QFileDialog dialog(this, QString(LoadResString(rsMailMergeSaveAsPdf)).remove(u'&'),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           QtFileDialogFilter(QStringLiteral("Adobe Acrobat (*.pdf)|*.pdf")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ExportToPdf(dialog.selectedFiles().first(), false, true);
    });
    connect(ActMergeToPDFs, &QAction::triggered, this, [this] { ActMergeToPDFsExecute(); });
    connect(ActFileCloseWindow, &QAction::triggered, this, &QWidget::close);
    LocalizeControls();
    RichEditControl->document()->setModified(false);
    UpdateDocumentName();
}

TFormMailMerge::~TFormMailMerge() = default;

void TFormMailMerge::LocalizeControls()
{
    setWindowTitle(LoadResString(FMailMerge ? rsMailMergeTemplateCaption : rsMailMergeResultCaption));
    GridContacts->setToolTip(LoadResString(rsMailMergeContacts));
    ActMailMergeInsertAddress->setText(LoadResString(rsMailMergeInsertAddress));
    ActMailMergeInsertAddress->setToolTip(LoadResString(rsMailMergeInsertAddressHint));
    ActSaveAsPDF->setText(LoadResString(rsMailMergeSaveAsPdf));
    ActSaveAsPDF->setToolTip(LoadResString(rsMailMergeSaveAsPdfHint));
    ActMergeToPDFs->setText(LoadResString(rsMailMergeToPdfs));
    ActMergeToPDFs->setToolTip(LoadResString(rsMailMergeToPdfsHint));
    ActFileCloseWindow->setText(LoadResString(rsMailMergeClose));
    ActFileCloseWindow->setToolTip(LoadResString(rsMailMergeCloseHint));
}

QList<TMailMergeRow> TFormMailMerge::ContactRows(TFDQuery& query)
{
    QList<TMailMergeRow> rows;
    const QString home = MailMergeHomeCountry();
    for (query.First(); !query.Eof(); query.Next()) {
        TMailMergeRow row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row.insert(query.Fields(i).FieldName().toLower(), query.Fields(i).AsString());
        row.insert(QStringLiteral("calcdate"), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        const QString salut = TContactDB::FormatSalutation(query, false, true);
        row.insert(QStringLiteral("calcsalut"), salut);
        row.insert(QStringLiteral("calcsalutation"), TContactDB::FormatSalutation(query, true, true));
        const QStringList lines = MailMergeAddressLines(
            {row.value("company"), row.value("companyex"), row.value("department"), salut, row.value("street"),
             row.value("zip"), row.value("city"), row.value("country")},
            home);
        for (int i = 0; i < 6; ++i)
            row.insert(QStringLiteral("calcaddress%1").arg(i + 1), lines[i]);
        rows << row;
    }
    return rows;
}

void TFormMailMerge::Execute(const QString& fileName, TFDQuery* queryContact)
{
    const QList<TMailMergeRow> rows = queryContact ? ContactRows(*queryContact) : QList<TMailMergeRow>();
    TFormMailMerge form(queryContact ? &rows : nullptr);
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
        form.LoadDocument(fileName);
    form.setWindowModality(Qt::ApplicationModal);
    LoadFormSettingsSafe(&form);
    form.show();
    // Modal: the caller waits until the window is closed.
    while (form.isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SaveFormSettings(&form);
}

bool TFormMailMerge::LoadDocument(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    if (ext == QStringLiteral("htm") || ext == QStringLiteral("html")) {
        RichEditControl->setHtml(text);
    } else if (ext == QStringLiteral("txt")) {
        RichEditControl->setPlainText(text);
        RestoreMergeFields(*RichEditControl->document());
    } else {
        MessageDlgText(this, LoadResString(rsMailMergeNoLibreOffice), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    FileName = fileName;
    RichEditControl->document()->setModified(false);
    UpdateDocumentName();
    return true;
}

bool TFormMailMerge::SaveDocument()
{
    QString target = FileName;
    const QString ext = QFileInfo(target).suffix().toLower();
    if (target.isEmpty() || (ext != QStringLiteral("htm") && ext != QStringLiteral("html"))) {
        // Save as: a template from outside the templates folder is proposed inside it.
        QString proposal = target.isEmpty() || isInFolder(target, FFilePath) ? target
                                                                              : FFilePath + QFileInfo(target).completeBaseName();
        QFileDialog dialog(this, QString(), FFilePath, QtFileDialogFilter(QStringLiteral("HyperText (*.htm; *.html)|*.htm; *.html")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("htm"));
        if (!proposal.isEmpty())
            dialog.selectFile(proposal);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().first();
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(RichEditControl->toHtml().toUtf8()) < 0)
        return false;
    FileName = target;
    RichEditControl->document()->setModified(false);
    UpdateDocumentName();
    return true;
}

bool TFormMailMerge::ExportToPdf(const QString& fileName, bool, bool openAfterExport)
{
    const bool done = ExportDocumentToPdf(*RichEditControl->document(), fileName);
    if (done && openAfterExport)
        ShellExecuteShowError(QStringLiteral("open"), fileName, QString(), 1, true);
    return done;
}

void TFormMailMerge::UpdateDocumentName()
{
    QString name = FileName.isEmpty() ? LoadResString(rsMailMergeNewDocument) : FileName;
    if (isInFolder(name, FFilePath))
        name.remove(0, FFilePath.size());
    DocumentName = name;
    setWindowFilePath(name);
}

bool TFormMailMerge::ActMergeToPDFsExecute()
{
    const int n = int(m_contacts.size());
    QString question = SafeFormat(LoadResString(rsMailMergeQuestion), {n});
    if (RichEditControl->document()->isModified())
        question += u'\n' + LoadResString(rsMailMergeSaveFirst);
    if (MessageDlgTitled(this, LoadResString(rsMailMergeCaption), question, TMsgDlgType::mtConfirmation,
                         TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp},
                         kMailMergeQuestionHelpContext) != mrYes)
        return false;
    if (RichEditControl->document()->isModified())
        SaveDocument();
    // A template never saved cannot be merged.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return false;
    TMailMergeRun run;
    run.templateFileName = FileName;
    run.templateHtml = RichEditControl->toHtml();
    run.rows = m_contacts;
    run.workFolder = QDir(GetProgramTempDir()).filePath(QStringLiteral("MailMerge"));
    TContactDB* contacts = nullptr;
    if (TDModul* module = DModul())
        contacts = dynamic_cast<TContactDB*>(module->ContactDB());
    run.writeProtocol = [contacts](const QString& guid, const QString& text) {
        if (contacts && !guid.isEmpty())
            contacts->WriteProtocol(QUuid(guid), text, jtInfo, true);
    };
    auto progress = CreateProgressWindow(LoadResString(rsMailMergeCaption), QString(), 3 * n, true, false, this);
    bool canceled = false;
    const QStringList pdfs = MergeToPdfFiles(run, *progress, canceled);
    TArchiveDB* archive = nullptr;
    if (TDModul* module = DModul())
        archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
    bool imported = false;
    if (!canceled && archive) {
        imported = ImportMailMergePdfs(*archive, pdfs, *progress);
        if (!imported) {
            MessageDlgText(this, LoadResString(rsMailMergeImportCanceled), TMsgDlgType::mtWarning,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK});
            ShellExecuteShowError(QStringLiteral("explore"), run.workFolder, QString(), 1, true);
        }
    }
    progress->Close();
    return !canceled && pdfs.size() == n && (imported || !archive);
}

bool TFormMailMerge::ImportMailMergePdfs(TArchiveDB& archive, const QStringList& pdfs, IProgressWindow& progress)
{
    const int n = int(pdfs.size());
    archive.SetDocTableSource(dtsDocument);
    progress.SetLabelTop(LoadResString(rsMailMergeImporting));
    TImporter importer;
    auto profile = std::make_shared<TImportProfile>(QStringLiteral("tmpmailmerge"));
    // The index fields every letter receives, kept per template.
    archive.SelectFieldTemplate(QStringLiteral("MAILMERGE"), QFileInfo(FileName).fileName(), true);
    TFDQuery& fieldTemplate = archive.QueryFldTempl();
    TFormDBEdit* dialog = FormDBEdit();
    bool confirmed = dialog == nullptr;
    if (dialog) {
        dialog->DBEditDataSource.SetDataSet(&fieldTemplate);
        dialog->DBEditMode = demMailMerge;
        fieldTemplate.Edit();
        confirmed = dialog->exec() == mrOk;
    }
    if (confirmed) {
        archive.QueryDocCheckBrowseState(dsoPost);
        if (fieldTemplate.State() != dsBrowse)
            fieldTemplate.Post();
        for (int i = 0; i < fieldTemplate.FieldCount(); ++i) {
            TField& field = fieldTemplate.Fields(i);
            if (!field.AsString().isEmpty() && !TArchiveDB::IsSpecialFieldInTemplateTable(field.FieldName()) &&
                archive.IsTemplateField(field.FieldName()))
                profile->DefaultFields() << field.FieldName() + u'=' + field.AsString();
        }
    } else if (fieldTemplate.State() != dsBrowse) {
        fieldTemplate.Cancel();
    }
    if (dialog)
        dialog->DBEditDataSource.SetDataSet(nullptr);
    fieldTemplate.Close();
    if (!confirmed)
        return false;
    SetValueOfName(profile->DefaultFields(), QStringLiteral("contactguid"), QStringLiteral("{Source:Name}"));
    profile->SetDialogCaption(LoadResString(rsMailMergeCaption));
    profile->SetHelpContext(QStringLiteral("1000"));
    profile->SetOnlyNewFiles(false);
    profile->SetImpFileMove(ifoMove);
    profile->SetAutoCaptureRecs({});
    for (const QString& pdf : pdfs)
        importer.AddMailMerge(pdf, profile.get());
    bool userCanceled = false;
    importer.Execute(nullptr, iomNever, iomNever, [&](TImporter& sender, const QString&, int max, int pos) {
        if (max > 0)
            progress.SetPosition(pos + 2 * n);
        if (progress.CheckUserCancel()) {
            userCanceled = true;
            sender.CancelExecuting();
        }
    });
    return !userCanceled;
}

void TFormMailMerge::closeEvent(QCloseEvent* event)
{
    if (RichEditControl->document()->isModified()) {
        const int answer = ConfirmSaveChanges();
        if (answer == mrCancel || (answer == mrYes && !SaveDocument())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace zv
