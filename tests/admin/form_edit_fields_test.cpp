// Unit: form_edit_fields (the field editor's dialog over its logic)

#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "admin/form_edit_fields.h"
#include "archive/archive_db.h"
#include "foundation/platform/accounts.h"
#include "tests/archive/archive_support.h"
#include "tests/support/test_paths.h"

namespace zv {
namespace {

// The dialog offscreen on a new SQLite archive: it lists the columns, follows the logic's state
// through a new field and applies it from the buttons.
TEST(FormEditFields, ShowsTheFieldsAndAddsOneFromItsButtons)
{
    // The program folder holds the shipped list of reserved words for the test.
    struct ProgramFolder {
        TProcessIdentity previous = ProcessIdentity();
        ProgramFolder()
        {
            TProcessIdentity identity = previous;
            identity.ProgramPath = test::SourceResourcesDir() + u'/';
            SetProcessIdentity(identity);
        }
        ~ProgramFolder() { SetProcessIdentity(previous); }
    } programFolder;
    test::ArchivePlace place(test::Engine::SQLite);
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=-1"));
    {
        TFormEditFields form;
        form.SetDatabase(archive.get());
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Felder definieren: Dokumentenarchiv \"Archiv.zesl\""));
        EXPECT_FALSE(archive->SysTaskThreadAllowExec());
        ASSERT_EQ(form.ListBoxFields->count(), archive->QueryDoc().FieldCount());
        EXPECT_EQ(form.ListBoxFields->item(0)->text(), QStringLiteral("[docid]"));
        EXPECT_EQ(form.ListBoxFields->currentRow(), 0);
        EXPECT_FALSE(form.BtnDelete->isEnabled());
        EXPECT_FALSE(form.EditFieldName->isEnabled());
        EXPECT_FALSE(form.BtnDoChanges->isEnabled());
        EXPECT_EQ(form.EditFieldCaption->maxLength(), 30);
        EXPECT_EQ(form.PageControl->tabText(0), QStringLiteral("Ansi&cht"));
        EXPECT_EQ(form.ComboboxFieldType->count(), 9);

        form.BtnNew->click();
        EXPECT_EQ(form.EditFieldName->text(), QStringLiteral("NEWFIELD1"));
        EXPECT_TRUE(form.EditFieldName->isEnabled());
        EXPECT_EQ(form.EditFieldSize->text(), QStringLiteral("30"));
        EXPECT_EQ(form.PageControl->currentIndex(), 1);
        EXPECT_TRUE(form.BtnDoChanges->isEnabled());
        EXPECT_FALSE(form.BtnSearchField->isEnabled());
        EXPECT_EQ(form.ListBoxFields->currentRow(), -1);
        form.EditFieldName->selectAll();
        QTest::keyClicks(form.EditFieldName, QStringLiteral("Kunde"));
        form.EditFieldCaption->setText(QStringLiteral("Kunde"));
        place.ui.answer(mrYes);
        form.BtnDoChanges->click();
        EXPECT_FALSE(form.BtnDoChanges->isEnabled());
        ASSERT_GE(form.ListBoxFields->currentRow(), 0);
        EXPECT_EQ(form.ListBoxFields->currentItem()->text(), QStringLiteral("Kunde"));
        EXPECT_TRUE(form.BtnDelete->isEnabled());
        EXPECT_EQ(form.EditFieldCaption->text(), QStringLiteral("Kunde"));
        form.close();
        EXPECT_TRUE(archive->SysTaskThreadAllowExec());
        EXPECT_TRUE(form.Editor().MustReloadDocDB());
    }
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().at(0).text, QStringLiteral("Möchten Sie das Datenbankfeld \"Kunde\" hinzufügen?"));
}

}  // namespace
}  // namespace zv
