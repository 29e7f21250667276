/*
 * Sets up a working archive on disk and in the database, then opens the document dialog over it
 * with global hooks pointing at recording doubles. The constructor works in a fixed order:
 * database, document types, rows, hooks, dialog. It marks itself ready as its last step, and the
 * destructor uses that mark to decide which hooks to put back. Calls from the dialog reach the
 * main window double, which answers from the archive's field definitions or its own tables and
 * appends lines to one shared list. The remaining helpers move the document query, show the dialog
 * in a mode or read back what it displays.
 */
#include "tests/forms/form_db_edit_fixture.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "forms/layout_panel.h"
#include "forms/ze_lay_control.h"

namespace zv::test {

void MainWindowDouble::LayoutPanelGetControlProperties(TLayoutPanelCore&, TZeLayControl& control)
{
    // A null archive and an unknown field name end the same way: the control is marked missing and
    // its other properties stay untouched.
    const TFieldAttr* field = archive ? archive->FieldAttrs()->GetDBFieldByName(control.DBFieldName()) : nullptr;
    if (!field) {
        control.SetFieldMissing(true);
        return;
    }
    control.SetText(field->GetCaption());
    control.SetVisible(true);
    control.SetAllowEdit(!field->ReadOnly());
    control.SetEditStyle(field->EditStyle);
    // Syntax is passed on as lookup fields for the contacts style alone; other styles get an empty
    // string, which also clears what an earlier call set.
    control.SetContactLookupFields(field->EditStyle == dbesContacts ? field->Syntax : QString());
}

void MainWindowDouble::LayoutPanelExecuteMacro(TLayoutPanel&, const QString& macro, QString&, int&)
{
    calls << QStringLiteral("macro ") + macro;
}

void MainWindowDouble::LayoutPanelEditList(TLayoutPanelAccess&, QWidget*, const QString& fieldName)
{
    calls << QStringLiteral("edit list ") + fieldName;
}

void MainWindowDouble::LayoutPanelRefreshList(TLayoutPanelAccess&, QWidget*, const QString& fieldName)
{
    calls << QStringLiteral("refresh list ") + fieldName;
}

TMainWindowActionInfo MainWindowDouble::ActionInfo(const QString& actionName)
{
    // Looked up with find, because operator[] would add an entry for an unknown name to the table.
    const auto it = actions.find(actionName);
    return it != actions.end() ? it->second : TMainWindowActionInfo{};
}

bool MainWindowDouble::LocateSelectedDocument(int index)
{
    // The range check must come before at(), which does not accept an index outside the list. A
    // successful Locate also moves the cursor of the archive's document query.
    return archive && index >= 0 && index < selected.size()
        && archive->QueryDoc().Locate(QStringLiteral("docid"), selected.at(index));
}

void MainWindowDouble::ExecuteAction(const QString& actionName)
{
    calls << QStringLiteral("execute ") + actionName;
}

void MainWindowDouble::LinkLabelHelpLinkClick(const QString& link)
{
    calls << QStringLiteral("link ") + link;
}

void MainWindowDouble::SchedulerGridSetGridView(QAbstractItemView* view)
{
    calls << QStringLiteral("scheduler view");
    if (todoModel)
        view->setModel(todoModel);
}

void MainWindowDouble::SchedulerGridSetActive(bool on)
{
    calls << (on ? QStringLiteral("scheduler on") : QStringLiteral("scheduler off"));
}

void MainWindowDouble::StoreGridLayout(QAbstractItemView* view, const QString& fileName)
{
    // The folder is cut off so that expected lines do not depend on where the archive lies: a path
    // ending in "x/Grid.ini" is recorded as "Grid.ini".
    calls << QStringLiteral("store %1 %2").arg(view->objectName(), QFileInfo(fileName).fileName());
}

bool MainWindowDouble::RestoreGridLayout(QAbstractItemView* view, const QString& fileName)
{
    calls << QStringLiteral("restore %1 %2").arg(view->objectName(), QFileInfo(fileName).fileName());
    if (storedLayout)
        storedLayout(view);
    // True tells the caller that a layout was applied, which is the case when a function is set.
    return bool(storedLayout);
}

DBEditPlace::DBEditPlace(Engine engine) : place(engine)
{
    // Taken before the first early return, because the destructor sets the locale back even when
    // the setup stopped halfway.
    m_previousLocale = QLocale();
    if (!place.ready())
        return;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    place.keepProgramFoldersInside();
    archive = place.archive();
    if (!archive->CreateNewDatabase(nullptr))
        return;
    archive->Open();
    place.openApplDB();
    place.applDB.SetDocArchive(archive.get());
    // The extension decides which types a file is offered; a type without one appears just in
    // unfiltered lists.
    place.addDocumentType(QStringLiteral("Text"), QStringLiteral("txt"), "D");
    place.addDocumentType(QStringLiteral("PDF"), QStringLiteral("pdf"), "D");
    place.addDocumentType(QStringLiteral("Notiz"), QString(), "O");

    QDir().mkpath(place.dir.filePath(QStringLiteral("Akte")));
    file = place.dir.filePath(QStringLiteral("Akte/Brief.txt"));
    QFile text(file);
    if (!text.open(QIODevice::WriteOnly))
        return;
    text.write("eins");
    text.close();
    const QDateTime created(QDate(2024, 3, 5), QTime(9, 30));
    // The values are passed as a plain list, so their order must follow the placeholders: eight
    // values for nine columns, since username is a literal.
    const QString insert = QStringLiteral(
        "INSERT INTO document (docid, applname, doctype, name, filename, docno, project, username, createdate) "
        "VALUES (:parID, :parAppl, :parType, :parName, :parFile, :parNo, :parProject, 'meier', :parCreated)");
    exec(insert, {1, QStringLiteral("Text"), QStringLiteral("D"), QStringLiteral("Brief"), file, QStringLiteral("R-1"),
                  QStringLiteral("2024"), created});
    exec(insert, {2, QStringLiteral("Notiz"), QStringLiteral("O"), QStringLiteral("Notiz"), QString(),
                  QStringLiteral("R-2"), QStringLiteral("2023"), created});

    mainWindow.archive = archive.get();
    m_previousMainWindow = InstallFormDBEditMainWindow(&mainWindow);
    // Read before the next line replaces it.
    m_previousImporter = ProgramImporterAccess();
    InstallProgramImporterAccess(&importer);
    m_previousHelp = InstallHelpContextOpener([this](int topic) {
        helpTopics << topic;
        return true;
    });
    // Created after the hooks are in place, so that calls made during its creation already reach
    // the doubles.
    form = std::make_unique<TFormDBEdit>(TFormDBEditDatabases{archive.get(), &place.applDB, nullptr});
    showDocument(1);
    form->DBEditDataSource.SetDataSet(&archive->QueryDoc());
    // No return lies between installing the first hook and this line, so the flag also says
    // whether there are hooks to restore.
    m_ready = true;
}

DBEditPlace::~DBEditPlace()
{
    // Destroyed first, while the doubles, the hooks and the archive still exist for whatever its
    // teardown calls.
    form.reset();
    QLocale::setDefault(m_previousLocale);
    if (!m_ready)
        return;
    InstallFormDBEditMainWindow(m_previousMainWindow);
    InstallProgramImporterAccess(m_previousImporter);
    InstallHelpContextOpener(m_previousHelp);
}

void DBEditPlace::showDocument(int docID)
{
    showDocumentRow(*archive, dtsDocument, docID);
}

void DBEditPlace::showIn(TDBEditMode mode)
{
    // Showing a widget that is already visible sends no new show event, so without hiding it the
    // new mode would not be set up.
    form->hide();
    form->DBEditMode = mode;
    form->show();
}

TFieldAttr& DBEditPlace::definition(const char* fieldName)
{
    // The name must belong to a defined field, because the lookup result is dereferenced at once.
    // Changes made through the reference apply to the archive's own definition.
    return *archive->FieldAttrs()->GetDBFieldByName(QLatin1String(fieldName));
}

void DBEditPlace::exec(const QString& sql, const QVariantList& values)
{
    archive->Connection().ExecSQL(sql, values);
}

QStringList DBEditPlace::shownButtons() const
{
    QList<QPushButton*> buttons;
    // isHidden() looks at the button's own state, so the result is right even while the dialog
    // itself is not on screen.
    for (QPushButton* button : form->PanelButtons->findChildren<QPushButton*>())
        if (!button->isHidden())
            buttons << button;
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton* button : buttons)
        names << button->objectName();
    return names;
}

QStringList DBEditPlace::shownTabs() const
{
    QStringList names;
    for (int i = 0; i < form->PageControl->count(); ++i)
        if (form->PageControl->isTabVisible(i))
            names << form->PageControl->widget(i)->objectName();
    return names;
}

QString DBEditPlace::activeTab() const
{
    return form->PageControl->currentWidget()->objectName();
}

void DBEditPlace::expandVersionFileNames()
{
    // The text starts as a copy of the source, so unknown tokens stay as they are. For "Brief.txt"
    // at version 2, "{Doc:FileName,Name}_{DocVers:DocVers}.{Doc:FileName,FileExt}" becomes
    // "Brief_2.txt". The handler reads the current rows when it is called, not when it is
    // installed.
    archive->OnConvertCmdStr = [this](TCustomZeDatabase*, const QString& src, QString& value) {
        const QFileInfo file(archive->CurrDocument().FileName());
        value = src;
        value.replace(QLatin1String("{Doc:FileName,FilePath}"), archive->CurrDocument().FilePath())
            .replace(QLatin1String("{Doc:FileName,Name}"), file.completeBaseName())
            .replace(QLatin1String("{Doc:FileName,FileExt}"), file.suffix())
            .replace(QLatin1String("{DocVers:DocVers}"),
                     archive->QueryDocVers().FieldByName(QStringLiteral("docvers")).AsString());
    };
}

QStringList DBEditPlace::dialogTexts() const
{
    QStringList texts;
    for (const TaskDialogRequest& request : place.ui.dialogs())
        texts << request.text;
    return texts;
}

}  // namespace zv::test
