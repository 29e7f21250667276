// Units: form_opt_imp_dir, form_opt_imp_dir_rules, script_editor_hook

#include "capture/import/import_profiles.h"
#include "database/dmodul_services.h"
#include "database/module_links.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "options/form_opt_imp_dir.h"
#include "options/form_secure_user_rights.h"
#include "options/frame_opt_stack_scan.h"
#include "options/script_editor_hook.h"
#include "tests/options/options_test_support.h"
#include "tests/support/scripted_seams.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

namespace zv {
namespace {

// ---------------------------------------------------------------- rules without widgets

TEST(ImpDirRules, OkButtonByNameStackAndSource)
{
    struct Case {
        const char* name;
        bool stackComplete;
        bool standard;
        int source;
        int folders;
        const char* macro;
        bool enabled;
    };
    const Case cases[] = {
        { "[Standard]", true, true, istPathList, 0, "", true },
        { "[E-Mail]", false, true, istPathList, 0, "", false },
        { "", true, true, istCDROM, 0, "", false },
        { "   ", true, false, istCDROM, 0, "", false },
        { "Post", true, false, istCDROM, 0, "", true },
        { "Post", true, false, istRemoveable, 0, "", true },
        { "Post", true, false, istPathList, 0, "", false },
        { "Post", true, false, istPathList, 1, "", true },
        { "Post", false, false, istPathList, 1, "", false },
        { "Post", true, false, istMacroPathList, 3, " \n\t", false },
        { "Post", true, false, istMacroPathList, 0, "{Self:ExePath}", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " source " << c.source << " folders " << c.folders);
        EXPECT_EQ(ImpDirOkEnabled({ QString::fromUtf8(c.name), c.stackComplete, c.standard, c.source,
                      c.folders, QString::fromUtf8(c.macro) }),
            c.enabled);
    }
}

// What OK stores: the file operation by mode and source, the OCR preset, the switches that
// only some modes keep, a mode without a list entry kept, the "all" entries as empty values,
// the folders only for the folder kinds.
TEST(ImpDirRules, ApplyStoresByModeAndSource)
{
    struct Case {
        int modeIndex;
        TImportMode before;
        int source;
        int operation;
        const char* afterPost;
        TImportMode mode;
        TImpFileOperation stored;
        const char* storedAfterPost;
        bool grouping;
        bool ownFiles;
    };
    const Case cases[] = {
        { imManual, imManual, istCDROM, ifoMove, "", imManual, ifoCopy, "", false, false },
        { imAuto, imManual, istPathList, ifoNone, "ocr-texterkennung", imAuto, ifoMove,
            "{AddSysTask:1100,{Doc:DocID},10}", true, false },
        { imAuto, imManual, istCDROM, ifoNone, "", imAuto, ifoCopy, "", true, false },
        { imNone, imAuto, istRemoveable, ifoNone, "{X}", imNone, ifoNone, "{X}", false, false },
        { -1, imDirWatch, istPathList, ifoMove, "", imDirWatch, ifoMove, "", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode index " << c.modeIndex << " source " << c.source);
        TImportProfile profile(QStringLiteral("Post"));
        profile.SetMode(c.before);
        profile.PathList() = { QStringLiteral("/alt/") };
        TImpDirValues v = ImpDirValuesOf(profile);
        v.modeIndex = c.modeIndex;
        v.sourceKindIndex = c.source;
        v.fileOperationIndex = c.operation;
        v.macroAfterPost = QString::fromUtf8(c.afterPost);
        v.fieldsFromGrouping = true;
        v.onlyOwnerFiles = true;
        v.selectedPaths = { QStringLiteral("/neu/Scans/") };
        ApplyImpDirValues(v, profile);
        EXPECT_EQ(profile.Mode(), c.mode);
        EXPECT_EQ(profile.ImpFileMove(), c.stored);
        EXPECT_EQ(profile.MacroAfterPost(), QString::fromUtf8(c.storedAfterPost));
        EXPECT_EQ(profile.FieldsFromGrouping(), c.grouping);
        EXPECT_EQ(profile.OnlyOwnerFiles(), c.ownFiles);
        EXPECT_EQ(profile.Computer(), QString());
        EXPECT_EQ(profile.Archive(), QString());
        EXPECT_EQ(profile.PathList(),
            QStringList {
                c.source == istPathList ? QStringLiteral("/neu/Scans/") : QStringLiteral("/alt/") });
    }
}

TEST(ImpDirRules, ModeDescriptions)
{
    EXPECT_EQ(ImportModeInfoText(imManual),
        QStringLiteral(
            "Manuell oder von außen gesteuert:\nVerzeichnisdefinition für Drag&&Drop, Durchsuchen, "
            "Dokumentenscanner und anderes."));
    EXPECT_TRUE(ImportModeInfoText(imNone).endsWith(QStringLiteral("vorübergehend deaktiviert.")));
    EXPECT_EQ(ImportModeInfoText(-1), QString());
    EXPECT_EQ(ImportModeListIndex(imDirWatch), -1);
}

// States are decided by exact comparison, so a folder differing only in letter case is not
// chosen; a folder holding a chosen one does not toggle, its chosen subfolder can be cleared,
// and a chosen folder's subfolder can be chosen too.
TEST(ImpDirRules, FolderStatesCompareExactly)
{
    TSelectedPaths chosen;
    chosen.Assign(
        { QStringLiteral("/t/Scans/Eingang"), QStringLiteral("/t/Post/"), QStringLiteral("/t/Post/") });
    EXPECT_EQ(
        chosen.List(), (QStringList { QStringLiteral("/t/Post/"), QStringLiteral("/t/Scans/Eingang/") }));
    const std::pair<const char*, int> cases[] = {
        { "/t/Scans/Eingang", kFolderChosen },
        { "/t/scans/eingang", kFolderNotChosen },
        { "/t/Scans", kFolderHoldsChosen },
        { "/t/scans", kFolderNotChosen },
        { "/t/", kFolderHoldsChosen },
        { "/", kFolderHoldsChosen },
        { "/t/Po", kFolderNotChosen },
        { "/t/Post/", kFolderChosen },
    };
    for (const auto& [folder, state] : cases)
        EXPECT_EQ(chosen.State(QString::fromLatin1(folder)), state) << folder;

    EXPECT_FALSE(chosen.Toggle(QStringLiteral("/t/Scans")));
    EXPECT_TRUE(chosen.Toggle(QStringLiteral("/t/Scans/Eingang")));
    EXPECT_TRUE(chosen.Toggle(QStringLiteral("/t/Scans")));
    EXPECT_TRUE(chosen.Toggle(QStringLiteral("/t/Post/Alt")));
    EXPECT_EQ(chosen.List(),
        (QStringList {
            QStringLiteral("/t/Post/"), QStringLiteral("/t/Post/Alt/"), QStringLiteral("/t/Scans/") }));
}

// The folder macros are expanded into the folders; a macro that fails leaves the profile as it
// was, so that Cancel still discards everything.
TEST(ImpDirRules, FolderMacrosExpandFirst)
{
    TImportProfile profile(QStringLiteral("Post"));
    profile.PathList() = { QStringLiteral("/alt/") };
    TImpDirValues v = ImpDirValuesOf(profile);
    v.name = QStringLiteral("Neu");
    v.sourceKindIndex = istMacroPathList;
    v.macroLines = { QStringLiteral("{Home}/Scans"), QStringLiteral("{Leer}") };
    const TMacroLineExpander previous = InstallMacroLineExpander([](const QString& line) {
        if (line == QStringLiteral("{Kaputt}"))
            throw EZeError(QStringLiteral("Makrofehler"));
        return line == QStringLiteral("{Leer}")
            ? QString()
            : QString(line).replace(QStringLiteral("{Home}"), QStringLiteral("/home/u"));
    });
    ApplyImpDirValues(v, profile);
    EXPECT_EQ(profile.PathListMacro(), v.macroLines);
    EXPECT_EQ(profile.PathList(), QStringList { QStringLiteral("/home/u/Scans/") });

    TImportProfile untouched(QStringLiteral("Post"));
    v.macroLines = { QStringLiteral("{Kaputt}") };
    EXPECT_THROW(ApplyImpDirValues(v, untouched), EZeError);
    InstallMacroLineExpander(previous);
    EXPECT_EQ(untouched.Name(), QStringLiteral("Post"));
    EXPECT_EQ(untouched.ImportSourceType(), istPathList);
}

// ---------------------------------------------------------------- the editor

// A recording script editor, installed while it lives.
struct RecordingScriptEditor : IScriptEditor {
    RecordingScriptEditor() { previous = InstallScriptEditor(this); }
    ~RecordingScriptEditor() override { InstallScriptEditor(previous); }
    void EditHeldText(const TScriptEditorHeldText& request) override
    {
        held.push_back(request);
        if (request.onSave)
            request.onSave(savedText, request.language);
    }
    QString EditFile(QWidget*, const QString& fileName) override { return fileName; }

    IScriptEditor* previous = nullptr;
    std::vector<TScriptEditorHeldText> held;
    QString savedText;
};

class ImpDirForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.config.CommonFilesPath = run.dir.filePath(QStringLiteral("Gemeinsam")) + u'/';
        QDir().mkpath(run.config.CommonFilesPath);
        root = run.dir.filePath(QStringLiteral("Quellen"));
        for (const char* folder : { "Scans/Eingang", "Scans/Alt", "post" })
            QDir().mkpath(root + u'/' + QLatin1String(folder));
    }

    // Writes import.ini from lines (CRLF after each).
    void writeImportIni(const QStringList& lines)
    {
        QFile file(run.config.CommonFilesPath + QStringLiteral("import.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    // The editor opened and loaded on the name.
    std::unique_ptr<TFormOptImpDir> open(TImportProfiles& profiles, const QString& name)
    {
        auto form = std::make_unique<TFormOptImpDir>(nullptr, profiles, nullptr);
        form->EditName->setText(name);
        form->show();
        return form;
    }

    QString folder(const char* relative) const { return root + u'/' + QLatin1String(relative); }

    test::RunConfiguration run;
    test::ScriptedSeams ui;
    QString root;
};

// A new profile starts with the two default values; OK waits for a name and a checked folder,
// stores the folder in its letter case and adds the profile to the list, where the file finder
// sees it at once.
TEST_F(ImpDirForm, NewProfileWaitsForNameAndFolderAndJoinsTheList)
{
    TImportProfiles profiles;
    profiles.SetModified(false);
    auto form = open(profiles, QString());
    ASSERT_NE(form->ImpDirSetting(), nullptr);
    EXPECT_EQ(form->ImpDirSetting()->DefaultFields(),
        (QStringList { QStringLiteral("Name={Source:Name}"),
            QStringLiteral("Project={SearchField:*ProjectNavigator}") }));
    EXPECT_EQ(profiles.Count(), 2);
    EXPECT_FALSE(form->BtnOk->isEnabled());
    // The manual mode's description shows a single "&", also after choosing the mode again.
    EXPECT_TRUE(form->LabelImportModeInfo->text().contains(QStringLiteral("Drag&Drop,")));
    form->CoBoxImportMode->setCurrentIndex(ImportModeListIndex(imAuto));
    form->CoBoxImportMode->setCurrentIndex(ImportModeListIndex(imManual));
    EXPECT_TRUE(form->LabelImportModeInfo->text().contains(QStringLiteral("Drag&Drop,")))
        << form->LabelImportModeInfo->text().toStdString();
    form->EditName->setText(QStringLiteral("  Eingang "));
    EXPECT_FALSE(form->BtnOk->isEnabled());

    TImpDirFolderModel& model = *form->FolderModel();
    form->PageControl->setCurrentWidget(form->TabShDirectory);
    EXPECT_TRUE(form->ShellTree->isExpanded(model.index(0, 0, QModelIndex())));
    const QModelIndex scans = model.index(folder("Scans"));
    const QModelIndex inbox = model.index(folder("Scans/Eingang"));
    ASSERT_TRUE(inbox.isValid());
    EXPECT_TRUE(model.setData(inbox, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model.data(inbox, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(scans, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    EXPECT_FALSE(model.setData(scans, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(form->BtnOk->isEnabled());
    // With the folder checked, the name alone decides; blanks are no name, and OK does not
    // take them.
    for (const char* blank : { "", "   " }) {
        form->EditName->setText(QLatin1String(blank));
        EXPECT_FALSE(form->BtnOk->isEnabled()) << '"' << blank << '"';
    }
    form->BtnOkClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(profiles.Count(), 2);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabShGeneral);
    form->EditName->setText(QStringLiteral("  Eingang "));
    EXPECT_TRUE(form->BtnOk->isEnabled());

    form->BtnOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    ASSERT_EQ(profiles.Count(), 3);
    EXPECT_TRUE(profiles.Modified());
    const TImportProfile& added = profiles.Items(profiles.IndexOfName(QStringLiteral("Eingang")));
    EXPECT_EQ(added.Name(), QStringLiteral("Eingang"));
    EXPECT_EQ(added.PathList(), QStringList { folder("Scans/Eingang/") });
    QFile(folder("Scans/Eingang/brief.pdf")).open(QIODevice::WriteOnly);
    EXPECT_EQ(profiles.FindItemForFile(folder("Scans/Eingang/brief.pdf")), &added);
}

// An existing profile whose folder is changed is found for the new folder's files as soon as
// the editor closes, and the file keeps its section order when the list is written.
TEST_F(ImpDirForm, EditedProfileKeepsItsPlaceAndFolderIndexFollows)
{
    writeImportIni(
        { QStringLiteral("[A]"), QStringLiteral("Mode=1"), QStringLiteral("[Post]"), QStringLiteral("Mode=1"),
            QStringLiteral("Path_1=") + folder("post/"), QStringLiteral("[C]"), QStringLiteral("Mode=1") });
    TImportProfiles profiles;
    const QStringList before = TMemIniFile(profiles.IniFileName()).ReadSections();
    auto form = open(profiles, QStringLiteral("Post"));
    TImpDirFolderModel& model = *form->FolderModel();
    ASSERT_TRUE(model.setData(model.index(folder("post")), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_TRUE(model.setData(model.index(folder("Scans/Alt")), Qt::Checked, Qt::CheckStateRole));
    form->CoboxMacroBeforePost->setCurrentText(QStringLiteral("{Beep}"));
    form->BtnOkClick();
    ASSERT_EQ(form->result(), QDialog::Accepted);

    const int index = profiles.IndexOfName(QStringLiteral("Post"));
    QFile(folder("Scans/Alt/x.pdf")).open(QIODevice::WriteOnly);
    EXPECT_EQ(profiles.FindItemForFile(folder("Scans/Alt/x.pdf")), &profiles.Items(index));
    profiles.UpdateINI(&profiles.Items(index));
    const TMemIniFile ini(profiles.IniFileName());
    EXPECT_EQ(ini.ReadSections(), before);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Post"), QStringLiteral("MacroBeforePost"), {}),
        QStringLiteral("{Beep}"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Post"), QStringLiteral("Path_1"), {}), folder("Scans/Alt/"));
}

// A name another profile has in other letter case is refused and nothing changes; the own name
// in other case is accepted.
TEST_F(ImpDirForm, DuplicateNameInOtherCaseIsRefused)
{
    writeImportIni({ QStringLiteral("[Post]"), QStringLiteral("SourceType=1"), QStringLiteral("[Scan]"),
        QStringLiteral("SourceType=1") });
    TImportProfiles profiles;
    auto form = open(profiles, QStringLiteral("Scan"));
    form->EditName->setText(QStringLiteral("POST"));
    form->EditDialogCaption->setText(QStringLiteral("geändert"));
    ui.answer(mrOk);
    form->BtnOkClick();
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("\"POST\" ist bereits vorhanden."));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(profiles.Exists(QStringLiteral("Scan")));
    EXPECT_NE(profiles.Items(profiles.IndexOfName(QStringLiteral("Scan"))).DialogCaption(),
        QStringLiteral("geändert"));

    form->EditName->setText(QStringLiteral("SCAN"));
    form->BtnOkClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(profiles.Items(profiles.IndexOfName(QStringLiteral("scan"))).Name(), QStringLiteral("SCAN"));
}

// The built-in profiles, in any letter case: name and mode fixed, three pages hidden, OK with
// the name alone; the e-mail profile gets its caption and hides the file operation and topic.
TEST_F(ImpDirForm, BuiltInProfilesInAnyCase)
{
    TImportProfiles profiles;
    for (const char* name : { "[standard]", "[E-MAIL]" }) {
        SCOPED_TRACE(name);
        const bool eMail = QLatin1String(name) == QLatin1String("[E-MAIL]");
        auto form = open(profiles, QString::fromLatin1(name));
        EXPECT_FALSE(form->EditName->isEnabled());
        EXPECT_FALSE(form->CoBoxImportMode->isEnabled());
        for (QWidget* page : { form->TabShDirectory, form->TabShFilter, form->TabShValidity })
            EXPECT_FALSE(form->PageControl->isTabVisible(form->PageControl->indexOf(page)));
        EXPECT_TRUE(form->BtnOk->isEnabled());
        EXPECT_EQ(form->windowTitle(),
            eMail ? QStringLiteral("E-Mail Import-Einstellungen")
                  : QStringLiteral("Importprofil definieren"));
        EXPECT_EQ(form->CoboxImpFileMove->isVisible(), !eMail);
        EXPECT_EQ(form->EditHelpContext->isVisible(), !eMail);
        EXPECT_EQ(form->CoboxMacroAfterPost->isHidden(), eMail);
        EXPECT_EQ(form->EditMacroAfterPost->isHidden(), !eMail);
        if (eMail) {
            form->EditMacroAfterPost->setText(QStringLiteral("{Beep}"));
            form->BtnOkClick();
            EXPECT_EQ(profiles.Items(profiles.IndexOfName(QLatin1String(name))).MacroAfterPost(),
                QStringLiteral("{Beep}"));
        }
    }
}

// Changing the source kind with chosen folders and an empty memo offers to copy them; Yes puts
// them into the memo, and OK stores them as folder macros and the folders they give.
TEST_F(ImpDirForm, SourceKindChangeCopiesChosenFolders)
{
    writeImportIni({ QStringLiteral("[Post]"), QStringLiteral("Path_1=") + folder("post/") });
    TImportProfiles profiles;
    auto form = open(profiles, QStringLiteral("Post"));
    ui.answer(mrYes);
    form->CoboxDirectoryType->setCurrentIndex(istMacroPathList);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text,
        QStringLiteral("\"Gewählte Verzeichnisse:\" nach \"Makrovariablen für Verzeichnisse\" kopieren?"));
    EXPECT_EQ(form->MemoDirectoryMacro->toPlainText(), folder("post/"));
    form->BtnOkClick();
    const TImportProfile& post = profiles.Items(profiles.IndexOfName(QStringLiteral("Post")));
    EXPECT_EQ(post.ImportSourceType(), istMacroPathList);
    EXPECT_EQ(post.PathListMacro(), QStringList { folder("post/") });
    EXPECT_EQ(post.PathList(), QStringList { folder("post/") });
}

// The folder macro editor: disabled while no script editor is installed; held mode with the
// kind's text as title, the fixed language "ZeAPI" and the memo, a save copying back.
TEST_F(ImpDirForm, FolderMacroEditorThroughTheHook)
{
    writeImportIni({ QStringLiteral("[Post]"), QStringLiteral("SourceType=3"),
        QStringLiteral("Path_1={Self:ExePath}") });
    TImportProfiles profiles;
    EXPECT_FALSE(open(profiles, QStringLiteral("Post"))->BtnMacroEditor->isEnabled());

    RecordingScriptEditor editor;
    editor.savedText = QStringLiteral("{Self:ExePath}\n/srv/scans/");
    auto form = open(profiles, QStringLiteral("Post"));
    ASSERT_TRUE(form->BtnMacroEditor->isEnabled());
    form->BtnMacroEditorClick();
    ASSERT_EQ(editor.held.size(), 1u);
    const TScriptEditorHeldText& held = editor.held[0];
    EXPECT_EQ(held.owner, form.get());
    EXPECT_EQ(held.title, QStringLiteral("Makrovariablen für Verzeichnisse"));
    EXPECT_EQ(held.language, QStringLiteral("ZeAPI"));
    EXPECT_FALSE(held.languageChangeable);
    EXPECT_EQ(held.text, QStringLiteral("{Self:ExePath}"));
    EXPECT_EQ(form->MemoDirectoryMacro->toPlainText(), editor.savedText);
}

// A profile in the directory watch mode shows no mode entry and keeps its mode on OK.
TEST_F(ImpDirForm, DirectoryWatchModeIsKept)
{
    writeImportIni({ QStringLiteral("[Watch]"), QStringLiteral("Mode=3"), QStringLiteral("SourceType=1") });
    TImportProfiles profiles;
    auto form = open(profiles, QStringLiteral("Watch"));
    EXPECT_EQ(form->CoBoxImportMode->currentIndex(), -1);
    EXPECT_EQ(form->LabelImportModeInfo->text(), QString());
    form->BtnOkClick();
    EXPECT_EQ(profiles.Items(profiles.IndexOfName(QStringLiteral("Watch"))).Mode(), imDirWatch);
}

// The users come from the shared visibility dialog as display text and are stored as the token;
// closing the editor frees the shared dialog.
TEST_F(ImpDirForm, UsersThroughTheVisibilityDialog)
{
    writeImportIni(
        { QStringLiteral("[Post]"), QStringLiteral("SourceType=1"), QStringLiteral("Users=(zeAdmin)") });
    TImportProfiles profiles;
    auto form = open(profiles, QStringLiteral("Post"));
    EXPECT_EQ(form->EditImpUsers->text(), QStringLiteral("nur für ZE-Administrator"));
    QString title;
    bool aboveEditor = false;
    QTimer::singleShot(0, [&title, &aboveEditor, &form] {
        TFormSecureUserRights* dialog = FormSecureUserRights();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        aboveEditor = dialog->windowHandle()->transientParent() == form->windowHandle();
        dialog->RBNobody->setChecked(true);
        dialog->BtnOk->click();
    });
    form->EditImpUsersPropertiesButtonClick();
    EXPECT_TRUE(aboveEditor);
    EXPECT_TRUE(title.contains(QStringLiteral("Importprofil \"Post\""))) << title.toStdString();
    EXPECT_EQ(form->EditImpUsers->text(), QStringLiteral("für niemanden"));
    form->BtnOkClick();
    EXPECT_EQ(
        profiles.Items(profiles.IndexOfName(QStringLiteral("Post"))).Users(), QStringLiteral("(Nobody)"));
    form.reset();
    EXPECT_EQ(FormSecureUserRights(), nullptr);
}

// With single-click expanding on, a click on a folder's check mark only toggles it and a click
// on its name expands it; a folder made while the editor is open shows when the page is shown
// again.
TEST_F(ImpDirForm, FolderTreeClicksAndLaterFolders)
{
    run.config.TreeAutoExpand = true;
    TImportProfiles profiles;
    auto form = open(profiles, QStringLiteral("Neu"));
    form->resize(600, 800);
    form->PageControl->setCurrentWidget(form->TabShDirectory);
    QTreeView* tree = form->ShellTree;
    const auto index = [&form](const QString& path) { return form->FolderModel()->index(path); };
    tree->scrollTo(index(folder("Scans")));
    QCoreApplication::processEvents();
    const QModelIndex scans = index(folder("Scans"));
    ASSERT_TRUE(scans.isValid());
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualRect(scans);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_EQ(form->FolderModel()->data(scans, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(tree->isExpanded(scans));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(check.right() + 30, check.center().y()));
    EXPECT_TRUE(tree->isExpanded(scans));

    form->PageControl->setCurrentWidget(form->TabShGeneral);
    QDir().mkpath(folder("spaeter"));
    form->PageControl->setCurrentWidget(form->TabShDirectory);
    const QModelIndex parent = index(root);
    form->FolderModel()->fetchMore(parent);
    QTest::qWait(200);
    QStringList names;
    for (int row = 0; row < form->FolderModel()->rowCount(parent); ++row)
        names << form->FolderModel()->index(row, 0, parent).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("spaeter"))) << names.join(u',').toStdString();
    EXPECT_EQ(form->FolderModel()->data(index(folder("Scans")), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// The help-topic menu puts a number into the field, or the full name of a chosen file.
TEST_F(ImpDirForm, HelpTopicFromMenuOrFile)
{
    TImportProfiles profiles;
    auto form = open(profiles, QStringLiteral("Neu"));
    form->PopupMenuHelpContextClick(2);
    EXPECT_EQ(form->EditHelpContext->text(), QStringLiteral("2150"));
    std::vector<TOpenFileDialogRequest> requests;
    const QString chosen = folder("post/hilfe.html");
    const OpenFileDialogHandler previous
        = InstallOpenFileDialogHandler([&](const TOpenFileDialogRequest& request) {
              requests.push_back(request);
              return TFileDialogAnswer(chosen);
          });
    form->PopupMenuHelpContextClick(4);
    InstallOpenFileDialogHandler(previous);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Hilfe wählen"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(form->EditHelpContext->text(), chosen);
}

} // namespace
} // namespace zv
