#include "output/forms/form_mail_merge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QTextCursor>
#include <QTextEdit>

#include "foundation/settings/program_folders.h"
#include "tests/output/disc_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

class FormMailMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        contacts = {{{"contactguid", "{00000000-0000-0000-0000-0000000000a1}"}, {"matchcode", "ALBERS"},
                     {"calcaddress1", "Herrn Albers"}},
                    {{"contactguid", "{00000000-0000-0000-0000-0000000000b2}"}, {"matchcode", "BRANDT"},
                     {"calcaddress1", "Frau Brandt"}}};
    }

    test::DiscPlace disc;
    QList<TMailMergeRow> contacts;
};

TEST_F(FormMailMergeTest, TemplateEditorAndResultWindow)
{
    TFormMailMerge editor(&contacts);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Neues Dokument[*] – Serienbrief-Vorlage"));
    EXPECT_FALSE(editor.GridContacts->isHidden());
    EXPECT_EQ(editor.GridContacts->topLevelItemCount(), 2);
    EXPECT_EQ(editor.GridContacts->headerItem()->text(0), QStringLiteral("Kontakte"));
    EXPECT_EQ(editor.DocumentName, QStringLiteral("Neues Dokument"));
    EXPECT_TRUE(QFileInfo(editor.FFilePath).isDir());
    EXPECT_TRUE(editor.FFilePath.endsWith(QStringLiteral("Template/MailMerge/")));
    // A template in a subfolder of the templates folder shows by its relative name.
    QDir().mkpath(editor.FFilePath + QStringLiteral("Kunden"));
    const QString inside = editor.FFilePath + QStringLiteral("Kunden/Einladung.htm");
    QFile file(inside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>Hallo</p>");
    file.close();
    ASSERT_TRUE(editor.LoadDocument(inside));
    EXPECT_EQ(editor.DocumentName, QStringLiteral("Kunden/Einladung.htm"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Kunden/Einladung.htm[*] – Serienbrief-Vorlage"));

    TFormMailMerge result(nullptr);
    EXPECT_EQ(result.windowTitle(), QStringLiteral("Neues Dokument[*] – Fertiggestellter Serienbrief"));
    EXPECT_TRUE(result.GridContacts->isHidden());
    EXPECT_FALSE(result.ActMergeToPDFs->isEnabled());
}

TEST_F(FormMailMergeTest, MergeToPdfsAsksAndNeedsASavedTemplate)
{
    test::ScriptedSeams ui;
    TFormMailMerge editor(&contacts);
    QTextCursor cursor = editor.RichEditControl->textCursor();
    InsertAddressBlock(cursor);
    editor.RichEditControl->document()->setModified(false);
    // Never saved: after Yes the command ends silently.
    ui.answer(mrYes);
    EXPECT_FALSE(editor.ActMergeToPDFsExecute());
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("2 Serienbriefe erstellen und als PDF in das Archiv importieren?"));
    EXPECT_EQ(ui.dialogs()[0].title, QStringLiteral("Serienbrief"));
    EXPECT_TRUE(ui.progressWindows().empty());
    // Saved: one PDF per contact in the work folder's "MailMerge".
    const QString saved = editor.FFilePath + QStringLiteral("Brief.htm");
    editor.FileName = saved;
    ASSERT_TRUE(editor.SaveDocument());
    ui.answer(mrYes);
    EXPECT_TRUE(editor.ActMergeToPDFsExecute());
    EXPECT_EQ(QDir(QDir(GetProgramTempDir()).filePath(QStringLiteral("MailMerge"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"{00000000-0000-0000-0000-0000000000a1}.pdf", "{00000000-0000-0000-0000-0000000000b2}.pdf"}));
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_EQ(ui.progressWindows()[0]->maximum, 6);
    // Without the office program a Word template is refused and the open one stays.
    const QString word = disc.place.dir.filePath(QStringLiteral("Vorlage.docx"));
    QFile file(word);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();
    const QString empty = disc.place.dir.filePath(QStringLiteral("leer"));
    QDir().mkpath(empty);
    test::ScopedEnv path("PATH", empty);
    ui.answer(mrOk);
    EXPECT_FALSE(editor.LoadDocument(word));
    EXPECT_EQ(ui.dialogs().back().text, word + QStringLiteral(": Dieses Dateiformat kann ohne LibreOffice nicht geöffnet werden."));
    EXPECT_EQ(editor.FileName, saved);
}

TEST_F(FormMailMergeTest, TextTypedAfterInsertedFieldsStaysTheUsersText)
{
    TFormMailMerge editor(&contacts);
    editor.show();
    editor.InsertAddressAtCaret();
    QTest::keyClicks(editor.RichEditControl, QStringLiteral(", den 1."));
    editor.InsertFieldAtCaret(QStringLiteral("matchcode"));
    QTest::keyClicks(editor.RichEditControl, QStringLiteral(" Ende"));
    QTextDocument& document = *editor.RichEditControl->document();
    MergeRecord(document, [](const QString& name) { return name.toUpper(); });
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("CALCADDRESS6, den 1.MATCHCODE Ende")))
        << document.toPlainText().toStdString();
}

TEST_F(FormMailMergeTest, SaveProposesTheTemplatesFolderAndAKindWithFields)
{
    const QString folder = disc.place.dir.filePath(QStringLiteral("Vorlagen")) + u'/';
    QDir().mkpath(folder + QStringLiteral("Kunden"));
    const QString outside = disc.place.dir.filePath(QStringLiteral("Ablage")) + u'/';
    const struct {
        QString file;
        QString proposal;
    } cases[] = {
        {outside + "Brief.htm", folder + "Brief.htm"},
        {outside + "Brief.txt", folder + "Brief.htm"},
        {outside + "Brief.docx", folder + "Brief.docx"},
        {folder + "Kunden/Brief.txt", folder + "Kunden/Brief.htm"},
        {folder + "Brief.html", folder + "Brief.html"},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormMailMerge::SaveProposal(c.file, folder), c.proposal) << c.file.toStdString();
}

}  // namespace
}  // namespace zv
