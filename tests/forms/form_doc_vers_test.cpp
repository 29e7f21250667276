#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_doc_vers.h"
#include "foundation/files/file_paths.h"
#include "foundation/ze_error.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

using test::DBEditPlace;

// Versions of document 1 (an existing text file) and 2 (an internal note), made without the
// dialog.
class FormDocVers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        f.expandVersionFileNames();
    }
    void TearDown() override
    {
        for (const QString& file : madeFiles)
            SetFileReadOnly(file, false, false);
    }

    bool create(const QString& fromFile = {}, const QString& name = {})
    {
        const bool stored = TFormDocVers::CreateDocumentVersion(*f.archive, fromFile, false, name, false, true, false,
                                                                QStringLiteral("Notiz"));
        if (stored)
            madeFiles << f.archive->QueryDocVers().FieldByName(QStringLiteral("filename")).AsString();
        return stored;
    }
    // docvers, name and filename of the document's stored versions, in version order.
    QStringList storedVersions(int docID)
    {
        QStringList rows;
        TFDQuery query(&f.archive->Connection());
        query.SetSQL(QStringLiteral("SELECT docvers, name, filename FROM docvers WHERE docid = %1 ORDER BY docvers")
                         .arg(docID));
        query.Open();
        for (; !query.Eof(); query.Next())
            rows << query.FieldByName(QStringLiteral("docvers")).AsString() + QLatin1Char('|')
                    + query.FieldByName(QStringLiteral("name")).AsString() + QLatin1Char('|')
                    + query.FieldByName(QStringLiteral("filename")).AsString();
        return rows;
    }
    QString outsideFile(const QString& name)
    {
        const QString path = QFileInfo(f.file).absolutePath() + QStringLiteral("/../") + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("draussen");
        return QFileInfo(path).absoluteFilePath();
    }

    // Runs the step on the version dialog once it shows.
    void onDialog(std::function<void(QDialog& dialog)> step)
    {
        QTimer::singleShot(0, [step] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget);
                    dialog && dialog->objectName() == QLatin1String("FormDocVers") && dialog->isVisible()) {
                    step(*dialog);
                    return;
                }
            ADD_FAILURE() << "no version dialog";
        });
    }

    DBEditPlace f;
    QStringList madeFiles;
};

TEST_F(FormDocVers, VersionsAreNumberedFromOneAndAfterTheHighestWithACopiedReadOnlyFile)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(create());
    ASSERT_TRUE(create());
    QStringList rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|Version 1|")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("3|Version 3|"))) << "an empty description";
    const QString third = rows[2].section(QLatin1Char('|'), 2);
    EXPECT_TRUE(QFileInfo::exists(third));
    EXPECT_NE(third, f.file);
    EXPECT_TRUE(IsFileReadOnly(third));

    f.exec(QStringLiteral("DELETE FROM docvers WHERE docid = 1 AND docvers = 2"));
    ASSERT_TRUE(create({}, QStringLiteral("Stand März")));
    rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("4|Stand März|"))) << "the highest + 1, not the count + 1";
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(f.dialogTexts().isEmpty());
}

TEST_F(FormDocVers, AnOutsideFileLeftInPlaceByItsProfileIsStoredByItsPathAndNotCopied)
{
    const QString outside = outsideFile(QStringLiteral("Entwurf.txt"));
    f.importer.fileOperation = ifoNone;
    const QStringList before = QDir(QFileInfo(f.file).absolutePath()).entryList(QDir::Files);
    ASSERT_TRUE(create(outside));
    EXPECT_EQ(storedVersions(1), QStringList{QStringLiteral("1|Entwurf|") + outside});
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(QDir(QFileInfo(f.file).absolutePath()).entryList(QDir::Files), before);
}

TEST_F(FormDocVers, AnOutsideFileCopiedByItsProfileKeepsItsSource)
{
    const QString outside = outsideFile(QStringLiteral("Kopie.txt"));
    f.importer.fileOperation = ifoCopy;
    ASSERT_TRUE(create(outside));
    const QStringList rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 1);
    const QString target = rows[0].section(QLatin1Char('|'), 2);
    EXPECT_NE(target, outside);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(FormDocVers, ANoteVersionStoresTheNotesFileNameAndNeedsNoFile)
{
    f.showDocument(2);
    const QString noteFile = f.archive->CurrDocument().FileName();
    ASSERT_TRUE(create());
    EXPECT_EQ(storedVersions(2), QStringList{QStringLiteral("1|Version 1|") + noteFile});
}

TEST_F(FormDocVers, AFailedStoreWithoutTheDialogReturnsFalseSilentlyAndLeavesNoRow)
{
    f.importer.fileOperation = ifoCopy;
    const QString missing = QFileInfo(f.file).absolutePath() + QStringLiteral("/../fehlt.txt");
    EXPECT_FALSE(create(missing));
    EXPECT_TRUE(storedVersions(1).isEmpty());
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse) << "the appended row is cancelled";
    EXPECT_TRUE(f.dialogTexts().isEmpty());
}

TEST_F(FormDocVers, RefusedCalls)
{
    EXPECT_THROW(TFormDocVers::CreateDocumentVersion(*f.archive, f.file, true, {}, false, true, false, {}),
                 EZeError);
    QFile::remove(f.file);
    f.place.ui.answer(mrOk);
    EXPECT_FALSE(create());
    ASSERT_EQ(f.dialogTexts().size(), 1);
    EXPECT_TRUE(f.dialogTexts()[0].contains(QStringLiteral("wurde nicht gefunden.")));
    EXPECT_TRUE(f.dialogTexts()[0].contains(QStringLiteral("Es kann keine Dokumentversion archiviert werden.")));
    EXPECT_TRUE(storedVersions(1).isEmpty());
}

using FormDocVersDialog = FormDocVers;

TEST_F(FormDocVersDialog, OkStoresTheDescriptionAndTheBoxes)
{
    bool bold = false;
    QString caption;
    onDialog([&](QDialog& dialog) {
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("LabelName"));
        caption = label->text();
        bold = label->font().bold();
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->isChecked());
        dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->setChecked(false);
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEditName"))->setText(QStringLiteral("Alt"));
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    ASSERT_TRUE(TFormDocVers::CreateDocumentVersion(*f.archive, {}, true, {}, true, true, false, {}));
    EXPECT_EQ(caption, QStringLiteral("Bezeichnung der alten Dokumentversion"));
    EXPECT_TRUE(bold);
    const QStringList rows = storedVersions(1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("1|Alt|")));
    EXPECT_FALSE(IsFileReadOnly(rows[0].section(QLatin1Char('|'), 2)));
    madeFiles << rows[0].section(QLatin1Char('|'), 2);
}

TEST_F(FormDocVersDialog, ClosingThroughTheTitleBarLeavesNoUnpostedRow)
{
    onDialog([](QDialog& dialog) { dialog.close(); });
    EXPECT_FALSE(TFormDocVers::CreateDocumentVersion(*f.archive, {}, false, {}, true, true, false, {}));
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(storedVersions(1).isEmpty());

    ASSERT_TRUE(create());
    onDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEditName"))->setText(QStringLiteral("verworfen"));
        dialog.close();
    });
    EXPECT_FALSE(TFormDocVers::EditCurrDocumentVersion(*f.archive));
    EXPECT_EQ(f.archive->QueryDocVers().State(), dsBrowse);
    EXPECT_TRUE(storedVersions(1)[0].startsWith(QStringLiteral("1|Version 1|")));
}

TEST_F(FormDocVersDialog, EditingARowPostsIt)
{
    ASSERT_TRUE(create());
    onDialog([](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("CBReadOnly"))->isChecked()) << "the file's attribute";
        dialog.findChild<QLineEdit*>(QStringLiteral("DBEditName"))->setText(QStringLiteral("Stand April"));
        dialog.findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    EXPECT_TRUE(TFormDocVers::EditCurrDocumentVersion(*f.archive));
    EXPECT_TRUE(storedVersions(1)[0].startsWith(QStringLiteral("1|Stand April|")));
}

}  // namespace
}  // namespace zv
