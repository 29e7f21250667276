// Units: grid_columns (the main grid's columns from field definitions, their editors and
// validation, the file-size text and the grid options)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "archive/archive_db.h"
#include "capture/install_points.h"
#include "database/field_attrs.h"
#include "database/module_hooks.h"
#include "database/query_document.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_delegates.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/contact_support.h"

namespace zv {
namespace {

using test::Engine;

// Before main, so that the guard of test_main watches the points the archives install.
const bool kInstallPointsRegistered = (RegisterCaptureInstallPoints(), true);

enum class Check { None, Required, Unique, RequiredUnique };

// One user field of the archive and what its column must be.
struct FieldCase {
    const char* name;
    TFieldType type;
    int size;
    TDbEditStyle style;
    const char* styleEx;
    bool allowEmpty;
    bool unique;
    bool readOnly;
    // expected
    bool hasColumn;
    TGridEditorKind editor;
    bool grouping;
    TDateTimeGrouping dateGrouping;
    Check check;
};

const FieldCase kFields[] = {
    {"t_text", ftWideString, 40, dbesEdit, "", false, false, false,
     true, TGridEditorKind::Text, true, TDateTimeGrouping::Default, Check::Required},
    {"t_calc", ftInteger, 0, dbesEdit, "", false, true, false,
     true, TGridEditorKind::Calc, true, TDateTimeGrouping::Default, Check::RequiredUnique},
    {"t_curr", ftFloat, 0, dbesEdit, "Currency:", true, false, false,
     true, TGridEditorKind::Currency, true, TDateTimeGrouping::Default, Check::None},
    {"t_combo", ftWideString, 40, dbesCombo, "", true, true, false,
     true, TGridEditorKind::Combo, true, TDateTimeGrouping::Default, Check::Unique},
    {"t_list", ftWideString, 40, dbesComboList, "", false, false, true,
     true, TGridEditorKind::Combo, true, TDateTimeGrouping::Default, Check::None},
    {"t_check", ftWideString, 1, dbesCheckBox, "", true, false, false,
     true, TGridEditorKind::CheckBox, true, TDateTimeGrouping::Default, Check::None},
    {"t_memo", ftMemo, 0, dbesMemo, "", true, false, false,
     true, TGridEditorKind::Memo, false, TDateTimeGrouping::Default, Check::None},
    {"t_fmt", ftMemo, 0, dbesFmtMemo, "", true, false, false,
     false, TGridEditorKind::None, true, TDateTimeGrouping::Default, Check::None},
    {"t_date", ftDateTime, 0, dbesDate, "", true, false, false,
     true, TGridEditorKind::Date, true, TDateTimeGrouping::ByDate, Check::None},
    {"t_time", ftDateTime, 0, dbesTime, "", true, false, false,
     true, TGridEditorKind::Time, true, TDateTimeGrouping::ByHour, Check::None},
    {"t_dt", ftDateTime, 0, dbesDateTime, "", true, false, false,
     true, TGridEditorKind::DateTime, true, TDateTimeGrouping::ByDate, Check::None},
    {"t_image", ftBlob, 0, dbesImage, "", true, false, false,
     true, TGridEditorKind::Image, false, TDateTimeGrouping::Default, Check::None},
    {"t_contact", ftWideString, 40, dbesContacts, "", true, false, false,
     true, TGridEditorKind::LookupCombo, true, TDateTimeGrouping::Default, Check::None},
    {"t_calcedit", ftFloat, 0, dbesCalcEdit, "Currency:", true, false, false,
     true, TGridEditorKind::Calc, true, TDateTimeGrouping::Default, Check::None},
    {"t_ex", ftWideString, 40, dbesContactsEx, "", false, false, false,
     true, TGridEditorKind::None, true, TDateTimeGrouping::Default, Check::None},
};

// An open archive on the engine whose document table has the user fields of kFields, two
// documents and the main grid with its column builder.
class GridColumns : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(kInstallPointsRegistered);
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        for (const FieldCase& f : kFields) {
            const QString name = QString::fromLatin1(f.name);
            ASSERT_TRUE(archive->AddDocumentField(name, QStringLiteral("Feld ") + name, f.type, f.size, f.style,
                                                  QString(), f.readOnly ? QStringLiteral("(Nobody)") : QString(),
                                                  f.unique));
            TFieldDefValues v;
            v.FieldName = name;
            v.Caption = QStringLiteral("Feld ") + name;
            v.EditStyle = f.style;
            v.StyleEx = QString::fromLatin1(f.styleEx);
            v.AllowEmpty = f.allowEmpty;
            v.UniqueVal = f.unique;
            v.ShowInSearchMenu = f.unique;
            v.SecureEditable = f.readOnly ? QStringLiteral("(Nobody)") : QString();
            TFieldAttrs::WriteFieldDefRecord(archive->Connection(), archive->FieldAttrsTableName(), name, v);
        }
        exec("INSERT INTO document (docid, applname, project, t_text, t_calc, t_combo) "
             "VALUES (1, 'Brief', 'Alpha', 'eins', 11, 'A')");
        exec("INSERT INTO document (docid, applname, project, t_text, t_calc, t_combo) "
             "VALUES (2, 'Brief', 'Alpha', 'zwei', 12, 'B')");
        reopen();
        columns.Archive = archive.get();
        columns.MainDatasource = [this] { return source; };
        columns.MSearchOtherDocFields = &menu;
    }
    void TearDown() override
    {
        columns.Archive = nullptr;
        if (archive)
            archive->Close();
    }
    void exec(const char* sql) { archive->Connection().ExecSQL(QString::fromLatin1(sql)); }
    void reopen()
    {
        archive->Close();
        archive->Open();
        archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
    }
    TGridTableView& view() { return grid.tvDocument(); }
    QStringList columnNames()
    {
        QStringList names;
        for (int i = 0; i < view().ColumnCount(); ++i)
            names << view().Column(i).Name;
        return names;
    }
    QStringList menuTexts()
    {
        QStringList texts;
        for (const QAction* a : menu.actions())
            texts << a->text();
        return texts;
    }
    // The cell of the column in the row of the document.
    QModelIndex cellOf(const TGridColumn& column, int docID)
    {
        const QModelIndex row = view().FindRowByKey(docID);
        return row.sibling(row.row(), view().ColumnIndex(&column));
    }
    // Runs the column's validation for an edit of document 2, while document 1 is focused.
    bool refuses(TGridColumn& column, const QString& value, QString* text = nullptr)
    {
        view().SetFocusedRow(cellOf(column, 1));
        QString errorText;
        bool error = false;
        if (column.OnValidate)
            column.OnValidate(view().Proxy()->RecordIndex(cellOf(column, 2)), value, errorText, error);
        if (text)
            *text = errorText;
        return error;
    }

    test::ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TMainGrid grid;
    TMainGridColumns columns{grid};
    QMenu menu;
    TZeMainDatasource source = zedsDoc;
};

// Each user field gets its column by the table of edit styles: the editor, grouping, read-only
// and validation; the search menu lists the fields marked for it and ends with "[Andere...]".
TEST_P(GridColumns, ColumnsFromFieldDefinitions)
{
    place.ui.allowUnscripted();
    columns.CreateDocGridColumns();
    ASSERT_TRUE(columns.FApplGridColumn());
    ASSERT_TRUE(columns.FTrashDateColumn());
    EXPECT_EQ(columns.FTrashDateColumn()->Name, QStringLiteral("DocGridCol_deletedate"));
    EXPECT_FALSE(columns.FTrashDateColumn()->Visible);
    EXPECT_EQ(view().KeyFieldNames(), QStringLiteral("docid"));
    EXPECT_FALSE(view().ColumnByName(QStringLiteral("DocGridCol_docid"))->GroupingAllowed);
    // The invalid edit style was reported, once.
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().at(0).text, QStringLiteral("Invalid EditStyle in field definition"));

    for (const FieldCase& f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        TGridColumn* c = view().ColumnByName(QStringLiteral("DocGridCol_") + name);
        ASSERT_EQ(c != nullptr, f.hasColumn) << f.name;
        if (!c)
            continue;
        EXPECT_EQ(c->Caption, QStringLiteral("Feld ") + name) << f.name;
        EXPECT_EQ(c->FieldName().toLower(), name) << f.name;
        EXPECT_EQ(c->Properties ? c->Properties->Kind : TGridEditorKind::None, f.editor) << f.name;
        EXPECT_EQ(c->GroupingAllowed, f.grouping) << f.name;
        EXPECT_EQ(c->DateTimeGrouping, f.dateGrouping) << f.name;
        EXPECT_EQ(c->ReadOnlyStyle, f.readOnly) << f.name;
        EXPECT_EQ(c->Properties && c->Properties->ReadOnly, f.readOnly) << f.name;
        const bool requiredCheck = refuses(*c, QString());
        const bool uniqueCheck = refuses(*c, name == u"t_calc" ? QStringLiteral("11") : QStringLiteral("A"));
        const Check check = requiredCheck ? (uniqueCheck ? Check::RequiredUnique : Check::Required)
                                          : (uniqueCheck ? Check::Unique : Check::None);
        EXPECT_EQ(check, f.check) << f.name;
    }
    const TGridEditProperties& list = *view().ColumnByName(QStringLiteral("DocGridCol_t_list"))->Properties;
    EXPECT_EQ(list.ListStyle, lsFixedList);
    EXPECT_EQ(view().ColumnByName(QStringLiteral("DocGridCol_t_combo"))->Properties->ListStyle, lsEditList);
    EXPECT_EQ(view().ColumnByName(QStringLiteral("DocGridCol_t_check"))->Properties->ValueChecked, QStringLiteral("T"));
    EXPECT_EQ(view().ColumnByName(QStringLiteral("DocGridCol_t_calcedit"))->Properties->DisplayFormat,
              QStringLiteral("currency"));
    // The user fields marked for the menu among the standard ones, "[Andere...]" last.
    const QStringList texts = menuTexts();
    EXPECT_EQ(texts.filter(QStringLiteral("Feld ")),
              (QStringList{QStringLiteral("Feld t_calc..."), QStringLiteral("Feld t_combo...")}));
    EXPECT_EQ(texts.last(), QStringLiteral("[Andere...]"));
    EXPECT_EQ(menu.actions().at(texts.indexOf(QStringLiteral("Feld t_calc...")))->data().value<TFieldAttr*>()->FieldName,
              QStringLiteral("t_calc"));
    EXPECT_FALSE(menu.actions().last()->data().isValid());
}

// A field without definition: an error-log line, a default definition and no column; the next
// build makes its column. Building twice gives the same columns and one count item, and raises
// the event script each time.
TEST_P(GridColumns, MissingDefinitionAndBuildingTwice)
{
    place.ui.allowUnscripted();
    place.config.AllowEventScripting = true;
    QStringList events;
    const TEventScriptCaller previous = InstallEventScriptCaller([&](const QString& name, const QVariantList&) {
        events << name;
        return TEventScriptResult{};
    });
    exec("ALTER TABLE document ADD nodef VARCHAR(20)");
    reopen();
    columns.CreateDocGridColumns();
    const QStringList first = columnNames();
    EXPECT_FALSE(first.contains(QStringLiteral("DocGridCol_nodef")));
    EXPECT_TRUE(place.ui.errorLogLines().contains(
        QStringLiteral("Archive \"%1\", Datafield \"nodef\" has no field definition, default definition created")
            .arg(archive->DBFileName())))
        << place.ui.errorLogLines().join(u'\n').toStdString();
    const TFieldAttr* made = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("nodef"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetCaption(), QStringLiteral("nodef"));
    EXPECT_TRUE(made->AllowEmpty);

    columns.CreateDocGridColumns();
    QStringList second = columnNames();
    EXPECT_TRUE(second.contains(QStringLiteral("DocGridCol_nodef")));
    second.removeAll(QStringLiteral("DocGridCol_nodef"));
    EXPECT_EQ(second, first);
    ASSERT_EQ(view().DefaultGroupSummaryItems().size(), 1u);
    EXPECT_EQ(view().DefaultGroupSummaryItems().at(0).Format, QStringLiteral("0 Dokumente"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("FormZeMain.AfterCreateDocGridColumns"),
                                   QStringLiteral("FormZeMain.AfterCreateDocGridColumns")}));
    EXPECT_EQ(menuTexts().count(QStringLiteral("[Andere...]")), 1);
    InstallEventScriptCaller(previous);
}

// The columns are made in one rebuild of the view, and its data rows show the documents.
TEST_P(GridColumns, OneRebuildPerBuild)
{
    place.ui.allowUnscripted();
    columns.CreateDocGridColumns();
    int resets = 0;
    // The counter goes with the test body: the view outlives it and is reset again at tear-down.
    QObject counting;
    QObject::connect(view().Proxy(), &QAbstractItemModel::modelReset, &counting, [&] { ++resets; });
    columns.CreateDocGridColumns();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(view().Proxy()->rowCount(), 2);
    const int text = view().ColumnIndex(view().ColumnByName(QStringLiteral("DocGridCol_t_text")));
    EXPECT_EQ(view().Proxy()->index(1, text).data().toString(), QStringLiteral("zwei"));
}

// The unique check asks the archive with the entered value: another document's value is
// refused with the texts and the administrator's extra text, the document's own value and a
// new one pass, nothing is written by the check; only while the grid shows documents. Through
// the editor a refused value shows the message and is not written.
TEST_P(GridColumns, UniqueValueAgainstTheArchive)
{
    place.config.ErrorMessageEx = QStringLiteral("Fragen Sie Ihren Administrator.");
    place.ui.allowUnscripted();
    columns.CreateDocGridColumns();
    TGridColumn& combo = *view().ColumnByName(QStringLiteral("DocGridCol_t_combo"));
    QString text;
    EXPECT_TRUE(refuses(combo, QStringLiteral("A"), &text));
    EXPECT_EQ(text, QStringLiteral("Das Feld \"Feld t_combo\" muss eindeutig sein. Es ist aber bereits mindestens ein "
                                   "Dokument mit \"A\" als \"Feld t_combo\" vorhanden. Das Bearbeiten in der Tabelle "
                                   "kann mit der Taste <ESC> abgebrochen werden.\r\nFragen Sie Ihren Administrator."));
    EXPECT_FALSE(refuses(combo, QStringLiteral("B")));
    EXPECT_FALSE(refuses(combo, QStringLiteral("C")));
    TFDQueryDocument& query = archive->QueryDoc();
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(query.FieldByName(QStringLiteral("t_combo")).AsString(), QStringLiteral("A"));

    TGridColumn& text1 = *view().ColumnByName(QStringLiteral("DocGridCol_t_text"));
    EXPECT_TRUE(refuses(text1, QString(), &text));
    EXPECT_EQ(text, QStringLiteral("Das Datenfeld ist ein Pflichtfeld! Geben Sie bitte Daten ein oder drücken Sie "
                                   "<Esc>, um die Änderung zu verwerfen.\r\nFragen Sie Ihren Administrator."));

    source = zedsArch;
    EXPECT_FALSE(refuses(combo, QStringLiteral("A")));
    source = zedsDoc;

    const QModelIndex cell = cellOf(combo, 2);
    view().SetFocusedRow(cell);
    const auto editor = CreateGridEditDelegate(combo, &view());
    const size_t dialogsBefore = place.ui.dialogs().size();
    EXPECT_FALSE(editor->CommitValue(view().Proxy(), cell, QStringLiteral("A")));
    ASSERT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(QStringLiteral("Das Feld \"Feld t_combo\" muss eindeutig")));
    EXPECT_TRUE(editor->CommitValue(view().Proxy(), cell, QStringLiteral("Z")));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Z"));
}

// An edit committed through the editor is checked for its own cell, without touching the
// dataset: in a view sorted by the column (where the row moves when written), and when the
// cursor has already moved on to the next row; the check itself raises no dataset event.
TEST_P(GridColumns, UniqueCheckOfTheCommittedCell)
{
    place.ui.allowUnscripted();
    columns.CreateDocGridColumns();
    TGridColumn& combo = *view().ColumnByName(QStringLiteral("DocGridCol_t_combo"));
    TGridColumn& calc = *view().ColumnByName(QStringLiteral("DocGridCol_t_calc"));
    TFDQueryDocument& query = archive->QueryDoc();
    int events = 0;
    for (TDataSet::TNotifyEvent* event : {&query.BeforeEdit, &query.BeforeScroll, &query.AfterScroll})
        *event = [&events, old = *event](TDataSet& ds) {
            ++events;
            if (old)
                old(ds);
        };
    const auto storedOf = [&](const char* field) {
        TFDQuery read(&archive->Connection());
        read.Open(QStringLiteral("SELECT %1 FROM document ORDER BY docid").arg(QLatin1String(field)));
        QStringList values;
        for (; !read.Eof(); read.Next())
            values << read.Fields(0).AsString();
        return values.join(u' ');
    };

    ASSERT_TRUE(view().SortBy(&combo));
    view().SetFocusedRow(cellOf(combo, 1));
    const auto comboEditor = CreateGridEditDelegate(combo, &view());
    EXPECT_FALSE(comboEditor->CommitValue(view().Proxy(), cellOf(combo, 1), QStringLiteral("B")));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_TRUE(comboEditor->CommitValue(view().Proxy(), cellOf(combo, 1), QStringLiteral("C")));
    EXPECT_EQ(storedOf("t_combo"), QStringLiteral("C B"));
    view().ClearSorting();

    // The editor of document 1 is committed by moving to document 2.
    const size_t dialogsBefore = place.ui.dialogs().size();
    view().show();
    view().SetFocusedRow(cellOf(calc, 1));
    view().edit(cellOf(calc, 1));
    auto* editor = view().findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("12"));
    view().setCurrentIndex(cellOf(calc, 2));
    EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore + 1);
    EXPECT_EQ(storedOf("t_calc"), QStringLiteral("11 12"));
}

// Opening an editor and leaving it as it is writes nothing, also where the editor cannot show
// the stored value (an empty date or time, a value outside a fixed list or lookup); a date or
// time editor can be emptied; the time editor keeps the stored day of a date-time field, or takes
// the base date of times.
TEST_P(GridColumns, EditorsWriteOnlyChanges)
{
    enum class Act { Leave, Empty, SetTime };
    struct Case {
        const char* label;
        const char* field;
        QVariant before;
        Act act;
        int posts;
        QVariant after;  // a text, a date-time or NULL
    };
    const QDateTime day(QDate(2024, 5, 6), QTime(7, 0));
    const Case cases[] = {
        {"text left as it is", "t_text", QStringLiteral("eins"), Act::Leave, 0, QStringLiteral("eins")},
        {"empty date left", "t_date", QVariant(), Act::Leave, 0, QVariant()},
        {"empty date-time left", "t_dt", QVariant(), Act::Leave, 0, QVariant()},
        {"empty time left", "t_time", QVariant(), Act::Leave, 0, QVariant()},
        {"value outside the fixed list", "t_list", QStringLiteral("X"), Act::Leave, 0, QStringLiteral("X")},
        {"store mode without entry", "storemode", QStringLiteral("Z"), Act::Leave, 0, QStringLiteral("Z")},
        {"contact not in the list", "t_contact", QStringLiteral("{0F2A}"), Act::Leave, 0, QStringLiteral("{0F2A}")},
        {"date emptied", "t_date", day, Act::Empty, 1, QVariant()},
        {"date-time emptied", "t_dt", day, Act::Empty, 1, QVariant()},
        {"time emptied", "t_time", day, Act::Empty, 1, QVariant()},
        {"time on the stored day", "t_time", day, Act::SetTime, 1, QDateTime(day.date(), QTime(8, 30))},
        {"time without day", "t_time", QVariant(), Act::SetTime, 1, QDateTime(QDate(1899, 12, 30), QTime(8, 30))},
    };
    place.ui.allowUnscripted();
    exec("UPDATE docfld SET secvisible='' WHERE fieldname='storemode'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString field = QString::fromLatin1(c.field);
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET %1=:v WHERE docid=1").arg(field), {c.before});
        reopen();
        columns.CreateDocGridColumns();
        TFDQueryDocument& query = archive->QueryDoc();
        int posts = 0;
        const TDataSet::TNotifyEvent afterPost = query.AfterPost;
        query.AfterPost = [&posts, afterPost](TDataSet& ds) {
            ++posts;
            if (afterPost)
                afterPost(ds);
        };
        TGridColumn* column = view().ColumnByName(QStringLiteral("DocGridCol_") + field);
        ASSERT_NE(column, nullptr);
        const QModelIndex cell = cellOf(*column, 1);
        const auto delegate = CreateGridEditDelegate(*column, &view());
        QWidget* editor = delegate->createEditor(view().viewport(), QStyleOptionViewItem(), cell);
        ASSERT_NE(editor, nullptr);
        delegate->setEditorData(editor, cell);
        if (c.act == Act::Empty) {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &del);
        } else if (c.act == Act::SetTime) {
            static_cast<QDateTimeEdit*>(editor)->setTime(QTime(8, 30));
        }
        delegate->setModelData(editor, view().Proxy(), cell);
        delete editor;
        query.AfterPost = afterPost;
        EXPECT_EQ(posts, c.posts);
        TFDQuery read(&archive->Connection());
        read.Open(QStringLiteral("SELECT %1 FROM document WHERE docid=1").arg(field));
        const TField& stored = read.Fields(0);
        if (c.after.isNull())
            EXPECT_TRUE(stored.IsNull()) << stored.AsString().toStdString();
        else if (c.after.typeId() == QMetaType::QDateTime)
            EXPECT_EQ(stored.AsDateTime(), c.after.toDateTime());
        else
            EXPECT_EQ(stored.AsString(), c.after.toString());
    }
}

// After clearing, the document view holds nothing of the archive: freeing it leaves a view that
// paints, resizes and answers as empty.
TEST_P(GridColumns, ClearingLetsGoOfTheArchive)
{
    place.ui.allowUnscripted();
    columns.CreateDocGridColumns();
    view().SetFocusedRow(view().FindRowByKey(2));
    view().SelectFocusedRecord(true);
    columns.ClearDocGridColumns();
    columns.Archive = nullptr;
    archive.reset();
    view().resize(500, 300);
    EXPECT_FALSE(view().grab().isNull());
    EXPECT_EQ(view().DataSet(), nullptr);
    EXPECT_EQ(view().RecordCount(), 0);
    EXPECT_FALSE(view().FocusedRow().IsValid());
    EXPECT_EQ(view().SelectedRowCount(), 0);
}

// A calculator column with the currency style shows amounts in the locale's currency; an empty
// cell stays empty, and a plain calculator column shows the number as it is.
TEST_P(GridColumns, CurrencyDisplayOfCalculatorColumns)
{
    place.ui.allowUnscripted();
    exec("UPDATE document SET t_calcedit=1234.5 WHERE docid=1");
    reopen();
    columns.CreateDocGridColumns();
    const auto shown = [&](const char* column, int docID) {
        return cellOf(*view().ColumnByName(QLatin1String(column)), docID).data().toString();
    };
    EXPECT_EQ(shown("DocGridCol_t_calcedit", 1), QLocale().toCurrencyString(1234.5));
    EXPECT_EQ(shown("DocGridCol_t_calcedit", 2), QString());
    EXPECT_EQ(shown("DocGridCol_t_calc", 1), QStringLiteral("11"));
}

// The special columns of the archive: their image list boxes' entries, images and headers; the
// document types come from the application database with one image each, a type it lacks
// shows "(unbekannt)".
TEST_P(GridColumns, SpecialColumns)
{
    place.ui.allowUnscripted();
    place.openApplDB();
    place.addDocumentType(QStringLiteral("Zeichnung"), QStringLiteral("dxf"), "O");
    exec("UPDATE document SET applname='Zeichnung', storemode='D' WHERE docid=1");
    exec("UPDATE document SET applname='Gibt es nicht' WHERE docid=2");
    exec("UPDATE docfld SET secvisible='' WHERE fieldname='storemode'");
    reopen();
    columns.ApplDB = &place.applDB;
    columns.CreateDocGridColumns();

    const auto entries = [](const TGridColumn& c) {
        QStringList list;
        for (const TImageComboItem& item : c.Properties->ImageItems)
            list << QStringLiteral("%1=%2/%3").arg(item.Description, item.Value.toString()).arg(item.ImageIndex);
        return list.join(u';');
    };
    const struct {
        const char* column;
        const char* entries;
        int headerImage;
        bool showDescriptions;
    } cases[] = {
        {"storemode", "Link=L/37;Datei=F/50;DB=D/170", -1, true},
        {"fileprotected", "Geschützt=T/90;Signatur=S/91", 90, false},
    };
    for (const auto& c : cases) {
        const TGridColumn* column = view().ColumnByName(QStringLiteral("DocGridCol_") + QLatin1String(c.column));
        ASSERT_TRUE(column && column->Properties) << c.column;
        EXPECT_EQ(column->Properties->Kind, TGridEditorKind::ImageCombo) << c.column;
        EXPECT_EQ(entries(*column), QString::fromUtf8(c.entries)) << c.column;
        EXPECT_EQ(column->HeaderImageIndex, c.headerImage) << c.column;
        EXPECT_EQ(column->HeaderCaptionVisible, c.headerImage < 0) << c.column;
        EXPECT_EQ(column->Properties->ShowDescriptions, c.showDescriptions) << c.column;
        EXPECT_TRUE(column->GroupingAllowed) << c.column;
    }

    TGridColumn& appl = *columns.FApplGridColumn();
    QStringList types;
    place.applDB.GetApplCoboxItems(types, nullptr);
    ASSERT_EQ(int(appl.Properties->ImageItems.size()), types.size());
    const int zeichnung = int(types.indexOf(QStringLiteral("Zeichnung")));
    ASSERT_GE(zeichnung, 0);
    EXPECT_EQ(appl.Properties->ImageItems[size_t(zeichnung)].ImageIndex, zeichnung);
    EXPECT_EQ(appl.Properties->Images, &columns.ImageListAppl());
    EXPECT_EQ(columns.ImageListAppl().Count(), types.size());
    const int c = view().ColumnIndex(&appl);
    EXPECT_EQ(view().Proxy()->index(0, c).data().toString(), QStringLiteral("Zeichnung"));
    EXPECT_EQ(view().Proxy()->index(1, c).data().toString(), QStringLiteral("(unbekannt)"));
    const int store = view().ColumnIndex(view().ColumnByName(QStringLiteral("DocGridCol_storemode")));
    EXPECT_EQ(view().Proxy()->index(0, store).data().toString(), QStringLiteral("DB"));
    columns.ApplDB = nullptr;
}

// The file-size text: nothing, "> 2 GB" for the 32-bit maximum, the size text; with the test
// option the size of the file on disk with " *", nothing for a missing file.
TEST_P(GridColumns, FileSizeText)
{
    place.ui.allowUnscripted();
    const QString file = place.dir.filePath(QStringLiteral("brief.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
    f.close();
    ASSERT_TRUE(archive->AddDocumentField(QStringLiteral("filesize"), QStringLiteral("Größe"), ftInteger, 0, dbesEdit,
                                          QString(), QString(), false));
    exec("UPDATE document SET filesize=2147483647 WHERE docid=1");
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filesize=1500, filename=:f WHERE docid=2"), {file});
    exec("INSERT INTO document (docid, applname, filename) VALUES (3, 'Brief', '/nicht/da.txt')");
    reopen();
    columns.CreateDocGridColumns();
    const int c = view().ColumnIndex(view().ColumnByName(QStringLiteral("DocGridCol_filesize")));
    ASSERT_GE(c, 0);
    EXPECT_EQ(view().ColumnByName(QStringLiteral("DocGridCol_filesize"))->SortByDisplayText, TSortByDisplayText::Off);
    const auto shown = [&](int row) { return view().Proxy()->index(row, c).data().toString(); };
    EXPECT_EQ(shown(0), QStringLiteral("> 2 GB"));
    EXPECT_EQ(shown(1), FileSizeText(0, 1500));
    EXPECT_EQ(shown(2), QString());
    place.config.testRealFilesize = true;
    EXPECT_EQ(shown(1), FileSizeText(0, 3000) + QStringLiteral(" *"));
    EXPECT_EQ(shown(2), QString());
}

// The grid options put both views into grid mode or back, with column filtering only while
// all records are loaded.
TEST_P(GridColumns, GridOptions)
{
    place.config.LoadAllRecords = false;
    place.config.ColumnFiltering = true;
    columns.SetDBGridOptions();
    for (TGridTableView* v : {&grid.tvDocument(), &grid.tvContact()}) {
        EXPECT_TRUE(v->GridMode()) << v->objectName().toStdString();
        EXPECT_FALSE(v->ColumnFilteringAllowed());
    }
    place.config.LoadAllRecords = true;
    columns.SetDBGridOptions();
    EXPECT_FALSE(grid.tvDocument().GridMode());
    EXPECT_TRUE(grid.tvContact().ColumnFilteringAllowed());
}

INSTANTIATE_TEST_SUITE_P(Engines, GridColumns, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// A contact database without field definitions: no columns and a log line per field at the
// first build, every field with its default definition at the next, "contactguid" not grouped,
// the count in "Kontakte".
TEST(ContactGridColumns, DefaultDefinitionsAtTheNextBuild)
{
    test::ContactPlace place(Engine::SQLite);
    place.place.ui.allowUnscripted();
    place.createTables();
    auto contacts = place.contactDB();
    place.open(*contacts);
    contacts->SearchContacts(QString());
    TMainGrid grid;
    TMainGridColumns columns(grid);
    columns.ContactDB = contacts.get();
    columns.CreateContactGridColumns();
    EXPECT_EQ(grid.tvContact().ColumnCount(), 0);
    EXPECT_TRUE(place.place.ui.errorLogLines().contains(
        QStringLiteral("ContactDB \"%1\", Datafield \"contactguid\" has no field definition, default definition created")
            .arg(contacts->DBFileName())));
    columns.CreateContactGridColumns();
    const TGridColumn* guid = grid.tvContact().ColumnByName(QStringLiteral("ContactGridCol_contactguid"));
    ASSERT_TRUE(guid);
    EXPECT_FALSE(guid->GroupingAllowed);
    EXPECT_EQ(grid.tvContact().ColumnCount(), contacts->QueryContact().FieldCount());
    EXPECT_EQ(grid.tvContact().KeyFieldNames(), QStringLiteral("contactguid"));
    ASSERT_EQ(grid.tvContact().DefaultGroupSummaryItems().size(), 1u);
    EXPECT_EQ(grid.tvContact().DefaultGroupSummaryItems().at(0).Format, QStringLiteral("0 Kontakte"));
    columns.ContactDB = nullptr;
    contacts->Close();
}

}  // namespace
}  // namespace zv
