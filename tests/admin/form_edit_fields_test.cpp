// Unit: form_edit_fields (the field editor's dialog over its logic)

#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "admin/form_edit_fields.h"
#include "admin/install_points.h"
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

// The automatic-field menu as it opens, the rights boxes' clipboard keys and the search keys
// while a change is pending.
TEST(FormEditFields, TheMenuTheClipboardAndTheSearchKeys)
{
    test::ArchivePlace place(test::Engine::SQLite);
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=-1"));
    TFormEditFields form;
    form.SetDatabase(archive.get());
    form.show();

    ASSERT_EQ(form.AutoFieldMenus.size(), 3u);
    QMenu* files = form.AutoFieldMenus.at(0);
    EXPECT_EQ(files->title(), QStringLiteral("Felder für Dateiattribute"));
    const QList<QAction*> items = files->actions();
    ASSERT_EQ(items.size(), 11);
    EXPECT_TRUE(items.at(9)->isSeparator());
    EXPECT_EQ(items.at(10)->text(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(form.AutoFieldMenus.at(2)->actions().size(), 1);
    QAction* pages = files->findChild<QAction*>(QStringLiteral("MNewPageCount"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->text(), QStringLiteral("Seiten (filepagecount)"));
    form.PopupMenuNewFieldPopup();
    EXPECT_FALSE(pages->isEnabled());
    EXPECT_EQ(pages->toolTip(), QStringLiteral("Das Datenfeld \"filepagecount\" ist bereits vorhanden."));
    EXPECT_TRUE(files->findChild<QAction*>(QStringLiteral("MNewFileSize"))->isEnabled());

    QTest::keyClick(form.EditSecureVisible, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("{Zevara by Brevant: SECURITYSETTING}") + form.EditSecureVisible->text());
    QGuiApplication::clipboard()->setText(QStringLiteral("meier"));
    const QString shown = form.EditSecureVisible->text();
    QTest::keyClick(form.EditSecureVisible, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.EditSecureVisible->text(), shown);

    EXPECT_TRUE(form.ActSearchFieldNext->isEnabled());
    form.BtnNew->click();
    EXPECT_FALSE(form.ActSearchField->isEnabled());
    EXPECT_FALSE(form.ActSearchFieldNext->isEnabled());
    EXPECT_FALSE(form.BtnSearchField->isEnabled());
    place.ui.answer(mrYes);
    form.BtnAbortChanges->click();
    EXPECT_TRUE(form.ActSearchField->isEnabled());
    form.close();
}

// The visibility dialog while the object lives: it records the window each dialog is made over
// and closes with Cancel.
class RecordingRightsDialog {
public:
    RecordingRightsDialog()
    {
        m_previous = InstallSecureUserRightsItemFormFactory([this](QWidget* popupParent) {
            parents << popupParent;
            return std::make_unique<Form>();
        });
    }
    ~RecordingRightsDialog() { InstallSecureUserRightsItemFormFactory(m_previous); }

    QList<QWidget*> parents;

private:
    struct Form : ISecureUserRightsItemForm {
        void ShowForm(const QString&, const QString&, const QString&) override {}
        int ModalResult() const override { return mrCancel; }
        QString GetSecureSetting() const override { return {}; }
    };
    SecureUserRightsItemFormFactory m_previous;
};

// The page the user picks stays while the handlers run, the rights page included; the
// visibility dialog pops up over the form whether its page or a rights button comes first.
TEST(FormEditFields, ThePickedPageStaysAndTheRightsDialogBelongsToTheForm)
{
    test::ArchivePlace place(test::Engine::SQLite);
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=-1"));
    RecordingRightsDialog rights;
    const auto discardAndClose = [&place](TFormEditFields& form) {
        place.ui.answer(mrYes);
        form.BtnAbortChanges->click();
        form.close();
    };
    {
        TFormEditFields form;
        form.SetDatabase(archive.get());
        form.show();
        form.BtnNew->click();
        ASSERT_EQ(form.PageControl->currentIndex(), 1);
        QTabBar* tabs = form.PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        EXPECT_EQ(form.PageControl->currentIndex(), 3);
        EXPECT_EQ(rights.parents, QList<QWidget*>{&form});
        QGuiApplication::clipboard()->setText(QStringLiteral("{Zevara by Brevant: SECURITYSETTING}für niemanden"));
        QTest::keyClick(form.EditSecureEditable, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.EditSecureEditable->text(), QStringLiteral("für niemanden"));
        EXPECT_EQ(form.PageControl->currentIndex(), 3);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTest::keyClicks(form.EditFieldCaption, QStringLiteral("K"));
        EXPECT_EQ(form.EditFieldCaption->text(), QStringLiteral("K"));
        EXPECT_EQ(form.PageControl->currentIndex(), 0);
        EXPECT_EQ(rights.parents.size(), 1);
        discardAndClose(form);
    }
    {
        TFormEditFields form;
        form.SetDatabase(archive.get());
        form.show();
        form.BtnNew->click();
        ASSERT_TRUE(form.BtnSecureEditable->isEnabled());
        form.BtnSecureEditable->click();
        EXPECT_EQ(rights.parents.size(), 2);
        EXPECT_EQ(rights.parents.last(), &form);
        EXPECT_EQ(form.PageControl->currentIndex(), 1);
        discardAndClose(form);
    }
}

}  // namespace
}  // namespace zv
