#include <gtest/gtest.h>

#include "forms/form_db_edit_field_rules.h"
#include "forms/form_db_edit_import_rules.h"
#include "foundation/ui_seams.h"

namespace zv {
namespace {

using C = TFieldControlClass;

// ---------------------------------------------------------------- field editors

// mode × class × tag × definition → read-only, enabled, list style.
TEST(FormDBEditFieldRules, ReadOnlyEnabledAndStyleByModeKindAndDefinition)
{
    struct Case {
        TDBEditMode mode;
        C controlClass;
        int tag;
        const char* field;
        bool definitionReadOnly;
        bool readOnly;
        std::optional<bool> enabled;
        std::optional<bool> listOnly;
    };
    const Case cases[] = {
        // The extended search writes everything; a choice-only tree box takes free text there.
        {demSearchEx, C::TreeCombo, 151, "kategorie", true, false, true, false},
        {demSearchEx, C::Lookup, 141, "filename", false, false, true, std::nullopt},
        {demSearchEx, C::CheckBox, 170, "filename", true, false, std::nullopt, std::nullopt},
        // Elsewhere "filename" (any case) and read-only definitions are read-only.
        {demEdit, C::TreeCombo, 150, "FileName", false, true, false, std::nullopt},
        {demInsert, C::TreeCombo, 151, "kategorie", false, false, true, true},
        {demImport, C::Lookup, 140, "kategorie", true, true, false, std::nullopt},
        {demEdit, C::CheckBox, 170, "filename", false, true, std::nullopt, std::nullopt},
        {demEdit, C::CheckBox, 170, "erledigt", false, false, std::nullopt, std::nullopt},
        {demReplaceValues, C::Edit, 110, "kategorie", true, true, std::nullopt, std::nullopt},
        {demEdit, C::ComboBox, 131, "kategorie", false, false, true, true},
        {demSearchEx, C::ComboBox, 141, "kategorie", false, false, true, false},
        {demEdit, C::Image, 180, "bild", true, true, std::nullopt, std::nullopt},
        // The panel's other editors keep their state.
        {demEdit, C::None, 110, "filename", true, false, std::nullopt, std::nullopt},
        {demEdit, C::None, 131, "kategorie", false, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        TFieldRuleContext context;
        context.mode = c.mode;
        const TFieldControlState state =
            FieldControlState(context, c.controlClass, c.tag, QLatin1String(c.field), c.definitionReadOnly,
                              ecUpperCase, true);
        SCOPED_TRACE(testing::Message() << c.mode << " tag " << c.tag << " " << c.field);
        EXPECT_EQ(state.readOnly, c.readOnly);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.listOnly, c.listOnly);
        EXPECT_EQ(state.charCase.has_value(),
                  c.controlClass == C::TreeCombo || c.controlClass == C::Edit || c.controlClass == C::ComboBox);
    }
}

// AddNewDocidToSqlWhere × ProjectPreselect × mode × empty project × AllowAllProjects.
TEST(FormDBEditFieldRules, ProjectEditorOfANewDocument)
{
    struct Case {
        bool addDocid;
        bool preselect;
        TDBEditMode mode;
        bool empty;
        bool allowAll;
        bool enabled;
    };
    const Case cases[] = {
        {true, true, demInsert, false, true, false},  // a preset project cannot be changed
        {true, true, demImport, false, false, false},
        {true, true, demTwainScan, true, false, false},  // empty, but not every project allowed
        {true, true, demSceyeScan, true, true, true},    // empty and every project allowed
        {true, true, demEdit, false, true, true},        // editing: the rule does not apply
        {true, true, demSearchEx, false, true, true},
        {false, true, demInsert, false, true, true},
        {true, false, demInsert, false, true, true},
    };
    for (const Case& c : cases) {
        TFieldRuleContext context{c.mode, c.addDocid, c.preselect, c.allowAll, c.empty};
        SCOPED_TRACE(testing::Message() << c.addDocid << c.preselect << " mode " << c.mode << " " << c.empty
                                        << c.allowAll);
        EXPECT_EQ(ProjectEditorStaysEnabled(context, true), c.enabled);
        EXPECT_FALSE(ProjectEditorStaysEnabled(context, false)) << "a disabled editor stays disabled";
        // Every kind, and after the class rule: a writable tree box of "project" is locked too.
        EXPECT_EQ(FieldControlState(context, C::None, 110, QStringLiteral("project"), false, ecNormal, true).enabled,
                  c.enabled);
        EXPECT_EQ(FieldControlState(context, C::TreeCombo, 150, QStringLiteral("Project"), false, ecNormal, false)
                      .enabled,
                  c.enabled);
    }
}

TEST(FormDBEditFieldRules, DocumentNumberMenu)
{
    for (TDBEditMode mode : {demEdit, demInsert, demImport, demTwainScan, demSceyeScan})
        EXPECT_TRUE(DocNumberMenuInMode(mode));
    for (TDBEditMode mode : {demReplaceValues, demSearchEx, demLayDesign, demMailMerge})
        EXPECT_FALSE(DocNumberMenuInMode(mode));

    using S = TDocNumberStep;
    EXPECT_EQ(DocNumberStep(false, false, QStringLiteral("{x}"), false), S::Nothing);
    EXPECT_EQ(DocNumberStep(true, true, QStringLiteral("{Doc:DocID}"), true), S::AlreadyCreated);
    EXPECT_EQ(DocNumberStep(true, false, QStringLiteral("R-{Doc:DocID}"), true), S::AskToPost);
    EXPECT_EQ(DocNumberStep(true, false, QStringLiteral("R-{Doc:DocID}"), false), S::SetNumber);
    EXPECT_EQ(DocNumberStep(true, false, QStringLiteral("R-{readidentno}"), true), S::SetNumber);

    EXPECT_EQ(DocNumberMenuFile(QStringLiteral("nummern.mnu"), QStringLiteral("/g/")), QStringLiteral("/g/nummern.mnu"));
    EXPECT_EQ(DocNumberMenuFile(QStringLiteral("/x/n.mnu"), QStringLiteral("/g/")), QStringLiteral("/x/n.mnu"));
    EXPECT_EQ(DocNumberMenuFile(QStringLiteral("  "), QStringLiteral("/g/")), QString());
}

// The number menu goes to the panel's text edits and combo boxes of "docno", the unlock to its
// combo boxes of "state"; a tree combo box carries neither.
TEST(FormDBEditFieldRules, TheEditorsThatCarryTheNumberMenuAndTheUnlock)
{
    using K = TLayoutControlKind;
    for (K kind : {K::TextEdit, K::ComboBox})
        EXPECT_TRUE(CarriesDocNumberMenu(kind)) << int(kind);
    for (K kind : {K::TreeComboBox, K::CalcEdit, K::Memo, K::LookupComboBox, K::ContactLookup, K::FieldText})
        EXPECT_FALSE(CarriesDocNumberMenu(kind)) << int(kind);
    EXPECT_TRUE(CarriesStateChange(K::ComboBox));
    for (K kind : {K::TreeComboBox, K::TextEdit, K::LookupComboBox})
        EXPECT_FALSE(CarriesStateChange(kind)) << int(kind);
}

// ---------------------------------------------------------------- import

// source × administrator mode × DwAllowCancel / the fax setting's AllowCancel × page count
// → caption, help, the cancel buttons and their help.
TEST(FormDBEditImportRules, SetUpBySource)
{
    struct Case {
        TImpSource source;
        bool admin;
        bool allowCancel;  // the fax setting's, or DwAllowCancel
        int pages;
        std::optional<QString> caption;
        int help;
        std::optional<bool> enabled;  // "&Verwerfen"; "&Abbrechen" alike but for the scan profile
        int cancelHelp;
    };
    const Case cases[] = {
        {ipsNone, false, true, -1, std::nullopt, 0, std::nullopt, 0},
        {ipsFilePaste, false, true, -1, "Dokument aus Zwischenablage oder Drag&Drop importieren", 1000, true, 0},
        {ipsEMailPaste, false, true, -1, "Eingefügte E-Mail importieren", 1000, true, 0},
        {ipsCaptureURL, false, true, -1, "Internetadresse verwalten", 1000, true, 0},
        {ipsMacro, false, true, -1, "Dokument importieren", 1000, true, 0},
        {ipsScanProfile, false, true, -1, "Dokument mit Profil scannen", 1022, true, 0},
        {ipsScanProfile, false, true, 1, "Dokument mit Profil scannen (1 Seite)", 1022, true, 0},
        {ipsScanProfile, false, true, 3, "Dokument mit Profil scannen (3 Seiten)", 1022, true, 0},
        {ipsAutoImpDir, false, true, -1, "Dokument aus temporärem Importverzeichnis übernehmen", 1000, true, 0},
        {ipsFax, false, true, -1, "Eingegangenes Fax importieren", 1000, true, 0},
        {ipsFax, false, false, -1, "Eingegangenes Fax importieren", 1000, false, 4407},
        {ipsFax, true, false, -1, "Eingegangenes Fax importieren", 1000, true, 0},
        {ipsDirWatch, false, true, -1, "Dokument aus überwachtem Verzeichnis importieren", 4001, true, 0},
        {ipsDirWatch, false, false, -1, "Dokument aus überwachtem Verzeichnis importieren", 4001, false, 4407},
        {ipsDirWatch, true, false, -1, "Dokument aus überwachtem Verzeichnis importieren", 4001, true, 0},
        {ipsImpPath, false, true, -1, "Dokument importieren", 2150, true, 0},
        {ipsInternal, false, true, -1, "Fertiggestellter Serienbrief", 2150, true, 0},
        {ipsFileContens, false, true, -1, std::nullopt, 0, std::nullopt, 0},
        {ipsZeExc, false, true, -1, std::nullopt, 0, std::nullopt, 0},
        {ipsEloOffice, false, true, -1, std::nullopt, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        TImportSourceFacts facts;
        facts.source = c.source;
        facts.adminActive = c.admin;
        facts.faxAllowsCancel = c.source == ipsFax && c.allowCancel;
        facts.dwAllowCancel = c.source != ipsDirWatch || c.allowCancel;
        facts.pdfPageCount = c.pages;
        const TImportSourceSetup setup = ImportSourceSetup(facts);
        SCOPED_TRACE(testing::Message() << "source " << c.source << " admin " << c.admin);
        EXPECT_EQ(setup.caption, c.caption);
        EXPECT_EQ(setup.helpContext, c.help);
        EXPECT_EQ(setup.discardEnabled, c.enabled);
        EXPECT_EQ(setup.cancelAllEnabled, c.source == ipsScanProfile ? std::nullopt : c.enabled);
        EXPECT_EQ(setup.cancelHelpContext, c.cancelHelp);
        EXPECT_EQ(setup.errorLogLine.isEmpty(), c.source != ipsNone);
    }
}

TEST(FormDBEditImportRules, ImportLineAndItsWidth)
{
    EXPECT_EQ(ImportFileLine(QStringLiteral("/a/b/Rechnung.pdf"), true),
              QStringLiteral("Dokumentdatei \"Rechnung.pdf\" importieren"));
    EXPECT_EQ(ImportFileLine(QStringLiteral("https://example.org/x"), false),
              QStringLiteral("Internetverknüpfung importieren"));
    EXPECT_EQ(ImportFileLine(QStringLiteral("/a/b/weg.pdf"), false), QStringLiteral("Datei importieren"));
    EXPECT_EQ(ImportFileLineWidth(200, 300, 10), 200);
    EXPECT_EQ(ImportFileLineWidth(400, 300, 10), 282);
}

// The snapshot "field=text" lines against the current texts: last line to first, only changed
// fields that may take defaults, keyed by caption (with "=" as "-") and field name.
TEST(FormDBEditImportRules, ChangedFieldListsOfApplyToAll)
{
    const QList<TImpAllField> fields{
        {QStringLiteral("project"), QStringLiteral("Projekt"), QStringLiteral(" 2025 "), true, true},
        {QStringLiteral("name"), QStringLiteral("Name=Titel"), QString(), true, false},
        {QStringLiteral("docid"), QStringLiteral("Schlüssel"), QStringLiteral("9"), false, false},
        {QStringLiteral("docno"), QStringLiteral("Nummer"), QStringLiteral("R-1"), true, false},
        {QStringLiteral("kategorie"), QStringLiteral("Kategorie"), QStringLiteral("A "), true, true},
        {QStringLiteral("contactguid"), QStringLiteral("Kontakt"), QStringLiteral("{X}"), true, false},
    };
    const auto fieldOf = [&fields](const QString& name) -> const TImpAllField* {
        for (const TImpAllField& field : fields)
            if (field.fieldName == name)
                return &field;
        return nullptr;
    };
    const QStringList snapshot{"docid=1", "name=Brief", "project=2024", "docno=R-1", "gone=x", "kategorie=A "};
    const QStringList modified = ImpAllModifiedFields(snapshot, fieldOf);
    EXPECT_EQ(modified, (QStringList{"Name-Titel (name)=<<LEER>>", "Projekt (project)=2025"}));
    EXPECT_EQ(ImpAllFieldsWithList(fields, modified),
              (QStringList{"Kategorie (kategorie)=A", "Kontakt (contactguid)={X}"}));

    EXPECT_EQ(ImpAllFieldNameOfKey(QStringLiteral("Betrag (netto) (betrag)")), QStringLiteral("betrag"));
    EXPECT_EQ(ImpAllFieldNameOfKey(QStringLiteral("Name-Titel (name)")), QStringLiteral("name"));
}

TEST(FormDBEditImportRules, CloseQueryOfFaxAndWatchedFolder)
{
    using S = TImportCloseStep;
    struct Case {
        TImpSource source;
        bool cancelEnabled;
        int result;
        S step;
    };
    const Case cases[] = {
        {ipsDirWatch, false, mrCancel, S::RefuseForbidden}, {ipsDirWatch, false, mrNo, S::RefuseForbidden},
        {ipsDirWatch, false, mrOk, S::Allow},               {ipsFax, false, mrAll, S::Allow},
        {ipsFax, true, mrNo, S::AskLaterImport},            {ipsFax, false, mrNo, S::RefuseForbidden},
        {ipsDirWatch, true, mrNo, S::Allow},                {ipsFilePaste, false, mrCancel, S::Allow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportCloseStep(c.source, c.cancelEnabled, c.result), c.step)
            << c.source << " " << c.cancelEnabled << " " << c.result;
}

}  // namespace
}  // namespace zv
