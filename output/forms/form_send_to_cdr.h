#pragma once

// The dialog "Markierte Dokumente auf CD brennen": writes the files of the documents of DocList
// onto a blank CD or DVD in one of the recorders of the drive layer, with the state of the
// medium, erasing, ejecting, the details of the recorder and the list of files, and the user's
// choices kept in its settings file ("FormSendToCDR.ini", section "Options"). The burn itself
// is TDiscBurn; the dialog is its view.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>
#include <QList>

#include "foundation/res_text.h"
#include "output/disc/disc_burn.h"
#include "output/disc/disc_drives.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QAction;

namespace zv {

class TCachedDocuments;
class TMediaChangeMonitor;

ZV_RESTEXT(rsSendCdrCaption, "Markierte Dokumente auf CD brennen");
ZV_RESTEXT(rsSendCdrNoRecorder, "Kein Rekorder aktiviert.");
ZV_RESTEXT(rsSendCdrNoMedium, "Kein Medium im Laufwerk.");
ZV_RESTEXT(rsSendCdrJournalCopied, "Datei auf CD kopiert");
ZV_RESTEXT(rsSendCdrJournalGoBD, "GoBD Z3, Datenträgerüberlassung");
ZV_RESTEXT(rsSendCdrMediumInserted, "%s eingelegt");
ZV_RESTEXT(rsSendCdrMediumRemoved, "%s entfernt");
ZV_RESTEXT(rsSendCdrMedium, "Medium");

// The help topic of the dialog.
inline constexpr int kSendCdrHelpContext = 23000;
// The code of the medium-change notice the dialog posts to itself.
inline constexpr int kSendCdrMediaChangedCode = 1154;

class TFormSendToCDR : public QDialog, private IDiscBurnView {
    Q_OBJECT
public:
    // Lists the recorders of the drive layer (a layer that cannot start is reported and leaves
    // the list empty), reads the stored choices and shows the state of the first medium.
    explicit TFormSendToCDR(QWidget* parent = nullptr);
    // Stores the placement and the five choices.
    ~TFormSendToCDR() override;

    // The documents to burn; the caller's.
    const TCachedDocuments* DocList = nullptr;

    // The enabling of the controls by the recorder, its medium and the busy state.
    void UpdateControls() override;
    // A medium was inserted into or removed from the drive of the node (a udev change); only
    // the selected recorder's changes count, and none while busy.
    void DeviceChanged(const QString& deviceNode, bool inserted);
    // The count and size of the documents' files.
    void UpdateFileInfo();
    // The lines of the recorder and medium details.
    QStringList GetRecorderInfo();

    void BtnExecuteClick();
    void BtnCancelClick();
    // Erases the medium after the user agreed, fully for "Vollstäniges Löschen".
    void BtnEraseCDClick(bool full);
    void BtnEjectClick();

    bool IsBusy() const;

    QFrame* PanelMain = nullptr;
    QLabel* LabelRecorder = nullptr;
    QComboBox* CoboxRecorder = nullptr;
    QLabel* LabelDiscName = nullptr;
    QLineEdit* EditDiscName = nullptr;
    QLabel* LabelJournal = nullptr;
    QComboBox* CoboxJournal = nullptr;
    QCheckBox* CBCreateIndex = nullptr;
    QCheckBox* CBEjectAfter = nullptr;
    QLabel* LabelFileInfo = nullptr;
    QProgressBar* ProgressImage = nullptr;
    QProgressBar* ProgressBurn = nullptr;
    QListWidget* ListBoxMessages = nullptr;
    QPushButton* BtnExecute = nullptr;
    QPushButton* BtnCancel = nullptr;
    QToolButton* BtnEraseCD = nullptr;
    QAction* MPopupEraseFast = nullptr;
    QAction* MPopupEraseFull = nullptr;
    QPushButton* BtnEject = nullptr;
    QToolButton* BtnCDInfo = nullptr;
    QToolButton* BtnFileInfo = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnHelp = nullptr;
    QMenu* PopupMenuCBDocIndex = nullptr;
    QAction* MPopupIndexEditTmpl = nullptr;
    QAction* MPopupIndexOpenTmpl = nullptr;
    QAction* MPopupIndexHelp = nullptr;

    // IDiscBurnView, public for the tests of the message list and the bars.
    void AddMessage(const QString& text) override;
    void AddSeparator() override;
    void SetProgress(TDiscProgressKind kind, int position, int maximum) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc is the cancel button's key: it cancels a running burn and never closes the dialog.
    void reject() override;

private:
    void SetTexts();
    void CoboxRecorderChange();
    void MediaChanged();
    TMediaInfo2 GetMediaInfo();
    const TDiscRecorder* selectedRecorder() const;
    void readSettings();
    void writeSettings();

    void SetImageProgressPaused(bool paused) override;
    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    void SetCancelEnabled(bool enabled) override;
    void ProcessMessages() override;

    QList<TDiscRecorder> m_recorders;
    bool m_firstShow = true;
    bool m_libraryExists = false;
    bool m_isErasing = false;
    qint64 m_fullFilesSize = 0;
    int m_tagDeviceChange = 0;
    TDiscBurn* m_burn = nullptr;
    std::unique_ptr<TMediaChangeMonitor> m_monitor;
};

}  // namespace zv
