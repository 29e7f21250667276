/*
 * Tests the list of document templates: which names a user sees, the row selected after a refresh,
 * deletion, and import from another archive. An import goes through a file dialog, a selection
 * among the source's names and one question for each name that already exists, so the tests queue
 * the answers in that order before the call. Since the open archive and the source share settings
 * and hooks of the program, some tests also check that these are unchanged afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QFile>

#include "archive/contact_db.h"
#include "database/doc_file_attributes.h"
#include "database/document_templates.h"
#include "foundation/settings/configuration.h"
#include "output/templates/document_template_list.h"
#include "tests/output/template_support.h"

namespace zv {
namespace {

// Takes a copy, so the caller's list keeps its order. QString compares by character code, which
// puts capitals before small letters: "Rechnung" comes before "angebot".
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The list is built from the place's archive, so the place must be declared first.
class DocTemplateList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t.ready()); }

    test::TemplatePlace t;
    TDocumentTemplateList list{*t.archive};
};

TEST_F(DocTemplateList, TheAdministratorSeesEveryTemplateOnlyWhileTheListShows)
{
    t.addTemplate(QStringLiteral("Brief"));
    t.addTemplate(QStringLiteral("Geheim"), QStringLiteral("(Nobody)"));
    // "(Nobody)" hides a template from the administrator as well, as long as no scope is open.
    EXPECT_EQ(list.Names(), QStringList{QStringLiteral("Brief")});
    {
        TTemplateLoadAllScope scope(*t.archive);
        EXPECT_FALSE(scope.ShowInfo());
        EXPECT_EQ(sorted(list.Names()), QStringList({QStringLiteral("Brief"), QStringLiteral("Geheim")}));
    }
    EXPECT_EQ(list.Names(), QStringList{QStringLiteral("Brief")});

    // Also a failure while the list shows ends the wider view.
    EXPECT_THROW(
        {
            TTemplateLoadAllScope scope(*t.archive);
            throw std::runtime_error("Abbruch");
        },
        std::runtime_error);
    EXPECT_FALSE(t.archive->DocumentTemplates()->LoadAll());

    // A user who needs the administrator password gets the notice and his own templates.
    t.requireAdminPassword();
    // This scope lasts to the end of the test, yet the hidden template stays out of the list:
    // where the password is needed, the scope brings only the notice.
    TTemplateLoadAllScope scope(*t.archive);
    EXPECT_TRUE(scope.ShowInfo());
    EXPECT_EQ(list.Names(), QStringList{QStringLiteral("Brief")});
    EXPECT_EQ(TemplateListInfoText(),
              QStringLiteral(" Melden Sie sich bitte als Administrator an \r\n (Menü Datei | Optionen | Administrator), "
                             "\r\n um eventuell verborgenen Vorlagen einzublenden."));
}

// The result is the smaller of the old selection and the last row, count - 1. Row 2 of 2 rows
// becomes 1, row 4 of 1 becomes 0, an empty list gives -1, and no selection (-1) stays none.
TEST_F(DocTemplateList, TheSelectionStaysOrMovesToTheLastRow)
{
    struct Case {
        int selected, count, expected;
    } cases[] = {{-1, 3, -1}, {1, 3, 1}, {2, 2, 1}, {0, 0, -1}, {4, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TDocumentTemplateList::RowAfterRefresh(c.selected, c.count), c.expected) << c.selected << "/" << c.count;
}

TEST_F(DocTemplateList, DeletingAsksFirst)
{
    t.addTemplate(QStringLiteral("Brief"));
    t.place.ui.answer(mrNo);
    // The result tells whether the template was deleted, so No gives false and leaves the list
    // unchanged.
    EXPECT_FALSE(list.DeleteTemplate(QStringLiteral("Brief"), nullptr));
    EXPECT_EQ(t.place.ui.dialogs().back().text, QStringLiteral("\"Brief\" löschen?"));
    EXPECT_EQ(list.Names(), QStringList{QStringLiteral("Brief")});
    t.place.ui.answer(mrYes);
    EXPECT_TRUE(list.DeleteTemplate(QStringLiteral("Brief"), nullptr));
    EXPECT_TRUE(list.Names().isEmpty());
    EXPECT_TRUE(t.rows().isEmpty());
}

class DocTemplateImport : public DocTemplateList {
protected:
    // The dialog's answer for the names chosen from the source's list, in list order.
    static SelectStringAnswer choose(const QStringList& sourceNames, const QStringList& names)
    {
        SelectStringAnswer answer;
        answer.ok = true;
        // The joined text cannot tell a line break within a name from one between two names; the
        // positions can.
        answer.selection = names.join(u'\n');
        // indexOf gives -1 for a name that is not in the source's list, so only names from that
        // list may be passed.
        for (const QString& name : names)
            answer.positions << sourceNames.indexOf(name);
        return answer;
    }
};

TEST_F(DocTemplateImport, AnExistingNameIsReplacedOnlyOnYes)
{
    t.addTemplate(QStringLiteral("Angebot"), {}, {QStringLiteral("project=alt")});
    t.addTemplate(QStringLiteral("Rechnung"), {}, {QStringLiteral("project=alt")});
    QStringList sourceNames;
    // The callback fills the source while that archive is at hand and notes its names in
    // sourceNames, which choose() needs below.
    const QString source = t.createSourceArchive([&](TArchiveDB& other) {
        t.addTemplate(other, QStringLiteral("angebot"), QStringLiteral("(Nobody)"), {QStringLiteral("project=neu")});
        t.addTemplate(other, QStringLiteral("Rechnung"), {}, {QStringLiteral("project=neu")});
        t.addTemplate(other, QStringLiteral("Mahnung"), QStringLiteral("buero\\meier"),
                      {QStringLiteral("applname=Brief"), QStringLiteral("project=neu")}, QStringLiteral("{x}"));
        t.addTemplate(other, QStringLiteral("Nicht gewählt"));
        // Without this the names hidden by their visibility could be absent from the noted list,
        // and the positions would not fit the list that the import shows.
        other.DocumentTemplates()->SetLoadAll(true);
        sourceNames = other.DocumentTemplates()->TemplateNames();
    });
    // Gives the open archive a setting of its own and loads it into the configuration, so that a
    // value left behind by the source would show at the end.
    t.archive->WriteOption(QStringLiteral("Doc.FileNameSyntax"), QStringLiteral("{Doc:DocNo}"));
    t.archive->LoadArchiveSpecificCfg();

    test::ScriptedFileDialog files(source);
    // "Mahnung" does not exist in the open archive and raises no question, so three chosen names
    // need only two answers.
    t.place.ui.answerSelect(
        choose(sourceNames, {QStringLiteral("angebot"), QStringLiteral("Rechnung"), QStringLiteral("Mahnung")}));
    t.place.ui.answer(mrYes);  // "angebot" over "Angebot"
    t.place.ui.answer(mrNo);   // "Rechnung" stays
    EXPECT_TRUE(list.ImportTemplates(nullptr));

    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, QStringLiteral("Archiv wählen"));
    EXPECT_EQ(files.requests[0].filter, QStringLiteral("Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs"));
    EXPECT_EQ(files.requests[0].defaultSuffix, QStringLiteral("rir"));
    EXPECT_EQ(files.requests[0].initialDir, t.place.config.CommonFilesPath + QStringLiteral("Archive/"));
    EXPECT_TRUE(files.requests[0].fileMustExist);
    EXPECT_EQ(files.requests[0].helpContext, 17003);
    ASSERT_EQ(t.place.ui.selectRequests().size(), 1u);
    const SelectStringRequest& pick = t.place.ui.selectRequests()[0];
    EXPECT_EQ(pick.title, QStringLiteral("Dokumentvorlage(n) wählen"));
    EXPECT_TRUE(pick.multiSelect);
    EXPECT_EQ(sorted(pick.strings), QStringList({QStringLiteral("Mahnung"), QStringLiteral("Nicht gewählt"),
                                                 QStringLiteral("Rechnung"), QStringLiteral("angebot")}));
    EXPECT_EQ(pick.strings, sourceNames) << "in the source's own order";
    EXPECT_EQ(t.dialogTexts(), QStringList({QStringLiteral("\"angebot\" ist bereits vorhanden. Überschreiben?"),
                                            QStringLiteral("\"Rechnung\" ist bereits vorhanden. Überschreiben?")}));
    // On Yes the source's template replaces the old one completely, including the spelling
    // "angebot" and its visibility. "Rechnung" still has project "alt" after No, and the name that
    // was not chosen is absent.
    EXPECT_EQ(t.rows(), QStringList({QStringLiteral("Mahnung|buero\\meier|T|Brief||neu|{x}"),
                                     QStringLiteral("Rechnung||T|||alt|"), QStringLiteral("angebot|(Nobody)|T|||neu|")}));
    // The open archive's own settings are still in force.
    EXPECT_EQ(t.place.config.archiveFileNameSyntax, QStringLiteral("{Doc:DocNo}"));
}

TEST_F(DocTemplateImport, TheOpenArchiveKeepsItsWordCountsAndContactFields)
{
    // The source has no word-count column and names other contact fields than the open archive.
    const QString source = t.createSourceArchive([&](TArchiveDB& other) { t.addTemplate(other, QStringLiteral("Brief")); });
    TContactDB contacts;
    // The database keeps a pointer to this local object, so it must be taken out again before the
    // test ends.
    t.place.applDB.SetContactDB(&contacts);
    bool saveWordCount = false;
    // The replacement hook writes to a local variable through a reference, so the previous hook
    // has to be put back before that variable goes out of scope.
    const auto previousHook = std::exchange(DocFileHooks().SetSaveWordCount, [&](bool on) { saveWordCount = on; });
    t.archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD filewordcount INTEGER"));
    t.archive->Connection().ExecSQL(
        QStringLiteral("UPDATE docfld SET filepath='matchcode;company' WHERE fieldname='contactguid'"));
    // The new column and the changed contact fields take effect when the archive is opened, hence
    // closing and opening again.
    t.archive->Close();
    t.archive->Open();
    // Both values must be set before the import, or finding them unchanged afterwards would prove
    // nothing.
    ASSERT_TRUE(saveWordCount);
    ASSERT_EQ(contacts.LookupFields(), QStringLiteral("contactguid,matchcode,company"));

    test::ScriptedFileDialog files(source);
    t.place.ui.answerSelect(choose({QStringLiteral("Brief")}, {QStringLiteral("Brief")}));
    EXPECT_TRUE(list.ImportTemplates(nullptr));
    EXPECT_EQ(t.rows().size(), 1);
    EXPECT_TRUE(saveWordCount);
    EXPECT_EQ(contacts.LookupFields(), QStringLiteral("contactguid,matchcode,company"));

    DocFileHooks().SetSaveWordCount = previousHook;
    t.archive->Close();
    t.place.applDB.SetContactDB(nullptr);
}

TEST_F(DocTemplateImport, EachChosenPositionBringsItsOwnTemplate)
{
    // Names that are equal after trimming, or hold a line break, are told apart by position.
    QStringList sourceNames;
    const QString source = t.createSourceArchive([&](TArchiveDB& other) {
        // Each macro repeats its template's name in braces, so a stored row shows which source
        // template it came from.
        for (const QString& name : {QStringLiteral("Brief"), QStringLiteral("Brief "), QStringLiteral("Zwei\nZeilen")})
            t.addTemplate(other, name, {}, {}, u'{' + name + u'}');
        sourceNames = other.DocumentTemplates()->TemplateNames();
    });
    ASSERT_EQ(sourceNames.size(), 3);
    test::ScriptedFileDialog files(source);
    t.place.ui.answerSelect(choose(sourceNames, {QStringLiteral("Brief "), QStringLiteral("Zwei\nZeilen")}));
    EXPECT_TRUE(list.ImportTemplates(nullptr));
    // A search by trimmed name could bring the macro "{Brief}" here; "{Brief }" shows that the
    // position was used.
    EXPECT_EQ(t.rows(), QStringList({QStringLiteral("Brief ||T||||{Brief }"),
                                     QStringLiteral("Zwei\nZeilen||T||||{Zwei\nZeilen}")}));
}

TEST_F(DocTemplateImport, ArchivesThatGiveNothingAreRefused)
{
    const QString empty = t.createSourceArchive([](TArchiveDB&) {});
    const QString access = t.place.dir.filePath(QStringLiteral("Alt.rir"));
    // The temporary object creates a file of zero bytes and closes it at once; the import must
    // answer it with the Access message.
    QFile(access).open(QIODevice::WriteOnly);
    struct Case {
        QString file;
        QString message;
    } cases[] = {
        {QString(), QString()},
        {t.archive->DBFileName(), QStringLiteral("Die Datenbank \"%1\" kann nicht in sich selbst importiert werden.")
                                      .arg(t.archive->DBFileName())},
        {empty, QStringLiteral("Das Archiv enthält keine Dokumentvorlagen oder Sie haben keine Berechtigung für die "
                               "Vorlagen.")},
        {access, QStringLiteral("Microsoft-Access-Datenbanken (\"%1\") können auf diesem System nicht geöffnet "
                                "werden.")
                     .arg(access)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        test::ScriptedFileDialog files(c.file);
        const size_t before = t.place.ui.dialogs().size();
        if (!c.message.isEmpty())
            t.place.ui.answer(mrOk);
        EXPECT_FALSE(list.ImportTemplates(nullptr));
        ASSERT_EQ(t.place.ui.dialogs().size(), before + (c.message.isEmpty() ? 0 : 1));
        if (!c.message.isEmpty()) {
            const QString shown = t.place.ui.dialogs().back().text;
            // Only the beginning is compared, so the message may go on after the expected text.
            EXPECT_TRUE(shown.startsWith(c.message)) << shown.toStdString();
        }
    }
    // None of the cases may get as far as the selection of templates.
    EXPECT_TRUE(t.place.ui.selectRequests().empty());
    EXPECT_TRUE(t.rows().isEmpty());
}

}  // namespace
}  // namespace zv
