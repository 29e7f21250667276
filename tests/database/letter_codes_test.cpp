/*
 * Checks the conversions between stored letters or names and their enumerations, and the rules for
 * fields, search texts and reserved names. Most tests run tables of cases through free functions,
 * often in both directions, so that what is written can be read again. Some results depend on
 * global state: the administrator flag, the connect settings, the process identity and the
 * special-field hook. Tests that change one of these put the former value back, by hand or through
 * a scope object.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database/db_engines.h"
#include "database/letter_codes.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/database/base_support.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_paths.h"

namespace zv {
namespace {

TEST(BaseLetterCodes, StoreModesAndDocTypesBothWays)
{
    struct StoreCase {
        char16_t read;
        TDocStoreMode mode;
    };
    // Reading ignores case; an unknown letter and the blank both give dsmNone.
    const StoreCase stores[] = {{u'L', dsmLink}, {u'f', dsmFile}, {u'z', dsmZipEn}, {u'D', dsmDB},
                                {u'x', dsmNone}, {u' ', dsmNone}};
    for (const StoreCase& c : stores)
        EXPECT_EQ(StoreModeFromChar(QChar(c.read)), c.mode) << char(c.read);
    // What is written must read back as the same mode, dsmNone included, which is written as a
    // blank.
    for (TDocStoreMode m : {dsmLink, dsmFile, dsmZipEn, dsmDB, dsmNone})
        EXPECT_EQ(StoreModeFromChar(StoreModeToChar(m)), m);
    EXPECT_EQ(StoreModeToChar(dsmNone), u' ');
    EXPECT_EQ(StoreModeToChar(dsmZipEn), u'Z');

    struct DocCase {
        char16_t read;
        TDocType type;
    };
    // The same letter can mean different things per enumeration: F is a file as store mode but
    // unknown as document type, where files use D.
    const DocCase docs[] = {{u'd', dctFile}, {u'O', dctNote}, {u'w', dctUrl}, {u'M', dctEMail}, {u'F', dctUnknown}};
    for (const DocCase& c : docs)
        EXPECT_EQ(DocTypeFromChar(QChar(c.read)), c.type) << char(c.read);
    EXPECT_EQ(DocTypeToChar(dctEMail), u'M');
    EXPECT_EQ(DocTypeToChar(dctUnknown), u' ');
    EXPECT_EQ(FirstLetterOrBlank(QString()), u' ');
    // A whole word works through its first letter: "Datei" gives D and so dctFile. An empty text
    // gives a blank.
    EXPECT_EQ(DocTypeFromChar(FirstLetterOrBlank(QStringLiteral("Datei"))), dctFile);
}

TEST(BaseLetterCodes, PreviewTypesReadOldLettersAndWriteNewOnes)
{
    struct Case {
        char16_t read;
        TPreviewType type;
        char16_t written;
    };
    // Two types have an older letter that is still read but no longer written: B becomes K, T
    // becomes S. Old rows stay readable and change their letter when written again.
    const Case cases[] = {{u'b', pvtNone, u'K'},      {u'K', pvtNone, u'K'},      {u't', pvtThumbnail, u'S'},
                          {u'S', pvtThumbnail, u'S'}, {u'a', pvtAuto, u'A'},      {u'o', pvtCOM, u'O'},
                          {u'G', pvtImage, u'G'},     {u'c', pvtCAD, u'C'},       {u'h', pvtHtml, u'H'},
                          {u'E', pvtEMail, u'E'},     {u'i', pvtIntPDF, u'I'},    {u'P', pvtAcroPDF, u'P'},
                          {u'j', pvtJFP, u'J'},       {u'x', pvtUnknown, u' '}};
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewTypeFromChar(QChar(c.read)), c.type) << char(c.read);
        EXPECT_EQ(PreviewTypeToChar(c.type), QChar(c.written)) << char(c.read);
    }
}

TEST(BaseLetterCodes, CommandNamesAndDocumentTables)
{
    // Case does not matter. An unknown name gives cmdtOther, an empty one cmdtUndefined, so
    // callers can tell the two apart.
    EXPECT_EQ(CommandNameFromStr(QStringLiteral("Preview")), cmdtPreview);
    EXPECT_EQ(CommandNameFromStr(QStringLiteral("PRINT")), cmdtPrint);
    EXPECT_EQ(CommandNameFromStr(QStringLiteral("edit")), cmdtOther);
    EXPECT_EQ(CommandNameFromStr(QString()), cmdtUndefined);
    EXPECT_TRUE(IsStandardCmdName(QStringLiteral("Open")));
    EXPECT_FALSE(IsStandardCmdName(QStringLiteral("preview")));

    EXPECT_EQ(DocTableTypeFromName(QStringLiteral("DocArch")), dtsDocArchive);
    for (TDocTableSource s : {dtsDocument, dtsDocArchive, dtsDocTrash})
        EXPECT_EQ(DocTableTypeFromName(DocTableNameFromType(s)), s);
    EXPECT_EQ(DocTableNameFromType(dtsDocTrash), u"doctrash");
    EXPECT_THROW(DocTableTypeFromName(QStringLiteral("docs")), EZeError);
    // 7 lies outside the enumeration and must raise instead of giving a table name.
    EXPECT_THROW(DocTableNameFromType(static_cast<TDocTableSource>(7)), EZeError);
}

TEST(BaseFieldRules, PickListFieldsByStyleAndName)
{
    // Style and name both count: "Projekt" passes as a combo but not as a plain edit, and
    // "contactguid" fails even as a combo.
    EXPECT_TRUE(IsEditablePickListField(dbesCombo, QStringLiteral("Projekt")));
    EXPECT_TRUE(IsEditablePickListField(dbesTreeComboList, QStringLiteral("ablage")));
    EXPECT_FALSE(IsEditablePickListField(dbesEdit, QStringLiteral("Projekt")));
    EXPECT_FALSE(IsEditablePickListField(dbesComboList, QStringLiteral("UserName")));
    EXPECT_FALSE(IsEditablePickListField(dbesCombo, QStringLiteral("contactguid")));
}

TEST(BaseFieldRules, FieldSecurityNeverOpensForAdministratorMode)
{
    const bool previous = AdminActive;
    // Switched on so that the refusals below show that administrator mode opens no field.
    AdminActive = true;
    const QString user = ProcessIdentity().WinUserName;
    struct Case {
        QString setting;
        bool allowed;
    };
    // An empty setting allows everyone. Otherwise one matching name in the comma-separated list is
    // enough; the last case expects a refusal if the process has no user name.
    const Case cases[] = {{QString(), true},
                          {QStringLiteral("(nobody)"), false},
                          {QStringLiteral("(ZEADMIN)"), false},
                          {QStringLiteral("niemand-hier-xyz"), false},
                          {QStringLiteral("niemand-hier-xyz, ") + user, !user.isEmpty()}};
    for (const Case& c : cases)
        EXPECT_EQ(FieldSecurityAllows(c.setting), c.allowed) << c.setting.toStdString();
    AdminActive = previous;
}

TEST(BaseFieldRules, SearchPatternsAndTexts)
{
    EXPECT_TRUE(ContainsLikeWildcard(QStringLiteral("a_b")));
    EXPECT_FALSE(ContainsLikeWildcard(QStringLiteral("a*b?")));
    EXPECT_EQ(WildcardsToLike(QStringLiteral("*x?y*")), u"%x_y%");
    // By default just * and ? are translated, and the umlaut stays.
    EXPECT_EQ(SearchTextToLikePattern(QStringLiteral("Mü*ller?")), u"Mü%ller_");
    {
        TDBConnectSettings settings;
        // With this setting umlauts and the hyphen also become the one-character wildcard, so
        // "A-1" turns into "A_1". Blank, exclamation mark and backslash stay.
        settings.SysChar2WildCard = true;
        test::DBSettingsScope scope(settings);
        EXPECT_EQ(SearchTextToLikePattern(QStringLiteral("Mü*ller?")), u"M_%ller_");
        EXPECT_EQ(SearchTextToLikePattern(QStringLiteral("A-1 !x\\y")), u"A_1 !x\\y");
    }
    EXPECT_EQ(ReplaceUmlauts(QStringLiteral("Ärger über Größe")), u"Ärger ueber Groesse");

    struct KeyCase {
        const char* list;
        const char* text;
        const char* expected;
    };
    // Whole words are compared without regard to case, and the result has the spelling of the
    // text: "rechnung" returns "Rechnung". "rech" is just a part of a word and finds nothing.
    const KeyCase keys[] = {{"rechnung.invoice", ".Angebot.Rechnung.2023.", "Rechnung"},
                            {"invoice.angebot", ".Angebot.Rechnung.", "Angebot"},
                            {"Rechnung", ".Angebot.Rechnung.", ""},
                            {"rech", ".Angebot.Rechnung.", ""}};
    for (const KeyCase& c : keys)
        EXPECT_EQ(FirstMatchingKeyWord(QString::fromLatin1(c.list), QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.expected))
            << c.list;
}

// Points the program folder at a folder of the test for the lifetime of the object.
class ProgramFolderScope {
public:
    // Keeps a full copy of the identity, since replacing the global one would change what a
    // reference shows. The folder must end with a slash, which the callers append.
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

TEST(BaseFieldRules, ReservedNamesFromTheShippedList)
{
    ProgramFolderScope folder(test::SourceResourcesDir() + u'/');
    // One word that only each engine reserves, and names that stay free.
    for (const char* word : {"Select", "pragma", "zerofill", "rdb$db_key", "identitycol", "Within"})
        EXPECT_TRUE(IsReservedFieldName(QString::fromLatin1(word), false)) << word;
    for (const char* word : {"Projekt", "Betreff", "rtftext"})
        EXPECT_FALSE(IsReservedFieldName(QString::fromLatin1(word), false)) << word;
    // The second argument adds names the program itself uses: "rtftext" is free without it and
    // reserved with it.
    EXPECT_TRUE(IsReservedFieldName(QStringLiteral("RtfText"), true));
    EXPECT_TRUE(IsReservedFieldName(QStringLiteral("clonegrp"), true));

    // The hook is asked only when the second argument is true. The earlier hook is put back at the
    // end, as it is shared by the whole program.
    auto previous = InstallSpecialFieldHook([](const QString& name) { return name == u"tplname"; });
    EXPECT_TRUE(IsReservedFieldName(QStringLiteral("tplname"), true));
    EXPECT_FALSE(IsReservedFieldName(QStringLiteral("tplname"), false));
    InstallSpecialFieldHook(previous);
}

TEST(BaseFieldRules, MissingReservedListIsReportedAndAllowsTheName)
{
    // An empty folder, so the list file cannot be found.
    QTemporaryDir dir;
    ProgramFolderScope folder(dir.path() + u'/');
    test::ScriptedSeams ui;
    // The answer must be queued before the call that opens the dialog.
    ui.answer(mrOk);
    // "select" is on the shipped list; without the list the name is let through after one message.
    EXPECT_FALSE(IsReservedFieldName(QStringLiteral("select"), true));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, u"Die Datei \"sqlres.txt\" wurde nicht gefunden.");
    EXPECT_EQ(ui.dialogs()[0].helpContext, 5046);
}

}  // namespace
}  // namespace zv
