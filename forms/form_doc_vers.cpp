/*
 * Adds and edits version rows of the archive's current document and writes, moves or marks the
 * file a row names. Both static entries open a row (Append or Edit), hand it to a local
 * TFormDocVers and cancel it if it is still open at the end. With or without the dialog, storing
 * runs through InitVersionForm, which sets the box states, and then BtnOkClick, which posts the
 * row and applies those states to the file. The query's current row is the shared state: the
 * methods read and write its fields directly, while the dialog's widgets hold copies that go back
 * on OK. Files are written before the row is posted, so a failed post has to undo the file
 * operation.
 */
#include "forms/form_doc_vers.h"

#include <QDateTime>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/doc_file_attributes.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/dmodul_services.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/importer_access.h"
#include "foundation/common_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHelpDocVers = 2200;

// Looks the field up in the query's current row at each call, so the value belongs to whichever
// row the query stands on at that moment.
TField& versField(TArchiveDB& archive, const char* name)
{
    return archive.QueryDocVers().FieldByName(QLatin1String(name));
}

// The file operation for an outside file: a move when DefaultForExistingFile is on, else that
// of the import profile that applies to it; none found leaves the file in place.
TImpFileOperation outsideFileOperation(const QString& fileName)
{
    // The setting is tested first; when it is on, no import profile is consulted. Without an
    // importer, or without a matching profile, the optional stays empty and value_or turns it into
    // ifoNone.
    if (ConfigurationOrDefaults().DefaultForExistingFile())
        return ifoMove;
    TImporterAccess* importer = ProgramImporterAccess();
    const std::optional<TImpFileOperation> op = importer ? importer->FileOperationForFile(fileName) : std::nullopt;
    return op.value_or(ifoNone);
}

bool eventScriptingAllowed()
{
    return ConfigurationOrDefaults().AllowEventScripting;
}

// Cancels a row that is still being inserted or edited, so no later post stores it half.
void cancelOpenRow(TFDQuery& query)
{
    // A posted row is in neither state, so callers can run this after success as well as after a
    // cancelled dialog or an exception.
    if (query.State() == dsInsert || query.State() == dsEdit)
        query.Cancel();
}

// Posts the row whose file was just written; when the post fails, the file is taken back (a
// moved file to where it came from, a copy removed) so no file is left that no row names.
void postWrittenFile(TFDQuery& query, const QString& written, const QString& movedFrom)
{
    try {
        query.Post();
    } catch (...) {
        // movedFrom is tested first because a moved file has both names set, and deleting it would
        // lose the only copy. With both names empty no file was written for this row, so a file
        // that was already there stays untouched.
        if (!movedFrom.isEmpty())
            ShellMoveFile(written, movedFrom, false, false, false);
        else if (!written.isEmpty())
            QFile::remove(written);
        // The error passes on so that the caller does not take the row for stored.
        throw;
    }
}

}  // namespace

TFormDocVers::TFormDocVers(TArchiveDB& archive) : m_archive(archive) {}

// Checks the request, appends and fills a row, then stores it through the dialog or directly.
// Every refusal before Append returns with no open row; after Append, each way out passes through
// cancelOpenRow.
bool TFormDocVers::CreateDocumentVersion(TArchiveDB& archive, const QString& createFromFileName, bool asNewVers,
                                         const QString& name, bool showDlg, bool readOnly, bool compress,
                                         const QString& notes)
{
    // The two requests exclude each other: asNewVers archives the file the document already has,
    // an outside file brings in another one.
    if (asNewVers && !createFromFileName.isEmpty())
        throw EZeError(LoadResString(rsInternalError) + kCrLf + LoadResString(rsDocVersAsNewVersWithFile));

    TArchiveDocument& doc = archive.CurrDocument();
    const int docID = doc.DocID();
    archive.SelectDocVersions(docID, nullptr);
    // Taken once, before anything is written; it decides where the row's values come from and
    // whether the result is checked against the disk at the end.
    const bool docFileExists = doc.FileExists();
    // Only file documents need a source file. Other types, such as web links, go on without one
    // and get a row that just carries the document's name.
    if (doc.DocType() == dctFile) {
        if (createFromFileName.isEmpty() && !docFileExists) {
            ShowErrorMessage(SafeFormat(LoadResString(rsDocVersFileNotFound), {doc.FileName()}) + kCrLf
                             + LoadResString(rsDocVersCannotArchive));
            return false;
        }
        if (!createFromFileName.isEmpty()) {
            TApplDatabase* applDB = archive.ApplDB();
            if (applDB && applDB->LocateApplicationForCurrDoc()) {
                // suffix() is the part after the last dot: "plan.tar.gz" is looked up as ".gz",
                // while completeBaseName() below makes "plan.tar" the version's name.
                const TExtType ext = applDB->CurrApplLocateExtension(QLatin1Char('.') + QFileInfo(createFromFileName).suffix());
                if (ext != extDefault && ext != extAdditional
                    && ConfirmUnregisteredFileType(createFromFileName, applDB->CurrApplName()) != mrYes)
                    return false;
            }
        }
    }

    TFormDocVers form(archive);
    form.showErrors = showDlg;
    form.defaultReadonly = readOnly;
    form.defaultCompress = compress;
    // Apart from the check at the top, asNewVers changes just the caption of the name field, which
    // then asks for a description of the old version.
    if (asNewVers) {
        form.nameCaption = LoadResString(rsDocVersOldCaption);
        form.nameCaptionBold = true;
    }
    // BtnOkClick compares this with the archive's current document and refuses to store when they
    // differ.
    form.currDocIDOnFormShow = docID;

    TFDQuery& query = archive.QueryDocVers();
    // Numbers continue after the highest one: if that is 3, the new row gets 4.
    const int version = archive.GetMaxDocVersion(docID) + 1;
    query.Append();
    try {
        versField(archive, "docid").SetAsInteger(docID);
        versField(archive, "docvers").SetAsInteger(version);
        // The document's own file is the source. The automatic marker stands in the row until
        // StoreVersionFile replaces it with a real path.
        if (createFromFileName.isEmpty() && docFileExists) {
            versField(archive, "filename").SetAsString(LoadResString(rsAutomatic));
            versField(archive, "createdate").SetAsDateTime(QDateTime::currentDateTime());
            versField(archive, "username").SetAsString(doc.GetFieldValue(QStringLiteral("username")));
            TField* blockchain = query.FindField(QStringLiteral("blockchain"));
            // Copied only when both tables have the column, since FindField gives null for a
            // missing one.
            if (blockchain && archive.QueryDoc().FindField(QStringLiteral("blockchain")))
                blockchain->SetAsString(doc.Blockchain());
        } else if (!createFromFileName.isEmpty()) {
            // With ifoNone the row names the outside file where it lies, so StoreVersionFile finds
            // the target present and writes nothing. For a copy or move the marker is set and the
            // target path is worked out later.
            versField(archive, "filename")
                .SetAsString(outsideFileOperation(createFromFileName) == ifoNone ? createFromFileName
                                                                                   : LoadResString(rsAutomatic));
            versField(archive, "name").SetAsString(QFileInfo(createFromFileName).completeBaseName());
            versField(archive, "username").SetAsString(GetFileOwnerName(createFromFileName));
            versField(archive, "createdate").SetAsDateTime(GetFileOriginDate(createFromFileName));
        } else {
            // Left here are documents that are not of type dctFile, have no existing file and got
            // no outside file; a file document in that state was refused above. The row takes over
            // the document's name as it stands.
            versField(archive, "filename").SetAsString(doc.FileName());
            versField(archive, "username").SetAsString(doc.GetFieldValue(QStringLiteral("username")));
            versField(archive, "createdate").SetAsDateTime(QDateTime::currentDateTime());
        }
        // A given name replaces the one derived from the outside file. When both are missing,
        // BtnOkClick fills in a default.
        if (!name.isEmpty())
            versField(archive, "name").SetAsString(name);
        versField(archive, "notes").SetAsString(notes);
        form.ImportSourceFile = createFromFileName;
        form.EditMode = demInsert;

        if (showDlg) {
            form.showDialog();
        } else {
            // InitVersionForm has to run first: it turns defaultReadonly and defaultCompress into
            // the box states that BtnOkClick applies. An exception here reaches the catch below,
            // whereas the dialog shows it and stays open for another try unless the row is already
            // stored.
            form.InitVersionForm();
            form.BtnOkClick();
        }
    } catch (...) {
        cancelOpenRow(query);
        throw;
    }
    cancelOpenRow(query);
    bool result = form.okResult;
    // The row's name is read again because storing may have replaced the marker. For a document
    // without an existing file this check is left out, as its version may have no file either.
    if (result && docFileExists)
        result = IsExistingFile(versField(archive, "filename").AsString());
    // The script runs after the row is closed and only for a stored version; it receives file
    // name, document ID and version number in this order.
    if (result && eventScriptingAllowed())
        CallEventScript(QStringLiteral("AfterCreateDocVersion"),
                        {versField(archive, "filename").AsString(), versField(archive, "docid").AsInteger(),
                         versField(archive, "docvers").AsInteger()});
    return result;
}

bool TFormDocVers::EditCurrDocumentVersion(TArchiveDB& archive)
{
    TFormDocVers form(archive);
    form.currDocIDOnFormShow = archive.CurrDocID();
    form.EditMode = demEdit;
    TFDQuery& query = archive.QueryDocVers();
    // The row must be in edit state before the dialog opens, because the file button and OK write
    // to its fields.
    query.Edit();
    try {
        form.showDialog();
    } catch (...) {
        cancelOpenRow(query);
        throw;
    }
    cancelOpenRow(query);
    return form.okResult;
}

bool TFormDocVers::showDialog()
{
    // Reset so that a dialog closed with Cancel reports false even if the object was used before.
    okResult = false;
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("FormDocVers"));
    dialog.setWindowTitle(QStringLiteral("Dokumentversion"));
    auto* tabs = new QTabWidget(&dialog);
    auto* general = new QWidget;
    auto* grid = new QFormLayout(general);
    auto greyText = [](const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
        return edit;
    };
    TFDQuery& query = m_archive.QueryDocVers();
    // Reads the live row, not the widgets, which is how the handlers below notice that the file
    // button or OK has changed a field.
    auto fieldText = [&query](const char* name) { return query.FieldByName(QLatin1String(name)).AsString(); };
    grid->addRow(QStringLiteral("Dokument"), greyText(fieldText("docid")));
    grid->addRow(QStringLiteral("Version"), greyText(fieldText("docvers")));
    auto* createDate = new QDateTimeEdit(query.FieldByName(QStringLiteral("createdate")).AsDateTime());
    createDate->setObjectName(QStringLiteral("DBEditCreateDate"));
    grid->addRow(QStringLiteral("Erstellt"), createDate);
    grid->addRow(QStringLiteral("Benutzer"), greyText(fieldText("username")));
    auto* name = new QLineEdit(fieldText("name"));
    name->setObjectName(QStringLiteral("DBEditName"));
    auto* nameLabel = new QLabel(nameCaption.isEmpty() ? QStringLiteral("&Name") : nameCaption);
    nameLabel->setObjectName(QStringLiteral("LabelName"));
    nameLabel->setBuddy(name);
    QFont bold = nameLabel->font();
    bold.setBold(nameCaptionBold);
    nameLabel->setFont(bold);
    grid->addRow(nameLabel, name);
    auto* fileName = greyText(fieldText("filename"));
    fileName->setObjectName(QStringLiteral("DBEditFileName1"));
    auto* fileLabel = new QLabel(QStringLiteral("&Dateiname"));
    fileLabel->setBuddy(fileName);
    auto* fileButton = new QToolButton;
    fileButton->setObjectName(QStringLiteral("BtnFileName1"));
    fileButton->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileName);
    fileRow->addWidget(fileButton);
    grid->addRow(fileLabel, fileRow);
    auto* readOnly = new QCheckBox(QStringLiteral("&Schreibschutz"));
    readOnly->setObjectName(QStringLiteral("CBReadOnly"));
    readOnly->setToolTip(QStringLiteral("Dokumentversion schreibgeschützt speichern"));
    auto* compress = new QCheckBox(QStringLiteral("Dokumentdatei &komprimieren"));
    compress->setObjectName(QStringLiteral("CBCompress"));
    compress->setToolTip(QStringLiteral("Speicherplatz sparen"));
    grid->addRow(readOnly);
    grid->addRow(compress);
    auto* info = new QLabel;
    info->setObjectName(QStringLiteral("LabelInfo"));
    grid->addRow(info);
    tabs->addTab(general, QStringLiteral("A&llgemein"));
    auto* notes = new QPlainTextEdit(fieldText("notes"));
    notes->setObjectName(QStringLiteral("DBMemoNotes"));
    notes->setToolTip(QStringLiteral("Notizen zur Dokumentversion"));
    tabs->addTab(notes, QStringLiteral("&Notizen"));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // Carries the states from InitVersionForm into the widgets. An EZeError is shown and the
    // dialog goes on with the states as they stand.
    const auto initBoxes = [&] {
        try {
            InitVersionForm();
        } catch (const EZeError& e) {
            ShowErrorMessage(e.message());
        }
        readOnly->setEnabled(readOnlyEnabled);
        readOnly->setChecked(readOnlyChecked);
        compress->setEnabled(compressEnabled);
        compress->setChecked(compressChecked);
        info->setVisible(infoVisible);
        info->setText(infoText);
        info->setToolTip(infoHint);
        createDate->setReadOnly(!createDateEditable);
        createDate->setEnabled(createDateEditable);
    };
    initBoxes();

    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(fileButton, &QToolButton::clicked, &dialog, [&] {
        // Exceptions are caught within the handler, since Qt does not support throwing them
        // through its event loop.
        try {
            DBEditFileName1PropertiesButtonClick();
        } catch (const std::exception& e) {
            ShowErrorMessage(ErrorMessageOf(e));
        }
        // Another file: the boxes show its attributes, so OK does not give it the old file's.
        if (fileName->text() != fieldText("filename")) {
            fileName->setText(fieldText("filename"));
            // In insert mode the box states come from the document and the import source, not from
            // the row's name, so a new target name leaves the user's ticks alone.
            if (EditMode == demEdit)
                initBoxes();
        }
    });
    QObject::connect(help, &QPushButton::clicked, &dialog, [] { ShowHelpContext(kHelpDocVers); });
    // Copies the widgets into the row and the box states into the object before BtnOkClick, which
    // looks only at those.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        try {
            query.FieldByName(QStringLiteral("name")).SetAsString(name->text());
            query.FieldByName(QStringLiteral("notes")).SetAsString(notes->toPlainText());
            // A locked date is not written back, so the row keeps its value.
            if (createDateEditable)
                query.FieldByName(QStringLiteral("createdate")).SetAsDateTime(createDate->dateTime());
            readOnlyChecked = readOnly->isChecked();
            compressChecked = compress->isChecked();
            BtnOkClick();
        } catch (const std::exception& e) {
            ShowErrorMessage(ErrorMessageOf(e));
        }
        // BtnOkClick may have filled an empty name; the edit shows it even when storing failed and
        // the dialog stays open.
        name->setText(fieldText("name"));
        // Closes only after a successful store. Since okResult is set before the file attributes
        // are applied, an error from those is shown but the stored row still closes the dialog.
        if (okResult)
            dialog.accept();
    });
    name->setFocus();
    LoadFormSettingsSafe(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    SaveFormSettings(&dialog);
    return accepted && okResult;
}

void TFormDocVers::InitVersionForm()
{
    infoVisible = false;
    TArchiveDocument& doc = m_archive.CurrDocument();
    const QString docFolder = QFileInfo(doc.FileName()).absolutePath();
    if (EditMode == demInsert) {
        if (!ImportSourceFile.isEmpty()) {
            infoVisible = true;
            infoText = SafeFormat(QStringLiteral("Dokumentversion \"%s\" importieren"),
                                  {QFileInfo(ImportSourceFile).fileName()});
            infoHint = ImportSourceFile + kCrLf + QStringLiteral("wird als Versionsstand für das Dokument importiert.");
        }
        // In insert mode there is no version file yet, so the boxes depend on whether a source
        // exists: the document's file or the one to import.
        readOnlyEnabled = doc.FileExists() || IsExistingFile(ImportSourceFile);
        readOnlyChecked = readOnlyEnabled && defaultReadonly;
        compressEnabled = readOnlyEnabled && VolumeSupportsCompression(docFolder);
        // This tick does not depend on the volume. BtnOkClick combines it with compressEnabled, so
        // with defaultCompress on and no compression on the volume the box is ticked but grey and
        // the file is not compressed.
        compressChecked = readOnlyEnabled && defaultCompress;
    } else if (EditMode == demEdit) {
        const QString fileName = versField(m_archive, "filename").AsString();
        // In edit mode the boxes show the real attributes of the row's file; if it is missing,
        // both are off and grey.
        readOnlyEnabled = IsExistingFile(fileName);
        readOnlyChecked = readOnlyEnabled && IsFileReadOnly(fileName);
        compressEnabled = readOnlyEnabled && VolumeSupportsCompression(fileName);
        compressChecked = compressEnabled && IsFileCompressed(fileName);
    } else {
        throw EZeError(LoadResString(rsDocVersInvalidEditMode));
    }
    // Without field attributes for the date, createDateEditable keeps its value, which starts as
    // false.
    if (const TFieldAttr* attr = m_archive.FieldAttrs()->GetDBFieldByName(QStringLiteral("createdate")))
        createDateEditable = !attr->ReadOnly();
}

// Only computes the name and leaves the row unchanged: StoreVersionFile writes the result back,
// the save dialog uses it as a suggestion.
QString TFormDocVers::VersionTargetFileName()
{
    const QString fileName = versField(m_archive, "filename").AsString();
    if (IsAutomaticMarker(fileName, false))
        return m_archive.CreateDefaultFileNameForDocVers();
    return fileName;
}

void TFormDocVers::BtnOkClick()
{
    okResult = false;
    // The row belongs to the document that was current at the start, and the file is taken from
    // the current one; after a switch the two would no longer match.
    if (m_archive.CurrDocID() != currDocIDOnFormShow)
        throw EZeError(LoadResString(rsDocVersDocChanged));
    TField& name = versField(m_archive, "name");
    const int version = versField(m_archive, "docvers").AsInteger();
    // For version 4 an empty name becomes "Version 4".
    if (name.AsString().isEmpty())
        name.SetAsString(LoadResString(rsDocVersVersion) + QLatin1Char(' ') + QString::number(version));
    WaitCursor wait;
    if (EditMode == demInsert) {
        okResult = StoreVersionFile();
    } else {
        m_archive.QueryDocVers().Post();
        m_archive.WriteProtocol(currDocIDOnFormShow,
                                LoadResString(rsDocVersDocumentVersion) + QLatin1Char(' ') + QString::number(version)
                                    + QStringLiteral(", ") + LoadResString(rsDocVersRecordEdited),
                                jtDataModified, false);
        okResult = true;
    }
    // After a failed store the attributes are left alone; in the dialog the row stays open for
    // another OK.
    if (!okResult)
        return;
    const QString fileName = versField(m_archive, "filename").AsString();
    if (IsExistingFile(fileName)) {
        // Compression is set before the write protection, so it is not applied to a file that this
        // call has just protected. An unticked box passes false, so the call works in both
        // directions.
        if (VolumeSupportsCompression(fileName))
            SetFileCompressed(fileName, compressEnabled && compressChecked);
        m_archive.FileSetReadOnly(fileName, readOnlyChecked);
    }
}

bool TFormDocVers::StoreVersionFile()
{
    TField& fileField = versField(m_archive, "filename");
    // The real path goes into the row before the post, so the marker is not what gets stored.
    // After a failed attempt the row keeps this path.
    if (IsAutomaticMarker(fileField.AsString(), false))
        fileField.SetAsString(VersionTargetFileName());
    const QString target = fileField.AsString();
    TArchiveDocument& doc = m_archive.CurrDocument();
    bool stored = true;
    QString written;    // the file written for the row
    QString movedFrom;  // where it was moved from
    // An existing target is not overwritten: the row is posted with that name, and as written
    // stays empty, a failed post does not delete the file.
    if (!QFileInfo::exists(target)) {
        if (!ImportSourceFile.isEmpty()) {
            // The target is put on the ignore list before it is created, so that the directory
            // watch knows about it in time.
            AddDirWatchIgnoreFile(target);
            switch (outsideFileOperation(ImportSourceFile)) {
            case ifoCopy:
                stored = ShellCopyFile(ImportSourceFile, target, false, showErrors);
                written = target;
                break;
            case ifoMove:
                stored = ShellMoveFile(ImportSourceFile, target, false, showErrors, false);
                written = target;
                // Remembered so that a failed post can move the file back to its source.
                movedFrom = ImportSourceFile;
                break;
            // An existing source kept in place is already named by the row and does not get this
            // far; here there is no operation that could create the target.
            case ifoNone:
                throw EZeError(LoadResString(rsInternalError) + QStringLiteral(" (TFormDocVers, ifoNone)"));
            }
        } else if (doc.FileExists()) {
            AddDirWatchIgnoreFile(target);
            stored = ShellCopyFile(doc.FileName(), target, false, showErrors);
            written = target;
        }
    }
    if (!stored) {
        if (showErrors)
            ShowErrorMessage(LoadResString(rsDocVersCannotArchive));
        return false;
    }
    // The post comes after the file operation, so the row is not stored when the file could not be
    // written.
    postWrittenFile(m_archive.QueryDocVers(), written, movedFrom);
    // Logged only once the post has succeeded, with the hash read from the row after it.
    doc.WriteProtocol(SafeFormat(LoadResString(rsDocVersCreated),
                                 {versField(m_archive, "docvers").AsString(), target}),
                      jtCreated, true, {}, versField(m_archive, "filehashmd5").AsString());
    doc.UpdateAttributesFromDetail();
    return true;
}

void TFormDocVers::DBEditFileName1PropertiesButtonClick()
{
    // Document types other than file and web link have nothing to edit here, so the button does
    // nothing for them.
    switch (m_archive.CurrDocument().DocType()) {
    case dctFile:
        if (m_archive.AllowUserToChangeFileName())
            ChooseVersionFile();
        else
            ShowRenameLocked();
        break;
    case dctUrl:
        EditVersionUrl();
        break;
    default:
        break;
    }
}

void TFormDocVers::ChooseVersionFile()
{
    TField& fileField = versField(m_archive, "filename");
    const QString oldName = fileField.AsString();
    // Whatever happens, a stored row never names a file that does not exist in place of its old
    // one. A new row's name is the file it is about to write.
    const auto keepExistingName = [&] {
        if (EditMode == demEdit && !QFileInfo::exists(fileField.AsString()))
            fileField.SetAsString(oldName);
    };
    // The real work is wrapped so that its many early returns and its exceptions all pass through
    // keepExistingName.
    try {
        chooseAndMoveVersionFile(oldName);
    } catch (...) {
        keepExistingName();
        throw;
    }
    keepExistingName();
}

void TFormDocVers::chooseAndMoveVersionFile(const QString& oldName)
{
    TField& fileField = versField(m_archive, "filename");
    TArchiveDocument& doc = m_archive.CurrDocument();
    const TDocumentFileFilter filter = DocumentTypeFileFilter(
        m_archive.ApplDB(), doc.GetFieldValue(QStringLiteral("applname")), doc.FileName());
    TOpenFileDialogRequest request;
    request.save = true;
    request.filter = filter.filter;
    request.filterIndex = filter.filterIndex;
    request.defaultSuffix = filter.defaultExt;
    // The marker is no usable file name, so the dialog starts with the name the archive would
    // choose.
    const QString start = IsAutomaticMarker(oldName, false) ? VersionTargetFileName() : oldName;
    request.fileName = QFileInfo(start).fileName();
    const QString folder = QFileInfo(start).absolutePath();
    // The folder is preset only if it exists; otherwise the dialog chooses where to start.
    if (!start.isEmpty() && QFileInfo(folder).isDir())
        request.initialDir = folder + u'/';
    QString chosen = ExecuteOpenFileDialog(request);
    if (chosen.isEmpty())
        return;
    // With the default suffix "pdf", "plan" becomes "plan.pdf". This comes before the existence
    // tests so that they check the final name.
    if (QFileInfo(chosen).suffix().isEmpty() && !request.defaultSuffix.isEmpty())
        chosen += u'.' + request.defaultSuffix;
    if (EditMode == demInsert && QFileInfo::exists(chosen)) {
        // A new version gets a file of its own, never one that is already there.
        ShowErrorMessage(SafeFormat(LoadResString(rsAlreadyExists), {chosen}));
        return;
    }
    fileField.SetAsString(chosen);

    // Nothing is moved for a new row, for an unchanged path, when the chosen file already exists
    // (the row then simply names it), or when the old file is missing. In the last case
    // ChooseVersionFile puts the old name back, as there is no file under the new one.
    if (EditMode != demEdit || SamePath(chosen, oldName) || QFileInfo::exists(chosen) || !IsExistingFile(oldName))
        return;
    // Any answer but Yes returns with the chosen name still in the field; ChooseVersionFile then
    // restores the old name because no file exists under the new one.
    if (MessageDlgText(QApplication::activeWindow(), SafeFormat(LoadResString(rsDocVersMoveQuestion), {oldName, chosen}),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    // The protection is lifted for the move and has to be restored on every path: on the old file
    // if the move or the post fails, on the new one after success.
    const bool wasReadOnly = IsFileReadOnly(oldName);
    if (wasReadOnly)
        SetFileReadOnly(oldName, false, true);
    // A file that stays or comes back where it was is protected as before.
    const auto protectOldFile = [&] {
        if (wasReadOnly && IsExistingFile(oldName))
            SetFileReadOnly(oldName, true, false);
    };
    if (!ShellMoveFile(oldName, chosen, false, false, false)) {
        protectOldFile();
        ShowErrorMessage(SafeFormat(LoadResString(rsDocVersMoveFailed), {oldName, chosen}));
        return;
    }
    TFDQuery& query = m_archive.QueryDocVers();
    try {
        // Stores the new name at once, so that row and disk agree. If the post fails, the file has
        // been moved back before the catch runs, and protectOldFile finds it in its old place.
        postWrittenFile(query, chosen, oldName);
    } catch (...) {
        protectOldFile();
        throw;
    }
    // The post ended the edit state, but the dialog is still open and its OK writes more fields.
    // Cancelling the dialog later drops only changes made from here on; the move and the new name
    // remain.
    query.Edit();
    if (wasReadOnly)
        SetFileReadOnly(chosen, true, true);
    if (eventScriptingAllowed())
        CallEventScript(QStringLiteral("OnDocumentFileMoved"), {oldName, chosen, 1, 2});
}

void TFormDocVers::EditVersionUrl()
{
    TField& fileField = versField(m_archive, "filename");
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    // Without a main window there is no address dialog, and the row keeps its address.
    if (mainWindow)
        fileField.SetAsString(mainWindow->EditWebAddress(fileField.AsString(), QString()));
}

}  // namespace zv
