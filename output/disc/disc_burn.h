#pragma once

// Burning documents onto a blank disc: the names on the disc (with the index page when asked),
// an ISO 9660 + Joliet image of their files with one folder per project level, the write with
// its progress, and a protocol entry for every document that went onto the disc. The burning
// dialog is its view; the logic runs without widgets.
//
// Thread rule: main thread only.

#include <vector>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TCachedDocuments;
class TDiscNames;
struct TDiscIndexFiles;
struct TWriteStatus;

ZV_RESTEXT(rsDiscRemaining, "Restdauer ungefähr %d Sekunden");
ZV_RESTEXT(rsDiscBurnVerb, "brennen");
ZV_RESTEXT(rsDiscDone, "fertig");
ZV_RESTEXT(rsDiscImage, "Image");

// The kinds of progress of the dialog's two bars.
enum class TDiscProgressKind { FileList, Image, Burn, Reset, Erase };

// The two bars' positions and maxima.
struct TDiscBars {
    int imagePos = 0;
    int imageMax = 1000;
    int burnPos = 0;
    int burnMax = 1000;
};

// Sets the bars for a progress report of the kind at position p of maximum m: a maximum below 1
// puts both bars to 0.
void ApplyDiscProgress(TDiscBars& bars, TDiscProgressKind kind, int p, int m);

// What the burn asks of its dialog.
class IDiscBurnView {
public:
    virtual ~IDiscBurnView() = default;

    virtual void AddMessage(const QString& text) = 0;
    // A line of 80 "-" unless the message list is empty.
    virtual void AddSeparator() = 0;
    virtual void SetProgress(TDiscProgressKind kind, int position, int maximum) = 0;
    // The image bar shown paused, or normal again.
    virtual void SetImageProgressPaused(bool paused) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    // The enabling of the controls after the busy state changed.
    virtual void UpdateControls() = 0;
    // Lets the window process its pending events (a cancel click among them).
    virtual void ProcessMessages() = 0;
};

// The choices of one burn.
struct TDiscBurnOptions {
    QString recorderAddress;  // empty: no recorder selected
    bool createIndex = true;
    bool ejectAfter = false;
    QString discName;     // the volume name; empty keeps the image's default
    QString journalText;  // the protocol text; empty writes no protocol
};

class TDiscBurn {
public:
    // The documents stay the caller's; without an archive no protocol is written.
    TDiscBurn(IDiscBurnView& view, const TCachedDocuments& documents, TArchiveDB* archive);

    // The burn command: the names, the image, the write, then the protocol entries of the
    // documents that went onto the disc. A cancel before the write raises EUserCancel, any
    // failure of the image or the write raises EZeError; both after the clean-up, with no
    // protocol entries. The busy state ends and the bars are reset in every case.
    void Execute(const TDiscBurnOptions& options);

    // A cancel the user confirmed; seen after each document of the file list, before the write
    // and at the next progress report of the write.
    void SetCancel(bool cancel) { m_cancel = cancel; }
    bool Cancelled() const { return m_cancel; }
    bool IsBurning() const { return m_burning; }

    // The progress report of the write (also for tests of the messages); errors are swallowed.
    void WriteUpdate(const TWriteStatus& status);

private:
    bool burn();
    TDiscNames createFileList(TDiscIndexFiles& files);

    IDiscBurnView& m_view;
    const TCachedDocuments& m_documents;
    TArchiveDB* m_archive;
    TDiscBurnOptions m_options;
    bool m_cancel = false;
    bool m_burning = false;
    bool m_firstBurnInfo = true;
    bool m_firstCancelInfo = true;
    int m_lastAction = -1;
    // Per document of the list: whether its file went into the image.
    std::vector<bool> m_burnt;
};

}  // namespace zv
