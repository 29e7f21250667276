// Units: frame_opt_default_fields, frame_opt_default_fields_rules

#include "database/query_document.h"
#include "foundation/ze_error.h"
#include "options/frame_opt_default_fields.h"
#include "output/forms/form_document_template.h"
#include "output/templates/template_option_frames.h"
#include "tests/output/template_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zv {
namespace {

// ---------------------------------------------------------------- rules without widgets

TEST(DefaultFieldsRules, MergeReplacesAddsDeletesAndKeepsOthers)
{
    // Names match without regard to case: Project=Alt is overwritten in place and takes the row's
    // spelling, project=Neu. A row with an empty value deletes, so name=weg goes and docno, which
    // was never there, adds nothing. An entry without a row, fremd, stays, and a new name,
    // category, lands at the end.
    QStringList list = { u"Project=Alt"_s, u"name=weg"_s, u"fremd=bleibt"_s };
    MergeDefaultFieldRows({ { u"project"_s, u"Neu"_s }, { u"name"_s, {} }, { u"category"_s, u"Rechnung"_s },
                              { u"docno"_s, {} } },
        list);
    EXPECT_EQ(list, (QStringList { u"project=Neu"_s, u"fremd=bleibt"_s, u"category=Rechnung"_s }));
}

TEST(DefaultFieldsRules, PresetsByFieldKindAndRecognizers)
{
    // The same field kinds are tried with and without recognizers, since the recognizer set alone
    // decides whether AutoCapt placeholders appear.
    const TAutoCaptureRecognizers none;
    const TAutoCaptureRecognizers both { acrZugferd, acrAzure };
    struct Case {
        TDefaultFieldDef field;
        bool eMail;
        TAutoCaptureRecognizers recognizers;
        QStringList expected;
    };
    // The expected lists fix the order as well as the content. Mail placeholders come first, then
    // the document, search and source ones, then recognizer paths, then an empty item and the
    // field's own pick list. Project goes into the placeholders in lower case, and it alone gets
    // the navigator entry. Number and date fields get no text placeholders: netamount has a ready
    // path for both recognizers, while price has none and ends up with an empty list.
    const Case cases[] = {
        { { u"Project"_s, ftWideString, {}, {} }, false, none,
            { u"{Doc:project}"_s, u"{SearchField:project}"_s, u"{Source:Name}"_s, u"{Source:DirPart,3,10}"_s,
                u"{SearchField:*ProjectNavigator}"_s } },
        { { u"name"_s, ftString, {}, { u"A"_s } }, true, both,
            { u"{MailGetProperty:From,{Source}}"_s, u"{MailGetProperty:To,{Source}}"_s,
                u"{MailGetProperty:Subject,{Source}}"_s, u"{Doc:name}"_s, u"{SearchField:name}"_s,
                u"{Source:Name}"_s, u"{Source:DirPart,3,10}"_s, u"{AutoCaptZUGFeRD:PfadZumWert}"_s,
                u"{AutoCaptAzureAI:PfadZumWert}"_s, QString(), u"A"_s } },
        { { u"netamount"_s, ftFloat, {}, {} }, false, both,
            { u"{AutoCaptZUGFeRD:CrossIndustryDocument/SpecifiedSupplyChainTradeTransaction/"
              u"ApplicableSupplyChainTradeSettlement/ApplicableTradeTax/BasisAmount}"_s,
                u"{AutoCaptAzureAI:analyzeResult.documents[0].fields.InvoiceTotal.valueCurrency.amount}"_s } },
        { { u"price"_s, ftFloat, {}, {} }, false, both, {} },
        { { u"remark"_s, ftMemo, {}, {} }, false, TAutoCaptureRecognizers { acrAzure },
            { u"{AutoCaptAzureAI:TagList}"_s } },
        // A pick list starting with an empty item gets no second one.
        { { u"receiptdate"_s, ftDate, {}, { QString(), u"heute"_s } }, false, both,
            { QString(), u"heute"_s } },
    };
    for (const Case& c : cases) {
        // Puts the field name into each failure message, as all cases share one EXPECT line.
        SCOPED_TRACE(c.field.name.toStdString());
        EXPECT_EQ(DefaultValuePresets(c.field, c.eMail, c.recognizers), c.expected);
    }
}

TEST(DefaultFieldsRules, ValueHintsInTableOrder)
{
    // Placeholders are recognized in any case, but the opening brace is required, so Doc:name gets
    // no hint. {SearchField:*ProjectNavigator} also begins like an ordinary search field, so its
    // own entry has to win over the general one. An unknown placeholder such as {Source:Ext} gives
    // an empty text.
    const std::pair<const char*, const char*> cases[] = {
        { "{doc:name}", "Feld des zuletzt erfassten Dokuments" },
        { "{Source:Name}", "Dateiname ohne Pfad und Endung" },
        { "{SOURCE:DIRPART,3,10}", "Teile des Quellverzeichnisses" },
        { "{SearchField:*ProjectNavigator}", "Im Navigator markiertes Projekt" },
        { "{SearchField:name}", "Wert aus einem primären Suchfeld" },
        { "{Source:Ext}", "" },
        { "Doc:name", "" },
    };
    // The hints contain an umlaut and need fromUtf8; the values are plain ASCII, for which
    // fromLatin1 is enough.
    for (const auto& [value, hint] : cases)
        EXPECT_EQ(DefaultValueHint(QString::fromLatin1(value)), QString::fromUtf8(hint)) << value;
}

// Names first, captions only when no name holds the text; both without case.
TEST(DefaultFieldsRules, SearchFindsNameBeforeCaption)
{
    // Vorgang stands in the captions of rows 1 and 2, so the search for it also shows that the
    // first matching row wins. The row remark has no caption and can be found by its name only.
    const std::vector<TDefaultFieldDef> fields = {
        { u"name"_s, ftString, u"Dokumentname"_s, {} },
        { u"project"_s, ftString, u"Vorgang"_s, {} },
        { u"category"_s, ftString, u"Kategorie zum Vorgang"_s, {} },
        { u"remark"_s, ftMemo, {}, {} },
    };
    const std::pair<const char*, int> cases[] = {
        { "PROJ", 1 }, { "vorgang", 1 }, { "dokument", 0 }, { "Name", 0 }, { "kategorie", 2 }, { "rem", 3 },
        { "fehlt", -1 },
    };
    for (const auto& [text, row] : cases)
        EXPECT_EQ(FindDefaultFieldRow(fields, QString::fromLatin1(text)), row) << text;
}

TEST(DefaultFieldsRules, RecognizerSetLeavesDisabledItemsOff)
{
    // Set does not take over the whole request: Zugferd is disabled before the call, so asking for
    // all three leaves Internal and Azure.
    TRecognizerChoice choice;
    choice.enabled[acrZugferd] = false;
    choice.Set(TAutoCaptureRecognizers { acrInternal, acrZugferd, acrAzure });
    EXPECT_EQ(choice.Get(), (TAutoCaptureRecognizers { acrInternal, acrAzure }));
    EXPECT_EQ(RecognizerChoiceText(choice), u"Standard, Azure"_s);
    // An empty choice has a text of its own, so the closed box never looks blank.
    choice.Set({});
    EXPECT_EQ(RecognizerChoiceText(choice), u"keine"_s);
}

// ---------------------------------------------------------------- the frame over an archive

class FrameDefaultFields : public ::testing::Test {
protected:
    // A failed ASSERT here makes the framework skip the test body, so the tests can rely on frame
    // being set. They start with the import profile; a test that needs another kind calls
    // InitializeFrame again.
    void SetUp() override
    {
        ASSERT_TRUE(t.ready());
        frame = std::make_unique<TFrameOptDefaultFields>(t.archive.get());
        frame->InitializeFrame(odotImportProfile);
    }

    // Column 0 holds the field name and column 1 its value. The names are read afresh on each
    // call, so the helpers below follow every reload of the grid.
    QStringList gridNames() const
    {
        QStringList names;
        for (int row = 0; row < frame->cxGridDefaultFields->rowCount(); ++row)
            names << frame->cxGridDefaultFields->item(row, 0)->text();
        return names;
    }
    // A missing row gives a marker text instead of an empty string, so that a comparison with an
    // empty value fails when the field has no row at all.
    QString valueOf(const QString& name) const
    {
        const int row = int(gridNames().indexOf(name));
        return row < 0 ? u"<keine Zeile>"_s : frame->cxGridDefaultFields->item(row, 1)->text();
    }
    // The name must have a row, so load the grid first: for row -1 the table returns no item to
    // write to.
    void setValue(const QString& name, const QString& value)
    {
        frame->cxGridDefaultFields->item(int(gridNames().indexOf(name)), 1)->setText(value);
    }

    // Must stay declared before frame. Members are destroyed in reverse order, so the frame, which
    // was given a plain pointer to the archive, goes first.
    test::TemplatePlace t;
    std::unique_ptr<TFrameOptDefaultFields> frame;
};

TEST_F(FrameDefaultFields, RowsAreTheFieldsThatTakeDefaultsInRecordOrder)
{
    frame->LoadFieldsToGrid(nullptr);
    const QStringList names = gridNames();
    ASSERT_FALSE(names.isEmpty());
    // The expectation is built from the archive's own record and not from a fixed list, so it
    // follows the fields of the test archive.
    QStringList recordOrder;
    TDataSet& record = t.archive->QueryDoc();
    for (int i = 0; i < record.FieldCount(); ++i)
        if (TArchiveDB::IsValidDefaultField(record.Fields(i).FieldName()))
            recordOrder << record.Fields(i).FieldName();
    EXPECT_EQ(names, recordOrder);
    EXPECT_TRUE(names.contains(u"project"_s));
    EXPECT_FALSE(names.contains(u"filename"_s, Qt::CaseInsensitive));
    EXPECT_EQ(valueOf(u"project"_s), QString());

    // The upper-case name must still reach the row project, and the entry for an unknown field
    // must not disturb that.
    const QStringList values = { u"PROJECT=Bau"_s, u"unbekannt=x"_s };
    frame->LoadFieldsToGrid(&values);
    EXPECT_EQ(valueOf(u"project"_s), u"Bau"_s);
}

// Umlauts and a letter outside Windows-1252 survive the file; the marker is read in any case;
// fields the file lacks end up empty; a file without the marker changes nothing.
TEST_F(FrameDefaultFields, FileRoundTripAndRefusal)
{
    frame->LoadFieldsToGrid(nullptr);
    const QString text = u"Größe Łódź {Doc:name}"_s;
    setValue(u"project"_s, text);
    const QString file = t.place.dir.filePath(u"werte.txt"_s);
    frame->SaveGridToFile(file);

    // The file is read as raw bytes because loading it through the frame would not show whether
    // the byte order mark, the marker line and the CR LF ends were really written.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "Zevara-DefaultFields\r\nproject="));
    raw.close();

    // Emptied first, so that the text found after loading can only come from the file.
    setValue(u"project"_s, QString());
    frame->LoadGridFromFile(file);
    EXPECT_EQ(valueOf(u"project"_s), text);

    // The file object closes at the end of the lambda, so the content is complete on disk before
    // the frame reads it. Truncating matters because the later contents are shorter than the saved
    // file.
    const auto write = [&](const QByteArray& content) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    };
    // No byte order mark, a lower-case marker and only an unknown field: the file is still
    // accepted, and project, filled until now, becomes empty because the file does not name it.
    write("zevara-defaultfields\r\nkeinfeld=1\r\n");
    frame->LoadGridFromFile(file);
    EXPECT_EQ(valueOf(u"project"_s), QString());
    // Lone CR line ends are lines too.
    write("Zevara-DefaultFields\rproject=Bau\r");
    frame->LoadGridFromFile(file);
    EXPECT_EQ(valueOf(u"project"_s), u"Bau"_s);

    // The value must outlive both refusals. One file is empty, the other has a usable project line
    // but no marker, so the check has to come before any row is changed.
    setValue(u"project"_s, u"bleibt"_s);
    for (const QByteArray& bad : { QByteArray(), QByteArray("project=weg\r\n") }) {
        write(bad);
        try {
            frame->LoadGridFromFile(file);
            ADD_FAILURE() << "accepted";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), u"Die Datei beinhaltet keine Feldstandardwerte."_s);
        }
        EXPECT_EQ(valueOf(u"project"_s), u"bleibt"_s);
    }
}

TEST_F(FrameDefaultFields, OwnerKindsAndTheOptionsButton)
{
    frame->SetAutoCaptureRecognizers(TAutoCaptureRecognizers { acrZugferd });
    EXPECT_EQ(frame->AutoCaptureRecognizers(), TAutoCaptureRecognizers { acrZugferd });
    EXPECT_FALSE(frame->BtnOptRestApi->isEnabled());
    try {
        // Called directly, the handler runs although the button is disabled, so it has to check
        // for Azure itself.
        frame->BtnOptRestApiClick();
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), u"Diese Funktion erfordert Dokumentenerkennung Azure"_s);
    }

    // The scan profile disables Zugferd, the only recognizer chosen so far, which leaves the
    // selection empty. Asking for it again together with Azure below yields Azure alone.
    frame->InitializeFrame(odotScanProfile);
    EXPECT_TRUE(frame->AutoCaptureRecognizers().isEmpty());
    EXPECT_EQ(frame->CoboxAutoCapture->currentText(), u"keine"_s);
    frame->SetAutoCaptureRecognizers(TAutoCaptureRecognizers { acrZugferd, acrAzure });
    EXPECT_EQ(frame->AutoCaptureRecognizers(), TAutoCaptureRecognizers { acrAzure });
    EXPECT_TRUE(frame->BtnOptRestApi->isEnabled());

    // The dialog's values reach the frame only on OK.
    frame->AzureApiUrl = u"https://alt"_s;
    // Captured by reference, so one hook plays both Cancel and OK. It fills in the new values
    // either way; the old URL after the first click therefore shows that the handler drops them
    // when the hook returns false.
    bool ok = false;
    const auto previous
        = InstallOptRestApiDialogHook([&](QWidget*, const QString& caption, const QString&, QString& url,
                                          QString& key, bool canShow, bool& show) {
              EXPECT_EQ(caption, u"Azure Cloud - Form Recognizer"_s);
              EXPECT_TRUE(canShow);
              url = u"https://neu"_s;
              key = u"geheim"_s;
              show = true;
              return ok;
          });
    frame->BtnOptRestApiClick();
    EXPECT_EQ(frame->AzureApiUrl, u"https://alt"_s);
    ok = true;
    frame->BtnOptRestApiClick();
    EXPECT_EQ(frame->AzureApiUrl, u"https://neu"_s);
    EXPECT_EQ(frame->AzureApiKey, u"geheim"_s);
    EXPECT_TRUE(frame->AzureShowResults);
    // The hook refers to the local variable ok and must not stay installed after this test.
    InstallOptRestApiDialogHook(previous);

    frame->InitializeFrame(odotDocTemplate);
    EXPECT_FALSE(frame->RecognizerListVisible());
    EXPECT_FALSE(frame->RecognizerEnabled(acrZugferd));
}

TEST_F(FrameDefaultFields, SearchByNameThenCaptionAndPresetsOfTheFocusedRow)
{
    frame->LoadFieldsToGrid(nullptr);
    const QStringList names = gridNames();
    // The search text is trimmed and matched as part of a name. A hit also focuses the row, and
    // the presets checked next depend on that focus.
    EXPECT_EQ(frame->SearchField(u" PROJ "_s), int(names.indexOf(u"project"_s)));
    EXPECT_TRUE(frame->CurrentValuePresets().contains(u"{SearchField:*ProjectNavigator}"_s));

    // The second pass: a caption that is part of no field name focuses its row.
    const QString caption = t.archive->FieldAttrs()->GetDBFieldCaption(u"project"_s);
    // An empty caption would be part of every name, and a caption found inside a name would
    // already hit in the first pass; either way the caption pass would go untested.
    ASSERT_FALSE(caption.isEmpty());
    for (const QString& name : names)
        ASSERT_FALSE(name.contains(caption, Qt::CaseInsensitive)) << name.toStdString();
    // Moves the focus off the row left by the first search.
    frame->cxGridDefaultFields->setCurrentCell(0, 0);
    EXPECT_EQ(frame->SearchField(caption.toUpper()), int(names.indexOf(u"project"_s)));
    EXPECT_EQ(frame->cxGridDefaultFields->currentRow(), int(names.indexOf(u"project"_s)));
    // A miss returns -1 and leaves the focus where it was.
    EXPECT_EQ(frame->SearchField(u"gibtesnicht"_s), -1);
    EXPECT_EQ(frame->cxGridDefaultFields->currentRow(), int(names.indexOf(u"project"_s)));
}

// A click on a row of the open recognizer list toggles it once, keeps the list open and sets
// the options button; Return in the closed text adds no item; a disabled row stays off.
TEST_F(FrameDefaultFields, RecognizerListIsCheckedByClickingItsRows)
{
    frame->resize(600, 400);
    frame->show();
    QComboBox* box = frame->CoboxAutoCapture;
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    // The recognizer's enum value doubles as its row in the list, so the order of both has to
    // agree.
    const QRect azure = view->visualRect(box->model()->index(acrAzure, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, azure.center());
    EXPECT_EQ(frame->AutoCaptureRecognizers(), TAutoCaptureRecognizers { acrAzure });
    EXPECT_TRUE(frame->BtnOptRestApi->isEnabled());
    EXPECT_EQ(box->currentText(), u"Azure"_s);
    EXPECT_TRUE(view->isVisible());
    // On the item's check box too the click counts once.
    const QRect internal = view->visualRect(box->model()->index(acrInternal, 0));
    // Eight pixels from the left edge lies on the check box. If both the box and the row handled
    // the click, the two toggles would cancel out and Internal would be missing from the set.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(internal.left() + 8, internal.center().y()));
    EXPECT_EQ(frame->AutoCaptureRecognizers(), (TAutoCaptureRecognizers { acrInternal, acrAzure }));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, azure.center());
    EXPECT_FALSE(frame->BtnOptRestApi->isEnabled());
    EXPECT_EQ(box->currentText(), u"Standard"_s);
    box->hidePopup();

    // An editable combo box by default inserts its text as a new item on Return, which would add a
    // row that stands for no recognizer.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->count(), 3);

    frame->InitializeFrame(odotScanProfile);
    box->showPopup();
    const QRect zugferd = view->visualRect(box->model()->index(acrZugferd, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, zugferd.center());
    // Internal, ticked before the change of profile, survives it; the click on the disabled row
    // adds nothing.
    EXPECT_EQ(frame->AutoCaptureRecognizers(), TAutoCaptureRecognizers { acrInternal });
    box->hidePopup();
}

// The file dialogs offer the text files and every file ("*": "*.*" would hide files without a
// dot); cancelling the dialog ends loading.
TEST_F(FrameDefaultFields, FileDialogOffersAllFiles)
{
    QStringList filters;
    // Must be scheduled before the click: MGridLoadClick blocks in the modal dialog, and the timer
    // fires inside that dialog's event loop. Without the reject the call would not return.
    QTimer::singleShot(0, [&filters] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->reject();
    });
    frame->MGridLoadClick();
    EXPECT_EQ(filters, (QStringList { u"Tabelleninhalt (*.txt)"_s, u"Alle Dateien (*)"_s }));
}

// The document-template editor opens the real frame through its factory hook.
TEST_F(FrameDefaultFields, TemplateEditorOpensTheFrame)
{
    // Installed before the form is built, because the form already contains the frame when its
    // constructor returns.
    const auto previous = InstallDefaultFieldsFrameFactory(&CreateOptDefaultFieldsFrame);
    {
        t.addTemplate(u"Rechnung"_s, {}, { u"project=Bau"_s });
        TFormDocumentTemplate form(*t.archive);
        auto* made = form.findChild<TFrameOptDefaultFields*>();
        ASSERT_NE(made, nullptr);
        EXPECT_FALSE(made->RecognizerListVisible());
        // The form is never shown, so isVisible would be false for every child; isHidden tells
        // whether the box itself was hidden.
        EXPECT_TRUE(made->CBGetFieldsFromGrouping->isHidden());
        form.OpenTemplate(u"Rechnung"_s);
        const int row = made->SearchField(u"project"_s);
        ASSERT_GE(row, 0);
        EXPECT_EQ(made->cxGridDefaultFields->item(row, 1)->text(), u"Bau"_s);
        made->cxGridDefaultFields->item(row, 1)->setText(u"Neu"_s);
        QStringList fields;
        // Only rows with a value are returned, so the single changed entry is the whole list.
        made->GetFieldsFromGrid(fields);
        EXPECT_EQ(fields, QStringList { u"project=Neu"_s });
    }
    // Restored after the inner block, when the form and its frame are already destroyed.
    InstallDefaultFieldsFrameFactory(previous);
}

} // namespace
} // namespace zv
