/*
 * Drives the report dialog TFormReport against a test archive and checks which widgets it enables,
 * which options it stores and what a report run leaves behind. The fixture moves the user settings
 * folder into the test folder, so a test starts without stored options, while a second dialog in
 * the same test starts from what the first one stored when it was destroyed. Questions and
 * messages go to a ScriptedSeams object; its answers must be queued before the call that asks,
 * because BtnOkClick returns only after the run. The included parts are a bit mask: row n of the
 * list has the value 1 << n.
 */
#include "output/forms/form_report.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTabWidget>
#include <QTest>

#include "database/field_attrs.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "output/report/report_builder.h"
#include "tests/output/disc_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Reduces each item text to the field name by cutting at the first space, so "docno (Nummer)"
// gives "docno". The result keeps the list's order, which lets the tests compare order and content
// in one step.
QStringList itemTexts(const QListWidget* list, bool checkedOnly = false)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text().section(u' ', 0, 0);
    return texts;
}

class FormReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the tests may use the archive without
        // checking it again.
        ASSERT_TRUE(disc.ready());
        const QString userFolder = disc.place.dir.filePath(QStringLiteral("Benutzer")) + u'/';
        QDir().mkpath(userFolder);
        // Installing returns the provider that was active before, which TearDown puts back. The
        // lambda copies userFolder because it is called long after SetUp has returned.
        m_environment = InstallFormEnvironmentProvider([userFolder]() -> std::optional<TFormEnvironment> {
            TFormEnvironment environment;
            environment.userSettingsPath = userFolder;
            return environment;
        });
    }
    // The dialogs are locals of the test bodies and are gone before this runs, so whatever they
    // store on destruction still finds the provider with the test folder.
    void TearDown() override { InstallFormEnvironmentProvider(m_environment); }

    // Writes an option file byte for byte, line ends included, and returns its path so the call
    // can be passed straight to LoadOptions. Opening for writing truncates, so a name can be
    // reused; the file is closed when the function returns, before a caller reads it.
    QString writeOptions(const QString& name, const QByteArray& text)
    {
        const QString path = disc.place.dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    test::DiscPlace disc;

private:
    FormEnvironmentProvider m_environment;
};

TEST_F(FormReportTest, WithoutStoredOptionsEveryFieldIsListedAndFourAreChecked)
{
    TFormReport form(nullptr, disc.archive.get());
    // The archive's own field list is the reference, so the test holds for whatever fields the
    // test archive has.
    const QStringList fields = disc.archive->FieldAttrs()->FieldNameList();
    EXPECT_EQ(itemTexts(form.ListboxFields), fields);
    QStringList expected;
    // The expected names are picked from the archive's list, not written down, so they have its
    // order and spelling; only the comparison ignores case.
    for (const QString& name : fields)
        if (QStringList{"name", "project", "category", "docno"}.contains(name.toLower()))
            expected << name;
    EXPECT_EQ(itemTexts(form.ListboxFields, true), expected);
    EXPECT_TRUE(form.RadioBtnFile->isChecked());
    EXPECT_TRUE(form.CBOpenFile->isChecked());
    EXPECT_FALSE(form.BtnOk->isEnabled());
    // Value 1 is bit 0 alone, the document itself. The image size depends on bit 1 and is
    // therefore disabled here.
    EXPECT_EQ(form.IncludedValue(), 1);
    EXPECT_FALSE(form.CoboxImgSize->isEnabled());
    EXPECT_EQ(form.CoboxIncluded->currentText(), QStringLiteral("Dokument"));
    // The item text is "name (caption)".
    EXPECT_TRUE(form.ListboxFields->item(0)->text().startsWith(fields.first() + QStringLiteral(" (")));
}

TEST_F(FormReportTest, ClicksInTheIncludedListToggleItemsAndKeepTheListOpen)
{
    TFormReport form(nullptr, disc.archive.get());
    // The popup needs a visible dialog, and the rows need a layout before visualRect can give a
    // usable place to click.
    form.show();
    EXPECT_EQ(form.minimumSize(), form.maximumSize());  // a fixed-size dialog
    QComboBox* combo = form.CoboxIncluded;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // Fatal, because clicks into a hidden list would make the checks below meaningless.
    ASSERT_TRUE(view->isVisible());
    const auto click = [&](int row) {
        // Item views take mouse input on their viewport, and visualRect is in viewport
        // coordinates, so the centre of the row can be used unchanged.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    };
    click(1);
    EXPECT_EQ(form.IncludedValue(), 1 | 2);
    // A plain combo box closes its list on a choice; here it has to stay open so that several rows
    // can be toggled in one go.
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(form.CoboxImgSize->isEnabled());
    click(3);
    // The text joins the checked rows in list order: rows 0, 1 and 3 are on, which is the value 1
    // + 2 + 8 = 11.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Dokument; Bild; Aufgaben"));
    // Clicking row 1 again takes its bit out, 11 - 2 = 9, and the image size goes off with it.
    click(1);
    EXPECT_EQ(form.IncludedValue(), 1 | 8);
    EXPECT_FALSE(form.CoboxImgSize->isEnabled());
    // The first item is always on and cannot be clicked off.
    click(0);
    EXPECT_EQ(form.IncludedValue(), 1 | 8);
    combo->hidePopup();
    // Closing the list must leave the joined text in place and not replace it with the text of the
    // row clicked last.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Dokument; Aufgaben"));
}

// Option sets that lack keys or hold stale values.
TEST_F(FormReportTest, LoadingOptionSets)
{
    // The orientation is stored under a key that starts with the computer's name, so the cases
    // need the real host name to build a key that matches.
    const QString host = QSysInfo::machineHostName();
    const QString existingFolder = disc.place.dir.path();
    struct Case {
        const char* label;
        QByteArray text;
        std::function<void(TFormReport&)> check;
    };
    // Each entry is the full text of an option file and the checks to run on a dialog that has
    // just loaded it.
    const Case cases[] = {
        {"missing keys keep the current values but three",
         "[Options]\r\nFontSize=12\r\n",
         [](TFormReport& form) {
             // The file has a font size and nothing else. Headline and preview border keep what
             // the loop set before loading, while three values fall back: the included parts from
             // 31 to 1, the rotation to off and the new page per document to on.
             EXPECT_EQ(form.EditFontSize->text(), QStringLiteral("12"));
             EXPECT_EQ(form.EditHeadline->text(), QStringLiteral("Geändert"));
             EXPECT_TRUE(form.CBPreviewBorder->isChecked());
             EXPECT_EQ(form.IncludedValue(), 1);
             EXPECT_FALSE(form.CBRotateThumbnail->isChecked());
             EXPECT_TRUE(form.CBNewPagePerDoc->isChecked());
         }},
        {"item 0 always checked, image controls follow item 1",
         "[Options]\r\nIncludedRange=6\r\n",
         [](TFormReport& form) {
             // The stored 6 is 2 + 4, rows 1 and 2. Row 0 is added on loading, which gives 7.
             EXPECT_EQ(form.IncludedValue(), 7);
             EXPECT_TRUE(form.CoboxImgSize->isEnabled());
             EXPECT_EQ(form.CoboxIncluded->currentText(), QStringLiteral("Dokument; Bild; Versionen"));
         }},
        {"the orientation of another computer is not taken",
         "[Options]\r\nanother-host.RotateThumbnail=1\r\n",
         [](TFormReport& form) { EXPECT_FALSE(form.CBRotateThumbnail->isChecked()); }},
        {"the orientation of this computer",
         "[Options]\r\n" + host.toUtf8() + ".RotateThumbnail=1\r\n",
         [](TFormReport& form) { EXPECT_TRUE(form.CBRotateThumbnail->isChecked()); }},
        {"a destination whose folder is missing is cleared",
         "[Options]\r\nDstFileName=" + existingFolder.toUtf8() + "/fehlt/a.pdf\r\n",
         [](TFormReport& form) {
             // The folder "fehlt" is never created. With the path cleared there is no destination
             // left, so OK is disabled too.
             EXPECT_TRUE(form.EditPdfFile->text().isEmpty());
             EXPECT_FALSE(form.BtnOk->isEnabled());
         }},
        {"a destination in an existing folder enables OK",
         "[Options]\r\nDstFileName=" + existingFolder.toUtf8() + "/a.pdf\r\n",
         [existingFolder](TFormReport& form) {
             EXPECT_EQ(form.EditPdfFile->text(), existingFolder + QStringLiteral("/a.pdf"));
             EXPECT_TRUE(form.BtnOk->isEnabled());
         }},
        {"stale fields go, stored order first, new fields appended",
         "[Fields]\r\ndocno=0\r\ngone=1\r\nname=1\r\n",
         [this](TFormReport& form) {
             // The order of the keys is the order of the list and the value is the check mark.
             // From docno, gone, name the list becomes docno, name and then the archive's
             // remaining fields, so its length equals the archive's field count.
             const QStringList texts = itemTexts(form.ListboxFields);
             EXPECT_FALSE(texts.contains(QStringLiteral("gone")));
             ASSERT_GE(texts.size(), 2);
             EXPECT_EQ(texts.mid(0, 2), (QStringList{"docno", "name"}));
             EXPECT_EQ(texts.size(), disc.archive->FieldAttrs()->FieldNameList().size());
             EXPECT_FALSE(itemTexts(form.ListboxFields, true).contains(QStringLiteral("docno")));
             const QString saved = disc.place.dir.filePath(QStringLiteral("neu.repini"));
             // Saving to a new file shows that the unknown field was dropped from the list itself
             // and does not come back through the options.
             form.SaveOptions(saved);
             EXPECT_FALSE(TMemIniFile(saved).ValueExists(QStringLiteral("Fields"), QStringLiteral("gone")));
         }},
    };
    // A dialog per case, as loading builds on the values already in the dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TFormReport form(nullptr, disc.archive.get());
        // These starting values differ from the fallbacks checked in the first case, so a kept
        // value can be told from a reset one. They also cover up what the previous case's dialog
        // may have stored.
        form.EditHeadline->setText(QStringLiteral("Geändert"));
        form.CBPreviewBorder->setChecked(true);
        form.CBRotateThumbnail->setChecked(true);
        form.CBNewPagePerDoc->setChecked(false);
        // 31 is 1 + 2 + 4 + 8 + 16, the first five rows checked.
        form.SetIncludedValue(31);
        form.LoadOptions(writeOptions(QStringLiteral("set.repini"), c.text));
        c.check(form);
    }
}

TEST_F(FormReportTest, OptionsRoundTripThroughAnOptionSet)
{
    const QString file = disc.place.dir.filePath(QStringLiteral("eigene.repini"));
    // The target file exists already and holds a SelectedFields key. Saving has to remove it, not
    // just add its own keys beside it.
    writeOptions(QStringLiteral("eigene.repini"), "[Options]\r\nSelectedFields=name;docno\r\n");
    {
        TFormReport form(nullptr, disc.archive.get());
        form.EditPdfFile->setText(disc.place.dir.filePath(QStringLiteral("bericht.pdf")));
        form.CBOpenFile->setChecked(false);
        form.CBPrintEmptyFields->setChecked(true);
        form.SetIncludedValue(1 | 2 | 16);
        form.CoboxImgFormat->setCurrentIndex(1);
        form.CoboxImgResolution->setCurrentIndex(3);
        form.CoboxImgSize->setCurrentIndex(2);
        form.CBRotateThumbnail->setChecked(true);
        form.CBNewPagePerDoc->setChecked(false);
        form.EditHeadline->setText(QStringLiteral("Akte"));
        form.EditFontSize->setText(QStringLiteral("9"));
        form.EditLeftValuePos->setText(QStringLiteral("40"));
        form.ListboxFields->item(0)->setCheckState(Qt::Checked);
        form.SaveOptions(file);
    }
    // Reads the raw file, so that a mistake made the same way in saving and loading would still
    // show.
    TMemIniFile ini(file);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Options"), QStringLiteral("SelectedFields")));
    // 1 + 2 + 16 = 19, stored as one decimal number; check boxes are stored as 0 or 1.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("IncludedRange"), {}), QStringLiteral("19"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("PagePerDoc"), {}), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Fields")), disc.archive->FieldAttrs()->FieldNameList());

    TFormReport form(nullptr, disc.archive.get());
    form.LoadOptions(file);
    EXPECT_EQ(form.EditPdfFile->text(), disc.place.dir.filePath(QStringLiteral("bericht.pdf")));
    EXPECT_FALSE(form.CBOpenFile->isChecked());
    EXPECT_TRUE(form.CBPrintEmptyFields->isChecked());
    EXPECT_EQ(form.IncludedValue(), 19);
    EXPECT_EQ(form.CoboxImgFormat->currentIndex(), 1);
    // Index 3 was chosen above, and it is the entry "300".
    EXPECT_EQ(form.CoboxImgResolution->currentText(), QStringLiteral("300"));
    EXPECT_EQ(form.CoboxImgSize->currentIndex(), 2);
    EXPECT_TRUE(form.CBRotateThumbnail->isChecked());
    EXPECT_FALSE(form.CBNewPagePerDoc->isChecked());
    EXPECT_EQ(form.EditHeadline->text(), QStringLiteral("Akte"));
    EXPECT_EQ(form.EditFontSize->text(), QStringLiteral("9"));
    EXPECT_EQ(form.EditLeftValuePos->text(), QStringLiteral("40"));
    EXPECT_EQ(form.ListboxFields->item(0)->checkState(), Qt::Checked);
    const TReportSettings settings = form.ReportSettings();
    // 19 contains bit 1 for the image and bit 4 for the protocol, but neither bit 2 for the
    // versions nor bit 3 for the tasks.
    EXPECT_TRUE(settings.image && settings.protocol && !settings.versions && !settings.tasks);
    EXPECT_EQ(settings.fields.first().name, form.ListboxFields->item(0)->text().section(u' ', 0, 0));

    // A typed resolution is used for the run, and stored as no item.
    form.CoboxImgResolution->setEditText(QStringLiteral("240"));
    EXPECT_EQ(form.ReportSettings().resolutionText, QStringLiteral("240"));
    form.SaveOptions(file);
    // The key holds the index of the list entry, and -1 means none. The default of 0 makes a
    // missing key fail the check as well.
    EXPECT_EQ(TMemIniFile(file).ReadInteger(QStringLiteral("Options"), QStringLiteral("Resolution"), 0), -1);
}

TEST_F(FormReportTest, DraggingTheSelectionKeepsOrderSelectionAndChecks)
{
    struct Case {
        // An empty order selects the other check in the loop, the one for items that went to the
        // end.
        QList<int> selected;
        int target;
        QList<int> order;  // indexes of `before` in the new order's first places
    };
    // Items 0 and 1 dropped onto item 3 land before it; dropped below the last item they go to
    // the end.
    const int n = int(disc.archive->FieldAttrs()->FieldNameList().size());
    // Both cases address items up to index 3.
    ASSERT_GE(n, 4);
    for (const Case& c : {Case{{0, 1}, 3, {2, 0, 1, 3}}, Case{{0, 2}, n, {}}}) {
        TFormReport fresh(nullptr, disc.archive.get());
        QListWidget* l = fresh.ListboxFields;
        // Item 2 stays put in the first case and is dragged in the second, so the check mark is
        // tested on both kinds of item.
        l->item(2)->setCheckState(Qt::Checked);
        const QStringList before = itemTexts(l);
        const QStringList checkedBefore = itemTexts(l, true);
        l->clearSelection();
        for (int i : c.selected)
            l->item(i)->setSelected(true);
        // The target is a row counted before the move; n, one past the last row, stands for a drop
        // below the list.
        fresh.ListboxFieldsDragDrop(c.target);
        const QStringList after = itemTexts(l);
        if (c.order.isEmpty()) {
            EXPECT_EQ(after.mid(n - 2), (QStringList{before[0], before[2]}));
            EXPECT_TRUE(l->item(n - 1)->isSelected() && l->item(n - 2)->isSelected());
        } else {
            // With a, b, c, d and items 0 and 1 dropped on row 3, the list becomes c, a, b, d. The
            // selection moves along to rows 1 and 2, and c in row 0 stays unselected.
            for (int k = 0; k < c.order.size(); ++k)
                EXPECT_EQ(after[k], before[c.order[k]]) << k;
            EXPECT_TRUE(l->item(1)->isSelected() && l->item(2)->isSelected());
            EXPECT_FALSE(l->item(0)->isSelected());
        }
        QStringList checkedAfter = itemTexts(l, true);
        QStringList sortedBefore = checkedBefore;
        sortedBefore.sort();
        // The move changes the order of the checked names, so both lists are sorted and only the
        // set is compared.
        checkedAfter.sort();
        EXPECT_EQ(checkedAfter, sortedBefore);
    }
}

TEST_F(FormReportTest, OkWritesTheReportAndAsksBeforeOverwriting)
{
    disc.addDocument(1, QStringLiteral("Bau"), QStringLiteral("a.txt"), "x", QStringLiteral("Angebot"));
    TCachedDocuments& docs = disc.documents();
    const QString target = disc.place.dir.filePath(QStringLiteral("bericht.pdf"));
    test::ScriptedSeams ui;
    {
        TFormReport form(nullptr, disc.archive.get());
        form.FDocList = &docs;
        form.EditPdfFile->setText(target);
        form.CBOpenFile->setChecked(false);
        // The path was set from code, so the state of OK is brought up to date by hand before it
        // is checked.
        form.PropertyChange();
        ASSERT_TRUE(form.BtnOk->isEnabled());
        form.BtnOkClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The target did not exist, so there was nothing to ask.
        EXPECT_TRUE(ui.dialogs().empty());
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with this signature; the empty file made beforehand would fail here.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    file.close();
    // The file now exists: "No" leaves the dialog open and the file alone.
    const qint64 size = QFileInfo(target).size();
    ui.answer(mrNo);
    TFormReport form(nullptr, disc.archive.get());
    form.FDocList = &docs;
    ASSERT_EQ(form.EditPdfFile->text(), target);  // kept by the first dialog's destruction
    // Another headline makes a report written in spite of the No differ from the first one.
    form.EditHeadline->setText(QStringLiteral("Anders"));
    form.BtnOkClick();
    EXPECT_EQ(ui.dialogs().size(), 1u);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(QFileInfo(target).size(), size);
}

TEST_F(FormReportTest, AnUnwritableTargetIsReportedAndNothingIsOpened)
{
    disc.addDocument(1, {}, QStringLiteral("a.txt"), "x");
    TCachedDocuments& docs = disc.documents();
    // The folder is missing, so both the empty file and the finished report fail at this path.
    const QString target = disc.place.dir.filePath(QStringLiteral("fehlt/bericht.pdf"));
    test::ScriptedSeams ui;
    ui.answer(mrOk);  // the empty file cannot be made: the report is built all the same
    ui.answer(mrOk);  // the report cannot be saved: give up
    TFormReport form(nullptr, disc.archive.get());
    form.FDocList = &docs;
    form.EditPdfFile->setText(target);
    form.CBOpenFile->setChecked(true);
    form.BtnOkClick();
    // Fatal, because the next line reads the second entry.
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[1].text, QStringLiteral("Fehler beim Erstellen der Datei \"%1\".").arg(target));
    EXPECT_FALSE(QFile::exists(target));
    // A failed save still closes the dialog as accepted; the message is the only sign of it.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(FormReportTest, APrinterThatCannotStartIsReported)
{
    disc.addDocument(1, {}, QStringLiteral("a.txt"), "x");
    TCachedDocuments& docs = disc.documents();
    test::ScriptedSeams ui;
    ui.answer(mrOk);
    TFormReport form(nullptr, disc.archive.get());
    form.FDocList = &docs;
    form.RadioBtnPrint->setChecked(true);
    form.CoboxPrinter->addItem(QStringLiteral("Fehlt"));
    // The list may already hold the system's printers, so the added name is selected as the last
    // entry.
    form.CoboxPrinter->setCurrentIndex(form.CoboxPrinter->count() - 1);
    form.PropertyChange();
    form.BtnOkClick();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text,
              QStringLiteral("Der Report konnte nicht auf dem Drucker \"Fehlt\" ausgegeben werden."));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(FormReportTest, CancelWhileBuildingAsksAndStopsAfterTheDocument)
{
    disc.addDocument(1, {}, QStringLiteral("a.txt"), "x");
    // A second document is needed to show that the run stops before reaching it.
    disc.addDocument(2, {}, QStringLiteral("b.txt"), "x");
    TCachedDocuments& docs = disc.documents();
    const QString target = disc.place.dir.filePath(QStringLiteral("abbruch.pdf"));
    test::ScriptedSeams ui;
    {
        // Idle: Cancel closes without a question.
        TFormReport form(nullptr, disc.archive.get());
        form.FDocList = &docs;
        form.show();
        QSignalSpy rejected(&form, &QDialog::rejected);
        form.BtnCancelClick();
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(ui.dialogs().empty());
    }
    // Building: Cancel during the first document asks; Yes ends the run with no output, and the
    // dialog stays open with its controls back.
    TFormReport form(nullptr, disc.archive.get());
    form.FDocList = &docs;
    form.EditPdfFile->setText(target);
    form.CBOpenFile->setChecked(false);
    form.PropertyChange();
    form.show();
    QSignalSpy rejected(&form, &QDialog::rejected);
    int steps = 0;
    bool busyWhenCancelled = false;
    // The progress bar is the hook into the running report. Values of 0 or below are resets and do
    // not count as a step.
    QObject::connect(form.ProgressBar, &QProgressBar::valueChanged, &form, [&](int value) {
        if (value <= 0)
            return;
        ++steps;
        if (steps == 1) {
            busyWhenCancelled = form.FCreatingReport && !form.PageControl->isEnabled() && !form.BtnOk->isEnabled();
            // Queued, so the cancel runs from the event loop as a real click would, and not inside
            // the progress bar's signal.
            QMetaObject::invokeMethod(&form, [&form] { form.BtnCancelClick(); }, Qt::QueuedConnection);
        }
    });
    // Has to be queued now, as BtnOkClick below does not return until the run is over.
    ui.answer(mrYes);
    form.BtnOkClick();
    EXPECT_TRUE(busyWhenCancelled);
    // One step for two documents: the run ended before the second was reported.
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Möchten Sie wirklich abbrechen?"));
    EXPECT_TRUE(form.FCanceled);
    EXPECT_TRUE(form.isVisible());
    // During a run Cancel ends the report and not the dialog, unlike the idle case above.
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.FCreatingReport);
    EXPECT_TRUE(form.PageControl->isEnabled());
    EXPECT_TRUE(form.BtnOk->isEnabled());
    EXPECT_EQ(QFileInfo(target).size(), 0);  // only the empty file OK made for the new name
}

}  // namespace
}  // namespace zv
