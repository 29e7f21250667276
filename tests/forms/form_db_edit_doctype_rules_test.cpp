/*
 * Checks the document-type rules as plain functions, without a dialog, an archive or a database. A
 * test fills a facts structure or passes arguments, calls one rule and compares the returned
 * outcome; an empty optional means that the rule leaves the present value alone. Most tests are
 * tables whose neighbouring rows differ in one fact, so a failing row points at the condition that
 * decides. The dialog tests cover how these results reach the boxes and fields.
 */
#include <gtest/gtest.h>

#include "forms/form_db_edit_doctype_rules.h"

namespace zv {
namespace {

// mode × empty rights × set by user or default × "editrights" → rights, warning.
TEST(DocTypeRules, AccessRightsDefaulting)
{
    struct Case {
        TDBEditMode mode;
        bool empty;
        bool setByUser;
        bool editRights;
        const char* rights;  // null: unchanged
        bool warning;
    };
    // Compare the second and third rows: both records hold "Eigen" and the type allows own rights,
    // but just the one marked as set by the user or a default keeps them. With editRights false,
    // the type's rights win even over those.
    const Case cases[] = {
        // A new document takes the type's rights unless a default or the user set rights the type lets stand.
        {demInsert, true, true, true, "Typ", false},
        {demInsert, false, true, true, nullptr, false},
        {demInsert, false, false, true, "Typ", false},
        {demInsert, false, true, false, "Typ", false},
        {demImport, false, true, true, nullptr, false},
        {demImport, true, false, false, "Typ", false},
        {demTwainScan, false, true, false, "Typ", false},
        {demSceyeScan, false, true, true, nullptr, false},
        // Editing: replaced with a warning only when the type fixes the rights.
        {demEdit, false, true, false, "Typ", true},
        {demEdit, false, true, true, nullptr, false},
        {demEdit, true, false, false, "Typ", true},
        // Other modes leave the rights alone.
        {demMailMerge, true, false, false, nullptr, false},
        {demReplaceValues, true, false, false, nullptr, false},
    };
    for (const Case& c : cases) {
        TAccessRightsFacts facts;
        facts.mode = c.mode;
        facts.recordRightsEmpty = c.empty;
        // Has to agree with recordRightsEmpty, as the two facts describe the same field.
        facts.recordRights = c.empty ? QString() : QStringLiteral("Eigen");
        facts.typeRights = QStringLiteral("Typ");
        facts.setByUserOrDefault = c.setByUser;
        facts.editRights = c.editRights;
        // A file, because notes are exempt from the rule. The facts not set here, such as
        // okEnabled, keep their defaults, which must allow the change for the "Typ" rows to hold.
        facts.docType = dctFile;
        const TAccessRightsOutcome outcome = AccessRightsRules(facts);
        // Names the row in the failure text, since the loop sets no trace of its own.
        const std::string title = std::to_string(int(c.mode)) + (c.empty ? " empty" : " set")
            + (c.setByUser ? " byUser" : "") + (c.editRights ? " editrights" : "");
        EXPECT_EQ(outcome.newRights.has_value(), c.rights != nullptr) << title;
        // Dereferencing an empty optional is undefined, and the expectation above does not stop
        // the test when the value is missing.
        if (c.rights && outcome.newRights) {
            EXPECT_EQ(*outcome.newRights, QString::fromUtf8(c.rights)) << title;
        }
        EXPECT_EQ(outcome.warningShown, c.warning) << title;
    }
}

TEST(DocTypeRules, EditingLeavesEqualRightsNotesAndReadOnlyRecordsAlone)
{
    // The blocking facts are tried in turn on one structure. Rights that differ on a file would be
    // replaced; each step gives one reason why they are not.
    TAccessRightsFacts facts;
    facts.mode = demEdit;
    facts.recordRightsEmpty = false;
    facts.recordRights = QStringLiteral("Typ");
    facts.typeRights = QStringLiteral("Typ");
    EXPECT_FALSE(AccessRightsRules(facts).newRights) << "equal rights";
    facts.recordRights = QStringLiteral("Eigen");
    facts.docType = dctNote;
    EXPECT_FALSE(AccessRightsRules(facts).newRights) << "a note";
    facts.docType = dctFile;
    facts.okEnabled = false;
    EXPECT_FALSE(AccessRightsRules(facts).newRights) << "OK disabled";
    // Set back first, so that the closed application database alone has to explain the last
    // result.
    facts.okEnabled = true;
    facts.applDBConnected = false;
    EXPECT_FALSE(AccessRightsRules(facts).newRights) << "no application database";
}

// OK × editrights × type found × mode and file → the box enabled.
TEST(DocTypeRules, AccessBoxEnabled)
{
    struct Case {
        bool ok;
        bool editRights;
        bool typeFound;
        TDBEditMode mode;
        bool fileExists;
        bool enabled;
    };
    // Rows two and three differ in typeFound alone: a type that forbids own rights disables the
    // box, but without a type that restriction does not count. The last two show that editing
    // needs an existing file, while the first row shows that a new document does not.
    const Case cases[] = {
        {true, true, true, demInsert, false, true},
        {true, false, true, demInsert, false, false},
        {true, false, false, demInsert, false, true},
        {false, true, true, demInsert, false, false},
        {true, true, true, demEdit, false, false},
        {true, true, true, demEdit, true, true},
    };
    for (const Case& c : cases) {
        TAccessRightsFacts facts;
        facts.okEnabled = c.ok;
        facts.editRights = c.editRights;
        facts.typeFound = c.typeFound;
        facts.mode = c.mode;
        facts.docFileExists = c.fileExists;
        EXPECT_EQ(AccessRightsRules(facts).boxEnabled, c.enabled)
            << c.ok << c.editRights << c.typeFound << int(c.mode) << c.fileExists;
    }
}

TEST(DocTypeRules, WarningHintAndSetUpFlag)
{
    // The bar divides the text in two: the part before it becomes the tool tip, with line breaks,
    // and the part after it the one-line status tip.
    EXPECT_EQ(AccessRightsWarningHint(),
              QStringLiteral("Nicht definiert.\nOder\nDatei-Zugriffsrechte konnten nicht gesetzt werden."
                             "|Nicht definiert. Oder: Datei-Zugriffsrechte konnten nicht gesetzt werden."));
    // The mode matters as well as the second argument: true gives false for demInsert but true for
    // demEdit.
    EXPECT_FALSE(AccessRightsSetAtSetup(demInsert, true));
    EXPECT_TRUE(AccessRightsSetAtSetup(demSceyeScan, false));
    EXPECT_TRUE(AccessRightsSetAtSetup(demEdit, true));
}

TEST(DocTypeRules, AutomaticFileNameFollowsTheKindInEditAndNewDocumentOnly)
{
    struct Case {
        TDBEditMode mode;
        const char* text;
        TDocType type;
        const char* result;  // null: unchanged
    };
    // The automatic name and the address prefix are placeholders and are swapped when the kind
    // changes, with or without an extension on the name. A real path such as "/akte/brief.txt" is
    // left alone, and so is a placeholder in the import and scan modes.
    const Case cases[] = {
        {demInsert, "[automatisch]", dctUrl, "https://www."},
        {demInsert, "https://www.", dctFile, "[automatisch]"},
        {demEdit, "https://www.", dctEMail, "[automatisch]"},
        {demInsert, "[automatisch].txt", dctUrl, "https://www."},
        {demInsert, "[automatisch]", dctNote, nullptr},
        {demInsert, "/akte/brief.txt", dctUrl, nullptr},
        {demImport, "[automatisch]", dctUrl, nullptr},
        {demTwainScan, "https://www.", dctFile, nullptr},
    };
    for (const Case& c : cases) {
        const auto result = FileNameForDocType(c.mode, QString::fromUtf8(c.text), c.type);
        // An assertion and not an expectation, so the dereference below is not reached with an
        // empty result.
        ASSERT_EQ(result.has_value(), c.result != nullptr) << c.text << ' ' << int(c.mode);
        if (c.result) {
            EXPECT_EQ(*result, QString::fromUtf8(c.result));
        }
    }
}

TEST(DocTypeRules, TemplateKeptAcrossATypeChange)
{
    // One template gives four items: its name, an empty item and the two bracketed commands. The
    // counts in the table build on this, 4 for an unchanged list and 5 when a file was added.
    const QStringList fresh = TemplateListItems({QStringLiteral("Brief")});
    EXPECT_EQ(fresh, (QStringList{"Brief", "", "[Andere...]", "[Hilfe]"}));
    struct Case {
        const char* kept;
        bool belongs;
        bool row;
        const char* field;
        int selected;
        int count;
    };
    // A selection of -1 means that no item is chosen. "/v/Angebot.txt" is in no row but belongs to
    // the type, so it is inserted at index 0; "Brief" is already there and is selected without
    // adding an item.
    const Case cases[] = {
        {"", true, false, "", -1, 4},
        {"/v/Angebot.txt", true, false, "/v/Angebot.txt", 0, 5},  // inserted at the top
        {"/v/Plan.dwg", false, false, "", -1, 4},                 // another program's file
        {"Brief", false, true, "Brief", 0, 4},                    // a named row stays
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, as KeepTemplate changes the list it is given.
        QStringList items = fresh;
        TTemplateKeepFacts facts{QString::fromUtf8(c.kept), c.belongs, c.row};
        const TTemplateKeepResult result = KeepTemplate(facts, items);
        EXPECT_EQ(result.fieldValue, QString::fromUtf8(c.field)) << c.kept;
        EXPECT_EQ(result.selected, c.selected) << c.kept;
        EXPECT_EQ(items.size(), c.count) << c.kept;
    }
}

TEST(DocTypeRules, TemplateBoxAndMenus)
{
    // The calls after the first change one argument each; any of the three alone is enough to
    // disable the box.
    EXPECT_TRUE(TemplateBoxEnabled(true, dctFile, demInsert));
    EXPECT_FALSE(TemplateBoxEnabled(true, dctFile, demEdit));
    EXPECT_FALSE(TemplateBoxEnabled(true, dctUrl, demInsert));
    EXPECT_FALSE(TemplateBoxEnabled(false, dctFile, demInsert));

    // One fact is false at the start, the installed template dialog. Creating and editing need it,
    // opening does not.
    TTemplateMenuFacts facts{true, true, true, false, true};
    TTemplateMenuState state = TemplateMenuState(facts);
    EXPECT_TRUE(state.newVisible);
    EXPECT_FALSE(state.newEnabled) << "no template dialog";
    EXPECT_FALSE(state.editEnabled) << "no template dialog";
    EXPECT_TRUE(state.openEnabled);
    facts.dialogInstalled = true;
    // Creating a template does not depend on an existing row, while editing has nothing to work on
    // without one.
    facts.templateRowExists = false;
    state = TemplateMenuState(facts);
    EXPECT_TRUE(state.newEnabled);
    EXPECT_FALSE(state.editEnabled) << "no row of that name";
    facts.typesCommandVisible = false;
    facts.templateSet = false;
    state = TemplateMenuState(facts);
    EXPECT_FALSE(state.newVisible);
    EXPECT_FALSE(state.clearEnabled);
    EXPECT_FALSE(state.openEnabled);
    // Choosing another file stays possible when the type's command is hidden and no template is
    // set.
    EXPECT_TRUE(state.otherEnabled);

    EXPECT_EQ(TemplateFileFilter(QStringLiteral("Text (*.txt)|*.txt")),
              QStringLiteral("Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*"));

    // In layout design copying is the one command of the three left enabled. Outside it, either of
    // the last two arguments suffices to offer the full list, as the calls below show.
    const TDocTypeMenuState layout = DocTypeMenuState(true, demLayDesign, false, false);
    EXPECT_TRUE(layout.copyEnabled);
    EXPECT_FALSE(layout.clearEnabled);
    EXPECT_FALSE(layout.showAllEnabled);
    EXPECT_TRUE(DocTypeMenuState(false, demInsert, false, true).showAllEnabled);
    EXPECT_TRUE(DocTypeMenuState(false, demInsert, true, false).showAllEnabled);
}

TEST(DocTypeRules, ImageFormatForType)
{
    const QStringList captions{"Bitmap (*.bmp)", "TIFF Multipage (*.TIF)", "JPEG (*.jpg)", "PNG (*.png)"};
    const auto extensionOf = [](const QString& caption) {
        // For "JPEG (*.jpg)" the bracket is at 5, so mid(7) gives ".jpg)" and chopping one
        // character leaves ".jpg". Lower case makes "(*.TIF)" comparable; a caption without "(*"
        // yields an empty string.
        const qsizetype at = caption.indexOf(QStringLiteral("(*"));
        return at < 0 ? QString() : caption.mid(at + 2).chopped(1).toLower();
    };
    const auto owns = [](QStringList extensions) {
        // Captured by value, because the returned function outlives the parameter.
        return [extensions](const QString& extension) { return extensions.contains(extension); };
    };
    // The order of preference shows here: the current format at 2 wins because ".jpg" is owned,
    // although the main extension "tif" would lead to 1.
    EXPECT_EQ(ImageFormatForType(captions, 2, "tif", extensionOf, owns({".jpg", ".tif"})), 2) << "current kept";
    EXPECT_EQ(ImageFormatForType(captions, 0, "tif", extensionOf, owns({".tif"})), 1) << "main extension, any case";
    // No caption has ".jpeg", so the main extension finds nothing and the search falls back to the
    // owned ".png" at 3. The last call owns nothing in the list and gets -1.
    EXPECT_EQ(ImageFormatForType(captions, 0, "jpeg", extensionOf, owns({".png"})), 3) << "an owned one";
    EXPECT_EQ(ImageFormatForType(captions, 0, "doc", extensionOf, owns({".doc"})), -1);
}

TEST(DocTypeRules, ScanTarget)
{
    // With the first argument true no format is needed and it stays empty. Otherwise the format
    // supplies the extension, "tif" giving ".tif", and a blank one gives no target.
    const auto pdf = ScanTarget(true, QString());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->extension, QStringLiteral(".pdf"));
    EXPECT_TRUE(pdf->format.isEmpty());
    const auto tif = ScanTarget(false, QStringLiteral("tif"));
    ASSERT_TRUE(tif);
    EXPECT_EQ(tif->extension, QStringLiteral(".tif"));
    EXPECT_EQ(tif->format, QStringLiteral("tif"));
    EXPECT_FALSE(ScanTarget(false, QStringLiteral(" ")));
}

}  // namespace
}  // namespace zv
