// Units: task_message_dlg (layout, texts, links, show again), form_task_message_dlg (window).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "foundation/addresses.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/form_task_message_dlg.h"
#include "foundation/task_message_dlg.h"
#include "foundation/settings/ze_registry.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using B = TMsgDlgBtn;

TaskDialogRequest request(TMsgDlgButtons buttons, TMsgDlgBtn defaultButton = B::mbOK)
{
    TaskDialogRequest r;
    r.text = QStringLiteral("Text");
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return r;
}

// Records help topics and desktop openings instead of showing them.
class LinkRecorder {
public:
    LinkRecorder()
    {
        m_prevHelp = InstallHelpContextOpener([this](int topic) {
            topics.push_back(topic);
            return true;
        });
        m_prevUrl = InstallDesktopUrlOpener([this](const QUrl& url) {
            urls << url.toString();
            return true;
        });
    }
    ~LinkRecorder()
    {
        InstallHelpContextOpener(std::move(m_prevHelp));
        InstallDesktopUrlOpener(std::move(m_prevUrl));
    }
    std::vector<int> topics;
    QStringList urls;

private:
    HelpContextOpener m_prevHelp;
    DesktopUrlOpener m_prevUrl;
};

// ---------------------------------------------------------------- layout

TEST(TaskDlgLayoutTest, EscapeClosesOnlyWithCancelOrOkAlone)
{
    struct Case {
        TMsgDlgButtons buttons;
        bool allowCancel;
    };
    const Case cases[] = {
        {{B::mbYes, B::mbNo}, false},
        {{B::mbOK}, true},
        {{B::mbOK, B::mbHelp}, true},
        {{B::mbOK, B::mbCancel}, true},
        {{B::mbYes, B::mbNo, B::mbCancel}, true},
        {{B::mbOK, B::mbIgnore, B::mbHelp}, false},
        {{B::mbAbort, B::mbRetry, B::mbIgnore}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.bits());
        EXPECT_EQ(BuildTaskDlgLayout(request(c.buttons), true).allowCancel, c.allowCancel);
    }
    // Without an owner the Help button goes, so OK with Ignore and Help still cannot cancel, while
    // OK and Help becomes OK alone.
    EXPECT_TRUE(BuildTaskDlgLayout(request({B::mbOK, B::mbHelp}), false).allowCancel);
}

TEST(TaskDlgLayoutTest, ButtonsFollowTheEnumerationWithCustomCaptionsDefaultsAndResults)
{
    TaskDialogRequest r = request({B::mbHelp, B::mbCancel, B::mbNo, B::mbYes}, B::mbNo);
    r.customCaptions = {QStringLiteral("&Speichern"), QStringLiteral("&Nicht speichern")};
    const TaskDlgLayout layout = BuildTaskDlgLayout(r, true);
    ASSERT_EQ(layout.buttons.size(), 4u);
    const QStringList captions{QStringLiteral("&Speichern"), QStringLiteral("&Nicht speichern"),
                               QStringLiteral("Abbrechen"), QStringLiteral("&Hilfe")};
    const int results[] = {mrYes, mrNo, mrCancel, mrHelp};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.buttons[i].caption, captions[i]);
        EXPECT_EQ(layout.buttons[i].modalResult, results[i]);
        EXPECT_EQ(layout.buttons[i].isDefault, i == 1);
    }

    r.customCaptions = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                        QStringLiteral("überzählig")};
    r.defaultButton = B::mbAll;  // not in the set
    const TaskDlgLayout noOwner = BuildTaskDlgLayout(r, false);
    ASSERT_EQ(noOwner.buttons.size(), 3u);  // Help left out without an owner
    EXPECT_EQ(noOwner.buttons[2].caption, QStringLiteral("c"));
    for (const TaskDlgButton& button : noOwner.buttons)
        EXPECT_FALSE(button.isDefault);
}

TEST(TaskDlgLayoutTest, TextsTypesAndLinks)
{
    TaskDialogRequest r = request({B::mbOK});
    r.title = QStringLiteral("A && B <a href=\"x\">");
    r.text = QStringLiteral("Tom && Jerry");
    r.footerText = QStringLiteral("Siehe <A HREF=\"helpcontext:5\">Hilfe</a>");
    TaskDlgLayout layout = BuildTaskDlgLayout(r, true);
    EXPECT_EQ(layout.title, QStringLiteral("A & B <a href=\"x\">"));
    EXPECT_EQ(layout.text, QStringLiteral("Tom & Jerry"));
    EXPECT_TRUE(layout.hyperlinks);
    EXPECT_EQ(layout.expandButtonCaption, QStringLiteral("Einblenden"));

    r.footerText.clear();
    r.expandButtonCaption = QStringLiteral("Fehler");
    layout = BuildTaskDlgLayout(r, true);
    EXPECT_FALSE(layout.hyperlinks);  // a link in the title alone does not count
    EXPECT_EQ(layout.expandButtonCaption, QStringLiteral("Fehler"));

    struct TypeCase {
        TMsgDlgType type;
        const char* caption;
        TTaskDlgIcon icon;
    };
    const TypeCase types[] = {
        {TMsgDlgType::mtWarning, "Warnung", TTaskDlgIcon::Warning},
        {TMsgDlgType::mtError, "Fehler", TTaskDlgIcon::Error},
        {TMsgDlgType::mtInformation, "Informationen", TTaskDlgIcon::Information},
        {TMsgDlgType::mtConfirmation, "Bestätigen", TTaskDlgIcon::Question},
        {TMsgDlgType::mtCustom, "Warnung", TTaskDlgIcon::Shield},
    };
    for (const TypeCase& c : types) {
        r.type = c.type;
        layout = BuildTaskDlgLayout(r, true);
        EXPECT_EQ(layout.windowCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(layout.icon, c.icon);
    }
}

// ---------------------------------------------------------------- text and links

TEST(MessageTextTest, OnlyLinksAreMarkupAndTheRestIsShownAsItStands)
{
    struct Case {
        const char* text;
        bool hyperlinks;
        const char* html;
    };
    const Case cases[] = {
        {"<b>fett</b> & mehr", false, "&lt;b&gt;fett&lt;/b&gt; &amp; mehr"},
        {"Zeile 1\r\nZeile 2\nZeile 3", false, "Zeile 1<br>Zeile 2<br>Zeile 3"},
        {"Ist <a href=\"helpcontext:1971\">gesperrt</a>.", true,
         "Ist <a href=\"helpcontext:1971\">gesperrt</a>."},
        {"Ist <a href=\"helpcontext:1971\">gesperrt</a>.", false,
         "Ist &lt;a href=&quot;helpcontext:1971&quot;&gt;gesperrt&lt;/a&gt;."},
        {"<A HREF='https://x.example/?a=1&b=2'><img src=y></A> <i>", true,
         "<a href=\"https://x.example/?a=1&amp;b=2\">&lt;img src=y&gt;</a> &lt;i&gt;"},
        {"<a href=\"x\" onclick=\"evil()\">k</a>", true, "<a href=\"x\">k</a>"},
        {"<a href=\"a\"b\">k</a>", true, "<a href=\"a\">k</a>"},
        {"offen <a href=\"x\"", true, "offen &lt;a href=&quot;x&quot;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageTextToHtml(QString::fromUtf8(c.text), c.hyperlinks), QString::fromUtf8(c.html));
    }
}

TEST(MessageTextTest, RemoveLinkTagsKeepsTheVisibleWords)
{
    struct Case {
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {"Ist <a href=\"helpcontext:16100\">gesperrt</a>.", "Ist gesperrt."},
        {"Ohne Verweis </a> bleibt", "Ohne Verweis </a> bleibt"},
        {"<A HREF=\"a\">eins</A> und <a href='b'>zwei</a>", "eins und zwei"},
        {"Rest <a href=\"kaputt", "Rest "},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        RemoveLinkTags(text);
        EXPECT_EQ(text, QString::fromUtf8(c.plain));
    }
}

TEST(DialogLinkTest, HelpLinksOpenTheirTopicAndOtherTargetsGoThroughTheAddressRules)
{
    test::ScriptedSeams ui;
    LinkRecorder links;
    ActivateDialogLink(QStringLiteral("helpcontext:263"));
    ActivateDialogLink(QStringLiteral("helpcontext:zwei"));
    ActivateDialogLink(QStringLiteral("https://example.org/seite"));
    ActivateDialogLink(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(links.topics, (std::vector<int>{263, 10}));
    EXPECT_EQ(links.urls, QStringList{QStringLiteral("https://example.org/seite")});
    EXPECT_FALSE(ui.errorLogLines().filter(QStringLiteral("javascript:alert(1)")).isEmpty());
}

// ---------------------------------------------------------------- switchable messages

TEST(ShowAgainTest, DefaultButtonFollowsTheDefaultResult)
{
    const std::pair<int, TMsgDlgBtn> cases[] = {{mrOk, B::mbOK},        {mrCancel, B::mbCancel}, {mrAbort, B::mbAbort},
                                                {mrRetry, B::mbRetry},  {mrIgnore, B::mbIgnore}, {mrYes, B::mbYes},
                                                {mrNo, B::mbNo},        {mrClose, B::mbClose},   {mrAll, B::mbAll},
                                                {mrNoToAll, B::mbNoToAll}, {mrYesToAll, B::mbYesToAll},
                                                {mrHelp, B::mbOK},      {99, B::mbOK}};
    for (const auto& [result, button] : cases)
        EXPECT_EQ(DefaultButtonOfResult(result), button) << result;
}

TEST(ShowAgainTest, SwitchedOffUntilRestartGivesTheDefaultResultWithoutADialog)
{
    test::ScriptedSeams ui;
    const QString name = QStringLiteral("TTest.RunOnly-%1").arg(QDateTime::currentMSecsSinceEpoch());
    ui.answer(mrNo);
    ui.answer(mrNo, true);
    EXPECT_EQ(MessageDlgShowAgain(nullptr, name, QStringLiteral("T"), QStringLiteral("Text"), {},
                                  TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}, mrYes, 0, false),
              mrNo);
    EXPECT_TRUE(ShouldShowMessageDlg(name, false));  // box not ticked: still shown
    EXPECT_EQ(MessageDlgShowAgain(nullptr, name, QStringLiteral("T"), QStringLiteral("Text"), {},
                                  TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}, mrYes, 0, false),
              mrNo);
    ASSERT_EQ(ui.dialogs().size(), 2u);
    EXPECT_EQ(ui.dialogs()[0].verificationText, QStringLiteral("Meldung bis zum Neustart nicht mehr &zeigen."));
    EXPECT_EQ(ui.dialogs()[0].defaultButton, B::mbYes);

    EXPECT_FALSE(ShouldShowMessageDlg(name.toUpper(), false));
    EXPECT_EQ(MessageDlgShowAgain(nullptr, name, QStringLiteral("T"), QStringLiteral("Text"), {},
                                  TMsgDlgType::mtConfirmation, {B::mbYes, B::mbNo}, mrYes, 0, false),
              mrYes);
    EXPECT_EQ(ui.dialogs().size(), 2u);
    EXPECT_TRUE(ShouldShowMessageDlg(name, true));  // the run list does not touch stored choices
}

// A terminal server keeps the user's registry keys in the user's Terminalserver.ini; the key
// follows the registry root that local.ini may set.
class PersistentShowAgainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.CommonFilesPath = m_dir.path() + QStringLiteral("/Gemeinsame Dateien/");
        m_config.FUserSettingsPath = m_config.CommonFilesPath + QStringLiteral("User/anna/");
        QDir().mkpath(m_config.FUserSettingsPath);
        m_config.TerminalServerMode = true;
        m_prevConfig = SetConfiguration(&m_config);
        m_prevRoot = RegistryRoot;
        SetRegistryRoot(QStringLiteral("SOFTWARE\\Test\\Zevara\\"));
        m_iniFile = m_config.FUserSettingsPath + QStringLiteral("Terminalserver.ini");
    }
    void TearDown() override
    {
        SetRegistryRoot(m_prevRoot);
        SetConfiguration(m_prevConfig);
    }

    QTemporaryDir m_dir;
    TConfiguration m_config;
    TConfiguration* m_prevConfig = nullptr;
    QString m_prevRoot;
    QString m_iniFile;
};

TEST_F(PersistentShowAgainTest, ATickedBoxIsStoredAsFalseUnderTheDialogName)
{
    test::ScriptedSeams ui;
    ui.answer(mrCancel, true);
    EXPECT_EQ(MessageDlgShowAgain(nullptr, QStringLiteral("JBig2ImportWarning"), {}, QStringLiteral("Text"), {},
                                  TMsgDlgType::mtWarning, {B::mbOK, B::mbCancel}, mrOk, 0, true),
              mrCancel);
    EXPECT_EQ(ui.dialogs().at(0).verificationText, QStringLiteral("Diese Meldung nicht erneut &zeigen."));

    // A later run reads the stored choice from the file.
    TZeRegistry registry(HKEY_CURRENT_USER, false, m_iniFile);
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Test\\Zevara\\ShowMessageDlgs")));
    EXPECT_FALSE(registry.ReadBool(QStringLiteral("JBig2ImportWarning"), true));
    QFile ini(m_iniFile);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString iniText = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(iniText.contains(QStringLiteral("[HKCU\\SOFTWARE\\Test\\Zevara\\ShowMessageDlgs]"))) << iniText.toStdString();
    EXPECT_TRUE(iniText.contains(QStringLiteral("JBig2ImportWarning=0"))) << iniText.toStdString();
    EXPECT_FALSE(ShouldShowMessageDlg(QStringLiteral("JBig2ImportWarning"), true));
    EXPECT_TRUE(ShouldShowMessageDlg(QStringLiteral("JBig2ImportWarning"), false));
    EXPECT_EQ(MessageDlgShowAgain(nullptr, QStringLiteral("JBig2ImportWarning"), {}, QStringLiteral("Text"), {},
                                  TMsgDlgType::mtWarning, {B::mbOK, B::mbCancel}, mrOk, 0, true),
              mrOk);
    EXPECT_EQ(ui.dialogs().size(), 1u);
}

TEST_F(PersistentShowAgainTest, AMissingOrTrueValueShowsTheMessage)
{
    {
        TZeRegistry registry(HKEY_CURRENT_USER, true, m_iniFile);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("SOFTWARE\\Test\\Zevara\\ShowMessageDlgs"), true));
        registry.WriteBool(QStringLiteral("Shown"), true);
    }
    EXPECT_TRUE(ShouldShowMessageDlg(QStringLiteral("Shown"), true));
    EXPECT_TRUE(ShouldShowMessageDlg(QStringLiteral("Missing"), true));
}

// ---------------------------------------------------------------- the dialog window

TEST(TaskMessageDlgWidgetTest, EscapeAndCloseBoxFollowTheButtonSet)
{
    QWidget owner;
    TaskDialogRequest r = request({B::mbYes, B::mbNo}, B::mbYes);
    r.owner = &owner;
    auto yesNo = CreateTaskMessageDlg(r);
    yesNo->show();
    QTest::keyClick(yesNo.get(), Qt::Key_Escape);
    EXPECT_TRUE(yesNo->isVisible());
    yesNo->close();
    EXPECT_TRUE(yesNo->isVisible());
    EXPECT_EQ(yesNo->result(), mrNone);

    for (TMsgDlgButtons buttons : {TMsgDlgButtons{B::mbOK}, TMsgDlgButtons{B::mbOK, B::mbHelp}}) {
        r.buttons = buttons;
        auto ok = CreateTaskMessageDlg(r);
        ok->show();
        QTest::keyClick(ok.get(), Qt::Key_Escape);
        EXPECT_FALSE(ok->isVisible());
        EXPECT_EQ(ok->result(), mrCancel);
    }
}

TEST(TaskMessageDlgWidgetTest, DefaultButtonAnswersEnterAndHelpKeepsTheDialogOpen)
{
    LinkRecorder links;
    QWidget owner;
    TaskDialogRequest r = request({B::mbYes, B::mbNo, B::mbHelp}, B::mbNo);
    r.owner = &owner;
    r.helpContext = 263;
    auto dlg = CreateTaskMessageDlg(r);
    ASSERT_EQ(dlg->Buttons().size(), 3u);
    EXPECT_TRUE(dlg->Button(B::mbNo)->isDefault());
    EXPECT_FALSE(dlg->Button(B::mbYes)->isDefault());
    dlg->show();

    dlg->Button(B::mbHelp)->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(links.topics, std::vector<int>{263});

    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), mrNo);

    r.defaultButton = B::mbOK;  // not in the set: nothing is default
    auto none = CreateTaskMessageDlg(r);
    for (QPushButton* button : none->Buttons())
        EXPECT_FALSE(button->isDefault());
}

TEST(TaskMessageDlgWidgetTest, WithoutOwnerOrActiveWindowHelpIsLeftOut)
{
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    auto dlg = CreateTaskMessageDlg(request({B::mbOK, B::mbHelp}));
    EXPECT_EQ(dlg->Buttons().size(), 1u);
    EXPECT_EQ(dlg->Button(B::mbHelp), nullptr);
}

TEST(TaskMessageDlgWidgetTest, ShowsTextLiterallyExpandsDetailsAndFollowsLinks)
{
    LinkRecorder links;
    QWidget owner;
    TaskDialogRequest r = request({B::mbOK});
    r.owner = &owner;
    r.text = QStringLiteral("<b>A && B</b> <a href=\"helpcontext:abc\">Hilfe</a>");
    r.expandedText = QStringLiteral("Einzelheiten");
    auto dlg = CreateTaskMessageDlg(r);
    auto* text = dlg->findChild<QLabel*>(QStringLiteral("LabelText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt; <a href=\"helpcontext:abc\">Hilfe</a>"));
    emit text->linkActivated(QStringLiteral("helpcontext:abc"));
    EXPECT_EQ(links.topics, std::vector<int>{10});

    dlg->show();
    ASSERT_NE(dlg->ExpandButton(), nullptr);
    EXPECT_EQ(dlg->ExpandButton()->text(), QStringLiteral("Einblenden"));
    EXPECT_FALSE(dlg->ExpandedLabel()->isVisible());
    dlg->ExpandButton()->click();
    EXPECT_TRUE(dlg->ExpandedLabel()->isVisible());
}

TEST(TaskMessageDlgWidgetTest, ModalRunReturnsTheButtonAndTheVerificationBox)
{
    QWidget owner;
    TaskDialogRequest r = request({B::mbYes, B::mbNo}, B::mbYes);
    r.owner = &owner;
    r.verificationText = QStringLiteral("Diese Meldung nicht erneut &zeigen.");
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TZeTaskMessageDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->VerificationBox()->isChecked());
        dlg->VerificationBox()->setChecked(true);
        dlg->Button(B::mbNo)->click();
    });
    const TaskDialogAnswer answer = ExecTaskMessageDlg(r);
    EXPECT_EQ(answer.modalResult, mrNo);
    EXPECT_TRUE(answer.verificationChecked);
}

}  // namespace
}  // namespace zv
