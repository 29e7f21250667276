// Units: field_editor (checking and applying changes), field_structure (the statements per
// engine and the SQLite rebuild)

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include "admin/field_editor.h"
#include "admin/field_structure.h"
#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "foundation/addresses.h"
#include "foundation/exceptions.h"
#include "foundation/ze_error.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/contact_support.h"
#include "tests/support/error_message.h"
#include "tests/support/test_paths.h"

namespace zv {
namespace {

using test::Engine;

const bool kAdminPointsRegistered = (RegisterAdminInstallPoints(), true);

// The program folder holds the shipped list of reserved words while the object lives.
class ProgramFolderScope {
public:
    explicit ProgramFolderScope(const QString& folder) : m_previous(ProcessIdentity())
    {
        TProcessIdentity identity = m_previous;
        identity.ProgramPath = folder;
        SetProcessIdentity(identity);
    }
    ~ProgramFolderScope() { SetProcessIdentity(m_previous); }

private:
    TProcessIdentity m_previous;
};

QString text40()
{
    return QString(40, u'x');
}

// The visibility dialog while the object lives: every showing is recorded as "short|long|value"
// and closes with `result` and `choice`; forms made counts the dialogs the factory made.
class ScriptedRightsDialog {
public:
    ScriptedRightsDialog()
    {
        m_previous = InstallSecureUserRightsItemFormFactory([this](QWidget*) {
            ++formsMade;
            auto form = std::make_unique<Form>();
            form->owner = this;
            return form;
        });
    }
    ~ScriptedRightsDialog() { InstallSecureUserRightsItemFormFactory(m_previous); }

    QString choice = QStringLiteral("für niemanden");
    int result = mrOk;
    QStringList calls;
    int formsMade = 0;

private:
    struct Form : ISecureUserRightsItemForm {
        ScriptedRightsDialog* owner = nullptr;
        void ShowForm(const QString& s, const QString& l, const QString& v) override
        {
            owner->calls << s + u'|' + l + u'|' + v;
        }
        int ModalResult() const override { return owner->result; }
        QString GetSecureSetting() const override { return owner->choice; }
    };
    SecureUserRightsItemFormFactory m_previous;
};

// The caption of an automatic-field item.
QString autoFieldCaption(const char* fieldName)
{
    for (const TAutoFieldGroup& group : TFieldEditor::AutoFieldGroups())
        for (const TAutoFieldItem& item : group.items)
            if (QLatin1String(item.fieldName) == QLatin1String(fieldName))
                return TFieldEditor::AutoFieldCaption(item);
    ADD_FAILURE() << fieldName;
    return {};
}

// An archive whose next Close fails before it does anything while failClose is set.
class CloseFailingArchive : public TArchiveDB {
public:
    void Close() override
    {
        if (failClose) {
            failClose = false;
            throw EZeError(QStringLiteral("Schließen fehlgeschlagen"));
        }
        TArchiveDB::Close();
    }
    bool failClose = false;
};

// A new archive with its document query open on no row, as the main window hands it over, and
// the editor on it.
class FieldEditorTest : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(kAdminPointsRegistered);
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        reopenDocQuery();
    }

    void TearDown() override
    {
        if (editor)
            editor->FormClose();
    }

    TFDConnection& connection() { return archive->Connection(); }
    void exec(const QString& sql) { connection().ExecSQL(sql); }
    void reopenDocQuery()
    {
        archive->QueryDoc().Close();
        archive->QueryDoc().Open(QStringLiteral("SELECT * FROM document WHERE docid=-1"));
    }
    TFieldEditorControls& c() { return editor->Controls(); }

    void startEditor()
    {
        editor = std::make_unique<TFieldEditor>();
        editor->SetDatabase(archive.get());
        editor->FormShow();
        editor->Changer()->Pause = [](int) {};
    }

    // The columns of a table in their order, in lower case.
    QStringList columns(const QString& table)
    {
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
        QStringList names;
        for (int i = 0; i < q.FieldCount(); ++i)
            names << q.Fields(i).FieldName().toLower();
        return names;
    }
    int columnSize(const QString& table, const QString& column)
    {
        TFDQuery q(&connection());
        q.Open(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
        const TField* field = q.FindField(column);
        return field ? field->Size() : -1;
    }
    QStringList tables() const { return {"document", "docarch", "doctrash", "fldtempl"}; }

    // Adds a field through the editor: new, the values, "hinzufügen?" answered yes.
    void addField(const QString& name, int typeIndex, const QString& size = QStringLiteral("30"))
    {
        editor->BtnNewClick();
        c().name = name;
        c().caption = name;
        c().typeIndex = typeIndex;
        editor->ComboboxFieldTypeChange();
        c().size = size;
        place.ui.answer(mrYes);
        editor->BtnDoChangesClick();
        ASSERT_FALSE(c().changesPending) << name.toStdString();
    }
    void select(const QString& name)
    {
        const int index = editor->IndexOfFieldInList(name);
        ASSERT_GE(index, 0) << name.toStdString();
        editor->ListBoxFieldsClick(index);
    }
    // A document row (docid 1) in "document" and (docid 2) in "docarch" with the field's value.
    void addRows(const QString& field, const QString& value)
    {
        for (const auto& [table, id] : {std::pair{"document", 1}, std::pair{"docarch", 2}})
            connection().ExecSQL(QStringLiteral("INSERT INTO %1 (docid, applname, docno, name, project, filename, %2) "
                                                "VALUES (:parDocID, 'Rechnung', 'R', 'n', 'P', 'f.txt', :parValue)")
                                     .arg(QLatin1String(table), field),
                                 {id, value});
    }
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const TaskDialogRequest& r : place.ui.dialogs())
            texts << r.title + u'|' + r.text + u'|' + QString::number(r.helpContext);
        return texts;
    }

    ProgramFolderScope programFolder{test::SourceResourcesDir() + u'/'};
    test::ArchivePlace place{GetParam()};
    std::unique_ptr<CloseFailingArchive> archive = [this] {
        auto made = std::make_unique<CloseFailingArchive>();
        place.attach(*made);
        return made;
    }();
    std::unique_ptr<TFieldEditor> editor;
};

// ---------------------------------------------------------------- adding

// The column goes into the four tables with the engine's type; the definition and the protocol
// entry follow, the new field is selected, and the caller must reload.
TEST_P(FieldEditorTest, AddingAFieldChangesTheFourTablesAndWritesTheDefinition)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    for (const QString& table : tables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_TRUE(columns(table).contains(u"kunde"));
        EXPECT_EQ(columnSize(table, QStringLiteral("kunde")), 30);
    }
    ASSERT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldCaption(QStringLiteral("kunde")), QStringLiteral("Kunde"));
    EXPECT_EQ(editor->GetSelectedFieldName().toLower(), QStringLiteral("kunde"));
    EXPECT_FALSE(editor->IsNewField());
    EXPECT_TRUE(editor->MustReloadDocDB());
    EXPECT_EQ(dialogTexts(), QStringList{"|Möchten Sie das Datenbankfeld \"Kunde\" hinzufügen?|8011"});
    EXPECT_EQ(connection().Params().Value(QStringLiteral("LockingMode")),
              GetParam() == Engine::Firebird || GetParam() == Engine::MariaDB ? QString() : QStringLiteral("Exclusive"));
    EXPECT_FALSE(connection().InTransaction());
    EXPECT_TRUE(archive->QueryDoc().Active());
}

// A failing fourth statement rolls the others back where the engine's transaction holds DDL;
// MariaDB commits each ALTER TABLE and Firebird runs them without a transaction. No definition
// is written, the main query is open again and the change stays pending.
TEST_P(FieldEditorTest, AFailingTableLeavesNoDefinitionBehind)
{
    exec(QStringLiteral("ALTER TABLE fldtempl ADD Kunde INTEGER"));
    startEditor();
    editor->BtnNewClick();
    c().name = QStringLiteral("Kunde");
    c().caption = QStringLiteral("Kunde");
    place.ui.answer(mrYes);
    EXPECT_THROW(editor->BtnDoChangesClick(), std::exception);
    const bool rolledBack = GetParam() == Engine::SQLite || GetParam() == Engine::SQLiteEncrypted;
    EXPECT_EQ(columns(QStringLiteral("document")).contains(u"kunde"), !rolledBack);
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_TRUE(c().changesPending);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_FALSE(connection().InTransaction());

    // The editor closes without a reload to report: the connection locks normally again.
    editor->FormClose();
    editor.reset();
    if (rolledBack) {
        EXPECT_EQ(connection().Params().Value(QStringLiteral("LockingMode")), QStringLiteral("Normal"));
    }
    EXPECT_TRUE(archive->QueryDoc().Active());
}

// ---------------------------------------------------------------- changing

// A larger size is one type change per table (Firebird's "ALTER COLUMN ... TYPE"), a rebuild on
// SQLite; values stay.
TEST_P(FieldEditorTest, ASizeChangeReachesEveryTable)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    addRows(QStringLiteral("Kunde"), QStringLiteral("Berger"));
    select(QStringLiteral("Kunde"));
    c().size = QStringLiteral("40");
    editor->FieldPropChange(TFieldProp::Size);
    place.ui.answer(mrYes);
    editor->BtnDoChangesClick();
    EXPECT_FALSE(c().changesPending);
    for (const QString& table : tables())
        EXPECT_EQ(columnSize(table, QStringLiteral("kunde")), 40) << table.toStdString();
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT Kunde FROM docarch WHERE docid=2")).toString(),
              QStringLiteral("Berger"));
    EXPECT_EQ(dialogTexts().last(), QStringLiteral("|Möchten Sie das Datenbankfeld \"%1\" ändern?|0")
                                        .arg(editor->GetSelectedFieldName()));
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    const test::ProgressRecord& progress = *place.ui.progressWindows().front();
    EXPECT_EQ(progress.request.topText, QStringLiteral("bitte warten"));
    EXPECT_EQ(progress.request.bottomText, QStringLiteral("(Hinweis: Fortschrittsbalken bewegt sich länger nicht)"));
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_FALSE(progress.request.showCancelButton);
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("SQL-Aktualisierung 4 von 4 ...")));
    EXPECT_EQ(progress.captions.last(), QStringLiteral("Fertig"));
    EXPECT_TRUE(progress.closed);
    EXPECT_TRUE(archive->QueryDoc().Active());
}

// A rename keeps the values; on SQLite the column keeps its place, and the table's triggers and
// indexes come back (the index on the new name) after the rows, so that no trigger fires during
// the copy; on the servers the column moves to the end.
TEST_P(FieldEditorTest, ARenameKeepsTheValues)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    addRows(QStringLiteral("Kunde"), QStringLiteral("Berger"));
    const bool sqlite = GetParam() == Engine::SQLite || GetParam() == Engine::SQLiteEncrypted;
    if (sqlite) {
        exec(QStringLiteral("CREATE INDEX idx_doc_kunde ON document (Kunde)"));
        exec(QStringLiteral("CREATE TABLE trglog (docid INTEGER)"));
        exec(QStringLiteral("CREATE TRIGGER trg_document_insert AFTER INSERT ON document "
                            "BEGIN INSERT INTO trglog (docid) VALUES (new.docid); END"));
    }
    const int position = static_cast<int>(columns(QStringLiteral("docarch")).indexOf(u"kunde"));
    select(QStringLiteral("Kunde"));
    c().name = QStringLiteral("Kundin");
    editor->FieldPropChange(TFieldProp::Name);
    place.ui.answer(mrYes);
    editor->BtnDoChangesClick();
    EXPECT_FALSE(c().changesPending);
    for (const QString& table : tables()) {
        SCOPED_TRACE(table.toStdString());
        const QStringList names = columns(table);
        EXPECT_FALSE(names.contains(u"kunde"));
        ASSERT_TRUE(names.contains(u"kundin"));
        if (table == u"docarch") {
            EXPECT_EQ(names.indexOf(u"kundin"), sqlite ? position : names.size() - 1);
        }
    }
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT Kundin FROM docarch WHERE docid=2")).toString(),
              QStringLiteral("Berger"));
    EXPECT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kundin")), nullptr);
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_TRUE(editor->MustUpdateLayout());
    EXPECT_EQ(editor->GetSelectedFieldName().toLower(), QStringLiteral("kundin"));
    if (sqlite) {
        EXPECT_EQ(connection()
                      .ExecSQLScalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='idx_doc_kunde'"))
                      .toString(),
                  QStringLiteral("CREATE INDEX idx_doc_kunde ON document (Kundin)"));
        EXPECT_EQ(connection()
                      .ExecSQLScalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='trg_document_insert'"))
                      .toInt(),
                  1);
        EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT count(*) FROM trglog")).toInt(), 0);
        EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")).toInt(), 0);
    }
}

// Declining the rename warning puts the old name back, shows the caption and changes nothing.
TEST_P(FieldEditorTest, ADeclinedRenameChangesNothing)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    const QString oldName = c().name;
    c().name = QStringLiteral("Kundin");
    editor->FieldPropChange(TFieldProp::Name);
    place.ui.answer(mrNo);
    editor->BtnDoChangesClick();
    EXPECT_EQ(c().name, oldName);
    EXPECT_EQ(c().focus, TFieldEditorControl::Caption);
    EXPECT_TRUE(c().changesPending);
    EXPECT_TRUE(columns(QStringLiteral("document")).contains(u"kunde"));
    EXPECT_TRUE(place.ui.progressWindows().empty());
    EXPECT_EQ(dialogTexts().last(),
              QStringLiteral("|Möchten Sie den Datenbank-Feldnamen wirklich ändern?\nWenn Sie nur die im Programm "
                             "sichtbare Bezeichnung ändern möchten, dann klicken Sie jetzt bitte auf \"Nein\" und "
                             "geben Sie die Änderung im Eingabefeld \"Bezeichnung\" ein.|0"));
}

// A caption change only rewrites the definition: no question, no statement, no progress.
TEST_P(FieldEditorTest, ACaptionChangeIssuesNoStatement)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    const QString definition = connection().ExecSQLScalar(QStringLiteral("SELECT count(*) FROM docfld")).toString();
    select(QStringLiteral("Kunde"));
    const size_t dialogsBefore = place.ui.dialogs().size();
    c().caption = QStringLiteral("Auftraggeber");
    editor->FieldPropChange(TFieldProp::Caption);
    editor->BtnDoChangesClick();
    EXPECT_FALSE(c().changesPending);
    EXPECT_EQ(place.ui.dialogs().size(), dialogsBefore);
    EXPECT_TRUE(place.ui.progressWindows().empty());
    EXPECT_TRUE(editor->MustUpdateLayout());
    TFieldAttrs reread(archive.get());
    EXPECT_EQ(reread.GetDBFieldCaption(QStringLiteral("kunde")), QStringLiteral("Auftraggeber"));
}

// Shortening below the longest stored value is refused with the report of every table; Firebird
// cannot shorten at all and says so without a report, linking to the help address of admin.ini
// written as markup text.
TEST_P(FieldEditorTest, ShorteningBelowTheStoredValuesIsRefused)
{
    place.config.SaveToAdminIni(QStringLiteral("FieldEditor"), QStringLiteral("FirebirdShortenHelpURL"),
                                QStringLiteral("https://hilfe.example/a?b=1&c=\"<x>"));
    startEditor();
    addField(QStringLiteral("Kunde"), fteString, QStringLiteral("50"));
    addRows(QStringLiteral("Kunde"), text40());
    select(QStringLiteral("Kunde"));
    c().size = QStringLiteral("30");
    editor->FieldPropChange(TFieldProp::Size);
    place.ui.answer(mrOk);
    editor->BtnDoChangesClick();
    EXPECT_TRUE(c().changesPending);
    EXPECT_EQ(columnSize(QStringLiteral("document"), QStringLiteral("kunde")), 50);
    const TaskDialogRequest& shown = place.ui.dialogs().back();
    if (GetParam() == Engine::Firebird) {
        EXPECT_EQ(shown.title, QStringLiteral("Firebird SQL"));
        EXPECT_EQ(shown.text, QStringLiteral("Das Datenfeld kann nicht gekürzt werden.\nSiehe auch <a href=\""
                                             "https://hilfe.example/a?b=1&amp;c=&quot;&lt;x&gt;\">Artikel im "
                                             "Hotline-Blog</a>"));
        return;
    }
    const QString name = c().name;
    EXPECT_EQ(shown.title, QStringLiteral("Datenfeld '%1'").arg(name));
    EXPECT_EQ(shown.text, QStringLiteral("Das Datenfeld kann nicht gekürzt werden.\nDerzeit werden 40 Zeichen verwendet.\n"
                                         "- Tabelle document: 40 Zeichen\n- Tabelle docarch: 40 Zeichen\n"
                                         "- Tabelle doctrash: 0 Zeichen\n- Tabelle fldtempl: 0 Zeichen"));
    EXPECT_EQ(shown.helpContext, 8101);
    EXPECT_EQ(shown.type, TMsgDlgType::mtWarning);
}

// A memo whose values are at most 120 characters becomes a text field of 120, not of the 80
// typed.
TEST_P(FieldEditorTest, AMemoBecomesATextOfItsLongestValue)
{
    if (GetParam() == Engine::Firebird)
        GTEST_SKIP() << "Firebird cannot turn a BLOB into a VARCHAR column";
    startEditor();
    addField(QStringLiteral("Notiz"), fteMemo);
    addRows(QStringLiteral("Notiz"), QString(120, u'n'));
    select(QStringLiteral("Notiz"));
    ASSERT_EQ(c().typeIndex, fteMemo);
    c().typeIndex = fteString;
    editor->ComboboxFieldTypeChange();
    c().size = QStringLiteral("80");
    place.ui.answer(mrYes);
    editor->BtnDoChangesClick();
    EXPECT_FALSE(c().changesPending);
    EXPECT_EQ(dialogTexts().last(),
              QStringLiteral("|Änderungen des Feldtypen können zu Datenverlusten führen!\nMöchten Sie fortfahren?|0"));
    EXPECT_EQ(columnSize(QStringLiteral("docarch"), QStringLiteral("notiz")), 120);
    EXPECT_EQ(c().size, QStringLiteral("120"));
}

// ---------------------------------------------------------------- deleting

TEST_P(FieldEditorTest, DeletingRemovesTheColumnAndTheDefinition)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    ASSERT_TRUE(c().deleteEnabled);
    place.ui.answer(mrYes);
    editor->BtnDeleteClick();
    for (const QString& table : tables())
        EXPECT_FALSE(columns(table).contains(u"kunde")) << table.toStdString();
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_TRUE(editor->MustUpdateLayout());
    EXPECT_TRUE(editor->MustReloadDocDB());
    EXPECT_TRUE(place.ui.dialogs().back().text.startsWith(QStringLiteral("Soll \"")));
    EXPECT_EQ(editor->IndexOfFieldInList(QStringLiteral("kunde")), -1);
    EXPECT_TRUE(archive->QueryDoc().Active());

    // Standard fields are never offered for deletion.
    select(QStringLiteral("docid"));
    EXPECT_FALSE(c().deleteEnabled);
    EXPECT_EQ(c().fieldList.at(0).toLower(), QStringLiteral("[docid]"));
}

// A new login that is cancelled leaves the prompt switch as it was and the database open again
// through its own opening; the list follows the reopened query. Login values handed over by an
// earlier reconnect do not stop the prompt.
TEST_P(FieldEditorTest, ACancelledNewLoginReopensTheDatabase)
{
    if (GetParam() == Engine::SQLiteEncrypted)
        GTEST_SKIP() << "the key of an encrypted file is asked by the database's own opening too";
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    int asked = 0;
    bool accept = false;
    connection().OnLogin = [&](TFDConnection&, QString&, QString&) { return ++asked, accept; };
    connection().SetLoginValues(connection().Params().UserName(), connection().Params().Password());
    EXPECT_THROW(editor->BtnDbLoginClick(), EAbort);
    EXPECT_EQ(asked, 1) << "the database's own opening asks nobody";
    EXPECT_TRUE(editor->MustReloadDocDB());
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_FALSE(connection().LoginPrompt());
    EXPECT_EQ(editor->GetSelectedFieldName().toLower(), QStringLiteral("kunde"));

    // When the database's own closing fails, its opening still runs and the cancel is what the
    // caller gets.
    archive->failClose = true;
    EXPECT_THROW(editor->BtnDbLoginClick(), EAbort);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(archive->GetConnected());
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_TRUE(place.ui.errorLogLines().contains(QStringLiteral("Schließen fehlgeschlagen")));
    EXPECT_EQ(editor->GetSelectedFieldName().toLower(), QStringLiteral("kunde"));

    // A login that is given reconnects on the connection itself.
    accept = true;
    editor->BtnDbLoginClick();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_FALSE(connection().LoginPrompt());
    EXPECT_EQ(editor->GetSelectedFieldName().toLower(), QStringLiteral("kunde"));
    connection().OnLogin = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, FieldEditorTest,
                         ::testing::Values(Engine::SQLite, Engine::SQLiteEncrypted, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- SQLite only

class FieldEditorSQLite : public FieldEditorTest {};

// Each table is rebuilt by itself: when "docarch" cannot be rebuilt (its column was added with
// another letter case, so its definition is not found), "document" has lost the column, the
// error names "docarch", and the later tables go on.
TEST_P(FieldEditorSQLite, DeletingGoesOnAfterALaterTableFails)
{
    for (const char* table : {"document", "doctrash", "fldtempl"})
        exec(QStringLiteral("ALTER TABLE %1 ADD Kunde TEXT(30)").arg(QLatin1String(table)));
    exec(QStringLiteral("ALTER TABLE docarch ADD kunde TEXT(30)"));
    exec(QStringLiteral("CREATE INDEX idx_doc_kunde ON document (Kunde)"));
    TFieldDefValues values;
    values.FieldName = QStringLiteral("Kunde");
    archive->FieldAttrs()->AddDBField(values, &connection());
    reopenDocQuery();
    startEditor();
    select(QStringLiteral("Kunde"));
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    editor->BtnDeleteClick();
    EXPECT_FALSE(columns(QStringLiteral("document")).contains(u"kunde"));
    EXPECT_TRUE(columns(QStringLiteral("docarch")).contains(u"kunde"));
    EXPECT_FALSE(columns(QStringLiteral("doctrash")).contains(u"kunde"));
    EXPECT_FALSE(columns(QStringLiteral("fldtempl")).contains(u"kunde"));
    EXPECT_EQ(place.ui.dialogs().at(1).text, QStringLiteral("\",Kunde \" wurde nicht gefunden.:\ndocarch"));
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    // The index on the dropped column is not made again, and the log says why.
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='idx_doc_kunde'"))
                  .toInt(),
              0);
    EXPECT_TRUE(place.ui.errorLogLines().join(u'\n').contains(QStringLiteral("idx_doc_kunde")));
}

// When the first table cannot be rebuilt, the deletion stops: every table and the definition
// stay.
TEST_P(FieldEditorSQLite, AFailedFirstDropKeepsTheField)
{
    exec(QStringLiteral("ALTER TABLE document ADD \"Kunde\" TEXT(30)"));
    for (const char* table : {"docarch", "doctrash", "fldtempl"})
        exec(QStringLiteral("ALTER TABLE %1 ADD Kunde TEXT(30)").arg(QLatin1String(table)));
    TFieldDefValues values;
    values.FieldName = QStringLiteral("Kunde");
    archive->FieldAttrs()->AddDBField(values, &connection());
    reopenDocQuery();
    startEditor();
    select(QStringLiteral("Kunde"));
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    editor->BtnDeleteClick();
    for (const QString& table : tables())
        EXPECT_TRUE(columns(table).contains(u"kunde")) << table.toStdString();
    EXPECT_EQ(place.ui.dialogs().at(1).text, QStringLiteral("\",Kunde \" wurde nicht gefunden."));
    EXPECT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_GE(editor->IndexOfFieldInList(QStringLiteral("Kunde")), 0);
    EXPECT_FALSE(editor->MustReloadDocDB());
}

// The input check: each case a name or a default value and the answer given to its message.
TEST_P(FieldEditorSQLite, TheInputCheckRefusesOrWarns)
{
    struct Case {
        const char* name;
        const char* valEdit;
        int answer;  // mrNone: no message expected
        bool passes;
        int helpContext;
        TFieldEditorControl focus;
    };
    const Case cases[] = {
        {"Kunde_Nr", "", mrOk, false, 0, TFieldEditorControl::Name},
        {"Kunde_Nr", "", mrIgnore, true, 0, TFieldEditorControl::None},
        {"zeKunde", "", mrNone, true, 0, TFieldEditorControl::None},
        {"ZEKunde", "", mrOk, false, 5046, TFieldEditorControl::Name},
        {"select", "", mrOk, false, 5046, TFieldEditorControl::Name},
        {"zetmpfield", "", mrOk, false, 5046, TFieldEditorControl::Name},
        {"1Kunde", "", mrOk, false, 0, TFieldEditorControl::Name},
        {"docno", "", mrOk, false, 0, TFieldEditorControl::None},
        {"Kunde", "Nr {READIDENTNO,1}", mrOk, false, 0, TFieldEditorControl::ValueEdit},
        {"Kunde", "Nr {readidentno,1}", mrIgnore, true, 0, TFieldEditorControl::None},
    };
    startEditor();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t before = place.ui.dialogs().size();
        editor->BtnNewClick();
        c().focus = TFieldEditorControl::None;
        c().name = QString::fromLatin1(k.name);
        c().caption = QStringLiteral("Feld");
        c().valEdit = QString::fromLatin1(k.valEdit);
        if (k.answer != mrNone)
            place.ui.answer(k.answer);
        EXPECT_EQ(editor->CheckFieldInput(true), k.passes);
        EXPECT_EQ(place.ui.dialogs().size(), before + (k.answer != mrNone ? 1 : 0));
        if (k.answer != mrNone) {
            EXPECT_EQ(place.ui.dialogs().back().helpContext, k.helpContext);
        }
        EXPECT_EQ(c().focus, k.focus);
    }
}

// Sizes outside 2 .. 254 are refused; the type text caps a size of 300 at 254.
TEST_P(FieldEditorSQLite, TextSizesAreChecked)
{
    startEditor();
    editor->BtnNewClick();
    c().name = QStringLiteral("Kunde");
    c().caption = QStringLiteral("Kunde");
    c().size = QStringLiteral("300");
    EXPECT_EQ(editor->ColumnTypeText(), QStringLiteral("TEXT(254)"));
    place.ui.answer(mrOk);
    EXPECT_FALSE(editor->CheckFieldInput(true));
    EXPECT_EQ(place.ui.dialogs().back().text,
              QStringLiteral("Geben Sie im Eingabefeld \"Feldgröße\" bitte eine gültige Zahl zwischen 2 und 254 ein."));
    EXPECT_EQ(c().focus, TFieldEditorControl::Size);
    EXPECT_EQ(c().page, TFieldEditorPage::Properties);
}

// A new field proposes the first free name, a text of 30 and rights for everyone; selecting
// another field while it is pending asks, and No keeps it.
TEST_P(FieldEditorSQLite, ANewFieldAndItsDiscarding)
{
    exec(QStringLiteral("ALTER TABLE document ADD NEWFIELD1 TEXT(10)"));
    reopenDocQuery();
    startEditor();
    editor->BtnNewClick();
    EXPECT_EQ(c().name, QStringLiteral("NEWFIELD2"));
    EXPECT_EQ(c().size, QStringLiteral("30"));
    EXPECT_EQ(c().typeIndex, fteString);
    EXPECT_EQ(c().secureVisible, QStringLiteral("für jeden"));
    EXPECT_EQ(c().secureEditable, QStringLiteral("für jeden"));
    EXPECT_TRUE(c().changesPending);
    EXPECT_EQ(c().listIndex, -1);
    place.ui.answer(mrNo);
    editor->ListBoxFieldsClick(1);
    EXPECT_TRUE(editor->IsNewField());
    EXPECT_EQ(c().name, QStringLiteral("NEWFIELD2"));
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Änderungen verwerfen?"));
    place.ui.answer(mrYes);
    editor->BtnAbortChangesClick();
    EXPECT_FALSE(editor->IsNewField());
    EXPECT_FALSE(c().changesPending);
    EXPECT_EQ(c().listIndex, 0);
}

// The rights buttons work only through the installed visibility dialog; its choice is kept in
// display form and stored as a token.
TEST_P(FieldEditorSQLite, RightsGoThroughTheVisibilityDialog)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    EXPECT_FALSE(c().secureEditableEnabled) << "no dialog installed";

    struct Form : ISecureUserRightsItemForm {
        QStringList* calls;
        void ShowForm(const QString& s, const QString& l, const QString& v) override { *calls << s + u'|' + l + u'|' + v; }
        int ModalResult() const override { return mrOk; }
        QString GetSecureSetting() const override { return QStringLiteral("für niemanden"); }
    };
    QStringList calls;
    const SecureUserRightsItemFormFactory previous = InstallSecureUserRightsItemFormFactory([&calls](QWidget*) {
        auto form = std::make_unique<Form>();
        form->calls = &calls;
        return form;
    });
    select(QStringLiteral("Kunde"));
    EXPECT_TRUE(c().secureEditableEnabled);
    editor->EditSecureEditableButtonClick();
    EXPECT_EQ(calls, QStringList{"Änderbar|Änderbarkeit Datenfeld Kunde|für jeden"});
    EXPECT_EQ(c().secureEditable, QStringLiteral("für niemanden"));
    editor->BtnDoChangesClick();
    InstallSecureUserRightsItemFormFactory(previous);
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT seceditable FROM docfld WHERE fieldname='kunde'")).toString(),
              QStringLiteral("(Nobody)"));
}

// The rebuilds of a rename share one transaction: when "docarch" cannot be rebuilt, "document"
// keeps the old name too, the error passes on, the definition and the name box keep the old
// name, and the change stays pending with the main query open again.
TEST_P(FieldEditorSQLite, AFailedRenameRollsBackEveryTable)
{
    for (const char* table : {"document", "doctrash", "fldtempl"})
        exec(QStringLiteral("ALTER TABLE %1 ADD Kunde TEXT(30)").arg(QLatin1String(table)));
    exec(QStringLiteral("ALTER TABLE docarch ADD kunde TEXT(30)"));
    TFieldDefValues values;
    values.FieldName = QStringLiteral("Kunde");
    values.Caption = QStringLiteral("Kunde");
    archive->FieldAttrs()->AddDBField(values, &connection());
    reopenDocQuery();
    startEditor();
    select(QStringLiteral("Kunde"));
    c().name = QStringLiteral("Kundin");
    editor->FieldPropChange(TFieldProp::Name);
    place.ui.answer(mrYes);
    EXPECT_EQ(test::errorOf([&] { editor->BtnDoChangesClick(); }), QStringLiteral("\",Kunde \" wurde nicht gefunden."));
    for (const QString& table : tables()) {
        EXPECT_TRUE(columns(table).contains(u"kunde")) << table.toStdString();
        EXPECT_FALSE(columns(table).contains(u"kundin")) << table.toStdString();
    }
    EXPECT_NE(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_EQ(c().name, QStringLiteral("Kunde"));
    EXPECT_TRUE(c().changesPending);
    EXPECT_TRUE(archive->QueryDoc().Active());
    EXPECT_FALSE(connection().InTransaction());
    ASSERT_EQ(place.ui.progressWindows().size(), 1u);
    EXPECT_TRUE(place.ui.progressWindows().front()->closed);
}

// Once the tables hold the new name, a connection that fails to open again cannot take it back:
// the error is shown, the name box keeps the new name, the definition follows the tables, and
// the caller must reload.
TEST_P(FieldEditorSQLite, ACommittedRenameStandsWhenTheConnectionFailsToReopen)
{
    for (const QString& table : tables())
        exec(QStringLiteral("ALTER TABLE %1 ADD Kunde TEXT(30)").arg(table));
    TFieldDefValues values;
    values.FieldName = QStringLiteral("Kunde");
    values.Caption = QStringLiteral("Kunde");
    archive->FieldAttrs()->AddDBField(values, &connection());
    reopenDocQuery();
    startEditor();
    select(QStringLiteral("Kunde"));
    c().name = QStringLiteral("Kundin");
    editor->FieldPropChange(TFieldProp::Name);
    // The first connect after the tables were changed fails and leaves the connection closed.
    bool failed = false;
    connection().AfterConnect = [&failed](TFDConnection& c) {
        if (failed || !c.GetFieldNames(QStringLiteral("document")).contains(u"Kundin", Qt::CaseInsensitive))
            return;
        failed = true;
        c.Close();
        throw EDatabaseError(QStringLiteral("database is locked"), EDatabaseError::Kind::LockFailed);
    };
    place.ui.answer(mrYes);
    place.ui.answer(mrOk);
    EXPECT_NO_THROW(editor->BtnDoChangesClick());
    connection().AfterConnect = nullptr;
    ASSERT_TRUE(failed);
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("database is locked"));
    EXPECT_EQ(c().name, QStringLiteral("Kundin"));
    EXPECT_FALSE(c().changesPending);
    EXPECT_TRUE(editor->MustReloadDocDB());
    EXPECT_TRUE(columns(QStringLiteral("fldtempl")).contains(u"kundin"));
    TFieldAttrs reread(archive.get());
    EXPECT_NE(reread.GetDBFieldByName(QStringLiteral("kundin")), nullptr);
    EXPECT_EQ(reread.GetDBFieldByName(QStringLiteral("kunde")), nullptr);
}

// Closing with pending changes asks to save: cancel keeps the dialog, do-not-save closes, and
// save closes only when the changes could be applied (an empty caption declined keeps it open).
TEST_P(FieldEditorSQLite, ClosingWithPendingChangesAsksToSave)
{
    struct Case {
        std::vector<int> answers;
        const char* caption;
        bool mayClose;
    };
    const Case cases[] = {
        {{mrCancel}, "Kunde", false},
        {{mrNo}, "Kunde", true},
        {{mrYes, mrNo}, "", false},
        {{mrYes}, "Kunde", true},
    };
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caption);
        select(QStringLiteral("Kunde"));
        c().caption = QString::fromLatin1(k.caption);
        c().comment = QStringLiteral("geändert");
        editor->FieldPropChange(TFieldProp::Comment);
        for (int answer : k.answers)
            place.ui.answer(answer);
        EXPECT_EQ(editor->FormCloseQuery(), k.mayClose);
        if (c().changesPending) {
            place.ui.answer(mrYes);
            editor->BtnAbortChangesClick();
        }
        EXPECT_FALSE(c().changesPending);
    }
    TFieldAttrs reread(archive.get());
    ASSERT_NE(reread.GetDBFieldByName(QStringLiteral("kunde")), nullptr);
    EXPECT_EQ(reread.GetDBFieldByName(QStringLiteral("kunde"))->Comment, QStringLiteral("geändert"));
}

// What a selected standard field offers: its styles, the style list's help, whether defaults
// may be set, and the rights note.
TEST_P(FieldEditorSQLite, StandardFieldsOfferTheirOwnStyles)
{
    struct Case {
        const char* field;
        QStringList styles;
        int help;
        bool defaults;
    };
    const Case cases[] = {
        {"project", {"Eingabefeld mit strukturierter Liste", "Nur Auswahl aus strukturierter Liste"}, 8221, true},
        {"applname", {"Nur Auswahl aus Liste"}, 8221, true},
        {"filename", {"Eingabefeld"}, 8221, false},
    };
    startEditor();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field);
        select(QString::fromLatin1(k.field));
        EXPECT_EQ(c().styles, k.styles);
        EXPECT_EQ(c().styleHelpContext, k.help);
        EXPECT_EQ(c().defaultsEnabled, k.defaults);
        EXPECT_FALSE(c().propertiesEnabled);
        EXPECT_TRUE(c().sizeEnabled);
        EXPECT_TRUE(c().infoDefaultField.contains(QStringLiteral("Ausnahme: Bei \"Zeichenkette\"")));
    }
    EXPECT_EQ(c().infoCantSetSecurity, QStringLiteral("Der Dateiname kann nicht verborgen werden. Sichtbarkeit bezieht "
                                                      "sich nur auf die Tabellen-Spalte."));
    EXPECT_TRUE(c().linkFileNameEditableVisible);
    select(QStringLiteral("docid"));
    EXPECT_TRUE(c().uniqueValue.checked);
    EXPECT_EQ(c().typeIndex, fteInteger);

    // A new field's file-list style opens the format box with its example under the documents
    // folder; ticking the unique option shows its notice.
    editor->BtnNewClick();
    c().styleIndex = static_cast<int>(c().styles.indexOf(QStringLiteral("Dateiliste oder Makro")));
    editor->FieldPropChange(TFieldProp::Style);
    EXPECT_TRUE(c().formatEnabled);
    EXPECT_EQ(c().formatHelpContext, 8208);
    EXPECT_TRUE(c().formatHint.endsWith(QStringLiteral("/Zevara Ixa/Gemeinsame Dateien/Template/RodEdera/RodEdera,"
                                                       "*.dwg,Name\"")))
        << c().formatHint.toStdString();
    EXPECT_EQ(c().styleHelpContext, 8220);
    place.config.ErrorMessageEx = QStringLiteral("Fragen Sie Frau Berger.");
    c().uniqueValue.checked = true;
    place.ui.answer(mrOk);
    editor->FieldPropChange(TFieldProp::UniqueValue);
    const TaskDialogRequest& notice = place.ui.dialogs().back();
    EXPECT_EQ(notice.title, QStringLiteral("Eindeutiger Wert"));
    EXPECT_EQ(notice.text, QStringLiteral("Bitte beachten Sie die <a href=\"helpcontext:8105\">Hinweise</a> zu dieser "
                                          "Option."));
    EXPECT_EQ(notice.footerText, QStringLiteral("Fragen Sie Frau Berger."));
    EXPECT_EQ(notice.helpContext, 8105);
}

// A new file-attribute field of an archive that holds documents asks for the maintenance run
// when the editor closes; the task worker may run again.
TEST_P(FieldEditorSQLite, AFileAttributeFieldAsksForTheMaintenanceRun)
{
    exec(QStringLiteral("INSERT INTO document (docid, applname, docno, name, project, filename) "
                        "VALUES (1, 'Rechnung', 'R', 'n', 'P', 'f.txt')"));
    startEditor();
    EXPECT_FALSE(archive->SysTaskThreadAllowExec());
    addField(QStringLiteral("versioncount"), fteInteger);
    EXPECT_TRUE(editor->MustUpdateFileattr());
    place.ui.answer(mrOk);
    editor->FormClose();
    const TaskDialogRequest& advice = place.ui.dialogs().back();
    EXPECT_EQ(advice.text, QStringLiteral("Führen Sie bitte eine Datenaktualisierung durch: Menü \"Datei | Datenbank | "
                                          "Pflege | <a href=\"helpcontext:5500\">Datenbankpflege</a>\", markieren "
                                          "Sie \"Daten-Integrität sicherstellen\" und \"Volltextindex und "
                                          "Dateiattribute aktualisieren\"."));
    EXPECT_EQ(advice.helpContext, 5500);
    EXPECT_TRUE(archive->SysTaskThreadAllowExec());
    editor.reset();
}

// ---------------------------------------------------------------- automatic fields

TEST(FieldEditorAutoFields, TheFieldNameComesFromTheCaption)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Dateigröße (filesize)", "filesize"},
        {" &Mail von (MailFrom) ", "mailfrom"},
        {"Anlage (x) (mailattachico)", "mailattachico"},
        {"ohne Klammer", "ohne klamme"},
    };
    for (const auto& [caption, name] : cases)
        EXPECT_EQ(TFieldEditor::AutoFieldNameFromCaption(QString::fromUtf8(caption)), QString::fromUtf8(name)) << caption;
    EXPECT_EQ(autoFieldCaption("filesize"), QStringLiteral("Dateigröße (filesize)"));
    size_t items = 0;
    for (const TAutoFieldGroup& group : TFieldEditor::AutoFieldGroups())
        items += group.items.size();
    EXPECT_EQ(items, 15u);
}

// An item makes its field at once with the fixed type, style and rights; afterwards its menu
// entry is disabled and says why, and the maintenance advice is due.
TEST_P(FieldEditorSQLite, AnAutomaticFieldIsMadeAtOnce)
{
    ScriptedRightsDialog rights;
    startEditor();
    std::vector<TAutoFieldGroupState> menu = editor->PopupMenuNewFieldPopup();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu.at(0).caption, QStringLiteral("Felder für Dateiattribute"));
    EXPECT_TRUE(menu.at(0).enabled);
    EXPECT_TRUE(menu.at(0).items.at(5).enabled);
    EXPECT_EQ(menu.at(0).items.at(5).hint, QStringLiteral("Dateigröße (filesize)"));

    place.ui.answer(mrYes);
    editor->MNewAutoFieldClick(autoFieldCaption("filesize"));
    EXPECT_EQ(dialogTexts().back(), QStringLiteral("|Möchten Sie das Datenbankfeld \"filesize\" hinzufügen?|8011"));
    EXPECT_FALSE(c().changesPending);
    EXPECT_TRUE(editor->MustUpdateFileattr());
    for (const QString& table : tables())
        EXPECT_TRUE(columns(table).contains(u"filesize")) << table.toStdString();
    const TFieldAttr* def = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("filesize"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetCaption(), QStringLiteral("Dateigröße"));
    EXPECT_EQ(def->EditStyle, dbesEdit);
    EXPECT_TRUE(def->AllowEmpty);
    EXPECT_EQ(connection().ExecSQLScalar(QStringLiteral("SELECT seceditable FROM docfld WHERE fieldname='filesize'"))
                  .toString(),
              QStringLiteral("(Nobody)"));
    EXPECT_EQ(c().typeIndex, fteInteger);
    EXPECT_FALSE(c().notAllowEmpty.enabled);
    EXPECT_FALSE(c().secureEditableEnabled);
    EXPECT_EQ(c().infoCantSetSecurity, QStringLiteral("Hinweis: Dieses Feld ist schreibgeschützt."));

    menu = editor->PopupMenuNewFieldPopup();
    EXPECT_FALSE(menu.at(0).items.at(5).enabled);
    EXPECT_EQ(menu.at(0).items.at(5).hint, QStringLiteral("Das Datenfeld \"filesize\" ist bereits vorhanden."));
    // A new archive has the page count already.
    EXPECT_FALSE(menu.at(0).items.at(6).enabled);
    EXPECT_TRUE(menu.at(0).items.at(7).enabled);

    // A second click only says that the field is there.
    const size_t before = place.ui.dialogs().size();
    place.ui.answer(mrOk);
    editor->MNewAutoFieldClick(autoFieldCaption("filesize"));
    ASSERT_EQ(place.ui.dialogs().size(), before + 1);
    EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("\"filesize\" ist bereits vorhanden."));
    EXPECT_FALSE(c().changesPending);
}

// The e-mail fields: the attachment list is a memo shown in several lines, the recipient a text
// of 80; No to the question leaves the preset new field pending.
TEST_P(FieldEditorSQLite, TheMailFieldsKeepTheirTypes)
{
    startEditor();
    place.ui.answer(mrYes);
    editor->MNewAutoFieldClick(autoFieldCaption("mailattachlst"));
    EXPECT_FALSE(c().changesPending);
    const TFieldAttr* list = archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("mailattachlst"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetEditStyleDescription(), QStringLiteral("Mehrzeiliges Eingabefeld"));
    const TField* column = archive->QueryDoc().FindField(QStringLiteral("mailattachlst"));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->DataType() == ftMemo || column->DataType() == ftWideMemo);

    place.ui.answer(mrNo);
    editor->MNewAutoFieldClick(autoFieldCaption("mailto"));
    EXPECT_TRUE(c().changesPending);
    EXPECT_TRUE(editor->IsNewField());
    EXPECT_EQ(c().name, QStringLiteral("mailto"));
    EXPECT_EQ(c().caption, QStringLiteral("An"));
    EXPECT_EQ(c().size, QStringLiteral("80"));
    EXPECT_EQ(c().secureEditable, QStringLiteral("für niemanden"));
    EXPECT_FALSE(c().notAllowEmpty.enabled);
    EXPECT_EQ(c().focus, TFieldEditorControl::Caption);
    EXPECT_EQ(archive->QueryDoc().FindField(QStringLiteral("mailto")), nullptr);
    place.ui.answer(mrYes);
    editor->BtnDoChangesClick();
    EXPECT_EQ(columnSize(QStringLiteral("docarch"), QStringLiteral("mailto")), 80);
    EXPECT_EQ(archive->FieldAttrs()->GetDBFieldByName(QStringLiteral("mailto"))->EditStyle, dbesEdit);
}

// Under RDX WORM retention the last-access time stays once it is there.
TEST_P(FieldEditorSQLite, TheLastAccessFieldStaysUnderRetention)
{
    archive->WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("RdxRetention"));
    archive->Close();
    archive->Open();
    ASSERT_EQ(archive->WormMode(), wormRdxRetention);
    reopenDocQuery();
    startEditor();
    place.ui.answer(mrYes);
    editor->MNewAutoFieldClick(autoFieldCaption("filelastaccess"));
    ASSERT_NE(archive->QueryDoc().FindField(QStringLiteral("filelastaccess")), nullptr);
    EXPECT_EQ(c().styles.at(c().styleIndex), QStringLiteral("Datum und Zeit"));
    select(QStringLiteral("filelastaccess"));
    place.ui.answer(mrYes);
    EXPECT_EQ(test::errorOf([&] { editor->BtnDeleteClick(); }),
              QStringLiteral("filelastaccess darf nicht gelöscht werden."));
    for (const QString& table : tables())
        EXPECT_TRUE(columns(table).contains(u"filelastaccess")) << table.toStdString();
}

// ---------------------------------------------------------------- rights page

// The required option cannot be ticked while the rights are restricted; restricting the rights
// of a required field asks first, and Yes takes them and clears the option.
TEST_P(FieldEditorSQLite, RequiredFieldsAndRestrictedRights)
{
    ScriptedRightsDialog rights;
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    c().secureVisible = QStringLiteral("meier");
    c().notAllowEmpty.checked = true;
    place.ui.answer(mrOk);
    editor->CBNotAllowEmptyClick();
    EXPECT_FALSE(c().notAllowEmpty.checked);
    EXPECT_EQ(place.ui.dialogs().back().text,
              QStringLiteral("Die Option \"Eingabe erforderlich (Pflichtfeld)\" kann nicht markiert werden, weil die "
                             "Sichtbarkeit oder Änderbarkeit des Feldes eingeschränkt ist (s.a. Seite \"Sicherheit\")."));

    select(QStringLiteral("Kunde"));
    c().notAllowEmpty.checked = true;
    const size_t before = place.ui.dialogs().size();
    editor->CBNotAllowEmptyClick();
    EXPECT_TRUE(c().notAllowEmpty.checked);
    EXPECT_TRUE(c().changesPending);
    EXPECT_EQ(place.ui.dialogs().size(), before);

    // No keeps the rights as they were and the option ticked.
    const QString question = QStringLiteral(
        "Das Feld ist ein Pflichtfeld (Option \"Eingabe erforderlich (Pflichtfeld)\"). Wenn Sie gleichzeitig die "
        "Berechtigungen einschränken, könnten Anwender, die dieses Feld nicht bearbeiten dürfen, keinerlei Dokumente "
        "mehr erstellen.\nMöchten Sie die Berechtigungen übernehmen? Die Option \"Eingabe erforderlich "
        "(Pflichtfeld)\" wird dann entfernt.");
    place.ui.answer(mrNo);
    editor->EditSecureEditableButtonClick();
    EXPECT_EQ(place.ui.dialogs().back().text, question);
    EXPECT_EQ(c().secureEditable, QStringLiteral("für jeden"));
    EXPECT_TRUE(c().notAllowEmpty.checked);
    place.ui.answer(mrYes);
    editor->EditSecureEditableButtonClick();
    EXPECT_EQ(c().secureEditable, QStringLiteral("für niemanden"));
    EXPECT_FALSE(c().notAllowEmpty.checked);
    // "für jeden" needs no question.
    c().notAllowEmpty.checked = true;
    rights.choice = QStringLiteral("für jeden");
    const size_t asked = place.ui.dialogs().size();
    editor->EditSecureVisibleButtonClick();
    EXPECT_EQ(place.ui.dialogs().size(), asked);
    EXPECT_TRUE(c().notAllowEmpty.checked);
    EXPECT_EQ(rights.calls.first(), QStringLiteral("Änderbar|Änderbarkeit Datenfeld Kunde|für jeden"));
    EXPECT_EQ(rights.calls.last(), QStringLiteral("Sichtbarkeit|Sichtbarkeit Datenfeld Kunde|für jeden"));
    // One dialog for the editor's whole life.
    EXPECT_EQ(rights.formsMade, 1);
}

// Copying puts the marker before the setting; pasting takes only marked text, and into a box
// whose button is disabled it beeps.
TEST_P(FieldEditorSQLite, RightsThroughTheClipboard)
{
    ScriptedRightsDialog rights;
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    c().secureVisible = QStringLiteral("meier,huber");
    EXPECT_EQ(editor->SecureSettingClipboardText(true),
              QStringLiteral("{Zevara by Brevant: SECURITYSETTING}meier,huber"));

    select(QStringLiteral("Kunde"));
    editor->PasteSecureSetting(false, QStringLiteral("meier"));
    EXPECT_EQ(c().secureEditable, QStringLiteral("für jeden"));
    EXPECT_FALSE(c().changesPending);
    editor->PasteSecureSetting(false, QStringLiteral("{Zevara by Brevant: SECURITYSETTING}meier"));
    EXPECT_EQ(c().secureEditable, QStringLiteral("meier"));
    EXPECT_TRUE(c().changesPending);
    EXPECT_EQ(place.ui.beeps(), 0);

    place.ui.answer(mrYes);
    select(QStringLiteral("docid"));
    ASSERT_FALSE(c().secureVisibleEnabled);
    const QString shown = c().secureVisible;
    editor->PasteSecureSetting(true, QStringLiteral("{Zevara by Brevant: SECURITYSETTING}meier"));
    EXPECT_EQ(place.ui.beeps(), 1);
    EXPECT_EQ(c().secureVisible, shown);
    EXPECT_FALSE(c().changesPending);
}

// With an administrator password and administrator mode off neither right can be set, and the
// page says where to switch the mode on.
TEST_P(FieldEditorSQLite, TheLockedRightsPage)
{
    ScriptedRightsDialog rights;
    place.config.SetAdminPass(QStringLiteral("Chef1"));
    const bool wasActive = AdminActive;
    AdminActive = false;
    startEditor();
    select(QStringLiteral("project"));
    AdminActive = wasActive;
    EXPECT_FALSE(c().secureVisibleEnabled);
    EXPECT_FALSE(c().secureEditableEnabled);
    EXPECT_EQ(c().infoCantSetSecurity, QStringLiteral("Zum Ändern dieser Einstellungen benötigen Sie "
                                                      "Administrator-Rechte. Siehe Menü \"Datei | Optionen | "
                                                      "Administrator\"."));
}

// ---------------------------------------------------------------- search

// Each case: the entry selected before, the text, and the field selected after (empty: not
// found). The search starts after the current entry, wraps, and tests the current one last.
TEST_P(FieldEditorSQLite, TheFieldSearch)
{
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    select(QStringLiteral("Kunde"));
    c().caption = QStringLiteral("Auftraggeber");
    editor->FieldPropChange(TFieldProp::Caption);
    editor->BtnDoChangesClick();
    addField(QStringLiteral("Betrag"), fteFloat);
    const int last = static_cast<int>(c().fieldList.size()) - 1;
    ASSERT_EQ(c().fieldList.at(last), QStringLiteral("Betrag"));
    struct Case {
        const char* from;
        const char* text;
        const char* found;
    };
    const Case cases[] = {
        {"docid", "TRAGGEB", "Kunde"},   // a part of the caption, without case
        {"Betrag", "docid", "docid"},    // from the last entry round to the first
        {"Betrag", "betrag", "Betrag"},  // the current entry comes last
        {"Kunde", "kund", "Kunde"},
        {"docid", "gibtsnicht", "docid"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        select(QString::fromLatin1(k.from));
        place.ui.answerInput(QStringLiteral("  %1 ").arg(QLatin1String(k.text)));
        editor->SearchField(false);
        EXPECT_EQ(editor->GetSelectedFieldName().toLower(), QString::fromLatin1(k.found).toLower());
        EXPECT_EQ(editor->LastSearchForField(), QString::fromLatin1(k.text));
    }
    EXPECT_EQ(c().searchNotFound, QStringLiteral("\"gibtsnicht\" wurde nicht gefunden."));
    const test::ScriptedSeams::InputRequest& asked = place.ui.inputRequests().back();
    EXPECT_EQ(asked.caption, QStringLiteral("Datenbankfeld suchen"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Name oder Bezeichnung"));
    EXPECT_EQ(asked.text, QStringLiteral("kund"));

    // F3 repeats without asking; Cancel ends and keeps the text; pending changes stop the search.
    c().searchNotFound.clear();
    const size_t inputs = place.ui.inputRequests().size();
    select(QStringLiteral("docid"));
    editor->SearchField(true);
    EXPECT_EQ(place.ui.inputRequests().size(), inputs);
    EXPECT_EQ(c().searchNotFound, QStringLiteral("\"gibtsnicht\" wurde nicht gefunden."));
    place.ui.answerInput(std::nullopt);
    editor->SearchField(false);
    EXPECT_EQ(editor->LastSearchForField(), QStringLiteral("gibtsnicht"));
    select(QStringLiteral("Kunde"));
    c().comment = QStringLiteral("x");
    editor->FieldPropChange(TFieldProp::Comment);
    editor->SearchField(true);
    EXPECT_EQ(place.ui.inputRequests().size(), inputs + 1);
    EXPECT_EQ(editor->GetSelectedFieldName(), QStringLiteral("Kunde"));
}

// ---------------------------------------------------------------- login and length report

// The developer's report lists every table's longest values and is opened from the work folder,
// which is made when it is missing.
TEST_P(FieldEditorSQLite, TheLengthReportIsOpened)
{
    place.keepProgramFoldersInside();
    startEditor();
    addField(QStringLiteral("Kunde"), fteString);
    addRows(QStringLiteral("Kunde"), QStringLiteral("Berger"));
    ASSERT_TRUE(QDir(WorkFolder).removeRecursively());
    QStringList opened;
    const DesktopUrlOpener previous =
        InstallDesktopUrlOpener([&opened](const QUrl& url) { return opened << url.toLocalFile(), true; });
    const QString report = editor->BtnDevFieldSizeClick();
    InstallDesktopUrlOpener(previous);
    EXPECT_EQ(report, WorkFolder + QStringLiteral("GetFieldMaxSize.txt"));
    EXPECT_EQ(opened, QStringList{report});
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + QByteArray(40, '-') + "\r\n"));
    const QString text = QString::fromUtf8(bytes);
    EXPECT_EQ(text.count(QStringLiteral("\n") + QString(40, u'-') + QStringLiteral("\r\n")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Tabelle: fldtempl")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kunde = 6")));
}

INSTANTIATE_TEST_SUITE_P(SQLite, FieldEditorSQLite, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- the database objects

TEST(FieldEditorDatabase, TheCaptionNamesTheKindAndTheFile)
{
    test::ContactPlace contacts(Engine::SQLite);
    ASSERT_TRUE(contacts.ready());
    contacts.createTables();
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    TFieldEditor editor;
    EXPECT_EQ(editor.SetDatabase(contactDB.get()), QStringLiteral("Felder definieren: Kontaktdatenbank \"Kontakte.crmsl\""));
    EXPECT_EQ(editor.TableNames(), QStringList{"contact"});

    test::ArchivePlace place(Engine::SQLite);
    std::unique_ptr<TArchiveDB> archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TFieldEditor archiveEditor;
    EXPECT_EQ(archiveEditor.SetDatabase(archive.get()),
              QStringLiteral("Felder definieren: Dokumentenarchiv \"Archiv.zesl\""));
    EXPECT_EQ(archiveEditor.TableNames(), (QStringList{"document", "docarch", "doctrash", "fldtempl"}));
    EXPECT_FALSE(archive->SysTaskThreadAllowExec() == false);

    TFieldEditor none;
    EXPECT_EQ(test::errorOf([&] { none.SetDatabase(nullptr); }), QStringLiteral("TFormEditFields.SetDatabase: invalid DB"));
    EXPECT_EQ(test::errorOf([&] { TFieldEditor::EditStyleFromText(QStringLiteral("Knopf")); }),
              QStringLiteral("Invalid Editstyle in ComboBoxStyle: Knopf"));
    EXPECT_EQ(TFieldEditor::EditStyleFromText(QStringLiteral("Eingabefeld mit Rechner")), dbesCalcEdit);
}

// A contact database has no automatic fields: the submenus are disabled, and an item does
// nothing.
TEST(FieldEditorDatabase, AContactDatabaseOffersNoAutomaticFields)
{
    test::ContactPlace contacts(Engine::SQLite);
    ASSERT_TRUE(contacts.ready());
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    ASSERT_TRUE(contactDB->CreateNewDatabase(nullptr, false));
    contacts.open(*contactDB);
    contactDB->QueryContact().Close();
    contactDB->QueryContact().Open(QStringLiteral("SELECT * FROM contact WHERE 1=0"));
    TFieldEditor editor;
    editor.SetDatabase(contactDB.get());
    editor.FormShow();
    const std::vector<TAutoFieldGroupState> menu = editor.PopupMenuNewFieldPopup();
    ASSERT_EQ(menu.size(), 3u);
    for (const TAutoFieldGroupState& group : menu) {
        EXPECT_FALSE(group.enabled) << group.caption.toStdString();
        for (const TAutoFieldItemState& item : group.items)
            EXPECT_FALSE(item.enabled) << item.caption.toStdString();
    }
    editor.MNewAutoFieldClick(autoFieldCaption("filesize"));
    EXPECT_FALSE(editor.IsNewField());
    EXPECT_FALSE(editor.Controls().changesPending);
    editor.FormClose();
}

// A contact database has one table: a new field is a column of "contact" with its definition.
TEST(FieldEditorDatabase, AContactFieldGoesIntoTheContactTable)
{
    ProgramFolderScope programFolder{test::SourceResourcesDir() + u'/'};
    test::ContactPlace contacts(Engine::SQLite);
    ASSERT_TRUE(contacts.ready());
    std::unique_ptr<TContactDB> contactDB = contacts.contactDB();
    ASSERT_TRUE(contactDB->CreateNewDatabase(nullptr, false));
    contacts.open(*contactDB);
    contactDB->QueryContact().Close();
    contactDB->QueryContact().Open(QStringLiteral("SELECT * FROM contact WHERE 1=0"));
    TFieldEditor editor;
    editor.SetDatabase(contactDB.get());
    editor.FormShow();
    editor.BtnNewClick();
    editor.Controls().name = QStringLiteral("Branche");
    editor.Controls().caption = QStringLiteral("Branche");
    contacts.place.ui.answer(mrYes);
    editor.BtnDoChangesClick();
    EXPECT_FALSE(editor.Controls().changesPending);
    EXPECT_NE(contactDB->QueryContact().FindField(QStringLiteral("branche")), nullptr);
    EXPECT_NE(contactDB->FieldAttrs()->GetDBFieldByName(QStringLiteral("branche")), nullptr);
    EXPECT_EQ(editor.GetSelectedFieldName(), QStringLiteral("Branche"));
    editor.FormClose();
}

// SQL Server is not at hand: its statements as text.
TEST(FieldStructureStatements, SqlServerStatements)
{
    EXPECT_EQ(AddColumnStatements({"document", "docarch"}, QStringLiteral("Kunde"), QStringLiteral("VARCHAR(30)")),
              (QStringList{"ALTER TABLE document ADD Kunde VARCHAR(30)", "ALTER TABLE docarch ADD Kunde VARCHAR(30)"}));
    EXPECT_EQ(ChangeColumnStatements(dbdMSSQL, QStringLiteral("docarch"), QStringLiteral("Kunde"),
                                     QStringLiteral("Kundin"), QStringLiteral("VARCHAR(30)")),
              (QStringList{"ALTER TABLE docarch ADD Kundin VARCHAR(30)", "UPDATE docarch SET Kundin=Kunde",
                           "ALTER TABLE docarch DROP COLUMN Kunde"}));
    EXPECT_EQ(ChangeColumnStatements(dbdMSSQL, QStringLiteral("docarch"), QStringLiteral("Kunde"),
                                     QStringLiteral("KUNDE"), QStringLiteral("VARCHAR(40)")),
              QStringList{"ALTER TABLE docarch ALTER COLUMN Kunde VARCHAR(40)"});
    EXPECT_EQ(ChangeColumnStatements(dbdFBSrv, QStringLiteral("docarch"), QStringLiteral("Kunde"),
                                     QStringLiteral("Kunde"), QStringLiteral("VARCHAR(40)")),
              QStringList{"ALTER TABLE docarch ALTER COLUMN Kunde TYPE VARCHAR(40)"});
    EXPECT_EQ(FullTextAddStatements(QStringLiteral("Kunde")),
              (QStringList{"ALTER FULLTEXT INDEX ON document ADD (Kunde)", "ALTER FULLTEXT INDEX ON docarch ADD (Kunde)"}));
    EXPECT_EQ(test::errorOf([] { RequireFieldName(QStringLiteral("x INT, y")); }),
              QStringLiteral("Der Feldname \"x INT, y\" ist ungültig."));
}

}  // namespace
}  // namespace zv
