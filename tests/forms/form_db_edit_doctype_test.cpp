#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dmodul_services.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_doctype.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_import.h"
#include "foundation/files/file_security.h"
#include "foundation/ui_seams.h"
#include "tests/forms/form_db_edit_doctype_support.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;

// The dialog over the fixture's archive with the document-type, File tab and filter units, and
// two more types: "Web" (web addresses) and "Mail" (e-mails, "eml").
class FormDBEditDocType : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        // The units register their handlers in the shared extensions, so this must precede showing
        // the dialog. m_saved was copied earlier, which lets TearDown remove them again.
        test::InstallDocTypeUnits();
        f.place.addDocumentType(QStringLiteral("Web"), QString(), "W");
        f.place.addDocumentType(QStringLiteral("Mail"), QStringLiteral("eml"), "M");
        f.place.applDB.ClearFilterApplTable();
    }
    void TearDown() override
    {
        // The dialog is hidden before the record is cancelled, so it does not stay open on a
        // record that has ceased to exist.
        if (f.form->isVisible())
            f.form->hide();
        if (record().State() != dsBrowse)
            record().Cancel();
        FormDBEditExtensions() = m_saved;
        InstallTemplateEditDialog(m_previousDialog);
        InstallOpenFileDialogHandler(m_previousFileDialog);
    }

    TFormDBEdit& form() { return *f.form; }
    TDataSet& record() { return f.archive->QueryDoc(); }
    // Reads the stored field and not the text in a box, so a test sees what would be saved.
    QString field(const char* name) { return record().FieldByName(QLatin1String(name)).AsString(); }

    // A new record with the file name and type, shown in the mode.
    void showNew(TDBEditMode mode, const QString& fileName, const QString& applName)
    {
        // The fields are filled before the dialog is shown, as opening it already works on the
        // name and type it finds.
        record().Append();
        record().FieldByName(QStringLiteral("filename")).SetAsString(fileName);
        record().FieldByName(QStringLiteral("applname")).SetAsString(applName);
        // With the type filter off, the box lists the types of other kinds too. The later choice
        // searches the box by text and would get index -1 for a type that is not listed.
        form().ActCoboxApplShowAll->setChecked(true);
        f.showIn(mode);
    }
    // The user picks the type in the box.
    void chooseType(const QString& applName) { test::ChooseDocType(form(), applName); }
    // Posts the row, so the template table is back in browse state. Rows added while the dialog is
    // open reach its list the next time the type rules run.
    void addTemplateRow(const QString& applName, const QString& name, const QString& file)
    {
        TApplDatabase& applDB = f.place.applDB;
        applDB.LocateApplication(applName);
        TFDQuery& t = applDB.TableTemplate();
        t.Append();
        t.FieldByName(QStringLiteral("applname")).SetAsString(applName);
        t.FieldByName(QStringLiteral("templatename")).SetAsString(name);
        t.FieldByName(QStringLiteral("templatefile")).SetAsString(file);
        t.Post();
    }
    QStringList templateItems()
    {
        QStringList items;
        for (int i = 0; i < form().CoboxTemplate->count(); ++i)
            items << form().CoboxTemplate->itemText(i);
        return items;
    }

    DBEditPlace f;
    // Initialized after f and before SetUp, so it holds the hooks from before the units were
    // installed.
    TFormDBEditExtensions m_saved = FormDBEditExtensions();
    // The initializer has an effect beyond saving: it installs an empty dialog, so each test
    // starts without a template dialog until it installs one.
    TTemplateEditDialog m_previousDialog = InstallTemplateEditDialog({});
    OpenFileDialogHandler m_previousFileDialog = InstallOpenFileDialogHandler({});
};

TEST_F(FormDBEditDocType, AutomaticNameAndWebAddressFollowTheKindOnlyForNewAndEditedDocuments)
{
    showNew(demInsert, QStringLiteral("[automatisch]"), QStringLiteral("Text"));
    chooseType(QStringLiteral("Web"));
    EXPECT_EQ(field("filename"), QStringLiteral("https://www."));
    chooseType(QStringLiteral("Text"));
    EXPECT_EQ(field("filename"), QStringLiteral("[automatisch]"));
    chooseType(QStringLiteral("Mail"));
    // A mail keeps the automatic name, as it is stored as a file; the address prefix is for web
    // addresses.
    EXPECT_EQ(field("filename"), QStringLiteral("[automatisch]"));

    // The first record is given up before showNew appends another to the same query.
    form().hide();
    record().Cancel();
    // The same name and types as at the start, now in an import: the change to "Web" leaves the
    // name as it is.
    showNew(demImport, QStringLiteral("[automatisch]"), QStringLiteral("Text"));
    chooseType(QStringLiteral("Web"));
    EXPECT_EQ(field("filename"), QStringLiteral("[automatisch]")) << "an import keeps its name";
}

TEST_F(FormDBEditDocType, TemplateListKeepsOwnTemplatesAndClearsOtherProgramsFiles)
{
    addTemplateRow(QStringLiteral("Text"), QStringLiteral("Angebot"), f.place.dir.filePath(QStringLiteral("a.txt")));
    showNew(demInsert, QStringLiteral("[automatisch]"), QStringLiteral("Text"));
    // The row is listed by its name and not by its file, followed by the empty item and the two
    // commands.
    EXPECT_EQ(templateItems(), (QStringList{"Angebot", "", "[Andere...]", "[Hilfe]"}));
    EXPECT_TRUE(form().CoboxTemplate->isEnabled());
    EXPECT_TRUE(form().ActTemplateMenu->isEnabled());

    // A file of the type is kept and listed at the top.
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("/vorlagen/Brief.txt"));
    // Choosing the type already set still runs the rules, so the template is judged again without
    // a detour over another type.
    chooseType(QStringLiteral("Text"));
    EXPECT_EQ(field("template"), QStringLiteral("/vorlagen/Brief.txt"));
    // The file has no row of its own; being a file of the type, it is added above "Angebot" and
    // selected.
    EXPECT_EQ(templateItems().first(), QStringLiteral("/vorlagen/Brief.txt"));
    EXPECT_EQ(form().CoboxTemplate->currentIndex(), 0);

    // Another program's file is cleared when the type changes, a named row is not.
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("/vorlagen/Plan.dwg"));
    chooseType(QStringLiteral("Text"));
    // The extension ".dwg" is not one of "Text", so the field is emptied. "Angebot" below has no
    // extension to go by and is kept because a row has that name.
    EXPECT_EQ(field("template"), QString());
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("Angebot"));
    chooseType(QStringLiteral("Text"));
    EXPECT_EQ(field("template"), QStringLiteral("Angebot"));

    // Without the application database nothing is known of the type's files: the template stays.
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("/vorlagen/Plan.dwg"));
    // Closed just for this one run of the rules. With the database open the same value was cleared
    // above; it has to be open again for the type choice that follows.
    f.place.applDB.Close();
    DocTypeChanged(form());
    f.place.applDB.Open();
    EXPECT_EQ(field("template"), QStringLiteral("/vorlagen/Plan.dwg"));

    // Not a file type: the box and its menu button are disabled.
    chooseType(QStringLiteral("Web"));
    EXPECT_FALSE(form().CoboxTemplate->isEnabled());
    EXPECT_FALSE(form().ActTemplateMenu->isEnabled());
    EXPECT_FALSE(form().FieldCaptionTemplate->isEnabled());
}

TEST_F(FormDBEditDocType, TemplateCommandsNeedTheTemplateDialogAndTheTypesCommand)
{
    addTemplateRow(QStringLiteral("Text"), QStringLiteral("Angebot"), QString());
    // Makes the main window offer this command, which the visibility of the template commands
    // depends on. It is in place before the dialog is shown.
    f.mainWindow.actions[QStringLiteral("ActOptionsApplication")] = {true, {}, {}};
    showNew(demInsert, QStringLiteral("[automatisch]"), QStringLiteral("Text"));
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("Angebot"));
    // The template was set behind the dialog's back, so the rules run once more to bring the menu
    // up to date.
    DocTypeChanged(form());
    EXPECT_TRUE(form().ActTemplateNew->isVisible());
    EXPECT_FALSE(form().ActTemplateNew->isEnabled()) << "no template dialog";
    EXPECT_FALSE(form().ActTemplateEdit->isEnabled()) << "no template dialog";

    // The dialog cancelled: the new row is cancelled; accepted: posted and chosen.
    QString answerName;
    int answer = mrCancel;
    // Captures by reference, so changing answer and answerName later alters the dialog's behaviour
    // without installing it again. It types into the table's current row, which the command has to
    // have put into insert state.
    InstallTemplateEditDialog([&](QWidget*, TApplDatabase& applDB) {
        applDB.TableTemplate().FieldByName(QStringLiteral("templatename")).SetAsString(answerName);
        return answer;
    });
    // Installing the dialog does not enable the commands by itself; their state is computed when
    // the rules run.
    DocTypeChanged(form());
    ASSERT_TRUE(form().ActTemplateNew->isEnabled());
    EXPECT_TRUE(form().ActTemplateEdit->isEnabled());
    answerName = QStringLiteral("Abgebrochen");
    form().ActTemplateNew->trigger();
    // Browse state shows that the unfinished row is gone, not merely unposted.
    EXPECT_EQ(f.place.applDB.TableTemplate().State(), dsBrowse);
    EXPECT_FALSE(f.place.applDB.LocateTemplate(QStringLiteral("Abgebrochen")));
    answer = mrOk;
    answerName = QStringLiteral("Rechnung");
    form().ActTemplateNew->trigger();
    EXPECT_TRUE(f.place.applDB.LocateTemplate(QStringLiteral("Rechnung")));
    // Accepting does more than store the row: the new name also becomes the document's template.
    EXPECT_EQ(field("template"), QStringLiteral("Rechnung"));
    EXPECT_TRUE(templateItems().contains(QStringLiteral("Rechnung")));
    // A name taken already: the row cannot be stored, the error is shown and the row cancelled.
    f.place.ui.allowUnscripted();
    answerName = QStringLiteral("Angebot");
    form().ActTemplateNew->trigger();
    EXPECT_TRUE(f.dialogTexts().join(u'\n').contains(QStringLiteral("UNIQUE"))) << f.dialogTexts().join(u'\n').toStdString();
    EXPECT_EQ(f.place.applDB.TableTemplate().State(), dsBrowse);
    // The failed attempt must not touch the earlier choice.
    EXPECT_EQ(field("template"), QStringLiteral("Rechnung"));

    // Open: the row's file through the desktop; a name that is no existing file is refused.
    QList<QUrl> opened;
    // Records the addresses in place of starting a program, and reports success as the real opener
    // would.
    const DesktopUrlOpener previousOpener = InstallDesktopUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString templateFile = f.place.dir.filePath(QStringLiteral("angebot.txt"));
    addTemplateRow(QStringLiteral("Text"), QStringLiteral("Offen"), templateFile);
    // Creates the empty file: opening for writing makes it, and the temporary object closes it at
    // the end of the statement. Opening a template requires that its file exists.
    QFile(templateFile).open(QIODevice::WriteOnly);
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("Offen"));
    form().ActTemplateOpen->trigger();
    f.place.ui.allowUnscripted();
    form().SetEditFieldValue(QStringLiteral("template"), QStringLiteral("https://example.org/vorlage.txt"));
    form().ActTemplateOpen->trigger();
    // The opener refers to the local list, so it is removed as soon as both commands have run.
    InstallDesktopUrlOpener(previousOpener);
    // A single entry covers both attempts: the row "Offen" led to its file, and the web address
    // was never handed to the desktop.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(templateFile)});
    EXPECT_TRUE(f.dialogTexts().contains(QStringLiteral("\"https://example.org/vorlage.txt\" wurde nicht gefunden.")))
        << f.dialogTexts().join(u'\n').toStdString();

    // Without the main window's command the commands are hidden.
    f.mainWindow.actions.erase(QStringLiteral("ActOptionsApplication"));
    // Erasing the command is noticed at the next run of the rules. The commands then disappear
    // altogether, whereas a missing dialog just disables them.
    DocTypeChanged(form());
    EXPECT_FALSE(form().ActTemplateNew->isVisible());
    EXPECT_FALSE(form().ActTemplateOpen->isVisible());
}

// The menu opens 9 pixels right of and below the button's corner, with the text typed into the
// focused box stored first, so that its commands see it.
TEST_F(FormDBEditDocType, TemplateMenuOpensBesideTheButtonWithTheTypedTextStored)
{
    showNew(demInsert, QStringLiteral("[automatisch]"), QStringLiteral("Text"));
    // A box on a tab that is not current is hidden and cannot take the focus.
    form().PageControl->setCurrentWidget(form().TabShFile);
    form().activateWindow();
    // Keyboard focus needs an active window, which the window system grants with a delay. Without
    // the wait the focus check below could fail for reasons outside the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    form().CoboxTemplate->setFocus();
    ASSERT_TRUE(form().CoboxTemplate->hasFocus());
    // Changes the box alone; the field is still empty, which is why clearing is disabled on the
    // next line.
    form().CoboxTemplate->setEditText(QStringLiteral("/vorlagen/Getippt.txt"));
    EXPECT_FALSE(form().ActTemplateClear->isEnabled());
    // The order inside the command is what counts: the text is stored, then the menu's state is
    // computed, then the menu opens. Opened first, it would offer a disabled clear command for a
    // template that is visibly there.
    form().ActTemplateMenu->trigger();
    EXPECT_EQ(field("template"), QStringLiteral("/vorlagen/Getippt.txt"));
    EXPECT_TRUE(form().ActTemplateClear->isEnabled()) << "the menu follows the stored text";
    ASSERT_TRUE(form().PopupMenuTemplate->isVisible());
    // A menu's position is in screen coordinates, so the point in the button has to be mapped
    // before the two are compared.
    EXPECT_EQ(form().PopupMenuTemplate->pos(), form().BtnTemplateMenu->mapToGlobal(QPoint(9, 9)));
    form().PopupMenuTemplate->hide();
}

TEST_F(FormDBEditDocType, OtherTemplateFileAndTheListsSpecialItems)
{
    showNew(demInsert, QStringLiteral("[automatisch]"), QStringLiteral("Text"));
    TOpenFileDialogRequest asked;
    m_previousFileDialog = InstallOpenFileDialogHandler([&asked](const TOpenFileDialogRequest& request) {
        // Keeps a copy for the checks after the command has returned; the answer is a path that
        // need not exist on disk.
        asked = request;
        return TFileDialogAnswer(QStringLiteral("/vorlagen/Memo.txt"));
    });
    form().CoboxTemplate->setCurrentIndex(form().CoboxTemplate->findText(QStringLiteral("[Andere...]")));
    // Calls the handler registered for a change of the box. at() throws if no unit has registered
    // it, so a missing installation shows up here.
    FormDBEditExtensions().Actions.at(QStringLiteral("CoboxTemplateChange"))(form());
    EXPECT_EQ(asked.title, QStringLiteral("Vorlagedatei wählen"));
    // The filter starts with the type's own files and ends with the entry for all files.
    EXPECT_TRUE(asked.filter.endsWith(QStringLiteral("|Alle Dateien (*.*)|*.*"))) << asked.filter.toStdString();
    EXPECT_TRUE(asked.filter.contains(QStringLiteral("*.txt"))) << asked.filter.toStdString();
    EXPECT_EQ(field("template"), QStringLiteral("/vorlagen/Memo.txt"));
    // The chosen file replaces "[Andere...]" as the selection: it goes into the field and to the
    // top of the list.
    EXPECT_EQ(templateItems().first(), QStringLiteral("/vorlagen/Memo.txt"));

    form().CoboxTemplate->setCurrentIndex(form().CoboxTemplate->findText(QStringLiteral("[Hilfe]")));
    FormDBEditExtensions().Actions.at(QStringLiteral("CoboxTemplateChange"))(form());
    // The help item is a command and not a template, so its text must not be stored. The field,
    // which held Memo.txt, is emptied and the box is left without a selection.
    EXPECT_EQ(field("template"), QString());
    EXPECT_EQ(f.helpTopics.value(f.helpTopics.size() - 1), 1109);
    EXPECT_EQ(form().CoboxTemplate->currentIndex(), -1);
}

TEST_F(FormDBEditDocType, AccessRightsOfNewAndEditedDocuments)
{
    f.place.config.DefineAccessRights = true;
    // The setting is changed first and the archive reopened, so that it is in force when asserted
    // below; document 1 then has to be loaded again.
    f.archive->Close();
    f.archive->Open();
    ASSERT_TRUE(f.archive->DefineAccessRights());
    f.showDocument(1);
    TFileSecurity security(f.place.dir.filePath(QStringLiteral("access.ini")));
    security.AddDefinition(QStringLiteral("Alle"));
    security.AddDefinition(QStringLiteral("Chef"));
    security.AddDefinition(QStringLiteral("Lesen"));
    // The definitions are a local object registered globally, so the previous one has to be put
    // back before the test ends.
    TFileSecurity* previousSecurity = SetFileSecurity(&security);
    // Locating the type first decides which row is edited; posting makes the new rights visible to
    // the rules.
    const auto typeRights = [this](const char* applName, const char* rights, bool editRights) {
        f.place.applDB.LocateApplication(QLatin1String(applName));
        TFDQuery& t = f.place.applDB.TableAppl();
        t.Edit();
        t.FieldByName(QStringLiteral("accessrights")).SetAsString(QLatin1String(rights));
        t.FieldByName(QStringLiteral("editrights")).SetAsBoolean(editRights);
        t.Post();
    };
    // The two types form the contrast for the whole test: "Text" proposes rights but lets a
    // document have others, "PDF" prescribes its own.
    typeRights("Text", "Alle", true);
    typeRights("PDF", "Lesen", false);

    // A default value stays with a type that allows own rights, not with one that does not.
    record().Append();
    record().FieldByName(QStringLiteral("accessrights")).SetAsString(QStringLiteral("Chef"));
    record().FieldByName(QStringLiteral("filename")).SetAsString(QStringLiteral("[automatisch]"));
    record().FieldByName(QStringLiteral("applname")).SetAsString(QStringLiteral("Text"));
    form().ActCoboxApplShowAll->setChecked(true);
    f.showIn(demInsert);
    EXPECT_TRUE(form().DBCoBoxAccess->isVisible());
    EXPECT_EQ(form().DBCoBoxAccess->count(), 4) << "an empty item and the three definitions";
    // The default "Chef" was there before the dialog opened and survives, although the type
    // proposes "Alle".
    EXPECT_EQ(field("accessrights"), QStringLiteral("Chef"));
    EXPECT_TRUE(form().DBCoBoxAccess->isEnabled());
    chooseType(QStringLiteral("PDF"));
    EXPECT_EQ(field("accessrights"), QStringLiteral("Lesen")) << "the type fixes its rights";
    chooseType(QStringLiteral("Text"));
    // Going back does not restore "Chef" or bring "Alle": the field holds "Lesen" and counts as
    // set, and "Text" has no say over set rights.
    EXPECT_EQ(field("accessrights"), QStringLiteral("Lesen")) << "kept: set before and the type allows own rights";
    form().hide();
    record().Cancel();

    // Editing a document whose rights differ from its fixed type's: replaced, with the warning.
    f.exec(QStringLiteral("UPDATE document SET accessrights='Chef', applname='PDF' WHERE docid=1"));
    f.showDocument(1);
    record().Edit();
    f.showIn(demEdit);
    // Opening the dialog is enough to replace the rights, without a choice of type. For an
    // existing document this comes with the warning image, since stored rights are changed.
    EXPECT_EQ(field("accessrights"), QStringLiteral("Lesen"));
    EXPECT_TRUE(form().ImageWarningAccessRights->isVisible());
    EXPECT_EQ(form().ImageWarningAccessRights->toolTip(),
              QStringLiteral("Nicht definiert.\nOder\nDatei-Zugriffsrechte konnten nicht gesetzt werden."));
    EXPECT_EQ(form().ImageWarningAccessRights->statusTip(),
              QStringLiteral("Nicht definiert. Oder: Datei-Zugriffsrechte konnten nicht gesetzt werden."));
    // Own rights are not allowed by "PDF", so neither the box nor its label may invite a change.
    EXPECT_FALSE(form().DBCoBoxAccess->isEnabled());
    EXPECT_FALSE(form().LabelAccess->isEnabled());
    form().hide();
    record().Cancel();
    SetFileSecurity(previousSecurity);
}

TEST_F(FormDBEditDocType, ShowAllAndTheTypeBoxMenu)
{
    // An imported e-mail offers only e-mail types until "Alle zeigen" is checked.
    record().Append();
    // The filter depends on where the import comes from, so the source is set before the dialog
    // fills its list.
    form().ImportSource = ipsEMailPaste;
    form().ActCoboxApplShowAll->setChecked(false);
    f.showIn(demImport);
    const auto listed = [this] {
        QStringList names;
        for (int i = 0; i < form().CoboxApplName->count(); ++i)
            names << form().CoboxApplName->itemText(i);
        return names;
    };
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Mail")});
    // The menu's state is computed when it pops up, so the handler is called before its commands
    // are checked.
    FormDBEditExtensions().Actions.at(QStringLiteral("PopupCoboxApplPopup"))(form());
    EXPECT_TRUE(form().ActCoboxApplShowAll->isEnabled()) << "the list is filtered";
    EXPECT_FALSE(form().ActCoboxApplCopy->isEnabled()) << "no type set";
    form().ActCoboxApplShowAll->trigger();
    EXPECT_TRUE(form().ActCoboxApplShowAll->isChecked());
    // One type of five was listed before; unfiltered, the types of the other kinds are there as
    // well.
    EXPECT_EQ(listed().size(), 5);

    form().SetEditFieldValue(QStringLiteral("applname"), QStringLiteral("Mail"));
    // Run again because a type is set now, which is the condition for copying.
    FormDBEditExtensions().Actions.at(QStringLiteral("PopupCoboxApplPopup"))(form());
    EXPECT_TRUE(form().ActCoboxApplCopy->isEnabled());
    form().ActCoboxApplCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Mail"));
    form().ActClearCoBoxDocType->trigger();
    // Clearing reaches the record's field, not just the text shown in the box.
    EXPECT_EQ(field("applname"), QString());
    form().ImportSource = ipsNone;
}

}  // namespace
}  // namespace zv
