/*
 * Feeds plain fact structures to the rules that decide how the document dialog shows its file
 * controls, attribute boxes, file filter and search button, and compares the returned state; no
 * window, database or disk file takes part. The larger tests walk a table: each row fills the
 * facts, the rule runs, and SCOPED_TRACE identifies the row in a failure. Some expectations are
 * worked out from other columns instead of being listed, so a new row has to fit those formulas
 * too. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "forms/form_db_edit_file_rules.h"

namespace zv {
namespace {

// One table over mode × document kind × file exists × GoBD × rights: what the file controls
// show. -1 for the help context: left as it was.
TEST(FileControlsState, TheFileControlsFollowModeKindFileAndRights)
{
    // The columns up to clone are input, the rest is the expected state. Rows are filled by
    // position, so a new column needs a value at the same place in each row, and two swapped bool
    // neighbours compile without complaint.
    struct Case {
        const char* what;
        TDBEditMode mode;
        TDocType type;
        bool exists;
        bool goBD;
        bool okEnabled;
        bool marker;
        bool clone;
        bool editVisible;
        bool propsVisible;
        bool propsEnabled;
        bool readOnly;
        const char* caption;
        int help;
        // Three answers are possible: true, false, or nullopt where the rule leaves the search
        // button undecided, as mail merge and the unknown type expect.
        std::optional<bool> search;
        bool searchVisible;
    };
    // Read the rows against "file": goBD alone takes the properties away, a missing file merely
    // disables them, and okEnabled false switches off just the search. In an import the search
    // needs the automatic marker; a clone group blocks it on insert but not in edit mode.
    const Case cases[] = {
        {"file", demEdit, dctFile, true, false, true, false, false, true, true, true, true, "Dateiname", 1013, true, true},
        {"mail", demEdit, dctEMail, true, false, true, false, false, true, true, true, true, "Dateiname", 1013, true, true},
        {"missing file", demEdit, dctFile, false, false, true, false, false, true, true, false, true, "Dateiname", 1013, true, true},
        {"GoBD", demEdit, dctFile, true, true, true, false, false, true, false, false, true, "Dateiname", 1013, true, true},
        {"OK disabled", demEdit, dctFile, true, false, false, false, false, true, true, true, true, "Dateiname", 1013, false, true},
        {"note", demEdit, dctNote, false, false, true, false, false, false, false, false, true, "Dateiname", -1, false, true},
        {"address typed", demEdit, dctUrl, false, false, true, false, false, true, true, false, false, "Adresse", 1016, true, true},
        {"local HTML file", demEdit, dctUrl, true, false, true, false, false, true, true, true, true, "Adresse", 1016, true, true},
        {"import, own name", demImport, dctFile, false, false, true, false, false, true, true, false, true, "Dateiname", 1013, false, true},
        {"import, automatic name", demImport, dctFile, false, false, true, true, false, true, true, false, true, "Dateiname", 1013, true, true},
        {"insert in a clone group", demInsert, dctFile, false, false, true, false, true, true, true, false, true, "Dateiname", 1013, false, true},
        {"insert", demInsert, dctFile, false, false, true, false, false, true, true, false, true, "Dateiname", 1013, true, true},
        {"clone group outside insert", demEdit, dctFile, true, false, true, false, true, true, true, true, true, "Dateiname", 1013, true, true},
        {"search", demSearchEx, dctFile, false, false, true, false, false, true, true, false, false, "Dateiname", 1013, true, true},
        {"mail merge", demMailMerge, dctFile, true, false, true, false, false, false, false, false, true, nullptr, -1, std::nullopt, false},
        {"no type", demInsert, dctUnknown, false, false, true, false, false, true, false, false, true, nullptr, -1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFileControlsFacts facts;
        facts.mode = c.mode;
        facts.docType = c.type;
        facts.fileExists = c.exists;
        facts.goBDMode = c.goBD;
        facts.okEnabled = c.okEnabled;
        facts.fileNameIsAutoMarker = c.marker;
        facts.cloneGroup = c.clone;
        // The second argument is the read-only state the edit has now. Mail merge has no rule for
        // it and hands it back, so that row expects true because true goes in here.
        const TFileControlsState state = FileControlsState(facts, true);
        EXPECT_EQ(state.captionVisible, c.mode != demMailMerge);
        EXPECT_EQ(state.editVisible, c.editVisible);
        // The text that replaces the edit is visible exactly when the edit is not, except in mail
        // merge, where both are hidden. The note row has editVisible false and therefore expects
        // this text.
        EXPECT_EQ(state.zeTextVisible, c.mode != demMailMerge && !c.editVisible);
        EXPECT_EQ(state.propertiesVisible, c.propsVisible);
        EXPECT_EQ(state.propertiesEnabled, c.propsEnabled);
        EXPECT_EQ(state.editReadOnly, c.readOnly);
        // A null caption has to become nullopt before the comparison; fromUtf8 would make an empty
        // string of it, which is a caption that was set and not one left alone.
        EXPECT_EQ(state.caption, c.caption ? std::optional<QString>(QString::fromUtf8(c.caption)) : std::nullopt);
        EXPECT_EQ(state.helpContext.value_or(-1), c.help);
        EXPECT_EQ(state.searchEnabled, c.search);
        EXPECT_EQ(state.searchVisible, c.searchVisible);
        // Checks whether the rule answers at all, not what it answers.
        EXPECT_EQ(state.templateEnabled.has_value(), c.type == dctNote || c.type == dctUrl) << "else the type rules";
    }
}

TEST(FileControlsState, HintsNameWhatTheEditHolds)
{
    // The other facts keep their defaults, so the document kind alone separates the three results.
    // A missing hint becomes an empty string and fails the comparison instead of reading an empty
    // optional.
    const auto hint = [](TDocType type) {
        TFileControlsFacts facts;
        facts.docType = type;
        return FileControlsState(facts, true).hint.value_or(QString());
    };
    EXPECT_EQ(hint(dctFile), QStringLiteral("Dateiname des Dokuments"));
    EXPECT_EQ(hint(dctNote), QStringLiteral("Dokument ist in der Datenbank gespeichert"));
    EXPECT_EQ(hint(dctUrl), QStringLiteral("Adresse der Internetseite oder lokalen HTML-Datei"));
}

TEST(FileControlsState, ModesWithoutARuleKeepTheEditsReadOnlyState)
{
    TFileControlsFacts facts;
    facts.mode = demMailMerge;
    // Both calls get the same facts and differ in the second argument alone. One call could not
    // tell a value passed through from a constant.
    EXPECT_EQ(FileControlsState(facts, true).editReadOnly, true);
    EXPECT_EQ(FileControlsState(facts, false).editReadOnly, false);
}

TEST(FileControlsState, TheImportItemsNeedAnImportOfAFileTheUserMayRename)
{
    struct Case {
        const char* what;
        TDBEditMode mode;
        TImpSource source;
        bool temporary;
        bool mayChange;
        bool editTextIsFile;
        bool fileOperation;
        bool systemMenu;
    };
    // The first row meets each condition, and the next three break one apiece: source, temporary
    // file, right to rename. Each of these takes away the file operation but keeps the system
    // menu. A name without a file does the reverse: the menu goes, the operation stays.
    const Case cases[] = {
        {"import", demImport, ipsFilePaste, false, true, true, true, true},
        {"pasted mail", demImport, ipsEMailPaste, false, true, true, false, true},
        {"temporary file", demImport, ipsFilePaste, true, true, true, false, true},
        {"no right to rename", demImport, ipsFilePaste, false, false, true, false, true},
        {"no file under the name", demImport, ipsFilePaste, false, true, false, true, false},
        {"insert", demInsert, ipsNone, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFileControlsFacts facts;
        facts.mode = c.mode;
        facts.docType = dctFile;
        facts.importSource = c.source;
        facts.importFileTemporary = c.temporary;
        facts.mayChangeFileName = c.mayChange;
        facts.editTextIsFile = c.editTextIsFile;
        const TFileControlsState state = FileControlsState(facts, true);
        EXPECT_EQ(state.fileOperationEnabled, c.fileOperation);
        EXPECT_EQ(state.systemMenuVisible, c.systemMenu);
        // In these rows the search button and the system menu exclude each other. This does not
        // hold for the rule as a whole: mail merge hides the search button although it is no
        // import.
        EXPECT_EQ(state.searchVisible, !c.systemMenu);
    }
}

TEST(FileAttributeState, TheBoxesFollowModeFileAndWriteOnceMode)
{
    struct Case {
        const char* what;
        TDBEditMode mode;
        bool exists;
        bool volumeCompression;
        bool compressed;
        bool readOnly;
        TWormMode worm;
        bool visible;
        bool compressedEnabled;
        bool readOnlyEnabled;
        const char* caption;
    };
    // Compression can be ticked in one row alone, where the volume supports it and the boxes are
    // shown. Under both write-once modes an already protected file locks its read-only box, while
    // a writable one can still be protected; the retention date enters the caption only once the
    // file is protected.
    const Case cases[] = {
        {"plain file", demEdit, true, false, false, false, wormNone, true, false, true, "&Schreibschutz"},
        {"compressing volume", demEdit, true, true, true, false, wormNone, true, true, true, "&Schreibschutz"},
        {"missing file", demEdit, false, true, false, false, wormNone, false, false, false, ""},
        {"replace values", demReplaceValues, true, true, false, false, wormNone, false, false, false, ""},
        {"search", demSearchEx, true, true, false, false, wormNone, false, false, false, ""},
        {"mail merge", demMailMerge, true, true, false, false, wormNone, false, false, false, ""},
        {"insert", demInsert, true, false, false, true, wormNone, true, false, true, "&Schreibschutz"},
        {"retained file", demEdit, true, false, false, true, wormRdxRetention, true, false, false,
         "Revi&sionssicher bis zum 05.03.2024"},
        {"retention, writable file", demEdit, true, false, false, false, wormRdxRetention, true, false, true,
         "&Schreibschutz"},
        {"audit-proof, protected", demEdit, true, false, false, true, wormAuditProof, true, false, false,
         "&Schreibschutz"},
        {"audit-proof, writable", demEdit, true, false, false, false, wormAuditProof, true, false, true,
         "&Schreibschutz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFileAttributeFacts facts;
        facts.mode = c.mode;
        facts.fileExists = c.exists;
        facts.volumeSupportsCompression = c.volumeCompression;
        facts.compressed = c.compressed;
        facts.readOnly = c.readOnly;
        facts.wormMode = c.worm;
        // The date arrives as finished text, so the rule needs no calendar or locale. It is passed
        // in every row, which shows that the other captions leave it out.
        const TFileAttributeState state = FileAttributeState(facts, QStringLiteral("05.03.2024"));
        EXPECT_EQ(state.compressedVisible, c.visible);
        EXPECT_EQ(state.readOnlyVisible, c.visible);
        EXPECT_EQ(state.compressedEnabled, c.compressedEnabled);
        EXPECT_EQ(state.compressedChecked, c.compressed);
        EXPECT_EQ(state.readOnlyEnabled, c.readOnlyEnabled);
        // A hidden read-only box counts as unticked whatever the file says, whereas the compressed
        // tick above follows the fact without regard to visibility.
        EXPECT_EQ(state.readOnlyChecked, c.visible && c.readOnly);
        EXPECT_EQ(state.readOnlyCaption, QString::fromUtf8(c.caption));
    }
}

TEST(DocumentFileFilter, TheTypesListThenAllFilesWithTheFormerExtensionChosen)
{
    // Descriptions and patterns alternate, separated by bars, so this text holds two entries: Text
    // is number 1, Markdown number 2. The patterns inside one entry are separated by semicolons.
    const QString types = QStringLiteral("Text (*.txt)|*.txt|Markdown (*.md;*.markdown)|*.md;*.markdown");
    struct Case {
        const char* what;
        bool hasType;
        const char* oldFile;
        const char* filter;
        const char* defaultExt;
        int index;
    };
    // The index counts from 1. For "/a/b.MARKDOWN" the extension matches *.markdown in the second
    // entry regardless of case, giving index 2, and the default extension keeps its capitals.
    // "pdf" is in no entry, so the index stays 1, yet pdf still becomes the default extension.
    const Case cases[] = {
        {"no type", false, "", "Alle Dateien (*.*)|*.*", "", 1},
        {"type, no former name", true, "", "Text (*.txt)|*.txt|Markdown (*.md;*.markdown)|*.md;*.markdown|Alle Dateien (*.*)|*.*", "txt", 1},
        {"former extension in the list", true, "/a/b.MARKDOWN", "Text (*.txt)|*.txt|Markdown (*.md;*.markdown)|*.md;*.markdown|Alle Dateien (*.*)|*.*", "MARKDOWN", 2},
        {"former extension elsewhere", true, "/a/b.pdf", "Text (*.txt)|*.txt|Markdown (*.md;*.markdown)|*.md;*.markdown|Alle Dateien (*.*)|*.*", "pdf", 1},
        {"no type, former extension", false, "/a/b.pdf", "Alle Dateien (*.*)|*.*", "pdf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The type list and ".txt" are passed even without a type; those rows prove that both are
        // then ignored. With a type and no former name, ".txt" loses its dot and becomes "txt".
        const TDocumentFileFilter filter = DocumentFileFilter(c.hasType, types, QStringLiteral(".txt"), QString::fromUtf8(c.oldFile));
        EXPECT_EQ(filter.filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(filter.defaultExt, QString::fromUtf8(c.defaultExt));
        EXPECT_EQ(filter.filterIndex, c.index);
    }
}

TEST(FileSearchRules, AutomaticNameMenuAndProtocolByModeAndName)
{
    struct Case {
        TDBEditMode mode;
        bool marker;
        bool exists;
        bool autoEnabled;
        TFileSearchTarget target;
    };
    using enum TFileSearchTarget;
    // Outside an import the menu opens exactly where the automatic name is on offer, and the file
    // dialog comes up otherwise. An import shows its menu even when the name already is the
    // marker. Edit mode looks at the file's existence: with a file the menu, without one the
    // dialog.
    const Case cases[] = {
        {demInsert, false, false, true, Menu},     {demInsert, true, false, false, FileDialog},
        {demImport, false, false, true, Menu},     {demImport, true, false, false, Menu},
        {demTwainScan, false, false, true, Menu},  {demSceyeScan, true, false, false, FileDialog},
        {demEdit, false, true, true, Menu},        {demEdit, false, false, false, FileDialog},
        {demSearchEx, false, true, false, FileDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " marker " << c.marker << " exists " << c.exists);
        EXPECT_EQ(FileSetToAutoEnabled(c.mode, c.marker, c.exists), c.autoEnabled);
        EXPECT_EQ(FileSearchTarget(c.mode, c.marker, c.exists), c.target);
    }
    EXPECT_TRUE(WebAddressChangeLogged(QStringLiteral("https://a.de"), QStringLiteral("https://b.de")));
    EXPECT_FALSE(WebAddressChangeLogged(QStringLiteral("https://a.de"), QStringLiteral("https://a.de")));
    EXPECT_FALSE(WebAddressChangeLogged(QString(), QStringLiteral("https://b.de")));
    EXPECT_FALSE(WebAddressChangeLogged(QStringLiteral("https://www."), QStringLiteral("https://b.de")));
}

}  // namespace
}  // namespace zv
