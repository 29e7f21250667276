#include <gtest/gtest.h>

#include <functional>

#include "foundation/confirmations.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using B = TMsgDlgBtn;
using T = TMsgDlgType;

// Shows the admin text as footer while alive.
class AdminFooter {
public:
    AdminFooter() { m_prev = InstallErrorFooterProvider([] { return QStringLiteral("Bitte den Admin fragen."); }); }
    ~AdminFooter() { InstallErrorFooterProvider(std::move(m_prev)); }

private:
    ErrorFooterProvider m_prev;
};

const QString kFooter = QStringLiteral("Bitte den Admin fragen.");

struct Case {
    const char* name;
    std::function<int()> call;
    const char* title;
    const char* text;
    T type;
    TMsgDlgButtons buttons;
    B defaultButton;
    int helpContext;
    bool footer;
    // The answer given and the result expected of it.
    int answer;
    int result;
};

TEST(ConfirmationsTest, EachAsksWithItsTextsButtonsDefaultHelpAndResult)
{
    AdminFooter footer;
    const Case cases[] = {
        {"ConfirmCancel", [] { return ConfirmCancel(); }, "", "Möchten Sie wirklich abbrechen?",
         T::mtConfirmation, {B::mbYes, B::mbNo}, B::mbYes, 0, false, mrCancel, mrNo},
        {"ConfirmDiscardChanges", [] { return ConfirmDiscardChanges(); }, "", "Änderungen verwerfen?",
         T::mtConfirmation, {B::mbYes, B::mbNo}, B::mbYes, 0, false, mrYes, mrYes},
        {"ConfirmImportQueue", [] { return ConfirmImportQueue(nullptr); }, "Importieren",
         "Die Import-Warteliste beinhaltet noch Dokumente. Möchten Sie die Dokumente jetzt importieren?",
         T::mtWarning, {B::mbYes, B::mbNo, B::mbCancel, B::mbHelp}, B::mbYes, 4002, false, mrCancel, mrCancel},
        {"ConfirmCopy", [] { return ConfirmCopy(QStringLiteral("Brief.docx")); }, "Kopieren?",
         "Kopie von \"Brief.docx\" erstellen?", T::mtConfirmation, {B::mbYes, B::mbNo}, B::mbYes, 0, false,
         mrCancel, mrNo},
        {"ConfirmCreateFolder", [] { return int(ConfirmCreateFolder(QStringLiteral("/tmp/neu"))); }, "",
         "Das Verzeichnis \"/tmp/neu\" existiert nicht. Soll es erstellt werden?", T::mtConfirmation,
         {B::mbYes, B::mbNo}, B::mbYes, 0, false, mrYes, 1},
        {"ConfirmOverwrite", [] { return ConfirmOverwrite(QStringLiteral("a.pdf")); }, "Überschreiben?",
         "Soll die Datei \"a.pdf\" überschrieben werden?", T::mtConfirmation, {B::mbYes, B::mbNo}, B::mbNo, 0,
         false, mrCancel, mrNo},
        {"ConfirmOpenManyDocuments", [] { return ConfirmOpenManyDocuments(25); }, "Fortfahren?",
         "Das gleichzeitige Öffnen von 25 Dokumenten kann eventuell eine lange Zeit dauern und verursachen, dass "
         "der Computer langsam reagiert.\r\nMöchten Sie fortfahren?",
         T::mtWarning, {B::mbYes, B::mbNo, B::mbHelp}, B::mbNo, 90008, false, mrYes, mrYes},
        {"AskAdminLogin", [] { return int(AskAdminLogin()); }, "",
         "Administrator-Rechte erforderlich.\r\nMöchten Sie sich als Administrator anmelden?", T::mtCustom,
         {B::mbYes, B::mbNo}, B::mbYes, 0, true, mrNo, 0},
        {"ShowFtiUpdateBusy", [] { return ShowFtiUpdateBusy(nullptr, false); }, "Beschäftigt",
         "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.", T::mtInformation, {B::mbOK, B::mbHelp},
         B::mbOK, 4509, false, mrCancel, mrOk},
        {"ShowFtiUpdateBusy+ignore", [] { return ShowFtiUpdateBusy(nullptr, true); }, "Beschäftigt",
         "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.", T::mtInformation,
         {B::mbOK, B::mbIgnore, B::mbHelp}, B::mbOK, 4509, false, mrIgnore, mrIgnore},
        {"ShowKeyValueNotFound", [] { return ShowKeyValueNotFound(QStringLiteral("Kunde")); }, "",
         "Der Schlüsselwert für \"Kunde\" konnte nicht ermittelt werden.", T::mtError,
         {B::mbCancel, B::mbRetry, B::mbHelp}, B::mbRetry, 90011, false, mrCancel, mrCancel},
        {"ShowFileNotFound", [] { ShowFileNotFound(QStringLiteral("x.tif")); return 0; }, "",
         "Die Datei \"x.tif\" wurde nicht gefunden.", T::mtError, {B::mbOK}, B::mbOK, 0, false, mrOk, 0},
        {"ShowCopyMoveFailed", [] { return ShowCopyMoveFailed(QStringLiteral("x.tif")); }, "",
         "\"x.tif\" konnte nicht kopiert/verschoben werden. Schließen Sie bitte die Datei, falls sie noch geöffnet "
         "ist.",
         T::mtWarning, {B::mbOK, B::mbCancel}, B::mbOK, 0, false, mrCancel, mrCancel},
        {"ShowLockedByAdmin", [] { ShowLockedByAdmin(QStringLiteral("&Löschen..."), 16123); return 0; },
         "Gesperrt", "\"Löschen\" wurde vom Administrator <a href=\"helpcontext:16123\">gesperrt</a>.",
         T::mtCustom, {B::mbOK, B::mbHelp}, B::mbOK, 16100, true, mrOk, 0},
        {"ShowLockedByAdmin-unnamed", [] { ShowLockedByAdmin({}, 7); return 0; }, "Gesperrt",
         "Diese Funktion wurde vom Administrator <a href=\"helpcontext:7\">gesperrt</a>.", T::mtCustom,
         {B::mbOK, B::mbHelp}, B::mbOK, 16100, true, mrOk, 0},
        {"ShowNotAllowedInArchiveView", [] { ShowNotAllowedInArchiveView(QStringLiteral("Verschieben")); return 0; },
         "Gesperrt", "Verschieben\r\nDiese Funktion ist in der Ansicht \"Archivierte Dokumente\" nicht erlaubt.",
         T::mtCustom, {B::mbOK, B::mbHelp}, B::mbOK, 2502, true, mrOk, 0},
        {"ShowMacroFunctionLocked", [] { ShowMacroFunctionLocked(QStringLiteral("Export")); return 0; }, "Gesperrt",
         "Die Makro-Funktion \"Export\" ist <a href=\"helpcontext:1971\">gesperrt</a>.", T::mtCustom,
         {B::mbOK, B::mbHelp}, B::mbOK, 1971, true, mrOk, 0},
        {"ShowNotIn64Bit", [] { ShowNotIn64Bit(nullptr); return 0; }, "Nicht verfügbar",
         "Funktion ist in der 64 Bit-Version nicht verfügbar.", T::mtInformation, {B::mbOK, B::mbHelp}, B::mbOK, 64,
         false, mrOk, 0},
        {"ShowNoEditPermission", [] { ShowNoEditPermission(); return 0; }, "",
         "Sie haben keine Berechtigung, dieses Dokument zu bearbeiten.", T::mtCustom, {B::mbOK, B::mbHelp}, B::mbOK,
         16901, true, mrOk, 0},
        {"ShowRenameLocked", [] { ShowRenameLocked(); return 0; }, "",
         "Das Umbenennen von Dokumentdateien ist gesperrt.", T::mtCustom, {B::mbOK, B::mbHelp}, B::mbOK, 1995, true,
         mrOk, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedSeams ui;
        ui.answer(c.answer);
        EXPECT_EQ(c.call(), c.result);
        ASSERT_EQ(ui.dialogs().size(), 1u);
        const TaskDialogRequest& r = ui.dialogs()[0];
        EXPECT_EQ(r.title, QString::fromUtf8(c.title));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
        EXPECT_EQ(r.helpContext, c.helpContext);
        EXPECT_EQ(r.footerText, c.footer ? kFooter : QString());
        EXPECT_TRUE(r.customCaptions.isEmpty());
    }
}

TEST(ConfirmationsTest, SaveAndDeleteCaptionTheirOwnButtons)
{
    test::ScriptedSeams ui;
    ui.answer(mrNo);
    EXPECT_EQ(ConfirmSaveChanges(QStringLiteral("Feld Betreff")), mrNo);
    const TaskDialogRequest& save = ui.dialogs().at(0);
    EXPECT_EQ(save.title, QStringLiteral("Speichern?"));
    EXPECT_EQ(save.expandedText, QStringLiteral("Feld Betreff"));
    EXPECT_EQ(save.buttons, (TMsgDlgButtons{B::mbYes, B::mbNo, B::mbCancel}));
    EXPECT_EQ(save.customCaptions,
              (QStringList{QStringLiteral("&Speichern"), QStringLiteral("&Nicht speichern"), QStringLiteral("Abbrechen")}));

    const QString fifty(50, u'x');
    ui.answer(mrYes);
    ui.answer(mrNo);
    EXPECT_TRUE(ConfirmDelete(nullptr, fifty, T::mtWarning, 0, false));
    EXPECT_FALSE(ConfirmDelete(nullptr, fifty + u'y', T::mtConfirmation, 4711, true));
    const TaskDialogRequest& shortText = ui.dialogs().at(1);
    EXPECT_TRUE(shortText.title.isEmpty());
    EXPECT_EQ(shortText.buttons, (TMsgDlgButtons{B::mbYes, B::mbNo}));
    EXPECT_EQ(shortText.defaultButton, B::mbNo);
    EXPECT_EQ(shortText.type, T::mtWarning);
    const TaskDialogRequest& longText = ui.dialogs().at(2);
    EXPECT_EQ(longText.title, QStringLiteral("Löschen?"));
    EXPECT_EQ(longText.buttons, (TMsgDlgButtons{B::mbYes, B::mbNo, B::mbHelp}));
    EXPECT_EQ(longText.defaultButton, B::mbYes);
    EXPECT_EQ(longText.helpContext, 4711);
    EXPECT_EQ(longText.customCaptions,
              (QStringList{QStringLiteral("&Löschen"), QStringLiteral("&Nicht löschen"), QStringLiteral("&Hilfe")}));
}

TEST(ConfirmationsTest, UnregisteredFileTypeShowsTheExtensionForAutomaticNames)
{
    test::ScriptedSeams ui;
    ui.answer(mrCancel);
    ui.answer(mrYes);
    EXPECT_EQ(ConfirmUnregisteredFileType(QStringLiteral("Angebot.odt"), QStringLiteral("Brief")), mrNo);
    EXPECT_EQ(ConfirmUnregisteredFileType(QStringLiteral("[automatisch].pdf"), QStringLiteral("Rechnung")), mrYes);
    EXPECT_EQ(ui.dialogs().at(0).text,
              QStringLiteral("\".odt\"-Dateien sind für den Dokumenttyp \"Brief\" nicht registriert.\r\n"
                             "Möchten Sie das Dokument \"Angebot.odt\" trotzdem mit \"Brief\" verwalten?"));
    EXPECT_EQ(ui.dialogs().at(1).text,
              QStringLiteral("\".pdf\"-Dateien sind für den Dokumenttyp \"Rechnung\" nicht registriert.\r\n"
                             "Möchten Sie das Dokument \".pdf\" trotzdem mit \"Rechnung\" verwalten?"));
    EXPECT_EQ(ui.dialogs().at(0).defaultButton, B::mbNo);
    EXPECT_EQ(ui.dialogs().at(0).helpContext, 80002);
}

TEST(ConfirmationsTest, DocumentsNotChangedDependsOnWhatWasSkipped)
{
    AdminFooter footer;
    struct DocCase {
        int withoutRights;
        int other;
        const char* text;
        T type;
        TMsgDlgButtons buttons;
        int help;
    };
    const DocCase cases[] = {
        {0, 2, "2 von 9 Dokumente wurde(n) nicht geändert.", T::mtWarning, {B::mbOK}, 0},
        {3, 0, "3 von 9 Dokumente wurde(n) nicht geändert, weil Ihnen die erforderlichen Berechtigungen fehlen.",
         T::mtCustom, {B::mbOK, B::mbHelp}, 16901},
        {3, 2,
         "3 von 9 Dokumente wurde(n) nicht geändert, weil Ihnen die erforderlichen Berechtigungen fehlen.\r\n"
         "2 von 9 Dokumente wurde(n) nicht geändert.",
         T::mtCustom, {B::mbOK, B::mbHelp}, 16901},
    };
    for (const DocCase& c : cases) {
        test::ScriptedSeams ui;
        ui.answer(mrOk);
        ShowDocumentsNotChanged(9, c.withoutRights, c.other, QStringLiteral("Liste"));
        const TaskDialogRequest& r = ui.dialogs().at(0);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.helpContext, c.help);
        EXPECT_EQ(r.expandedText, QStringLiteral("Liste"));
        EXPECT_EQ(r.expandButtonCaption, QStringLiteral("Fehler"));
        EXPECT_EQ(r.footerText, kFooter);
    }
}

}  // namespace
}  // namespace zv
