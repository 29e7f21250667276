/*
 * Checks on SQLite, MariaDB and Firebird how TDocumentTemplates lists, loads, stores and deletes
 * the templates in the table fldtempl. That table also holds rows of type SRCH, which the list
 * must neither show nor delete. The list reads the names when it is made and again after a
 * successful store or a delete, while GetItem and ItemOfCaption read a single row into one shared
 * object. The tests write rows with plain SQL behind the list's back to make these moments
 * visible. Which names appear depends on the global AdminActive and on LoadAll.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "database/column_types.h"
#include "database/document_templates.h"
#include "foundation/settings/configuration.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

using test::Engine;

// allowNull is false for just the name and the type, the two values a row cannot do without.
struct ColumnDef {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
};

// The template columns of "fldtempl" and a few columns of the document table after them.
constexpr ColumnDef kFldTemplColumns[] = {
    {"templatename", ftWideString, 50, false},
    {"templatetype", ftWideString, 10, false},
    {"secvisible", ftWideMemo, 240, true},
    {"showdlg", ftBoolean, 0, true},
    {"mcbeforeappend", ftWideString, 250, true},
    {"mcafterappend", ftWideString, 250, true},
    {"mcbeforepost", ftWideString, 250, true},
    {"mcafterpost", ftWideString, 250, true},
    {"docid", ftInteger, 0, true},
    {"applname", ftWideString, 50, true},
    {"template", ftWideString, 250, true},
    {"docno", ftWideString, 30, true},
    {"pages", ftInteger, 0, true},
    {"keywords", ftWideMemo, 240, true},
};

class DocTemplates : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.ready());
        TFDConnection& c = fx.db->Connection();
        // A table left by an earlier run on the same database would make the CREATE TABLE below
        // fail.
        test::dropTable(c, QStringLiteral("fldtempl"));
        QStringList columns;
        for (const ColumnDef& col : kFldTemplColumns)
            columns.append(SqlColumnDefinition(QString::fromLatin1(col.name), col.type, col.size, col.allowNull,
                                               fx.db->DBDriver()));
        // The name alone is the key, without the type. A document template and a search therefore
        // cannot share a name, which the duplicate test builds on.
        c.ExecSQL(QStringLiteral("CREATE TABLE fldtempl (%1, PRIMARY KEY (templatename))").arg(columns.join(u',')));
        previousAdmin = AdminActive;
        AdminActive = false;
    }
    void TearDown() override
    {
        AdminActive = previousAdmin;
        // gtest calls TearDown even when SetUp stopped at its first check; without a usable
        // database there is nothing to drop.
        if (fx.ready())
            test::dropTable(fx.db->Connection(), QStringLiteral("fldtempl"));
    }

    // Writes a row of "fldtempl" directly.
    void insert(const QString& name, const QString& type, const QVariant& secVisible = {},
                const QVariant& showDlg = {}, const QVariant& applName = {}, const QVariant& templateFile = {})
    {
        // Omitted arguments are null QVariants, so their columns hold NULL.
        fx.db->Connection().ExecSQL(
            QStringLiteral("INSERT INTO fldtempl (templatename,templatetype,secvisible,showdlg,applname,template) "
                           "VALUES (:parName,:parType,:parVisible,:parShowDlg,:parAppl,:parTemplate)"),
            {name, type, secVisible, showDlg, applName, templateFile});
    }
    // "name|type|applname|secvisible" of every row, sorted.
    QStringList tableRows()
    {
        TFDQuery q(&fx.db->Connection());
        q.Open(QStringLiteral("SELECT templatename,templatetype,applname,secvisible FROM fldtempl"));
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows.append(QStringList{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                                    q.Fields(3).AsString()}
                            .join(u'|'));
        // Sorting here and not in SQL keeps the result independent of the collation of each
        // engine. NULL and an empty text look alike in these lines, as in "Rechnung|DOC||".
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static QStringList sorted(QStringList list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }
    // Lowers the column name before the "=" and keeps the value as it is. The engines report names
    // in different case; Firebird, for one, turns unquoted names into capitals.
    static QStringList lower(QStringList lines)
    {
        for (QString& line : lines)
            line = NameOfValueLine(line).toLower() + u'=' + ValueOfValueLine(line);
        return lines;
    }

    test::FieldsFixture fx{GetParam()};
    bool previousAdmin = false;
};

TEST_P(DocTemplates, NamesFollowVisibilityAndCaptionsAnnounceTheDialog)
{
    // An empty secvisible, like that of the first two rows, shows a template to everybody.
    // "(Nobody)" hides it unless LoadAll is on, and "(zeAdmin)" shows it in administrator mode.
    // The SRCH row is not part of the list at all, so 2 of the 5 rows remain.
    insert(QStringLiteral("Rechnung"), QStringLiteral("DOC"), {}, QStringLiteral("T"));
    insert(QStringLiteral("Brief"), QStringLiteral("DOC"), QString(), QStringLiteral("F"));
    insert(QStringLiteral("Intern"), QStringLiteral("DOC"), QStringLiteral("(Nobody)"));
    insert(QStringLiteral("Verwaltung"), QStringLiteral("DOC"), QStringLiteral("(zeAdmin)"));
    insert(QStringLiteral("Offene Posten"), QStringLiteral("SRCH"));

    {
        TDocumentTemplates list(*fx.db);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(sorted(list.TemplateNames()), QStringList({QStringLiteral("Brief"), QStringLiteral("Rechnung")}));
        EXPECT_EQ(sorted(list.TemplateCaptions()),
                  QStringList({QStringLiteral("Brief"), QStringLiteral("Rechnung...")}));
        // Names and captions run in parallel: the same index means the same template in both.
        const qsizetype i = list.TemplateNames().indexOf(QStringLiteral("Rechnung"));
        EXPECT_EQ(list.TemplateCaptions().at(i), QStringLiteral("Rechnung..."));

        // With an administrator password and administrator mode off LoadAll stays off.
        fx.config.FCryptAdminPass = QStringLiteral("geheim");
        list.SetLoadAll(true);
        EXPECT_FALSE(list.LoadAll());
        EXPECT_EQ(list.Count(), 2);

        AdminActive = true;
        // The earlier refusal left LoadAll off, so it has to be requested again after the mode has
        // changed.
        list.SetLoadAll(true);
        EXPECT_TRUE(list.LoadAll());
        EXPECT_EQ(sorted(list.TemplateNames()), QStringList({QStringLiteral("Brief"), QStringLiteral("Intern"),
                                                             QStringLiteral("Rechnung"), QStringLiteral("Verwaltung")}));
        AdminActive = false;
        list.SetLoadAll(false);
        EXPECT_EQ(list.Count(), 2);
    }
    AdminActive = true;
    // A new list is made because AdminActive counts when the names are loaded. Without LoadAll the
    // administrator gets "Verwaltung" but not "Intern".
    TDocumentTemplates admin(*fx.db);
    EXPECT_EQ(sorted(admin.TemplateNames()),
              QStringList({QStringLiteral("Brief"), QStringLiteral("Rechnung"), QStringLiteral("Verwaltung")}));
}

TEST_P(DocTemplates, LoadingATemplate)
{
    insert(QStringLiteral("Rechnung"), QStringLiteral("DOC"), QStringLiteral("anna,bernd"), QStringLiteral("T"),
            QStringLiteral("Brief"), QStringLiteral("Rechnung.odt"));
    insert(QStringLiteral("Notiz"), QStringLiteral("DOC"), {}, {}, QStringLiteral("Text"));
    fx.db->Connection().ExecSQL(QStringLiteral("UPDATE fldtempl SET mcbeforeappend='{a}', mcafterpost='{p}', "
                                               "pages=3 WHERE templatename='Notiz'"));
    TDocumentTemplates list(*fx.db);
    // Makes "Rechnung" appear whoever runs the test, although it is reserved for two users. No
    // administrator password is set here, so LoadAll can be switched on without administrator
    // mode.
    list.SetLoadAll(true);

    // The lookup goes by caption, dots included, and ignores case; the template name it leads to
    // has no dots.
    TDocumentTemplate& first = list.ItemOfCaption(QStringLiteral("rechnung..."));
    EXPECT_EQ(first.TemplateName(), QStringLiteral("Rechnung"));
    EXPECT_TRUE(first.ShowDlg());
    EXPECT_EQ(first.SecurityVal(), QStringLiteral("anna,bernd"));
    // Default fields are the columns behind the template's own ones, and only those with a value.
    // Visibility, dialog flag and macros have their own accessors and do not appear here.
    EXPECT_EQ(lower(first.DefaultFields()),
              QStringList({QStringLiteral("applname=Brief"), QStringLiteral("template=Rechnung.odt")}));

    // Every lookup returns the one shared object, now showing the second template.
    TDocumentTemplate& second = list.ItemOfCaption(QStringLiteral("Notiz"));
    // The addresses are compared, not the contents. Code that needs two templates at once has to
    // copy the values of the first before it looks up the second.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.TemplateName(), QStringLiteral("Notiz"));
    EXPECT_FALSE(first.ShowDlg());
    EXPECT_EQ(first.SecurityVal(), QString());
    EXPECT_EQ(first.MacroBeforeAppend(), QStringLiteral("{a}"));
    EXPECT_EQ(first.MacroAfterPost(), QStringLiteral("{p}"));
    EXPECT_EQ(lower(first.DefaultFields()), QStringList({QStringLiteral("applname=Text"), QStringLiteral("pages=3")}));
}

TEST_P(DocTemplates, TemplatesNotFound)
{
    insert(QStringLiteral("Rechnung"), QStringLiteral("DOC"), {}, QStringLiteral("T"));
    insert(QStringLiteral("Suche"), QStringLiteral("SRCH"));
    TDocumentTemplates list(*fx.db);
    // "Rechnung" is missing because its caption is "Rechnung..." with the dialog flag set, and
    // "Suche" because it is of type SRCH.
    const struct {
        const char* caption;
    } missing[] = {{"Rechnung"}, {"Suche"}, {""}};
    for (const auto& c : missing) {
        try {
            list.ItemOfCaption(QString::fromLatin1(c.caption));
            // Reached only if the lookup did not throw.
            ADD_FAILURE() << "found " << c.caption;
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Dokumentvorlage \"%1\" wurde nicht gefunden.").arg(c.caption));
        }
    }

    // A template deleted by someone else since the names were loaded.
    fx.db->Connection().ExecSQL(QStringLiteral("DELETE FROM fldtempl WHERE templatename='Rechnung'"));
    try {
        // The list still knows the name at index 0, but the row is read only now, and it is gone.
        list.GetItem(0);
        ADD_FAILURE() << "deleted template loaded";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Dokumentvorlage \"Rechnung\" wurde nicht gefunden."));
    }
    // The list has one name, so 1 is the first index out of range.
    EXPECT_THROW(list.GetItem(1), EZeError);
    // Deleting a row that no longer exists is no error, and the reload after it brings the list in
    // line with the table.
    list.DeleteItem(QStringLiteral("Rechnung"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_P(DocTemplates, StoringNewAndRenamed)
{
    TDocumentTemplates list(*fx.db);
    // An empty old name stores a new template. Of the field lines only applname and Keywords take
    // effect: the unknown column is skipped, the name and type cannot be overridden this way, and
    // the empty docno does not come back as a default field.
    list.StoreItem({}, QStringLiteral("Angebot"), QStringLiteral("anna"), QStringLiteral("{ba}"),
                   QStringLiteral("{aa}"), QStringLiteral("{bp}"), QStringLiteral("{ap}"), true,
                   {QStringLiteral("applname=Brief"), QStringLiteral("nosuchcolumn=1"),
                    QStringLiteral("templatename=Anderer"), QStringLiteral("templatetype=SRCH"),
                    QStringLiteral("Keywords=eins\r\nzwei"), QStringLiteral("docno=")});
    EXPECT_EQ(tableRows(), QStringList({QStringLiteral("Angebot|DOC|Brief|anna")}));
    // The template is reserved for "anna", so LoadAll is needed to see it under any account.
    list.SetLoadAll(true);
    ASSERT_EQ(list.TemplateCaptions(), QStringList({QStringLiteral("Angebot...")}));
    TDocumentTemplate& t = list.GetItem(0);
    EXPECT_EQ(t.MacroBeforeAppend(), QStringLiteral("{ba}"));
    EXPECT_EQ(t.MacroAfterAppend(), QStringLiteral("{aa}"));
    EXPECT_EQ(t.MacroBeforePost(), QStringLiteral("{bp}"));
    EXPECT_EQ(t.MacroAfterPost(), QStringLiteral("{ap}"));
    EXPECT_EQ(lower(t.DefaultFields()),
              QStringList({QStringLiteral("applname=Brief"), QStringLiteral("keywords=eins\r\nzwei")}));

    // Renaming replaces every value: what the new call does not give is gone.
    list.StoreItem(QStringLiteral("Angebot"), QStringLiteral("Angebot 2024"), {}, {}, {}, {}, {}, false,
                   {QStringLiteral("template=Angebot.odt")});
    // One row and not two: the old one was renamed, and its visibility and applname are empty now.
    EXPECT_EQ(tableRows(), QStringList({QStringLiteral("Angebot 2024|DOC||")}));
    EXPECT_EQ(list.TemplateCaptions(), QStringList({QStringLiteral("Angebot 2024")}));
    EXPECT_EQ(lower(list.GetItem(0).DefaultFields()), QStringList({QStringLiteral("template=Angebot.odt")}));
}

TEST_P(DocTemplates, DuplicateNameStoresNothing)
{
    insert(QStringLiteral("Rechnung"), QStringLiteral("DOC"), {}, {}, QStringLiteral("Brief"));
    insert(QStringLiteral("Offene Posten"), QStringLiteral("SRCH"), {}, {}, QStringLiteral("Suche"));
    TDocumentTemplates list(*fx.db);
    // Added behind the list's back: a failed store does not load the names again.
    insert(QStringLiteral("Neu von anderen"), QStringLiteral("DOC"));
    const QStringList before = tableRows();

    struct Case {
        const char* oldName;
        const char* newName;
    };
    // The new name meets a search, a document template and again a search; the first case is a
    // rename, the others are new templates.
    const Case cases[] = {{"Rechnung", "Offene Posten"}, {"", "Rechnung"}, {"", "Offene Posten"}};
    for (const Case& c : cases) {
        // Queues the answer to the error dialog that this store will open.
        fx.ui.answer(mrOk);
        list.StoreItem(QString::fromLatin1(c.oldName), QString::fromLatin1(c.newName), {}, {}, {}, {}, {}, false,
                       {QStringLiteral("applname=Geändert")});
        // "Geändert" would show up in the applname part if a rejected store had written anything.
        EXPECT_EQ(tableRows(), before) << c.oldName << " -> " << c.newName;
    }
    ASSERT_EQ(fx.ui.dialogs().size(), std::size(cases));
    for (const TaskDialogRequest& dialog : fx.ui.dialogs()) {
        EXPECT_EQ(dialog.type, TMsgDlgType::mtError);
        EXPECT_TRUE(dialog.text.endsWith(
            QStringLiteral("\r\n\r\nGeben Sie bitte eine andere Bezeichnung ein und versuchen Sie es erneut.")))
            << dialog.text.toStdString();
    }
    // "Neu von anderen" is missing, which proves that the names were not loaded again. The
    // successful store below makes it appear.
    EXPECT_EQ(list.TemplateNames(), QStringList({QStringLiteral("Rechnung")}));

    // The list still works after the failures.
    list.StoreItem(QStringLiteral("Rechnung"), QStringLiteral("Rechnung neu"), {}, {}, {}, {}, {}, false, {});
    EXPECT_EQ(sorted(list.TemplateNames()),
              QStringList({QStringLiteral("Neu von anderen"), QStringLiteral("Rechnung neu")}));
}

TEST_P(DocTemplates, DeletingOnlyDocumentTemplates)
{
    insert(QStringLiteral("Rechnung"), QStringLiteral("DOC"));
    insert(QStringLiteral("Suche"), QStringLiteral("SRCH"));
    TDocumentTemplates list(*fx.db);
    // Added after the list was made, so it shows up only once a delete has reloaded the names.
    insert(QStringLiteral("Später"), QStringLiteral("DOC"));

    // An unknown name deletes nothing and still loads the names again.
    list.DeleteItem(QStringLiteral("Unbekannt"));
    EXPECT_EQ(sorted(list.TemplateNames()), QStringList({QStringLiteral("Rechnung"), QStringLiteral("Später")}));
    // The name exists, but its type is SRCH, so the row has to survive.
    list.DeleteItem(QStringLiteral("Suche"));
    list.DeleteItem(QStringLiteral("Rechnung"));
    EXPECT_EQ(tableRows(), QStringList({QStringLiteral("Später|DOC||"), QStringLiteral("Suche|SRCH||")}));
    EXPECT_EQ(list.TemplateNames(), QStringList({QStringLiteral("Später")}));
}

// Runs every test once per engine. The engine name becomes part of the test name, so a failure
// tells which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, DocTemplates, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
