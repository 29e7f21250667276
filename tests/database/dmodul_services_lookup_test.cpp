// Units: dmodul_services (lookups, file names, macros), custom_create_doc_setting (defaults).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database/application/appl_archive.h"
#include "database/application/appl_database.h"
#include "database/custom_create_doc_setting.h"
#include "database/dmodul_services.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

// The lookups are checked by the address of the returned dataset, so none of the queries needs to
// be opened. ApplArchive throws, which makes a lookup that takes this way fail the test.
class FakeArchive : public IModuleArchive {
public:
    TAdaptableDatabase& Database() override { return db; }
    IApplArchive& ApplArchive() override { throw EZeError(QStringLiteral("not used")); }
    TDataSet& QueryDoc() override { return doc; }
    TDataSet& QueryDocVers() override { return docVers; }
    TDataSet& QueryFldTempl() override { return fldTempl; }
    TDataSet& QueryHistory() override { return history; }
    bool CanClose() override { return true; }

    test::TestAdaptableDb db;
    TFDQuery doc, docVers, fldTempl, history;
};

// It has a history dataset like the archive, which lets the cases check which of the two databases
// wins.
class FakeContactDB : public IModuleContactDB {
public:
    TAdaptableDatabase& Database() override { return db; }
    TDataSet& QueryContact() override { return contact; }
    TDataSet& QueryHistory() override { return history; }

    test::TestAdaptableDb db{dbcatContact};
    TFDQuery contact, history;
};

class DBIdLookup : public ::testing::Test {
protected:
    // The datasets and connections by the names the case tables use.
    TDataSet* dataSet(const std::string& name)
    {
        // The entry "-" stands for no dataset. A name missing from the table makes at() throw, so
        // a typing error in a case cannot pass as a null result.
        const std::map<std::string, TDataSet*> sets = {
            {"-", nullptr},
            {"archive.doc", &archive.doc},
            {"archive.docvers", &archive.docVers},
            {"archive.fldtempl", &archive.fldTempl},
            {"archive.history", &archive.history},
            {"appl.appl", &appl.TableAppl()},
            {"appl.cmd", &appl.TableCmd()},
            {"appl.fileext", &appl.TableFileExt()},
            {"appl.template", &appl.TableTemplate()},
            {"appl.scheduler", &appl.QueryScheduler()},
            {"contact.contact", &contact.contact},
            {"contact.history", &contact.history},
        };
        return sets.at(name);
    }
    // Works like dataSet: "-" gives null and an unknown name throws.
    TFDConnection* connection(const std::string& name)
    {
        const std::map<std::string, TFDConnection*> connections = {
            {"-", nullptr},
            {"archive", &archive.db.Connection()},
            {"appl", &appl.Connection()},
            {"contact", &contact.db.Connection()},
        };
        return connections.at(name);
    }

    FakeArchive archive;
    FakeContactDB contact;
    TApplDatabase appl;
    // Holds only pointers to the three members above, in the order application, archive, contact.
    // Being declared last, it is destroyed before them.
    TModuleDatabases all{&appl, &archive, &contact};
};

TEST_F(DBIdLookup, DataSetByIdAndSearchedDatabases)
{
    struct Case {
        const char* id;
        bool inArchive, inAppl, inContact;
        const char* expected;
    };
    // Letter case is ignored, and several identifiers lead to the same dataset, as with "doc",
    // "document" and "DocArch". The flags limit the search: "history" finds the archive's dataset
    // when both archive and contact are allowed, and the contact one when only contact is. "prtcl"
    // belongs to the archive alone, so allowing just the contact database gives nothing.
    const Case cases[] = {
        {"doc", true, false, false, "archive.doc"},
        {"DOC", true, false, false, "archive.doc"},
        {"Doc", true, true, true, "archive.doc"},
        {"document", true, false, false, "archive.doc"},
        {"DocArch", true, false, false, "archive.doc"},
        {"docvers", true, false, false, "archive.docvers"},
        {"prtcl", true, false, false, "archive.history"},
        {"docprtcl", true, false, false, "archive.history"},
        {"fldtempl", true, false, false, "archive.fldtempl"},
        {"history", true, false, true, "archive.history"},
        {"history", false, false, true, "contact.history"},
        {"history", false, true, false, "-"},
        {"prtcl", false, false, true, "-"},
        {"doc", false, true, true, "-"},
        {"appl", true, false, false, "-"},
        {"appl", false, true, false, "appl.appl"},
        {"ApplCmd", false, true, false, "appl.cmd"},
        {"fileext", true, true, true, "appl.fileext"},
        {"template", false, true, false, "appl.template"},
        {"SCHEDULER", false, true, false, "appl.scheduler"},
        {"contact", false, false, true, "contact.contact"},
        {"contact", true, true, false, "-"},
        {"contacts", true, true, true, "-"},
        {"", true, true, true, "-"},
    };
    // The message prints the flags as digits in the order archive, application, contact, so a
    // failure may read "history 101".
    for (const Case& c : cases)
        EXPECT_EQ(GetDataSetForDBID(all, QString::fromLatin1(c.id), c.inArchive, c.inAppl, c.inContact),
                  dataSet(c.expected))
            << c.id << ' ' << c.inArchive << c.inAppl << c.inContact;
}

TEST_F(DBIdLookup, ConnectionById)
{
    struct Case {
        const char* id;
        const char* expected;
    };
    // There are no search flags here, so "History" always means the archive connection. An unknown
    // or empty identifier gives null.
    const Case cases[] = {
        {"doc", "archive"},      {"DOCUMENT", "archive"}, {"docarch", "archive"}, {"docvers", "archive"},
        {"fldtempl", "archive"}, {"docprtcl", "archive"}, {"History", "archive"}, {"prtcl", "archive"},
        {"appl", "appl"},        {"applcmd", "appl"},     {"fileext", "appl"},    {"template", "appl"},
        {"scheduler", "appl"},   {"Contact", "contact"},  {"resource", "-"},      {"", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFDConnectionForDBID(all, QString::fromLatin1(c.id)), connection(c.expected)) << c.id;
}

TEST_F(DBIdLookup, MissingDatabasesGiveNothing)
{
    // The flags below still allow all databases, so the null pointers alone have to stop the
    // lookup.
    const TModuleDatabases applOnly{&appl, nullptr, nullptr};
    EXPECT_EQ(GetDataSetForDBID(applOnly, QStringLiteral("doc"), true, true, true), nullptr);
    EXPECT_EQ(GetDataSetForDBID(applOnly, QStringLiteral("contact"), true, true, true), nullptr);
    EXPECT_EQ(GetFDConnectionForDBID(applOnly, QStringLiteral("history")), nullptr);
    EXPECT_EQ(GetFDConnectionForDBID(applOnly, QStringLiteral("contact")), nullptr);
    EXPECT_EQ(GetDataSetForDBID(applOnly, QStringLiteral("appl"), false, true, false), &appl.TableAppl());

    // Without the archive the contact database's protocol is the one found.
    const TModuleDatabases noArchive{nullptr, nullptr, &contact};
    EXPECT_EQ(GetDataSetForDBID(noArchive, QStringLiteral("history"), true, true, true), &contact.history);
    // With no database present, even an identifier that is otherwise known gives null.
    EXPECT_EQ(GetDataSetForDBID(TModuleDatabases{}, QStringLiteral("appl"), true, true, true), nullptr);
}

TEST(DefaultAutoFileName, TemplateByIndex)
{
    struct Case {
        int index;
        const char* expected;
    };
    // Indexes 0 to 3 each have their own template. Anything outside that range, negative values
    // included, falls back to the template of index 0.
    const Case cases[] = {
        {0, "{Doc:DocID}"}, {1, "{Doc:DocNo}"}, {2, "{Doc:DocNo}_{Doc:DocID}"}, {3, "{Doc:Name}"},
        {4, "{Doc:DocID}"}, {7, "{Doc:DocID}"}, {255, "{Doc:DocID}"},           {-1, "{Doc:DocID}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDefaultAutoFileName(c.index), QString::fromLatin1(c.expected)) << c.index;
}

// Marks each expanded line so that the tests see which texts went through the expander.
class MarkingExpander {
public:
    // Installing returns the previous expander, which is kept for the destructor. The installed
    // function holds the address of this object, so the object must stay where it is while
    // installed; this is why copying is disabled.
    MarkingExpander()
        : m_previous(InstallMacroLineExpander([this](const QString& line) {
              ++calls;
              return QStringLiteral("<") + line + u'>';
          }))
    {
    }
    // Puts the earlier expander back, so the installed function never outlives the counter it
    // increments.
    ~MarkingExpander() { InstallMacroLineExpander(m_previous); }
    MarkingExpander(const MarkingExpander&) = delete;
    MarkingExpander& operator=(const MarkingExpander&) = delete;

    int calls = 0;

private:
    TMacroLineExpander m_previous;
};

TEST(CreateDocMacro, MacroOfEachStage)
{
    struct Case {
        const char* afterPost;
        int stage;
        const char* expected;
    };
    // Stages 1 to 3 each have a macro of their own, while 4 and 5 share the one set for after the
    // post. The marker decides between them: with it the text runs at stage 4 and stage 5 gives
    // nothing, without it the reverse. The marker may stand anywhere, in any letter case, and
    // stays in the text passed on. Stages outside 1 to 5 give an empty result.
    const Case cases[] = {
        {"{Post}", 1, "<{BeforeAppend}>"},
        {"{Post}", 2, "<{AfterAppend}>"},
        {"{Post}", 3, "<{BeforePost}>"},
        {"{Post}", 4, ""},
        {"{Post}", 5, "<{Post}>"},
        {"{ExecuteBeforeFileOperartion}{Post}", 4, "<{ExecuteBeforeFileOperartion}{Post}>"},
        {"{ExecuteBeforeFileOperartion}{Post}", 5, ""},
        {"{Post}{executebeforefileoperartion}", 4, "<{Post}{executebeforefileoperartion}>"},
        // The marker is recognised only as spelled.
        {"{ExecuteBeforeFileOperation}", 4, ""},
        {"{ExecuteBeforeFileOperation}", 5, "<{ExecuteBeforeFileOperation}>"},
        {"", 4, ""},
        {"", 5, ""},
        {"{Post}", 0, ""},
        {"{Post}", 6, ""},
        {"{Post}", -1, ""},
    };
    // An expanded text comes back in angle brackets. An expected empty string therefore also means
    // that the expander was not used, since even an empty line would return as "<>".
    MarkingExpander expander;
    TCustomCreateDocSetting setting;
    setting.SetMacroBeforeAppend(QStringLiteral("{BeforeAppend}"));
    setting.SetMacroAfterAppend(QStringLiteral("{AfterAppend}"));
    setting.SetMacroBeforePost(QStringLiteral("{BeforePost}"));
    for (const Case& c : cases) {
        // Only this macro changes from case to case; the other three keep the values set above.
        setting.SetMacroAfterPost(QString::fromLatin1(c.afterPost));
        EXPECT_EQ(CreateDocExecuteMacro(&setting, c.stage), QString::fromLatin1(c.expected))
            << c.afterPost << " stage " << c.stage;
    }
}

TEST(CreateDocMacro, NothingToExpandWithoutSettingOrMacro)
{
    MarkingExpander expander;
    TCustomCreateDocSetting empty;
    for (int stage = 0; stage <= 5; ++stage) {
        EXPECT_EQ(CreateDocExecuteMacro(nullptr, stage), QString());
        EXPECT_EQ(CreateDocExecuteMacro(&empty, stage), QString());
    }
    // Counting the calls proves that empty macros are dropped before the expander and not merely
    // expanded to nothing.
    EXPECT_EQ(expander.calls, 0);
}

TEST(CreateDocSetting, DefaultFieldValuesByName)
{
    TCustomCreateDocSetting setting;
    EXPECT_TRUE(setting.ShowDlg());
    setting.SetDefaultFieldValue(QStringLiteral("applname"), QStringLiteral("Brief"));
    setting.SetDefaultFieldValue(QStringLiteral("project"), QStringLiteral("A=B"));
    // The name matches the first entry regardless of case, so that entry is replaced at its old
    // position and takes the new spelling; no second one is added.
    setting.SetDefaultFieldValue(QStringLiteral("ApplName"), QStringLiteral("Rechnung"));
    EXPECT_EQ(setting.DefaultFields(), QStringList({QStringLiteral("ApplName=Rechnung"), QStringLiteral("project=A=B")}));
    // Only the first equals sign separates name and value, so "project=A=B" yields "A=B".
    EXPECT_EQ(setting.DefaultFieldValue(QStringLiteral("PROJECT")), QStringLiteral("A=B"));
    // An empty value removes the entry. Doing the same for "docno", which was never set, changes
    // nothing.
    setting.SetDefaultFieldValue(QStringLiteral("applname"), QString());
    setting.SetDefaultFieldValue(QStringLiteral("docno"), QString());
    EXPECT_EQ(setting.DefaultFields(), QStringList({QStringLiteral("project=A=B")}));
}

}  // namespace
}  // namespace zv
