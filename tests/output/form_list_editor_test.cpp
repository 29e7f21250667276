/*
 * Drives the modal list of document templates from inside its own event loop and compares the list
 * with the stored rows. Each test queues a step with whenShown and then calls
 * EditDocumentTemplates, which blocks until that step closes the form. Commands that open the
 * template editor block in the same way, so their steps are queued just before them. The tests
 * cover the administrator, an import that breaks off, and a user without administrator rights.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "database/dataaccess/fd_connection.h"
#include "database/document_templates.h"
#include "output/forms/form_document_template.h"
#include "output/forms/form_list_editor.h"
#include "tests/output/template_support.h"

namespace zv {
namespace {

// Runs the step as soon as the modal dialog shows.
void whenShown(std::function<void()> step)
{
    // The zero timer fires once an event loop runs, here the one of the dialog opened next. The
    // step must therefore be queued before the blocking call, and it may capture locals by
    // reference because that call returns before they go.
    QTimer::singleShot(0, std::move(step));
}

QStringList itemsOf(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

class FormListEditor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t.ready()); }

    test::TemplatePlace t;
};

TEST_F(FormListEditor, TheAdministratorEditsEveryTemplateAndCloses)
{
    t.addTemplate(QStringLiteral("Brief"));
    // Visible to nobody, yet the administrator's list must show it; the last test expects the same
    // row to be hidden.
    t.addTemplate(QStringLiteral("Geheim"), QStringLiteral("(Nobody)"));
    TFormListEditor form;
    // The checks sit in a queued step, so a dialog that never ran would skip them silently; this
    // flag turns that into a failure.
    bool ran = false;
    whenShown([&] {
        ran = true;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Liste \"Dokumentvorlagen\" bearbeiten"));
        EXPECT_TRUE(form.BtnClose->isVisible());
        EXPECT_FALSE(form.BtnOk->isVisible());
        EXPECT_FALSE(form.BtnCancel->isVisible());
        EXPECT_FALSE(form.LabelInfo->isVisible());
        EXPECT_TRUE(form.BtnHelp->isEnabled());
        EXPECT_EQ(form.BtnNew->text(), QStringLiteral("&Neu..."));
        EXPECT_EQ(form.BtnImportItem->toolTip(), QStringLiteral("Einträge aus anderem Archiv importieren"));
        EXPECT_EQ(itemsOf(*form.ListBoxItems).size(), 2);
        // No row is selected after filling, so there is nothing to edit yet.
        EXPECT_FALSE(form.BtnEdit->isEnabled());

        // Editing the last row and deleting it leaves the row before it selected.
        form.ListBoxItems->setCurrentRow(1);
        EXPECT_TRUE(form.BtnEdit->isEnabled());
        const QString last = form.ListBoxItems->currentItem()->text();
        whenShown([&] {
            EXPECT_EQ(form.Editor()->EditName->text(), last);
            // Leaves the editor without saving, so the row count and the selection must stay as
            // they were.
            form.Editor()->reject();
        });
        form.ActEditItemExecute();
        EXPECT_EQ(form.ListBoxItems->currentRow(), 1);
        // Answers the delete question, which comes up inside the command on the next line.
        t.place.ui.answer(mrYes);
        form.ActDeleteItemExecute();
        EXPECT_EQ(itemsOf(*form.ListBoxItems).size(), 1);
        EXPECT_EQ(form.ListBoxItems->currentRow(), 0);

        whenShown([&] {
            EXPECT_EQ(form.Editor()->windowTitle(), QStringLiteral("Dokumentvorlage hinzufügen"));
            form.Editor()->EditName->setText(QStringLiteral("Neu"));
            form.Editor()->BtnOkClick();
        });
        form.ActNewItemExecute();
        EXPECT_EQ(itemsOf(*form.ListBoxItems).size(), 2);
        form.BtnClose->click();
    });
    // Returns only after the step has clicked the close button.
    form.EditDocumentTemplates(*t.archive);
    EXPECT_TRUE(ran);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The editor exists only while the list is being edited, and the wider loading the
    // administrator got is switched off again.
    EXPECT_EQ(form.Editor(), nullptr);
    EXPECT_FALSE(t.archive->DocumentTemplates()->LoadAll());
    // Two rows at the start, one deleted and "Neu" added.
    EXPECT_EQ(t.rows().size(), 2);
}

TEST_F(FormListEditor, AnImportThatFailsPartwayListsWhatItStored)
{
    const QString source = t.createSourceArchive([&](TArchiveDB& other) {
        t.addTemplate(other, QStringLiteral("Gut"));
        t.addTemplate(other, QStringLiteral("Weg"));
    });
    // Someone deletes the second template while the user chooses.
    const SelectStringHandler previous = InstallSelectStringHandler([&](const SelectStringRequest&) {
        // A connection of its own to the source file stands for the other user; it is a local and
        // so closed when the handler returns.
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), source);
        c.Open();
        c.ExecSQL(QStringLiteral("DELETE FROM fldtempl WHERE templatename='Weg'"));
        SelectStringAnswer answer;
        answer.ok = true;
        // The chosen names are separated by line breaks, and positions gives their zero-based
        // places in the offered list.
        answer.selection = QStringLiteral("Gut\nWeg");
        answer.positions = {0, 1};
        return answer;
    });
    TFormListEditor form;
    bool ran = false;
    whenShown([&] {
        ran = true;
        // Answers the file dialog of the import with the source archive and must live until the
        // command has ended.
        test::ScriptedFileDialog files(source);
        // The error leaves the command as an exception, whose text errorOf returns, so the step
        // can go on and look at the list.
        EXPECT_EQ(test::errorOf([&] { form.ActImportItemExecute(); }),
                  QStringLiteral("Die Dokumentvorlage \"Weg\" wurde nicht gefunden."));
        // "Gut" was stored before "Weg" failed; the list must be refilled even though the command
        // ended with an error.
        EXPECT_EQ(itemsOf(*form.ListBoxItems), QStringList{QStringLiteral("Gut")});
        // Without this the modal loop would go on and EditDocumentTemplates would not return.
        form.reject();
    });
    form.EditDocumentTemplates(*t.archive);
    EXPECT_TRUE(ran);
    InstallSelectStringHandler(previous);
}

TEST_F(FormListEditor, AUserWhoMustLogInSeesTheNoticeAndHisOwnTemplates)
{
    t.addTemplate(QStringLiteral("Brief"));
    t.addTemplate(QStringLiteral("Geheim"), QStringLiteral("(Nobody)"));
    // Set before the list opens, because it decides which rows are listed and whether the notice
    // shows.
    t.requireAdminPassword();
    TFormListEditor form;
    bool ran = false;
    whenShown([&] {
        ran = true;
        EXPECT_TRUE(form.LabelInfo->isVisible());
        EXPECT_TRUE(form.LabelInfo->text().startsWith(QStringLiteral(" Melden Sie sich bitte als Administrator an ")));
        // "Geheim" is missing here because its visibility is "(Nobody)".
        EXPECT_EQ(itemsOf(*form.ListBoxItems), QStringList{QStringLiteral("Brief")});
        // A name gone since the list was filled ends the command with its message.
        t.archive->Connection().ExecSQL(QStringLiteral("DELETE FROM fldtempl"));
        form.ListBoxItems->setCurrentRow(0);
        t.place.ui.answer(mrOk);
        // Emits the list's signal directly, which runs the edit command as a real double click
        // would.
        form.ListBoxItems->itemDoubleClicked(form.ListBoxItems->item(0));
        EXPECT_EQ(t.place.ui.dialogs().back().text, QStringLiteral("Die Dokumentvorlage \"Brief\" wurde nicht gefunden."));
        form.reject();
    });
    form.EditDocumentTemplates(*t.archive);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zv
