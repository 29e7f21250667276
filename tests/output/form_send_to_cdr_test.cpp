/*
 * Runs the disc burning dialog TFormSendToCDR against a double in place of real drives. A test
 * puts media into the double, creates the dialog, which reads them at once, and then looks at the
 * controls, the message list and the calls the double has logged. A medium changed later is
 * noticed only after DeviceChanged and a turn of the event loop. Answers to the dialog's questions
 * are queued in disc.place.ui before the click that asks. The choices are stored when a dialog
 * ends, so dialogs within one test share them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "archive/cached_documents.h"
#include "foundation/form_environment.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "output/disc/disc_drives.h"
#include "output/forms/form_send_to_cdr.h"
#include "tests/output/disc_support.h"

namespace zv {
namespace {

// Two recorders whose media the test sets.
class DriveDouble : public IDiscDrives {
public:
    // Throwing here plays a system without the library; the dialog has to catch the error and show
    // its text.
    QString LibraryName() override
    {
        if (!available)
            throw EZeError(QStringLiteral("Auf Ihrem System wurde kein libburn gefunden."));
        return QStringLiteral("libburn 1.5.4");
    }
    QList<TDiscRecorder> Recorders() override { return recorders; }
    // An address without an entry gets a default TMediaInfo2, which the dialog treats as a drive
    // without a medium.
    TMediaInfo2 MediaInfo(const QString& address) override { return media[address]; }
    // Logs the address with the kind of erasing and reports progress once, so the dialog's update
    // callback runs as well.
    void Erase(const QString& address, bool full, const TEraseUpdate& update) override
    {
        erased << address + (full ? QStringLiteral(" voll") : QStringLiteral(" schnell"));
        update(1, 4);
    }
    // Calls onWrite before returning, so a test can examine the dialog in the middle of a burn.
    void Write(const QString& address, TDiscImage&, const TWriteUpdate& update) override
    {
        written << address;
        if (onWrite)
            onWrite(update);
    }
    // Only counts; stopping is left to the caller, so a test can check how often the dialog passed
    // a cancel on.
    void CancelWrite() override { ++cancels; }
    void Eject(const QString& address) override { ejected << address; }

    bool available = true;
    QList<TDiscRecorder> recorders = {{"/dev/sr0", "/dev/sr0", "HL-DT-ST", "DVDRAM GH24NSD1", "LG00"},
                                      {"/dev/sr1", "/dev/sr1", "ASUS", "DRW-24D5MT", "1.00"}};
    // Keyed by the recorder's address, the same string the dialog passes to the calls above.
    std::map<QString, TMediaInfo2> media;
    QStringList erased;
    QStringList ejected;
    QStringList written;
    int cancels = 0;
    std::function<void(const TWriteUpdate&)> onWrite;
};

// Builds a medium that is present and supported. The type numbers used below are 2 for CD-R, 3 for
// CD-RW, 6 for DVD+R and 10 for DVD-RW; 0 counts as no medium even though IsPresent is set.
TMediaInfo2 medium(int type, bool blank)
{
    TMediaInfo2 info;
    info.IsPresent = true;
    info.IsBlank = blank;
    info.MedType = type;
    info.IsSupported = true;
    return info;
}

class FormSendToCDRTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        // The path ends in a slash because settingsFile() appends the file name directly.
        disc.place.config.FUserSettingsPath = disc.place.dir.filePath(QStringLiteral("User/maria/"));
        QDir().mkpath(disc.place.config.FUserSettingsPath);
        // The double is a member of the fixture and is installed by pointer, so it must be taken
        // out again in TearDown, before the fixture is destroyed.
        m_previous = InstallDiscDrives(&drives);
        // The lambda reads the path from the fixture at each call and is therefore valid only
        // until TearDown.
        m_previousEnvironment = InstallFormEnvironmentProvider([this] {
            TFormEnvironment env;
            env.userSettingsPath = disc.place.config.FUserSettingsPath;
            env.computerName = QStringLiteral("PC1");
            return std::optional<TFormEnvironment>(env);
        });
    }
    void TearDown() override
    {
        InstallDiscDrives(m_previous);
        InstallFormEnvironmentProvider(m_previousEnvironment);
    }

    QString settingsFile() const { return disc.place.config.FUserSettingsPath + QStringLiteral("FormSendToCDR.ini"); }
    // Copies the message texts, so a list taken earlier does not change when the dialog adds
    // lines.
    static QStringList messages(const TFormSendToCDR& form)
    {
        QStringList lines;
        for (int i = 0; i < form.ListBoxMessages->count(); ++i)
            lines << form.ListBoxMessages->item(i)->text();
        return lines;
    }

    test::DiscPlace disc;
    DriveDouble drives;

private:
    IDiscDrives* m_previous = nullptr;
    FormEnvironmentProvider m_previousEnvironment;
};

// Only a blank medium is written; only a rewritable medium that is not blank is erased; no
// medium enables neither and the details say so.
TEST_F(FormSendToCDRTest, EnablingByMedium)
{
    struct Case {
        const char* title;
        TMediaInfo2 info;
        bool execute;
        bool erase;
        QString lastDetail;
    };
    const std::vector<Case> cases = {
        {"blank CD-R", medium(2, true), true, false, "Rewriteable: nein"},
        {"written CD-RW", medium(3, false), false, true, "Rewriteable: ja"},
        {"written DVD+R", medium(6, false), false, false, "Rewriteable: nein"},
        {"blank DVD-RW", medium(10, true), true, false, "Rewriteable: ja"},
        {"no medium", medium(0, false), false, false, "Kein Medium im Laufwerk."},
        {"absent", TMediaInfo2{}, false, false, "Kein Medium im Laufwerk."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Set before the dialog is created, because its constructor already sets the buttons by
        // the medium.
        drives.media["/dev/sr0"] = c.info;
        TFormSendToCDR form;
        EXPECT_EQ(form.BtnExecute->isEnabled(), c.execute);
        EXPECT_EQ(form.BtnEraseCD->isEnabled(), c.erase);
        // Cancel belongs to a running burn and is off for an idle dialog, whatever the medium.
        EXPECT_FALSE(form.BtnCancel->isEnabled());
        EXPECT_TRUE(form.BtnEject->isEnabled());
        EXPECT_TRUE(form.BtnClose->isEnabled());
        EXPECT_TRUE(form.CoboxJournal->isEnabled());
        // The last line is the rewritable state if there is a medium and the notice of a missing
        // one otherwise.
        EXPECT_EQ(form.GetRecorderInfo().last(), c.lastDetail);
    }
    drives.media["/dev/sr0"] = medium(3, false);
    TFormSendToCDR form;
    // The whole list for a written CD-RW; the empty entry separates the recorder's lines from the
    // medium's.
    EXPECT_EQ(form.GetRecorderInfo(),
              (QStringList{"Rekorder: /dev/sr0 HL-DT-ST DVDRAM GH24NSD1", "Rekorder ID: /dev/sr0", "Vendor: HL-DT-ST",
                           "ProductId: DVDRAM GH24NSD1", "Revision: LG00", "DosDevice: /dev/sr0",
                           "VolumeName: /dev/sr0", "", "Medium", "Typ: CD-RW", "Leer: nein", "Verwendbar: ja",
                           "Rewriteable: ja"}));
    EXPECT_EQ(messages(form).first(), QStringLiteral("libburn 1.5.4"));
}

// Without recorders, or when the library cannot start (reported as an error with OK), only the
// recorder box and the file list stay usable.
TEST_F(FormSendToCDRTest, NoRecorder)
{
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "no recorders" : "no library");
        drives.available = available;
        drives.recorders.clear();
        // Only the missing library opens a message that waits for OK. An empty recorder list is
        // reported in the message list alone, so no answer is queued for it.
        if (!available)
            disc.place.ui.answer(mrOk);
        // The log of dialogs keeps growing over both passes, so the number is compared with the
        // one before creation.
        const size_t before = disc.place.ui.dialogs().size();
        TFormSendToCDR form;
        if (!available) {
            ASSERT_EQ(disc.place.ui.dialogs().size(), before + 1);
            const TaskDialogRequest& shown = disc.place.ui.dialogs().back();
            EXPECT_EQ(shown.text, QStringLiteral("Auf Ihrem System wurde kein libburn gefunden."));
            EXPECT_EQ(shown.type, TMsgDlgType::mtError);
            EXPECT_EQ(shown.buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
        EXPECT_TRUE(messages(form).contains(QStringLiteral("Kein Rekorder aktiviert.")));
        // Both causes must end in the same state. The object name in the output tells which
        // control failed.
        for (QWidget* control : std::initializer_list<QWidget*>{form.BtnExecute, form.BtnEraseCD, form.BtnEject,
                                                                form.BtnCDInfo, form.CoboxJournal, form.CBCreateIndex,
                                                                form.EditDiscName, form.BtnCancel})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(form.CoboxRecorder->isEnabled());
        EXPECT_TRUE(form.BtnFileInfo->isEnabled());
    }
}

// The five choices are stored at the end and restored at the next creation; a stored recorder
// that is not there leaves the first one; with the protocol option the journal can only be
// picked and starts at its first text.
TEST_F(FormSendToCDRTest, StoredChoices)
{
    {
        // No settings file exists yet, so these are the built-in defaults.
        TFormSendToCDR form;
        EXPECT_EQ(form.CoboxRecorder->currentIndex(), 0);
        EXPECT_TRUE(form.CBCreateIndex->isChecked());
        EXPECT_FALSE(form.CBEjectAfter->isChecked());
        EXPECT_EQ(form.EditDiscName->text(), QStringLiteral("Zevara"));
        EXPECT_TRUE(form.CoboxJournal->isEditable());
        // Every choice is moved away from its default; otherwise a value that was not restored
        // would go unnoticed.
        form.CoboxRecorder->setCurrentIndex(1);
        form.CBCreateIndex->setChecked(false);
        form.CBEjectAfter->setChecked(true);
        form.CoboxJournal->setEditText(QStringLiteral("An Steuerberater übergeben"));
        form.EditDiscName->setText(QStringLiteral("Archiv 2026"));
    }
    {
        // Read after the first dialog's scope has ended, since storing happens when it is
        // destroyed. The comparison covers the order of the keys too.
        const TMemIniFile ini(settingsFile());
        EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Options")),
                  (QStringList{"RecorderIndex=1", "CBCreateIndex.Checked=0", "CBEjectAfter.Checked=1",
                               "CoboxJournal.Text=An Steuerberater übergeben", "EditDiscName.Text=Archiv 2026"}));
    }
    {
        TFormSendToCDR form;
        EXPECT_EQ(form.CoboxRecorder->currentIndex(), 1);
        EXPECT_FALSE(form.CBCreateIndex->isChecked());
        EXPECT_TRUE(form.CBEjectAfter->isChecked());
        EXPECT_EQ(form.CoboxJournal->currentText(), QStringLiteral("An Steuerberater übergeben"));
        EXPECT_EQ(form.EditDiscName->text(), QStringLiteral("Archiv 2026"));
    }
    {
        TMemIniFile ini(settingsFile());
        // With two recorders the valid indexes are 0 and 1, so 5 stands for a recorder that has
        // since gone.
        ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("RecorderIndex"), 5);
        // Puts the changed index into the file, where the next dialog reads it.
        ini.UpdateFile();
    }
    disc.place.config.CreateProtocol = true;
    TFormSendToCDR form;
    EXPECT_EQ(form.CoboxRecorder->currentIndex(), 0);
    EXPECT_FALSE(form.CoboxJournal->isEditable());
    // The stored text was typed freely and is not one of the two fixed entries, so the first entry
    // is chosen instead.
    EXPECT_EQ(form.CoboxJournal->currentText(), QStringLiteral("Datei auf CD kopiert"));
    EXPECT_EQ(form.CoboxJournal->count(), 2);
}

// A change of the selected drive's medium adds its line once the notice arrives; another
// drive's changes add nothing.
TEST_F(FormSendToCDRTest, MediumChanges)
{
    TFormSendToCDR form;
    // Creating the dialog has already added lines, so the checks look only at what follows them.
    const qsizetype before = messages(form).size();
    form.DeviceChanged(QStringLiteral("/dev/sr1"), true);
    // DeviceChanged only leaves a notice for the event loop; without this call nothing would have
    // been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(form).size(), before);
    form.DeviceChanged(QStringLiteral("/dev/sr0"), true);
    // Set after the notice but before the events run: the dialog asks for the medium when it
    // handles the notice, so it sees the blank disc and enables burning.
    drives.media["/dev/sr0"] = medium(2, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(form).mid(before), QStringList{"Medium eingelegt"});
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    form.DeviceChanged(QStringLiteral("/dev/sr0"), false);
    // Without its entry the drive answers with the default, an empty drive.
    drives.media.erase("/dev/sr0");
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(form).mid(before), (QStringList{"Medium eingelegt", "Medium entfernt"}));
    EXPECT_FALSE(form.BtnExecute->isEnabled());
}

// The button and "Schnelles Löschen" erase quickly, "Vollstäniges Löschen" fully and says so; a
// No to the question erases nothing.
TEST_F(FormSendToCDRTest, Erase)
{
    drives.media["/dev/sr0"] = medium(3, false);
    TFormSendToCDR form;
    disc.place.ui.answer(mrNo);
    form.BtnEraseCD->click();
    EXPECT_TRUE(drives.erased.isEmpty());
    // One Yes for each of the three actions below, as each asks again.
    for (int i = 0; i < 3; ++i)
        disc.place.ui.answer(mrYes);
    form.BtnEraseCD->click();
    form.MPopupEraseFast->trigger();
    form.MPopupEraseFull->trigger();
    // The button and the quick menu item lead to the same kind of erasing; the refused first click
    // left no entry.
    EXPECT_EQ(drives.erased, (QStringList{"/dev/sr0 schnell", "/dev/sr0 schnell", "/dev/sr0 voll"}));
    EXPECT_EQ(disc.place.ui.dialogs().back().text, QStringLiteral("Datenträger wirklich löschen?"));
    const QStringList lines = messages(form);
    EXPECT_TRUE(lines.contains(QStringLiteral("lösche Medium...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("lösche Medium... (Vollstäniges Löschen)")));
    EXPECT_EQ(lines.last(), QStringLiteral("Fertig"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Markierte Dokumente auf CD brennen"));
    // The double does not change its medium, so it is still a written CD-RW and erasing stays
    // possible.
    EXPECT_TRUE(form.BtnEraseCD->isEnabled());
    form.BtnEject->click();
    EXPECT_EQ(drives.ejected, QStringList{"/dev/sr0"});
}

// While a burn runs everything but the cancel button is disabled, the window cannot be closed
// and medium changes are ignored, also one noticed just before the burn began; a confirmed cancel reaches the writer at the next report, and
// afterwards the controls are back.
TEST_F(FormSendToCDRTest, BusyDuringTheBurn)
{
    disc.addDocument(1, QString(), QStringLiteral("Brief.txt"), "Hallo");
    drives.media["/dev/sr0"] = medium(2, true);
    TCachedDocuments& docs = disc.documents();
    TFormSendToCDR form;
    form.DocList = &docs;
    form.CBCreateIndex->setChecked(false);
    form.show();
    // Marks where the burn's own lines start in the list.
    const qsizetype linesBefore = form.ListBoxMessages->count();
    // Runs inside BtnExecute->click(), while Write has not returned, so the checks here see the
    // dialog in its busy state.
    drives.onWrite = [&](const TWriteUpdate& update) {
        for (QWidget* control : std::initializer_list<QWidget*>{form.BtnExecute, form.BtnEraseCD, form.BtnEject,
                                                                form.BtnClose, form.CoboxRecorder, form.CoboxJournal,
                                                                form.CBCreateIndex, form.CBEjectAfter, form.EditDiscName})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(form.BtnCancel->isEnabled());
        // close() returns false when the dialog refuses the close event.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
        form.DeviceChanged(QStringLiteral("/dev/sr0"), false);
        disc.place.ui.answer(mrYes);
        // The confirmed cancel is only noted here. It is passed to the writer when the next
        // progress report arrives, which is why update() must follow.
        form.BtnCancel->click();
        EXPECT_EQ(disc.place.ui.dialogs().back().text, QStringLiteral("Möchten Sie wirklich abbrechen?"));
        TWriteStatus status;
        status.CurrentAction = static_cast<int>(TWriteAction::Writing);
        update(status);
    };
    // This notice is still waiting when the burn begins, so it may be delivered during the run and
    // has to be dropped just like the one sent from within it.
    form.DeviceChanged(QStringLiteral("/dev/sr0"), false);
    form.BtnExecute->click();
    // Delivers any notice still pending; otherwise the missing "Medium entfernt" line below would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(drives.written, QStringList{"/dev/sr0"});
    EXPECT_EQ(drives.cancels, 1);
    const QStringList lines = messages(form).mid(linesBefore);
    EXPECT_TRUE(lines.contains(QStringLiteral("Abbruch durch Benutzer")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Medium entfernt")));
    // The double's medium is still blank, so burning is offered again after the cancel.
    EXPECT_TRUE(form.BtnExecute->isEnabled());
    EXPECT_FALSE(form.BtnCancel->isEnabled());
    EXPECT_TRUE(form.BtnClose->isEnabled());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Markierte Dokumente auf CD brennen"));
    // The same call that was refused during the burn now succeeds.
    EXPECT_TRUE(form.close());
}

}  // namespace
}  // namespace zv
