#include "output/forms/form_accountant.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "archive/archive_db.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ui/folder_dialog.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

// An open archive with the column "accountant", two categories in the pick list and two active
// documents of project "2026".
class FormAccountantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        if (withAccountantColumn())
            archive->AddDocumentField(QStringLiteral("accountant"), QStringLiteral("Steuerberater"), ftDateTime, 0,
                                      dbesEdit, QString(), QStringLiteral("(Nobody)"), true);
        for (const int docID : {1, 2})
            archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name, project) "
                                                         "VALUES (:parID, 'Datei', 'D', 'Beleg', '2026')"),
                                          {docID});
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
        TFieldAttr* category = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("category"));
        ASSERT_NE(category, nullptr);
        category->PickItems.Add(QStringLiteral("Buchhaltung\\Kasse"));
        category->PickItems.Add(QStringLiteral("Vertrag"));
        ini = place.config.CommonFilesPath + QStringLiteral("accountant.ini");
        out = place.dir.filePath(QStringLiteral("Ausgabe")) + u'/';
    }

    virtual bool withAccountantColumn() const { return true; }

    void storeDestPath(const QString& path)
    {
        TMemIniFile file(ini);
        file.WriteString(QStringLiteral("Filter"), QStringLiteral("DestPath"), path);
        file.UpdateFile();
    }

    static QStringList listItems(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "=1" : "=0");
        return items;
    }

    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    QString ini;
    QString out;
};

// Stored defaults without an output folder: the controls' texts, the start disabled and the
// link asking for the first set-up.
TEST_F(FormAccountantTest, DefaultsWithoutOutputFolder)
{
    TFormAccountant form(nullptr, archive.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("An Steuerberater senden"));
    EXPECT_EQ(form.PageControl->tabText(0), QStringLiteral("A&llgemein"));
    EXPECT_EQ(form.PageControl->tabText(1), QStringLiteral("O&ptionen"));
    EXPECT_EQ(form.PageControl->tabText(2), QStringLiteral("&Filter"));
    EXPECT_EQ(form.CBFilterDocument->text(), QStringLiteral("Akti&ve Dokumente"));
    EXPECT_EQ(form.CBFilterDocArch->text(), QStringLiteral("A&rchivierte Dokumente"));
    EXPECT_EQ(form.BtnExecute->text(), QStringLiteral("S&tarten..."));
    EXPECT_EQ(form.ExportMethodButtons->checkedId(), kAcctMethodCopy);
    EXPECT_TRUE(form.CBDatevSubFolders->isHidden());
    EXPECT_TRUE(form.CBFilterSelectedProjects->isChecked());
    EXPECT_EQ(listItems(form.ListboxFilterCategories), (QStringList{"[alle]=1", "Buchhaltung\\Kasse=0", "Vertrag=0"}));
    form.FormShow();
    EXPECT_FALSE(form.BtnExecute->isEnabled());
    EXPECT_EQ(form.LinkLabelDestPath->text(),
              QStringLiteral("<a href=\"helpcontext:26001\">Erstkonfiguration</a> erforderlich"));
    EXPECT_TRUE(form.MemoLog->toPlainText().startsWith(QStringLiteral("Modus: In das Ausgabeverzeichnis kopieren\n")));
    EXPECT_FALSE(form.FOptionModified || form.FFilterModified);
}

// With an output folder and no project marked in the navigator, a start writes only the line
// naming the project field.
TEST_F(FormAccountantTest, StartWithoutMarkedProject)
{
    storeDestPath(out);
    TFormAccountant form(nullptr, archive.get());
    form.FormShow();
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_TRUE(form.LinkLabelDestPath->text().startsWith(QStringLiteral("Verzeichnis: <a ")));
    EXPECT_TRUE(form.LinkLabelDestPath->text().endsWith(out + QStringLiteral("</a>")));
    place.ui.answer(mrYes);
    form.BtnExecuteClick();
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("An Steuerberater senden?"));
    EXPECT_EQ(place.ui.dialogs()[0].expandedText, QStringLiteral("In das Ausgabeverzeichnis kopieren"));
    EXPECT_EQ(form.MemoLog->toPlainText(), QStringLiteral("Es ist kein Projekt markiert"));
    EXPECT_TRUE(QDir(out).isEmpty());
}

// A failure while counting at showing goes to the log.
TEST_F(FormAccountantTest, CountingErrorShownInLog)
{
    TMemIniFile file(ini);
    file.WriteString(QStringLiteral("Filter"), QStringLiteral("SQLEx"), QStringLiteral("1=1; DELETE FROM document"));
    file.UpdateFile();
    TFormAccountant form(nullptr, archive.get());
    form.FormShow();
    EXPECT_EQ(form.MemoLog->toPlainText(),
              QStringLiteral("Fehler\nDer zusätzliche Filter muss eine einzelne SQL-Bedingung sein."));
}

// Changed choices are stored when the dialog goes; no checked category leaves "[alle]" checked
// at the next start, a checked one stays checked.
TEST_F(FormAccountantTest, ChoicesKeptBetweenStarts)
{
    {
        TFormAccountant form(nullptr, archive.get());
        form.ExportMethodButtons->button(kAcctMethodDatev)->click();
        EXPECT_FALSE(form.CBDatevSubFolders->isHidden());
        EXPECT_TRUE(form.FOptionModified);
        form.EditDestPath->setText(QStringLiteral("/daten/stb"));
        form.EditDestPathExit();
        EXPECT_EQ(form.EditDestPath->text(), QStringLiteral("/daten/stb/"));
        form.ListboxFilterCategories->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(form.FFilterModified);
    }
    {
        TFormAccountant form(nullptr, archive.get());
        EXPECT_EQ(form.ExportMethodButtons->checkedId(), kAcctMethodDatev);
        EXPECT_EQ(form.EditDestPath->text(), QStringLiteral("/daten/stb/"));
        EXPECT_EQ(listItems(form.ListboxFilterCategories), (QStringList{"[alle]=1", "Buchhaltung\\Kasse=0", "Vertrag=0"}));
        form.ListboxFilterCategories->item(0)->setCheckState(Qt::Unchecked);
        form.ListboxFilterCategories->item(2)->setCheckState(Qt::Checked);
    }
    TFormAccountant form(nullptr, archive.get());
    EXPECT_EQ(listItems(form.ListboxFilterCategories), (QStringList{"[alle]=0", "Buchhaltung\\Kasse=0", "Vertrag=1"}));
    // Nothing changed: the file stays as it is.
    const QByteArray before = test::bytesOf(ini);
    { TFormAccountant unchanged(nullptr, archive.get()); }
    EXPECT_EQ(test::bytesOf(ini), before);
}

// While the documents are handed over, the other pages, closing and a second start do nothing;
// afterwards the pages and closing are free again.
TEST_F(FormAccountantTest, RunLocksTheDialog)
{
    storeDestPath(out);
    {
        TMemIniFile file(ini);
        file.WriteBool(QStringLiteral("Filter"), QStringLiteral("SelectedProjects"), false);
        file.UpdateFile();
    }
    test::RestoreInstallPoints points{"EventScriptCaller"};
    place.config.AllowEventScripting = true;
    TFormAccountant form(nullptr, archive.get());
    form.show();
    QStringList seen;
    InstallEventScriptCaller([&](const QString& name, const QVariantList&) {
        if (name != QStringLiteral("AfterSendFileToAccountant"))
            return TEventScriptResult{};
        seen << QStringLiteral("%1 %2 %3")
                    .arg(form.PageControl->isTabEnabled(1) || form.PageControl->isTabEnabled(2))
                    .arg(form.BtnClose->isEnabled())
                    .arg(form.BtnExecute->isEnabled());
        // A change, the return to the first page and a second start change nothing.
        form.FOptionModified = true;
        form.PageControlChange(0);
        form.BtnExecuteClick();
        form.reject();
        seen << QStringLiteral("%1 %2").arg(form.BtnExecute->isEnabled()).arg(form.isVisible());
        return TEventScriptResult{};
    });
    place.ui.answer(mrYes);  // start
    place.ui.answer(mrOk);   // both copies failed (the documents have no file)
    place.ui.answer(mrNo);   // no marking
    form.BtnExecuteClick();
    EXPECT_EQ(seen, (QStringList{"0 0 0", "0 1", "0 0 0", "0 1"}));
    EXPECT_EQ(place.ui.dialogs().size(), 3u);
    EXPECT_TRUE(form.MemoLog->toPlainText().endsWith(QStringLiteral("0 Dokumente kopiert, 2 Fehler")));
    EXPECT_TRUE(form.PageControl->isTabEnabled(1) && form.PageControl->isTabEnabled(2));
    EXPECT_TRUE(form.BtnClose->isEnabled());
    form.FOptionModified = false;
    form.reject();
    EXPECT_FALSE(form.isVisible());
}

// Closing stores the changed choices; an error of storing them is shown before the dialog goes.
TEST_F(FormAccountantTest, StoringErrorShownOnClosing)
{
    TFormAccountant form(nullptr, archive.get());
    form.show();
    form.EditDestPath->setText(out);
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(ini));  // a folder in place of the file: it can be neither read nor written
    place.ui.answer(mrOk);
    form.reject();
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.contains(QStringLiteral("accountant.ini"))) << place.ui.dialogs()[0].text.toStdString();
    EXPECT_FALSE(form.FOptionModified);

    // Closed without trouble, the choice is in the file.
    ASSERT_TRUE(QDir(ini).removeRecursively());
    TFormAccountant again(nullptr, archive.get());
    again.show();
    again.EditDestPath->setText(out);
    again.reject();
    EXPECT_EQ(TMemIniFile(ini).ReadString(QStringLiteral("Filter"), QStringLiteral("DestPath"), QString()), out);
}

// The options and filter pages are locked while the administrator password is required.
TEST_F(FormAccountantTest, PagesLockedWithoutAdministrator)
{
    TFormAccountant form(nullptr, archive.get());
    form.PageControlChange(1);
    EXPECT_TRUE(form.PanelOption->isEnabled());
    EXPECT_TRUE(form.LabelAdminOpt->isHidden());
    place.config.SetAdminPass(QStringLiteral("Chef1"));
    form.PageControlChange(1);
    form.PageControlChange(2);
    EXPECT_FALSE(form.PanelOption->isEnabled());
    EXPECT_FALSE(form.PanelFilter->isEnabled());
    const QString text = QStringLiteral("Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.\n"
                                        "Siehe Menü \"Datei | Optionen | Administrator\". ");
    EXPECT_EQ(form.LabelAdminOpt->text(), text);
    EXPECT_EQ(form.LabelAdminFilter->text(), text);
}

class FormAccountantWithoutColumn : public FormAccountantTest {
protected:
    bool withAccountantColumn() const override { return false; }
};

// Without the column the summary only asks for it: the destination link stays as it was.
TEST_F(FormAccountantWithoutColumn, SummaryOnlyAsksForTheColumn)
{
    storeDestPath(out);
    TFormAccountant form(nullptr, archive.get());
    form.FormShow();
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_TRUE(form.MemoLog->toPlainText().startsWith(QStringLiteral("Das Datenbankfeld \"accountant\"")));
    EXPECT_EQ(form.LinkLabelDestPath->text(), QString());
}

// The folder button keeps the macro part behind the chosen folder.
TEST_F(FormAccountantTest, BrowseKeepsMacroPart)
{
    QDir().mkpath(out);
    QString asked;
    const FolderDialogHandler previous = InstallFolderDialogHandler([&](const QString& title, const QString& start) {
        asked = title + u'|' + start;
        return out.chopped(1);
    });
    TFormAccountant form(nullptr, archive.get());
    form.EditDestPath->setText(QStringLiteral("/alt/{Doc:Project}/"));
    form.EditDestPathPropertiesButtonClick();
    InstallFolderDialogHandler(previous);
    EXPECT_EQ(asked, QStringLiteral("Zielverzeichnis wählen|/alt/"));
    EXPECT_EQ(form.EditDestPath->text(), out + QStringLiteral("{Doc:Project}/"));
}

}  // namespace
}  // namespace zv
