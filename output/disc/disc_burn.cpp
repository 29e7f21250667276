#include "output/disc/disc_burn.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "archive/archive_db.h"
#include "archive/cached_documents.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "output/disc/disc_drives.h"
#include "output/disc/disc_image.h"
#include "output/disc/disc_index_page.h"
#include "output/disc/disc_names.h"

namespace zv {

ZV_RESTEXT(rsDiscCreateFileList, "Erstelle Dateiliste...");
ZV_RESTEXT(rsDiscCreate, "Erstelle %s...");
ZV_RESTEXT(rsDiscProtocol, "Protokoll");
ZV_RESTEXT(rsDiscValidating, "Prüfung des Datenträgers");
ZV_RESTEXT(rsDiscFormatting, "Datenträger-Formatierung");
ZV_RESTEXT(rsDiscInitializing, "Initialisierung");
ZV_RESTEXT(rsDiscRecorder, "Rekorder");
ZV_RESTEXT(rsDiscCalibrating, "Optimum Power Calibration (OPC)...");
ZV_RESTEXT(rsDiscFinish, "%s abschließen");
ZV_RESTEXT(rsDiscBurning, "Brennvorgang");
ZV_RESTEXT(rsDiscCompleted, "Brennvorgang abgeschlossen");
ZV_RESTEXT(rsDiscVerifying, "Prüfung der Daten");
ZV_RESTEXT(rsDiscUnknownAction, "Unknown action: ");

namespace {

const QString kEllipsis = QStringLiteral("...");

// The path of a folder of the image below its parent ("\\" is the root).
QString childPath(const QString& parent, const QString& name)
{
    return (parent.endsWith(u'\\') ? parent : parent + u'\\') + name;
}

}  // namespace

void ApplyDiscProgress(TDiscBars& bars, TDiscProgressKind kind, int p, int m)
{
    if (m < 1) {
        bars.imagePos = 0;
        bars.burnPos = 0;
        return;
    }
    const double share = static_cast<double>(p) / m;
    switch (kind) {
    case TDiscProgressKind::FileList:
        bars.imageMax = bars.burnMax = 1000;
        bars.imagePos = static_cast<int>(share * 100);
        bars.burnPos = bars.imagePos / 4;
        return;
    case TDiscProgressKind::Image:
        bars.imageMax = bars.burnMax = 1000;
        bars.imagePos = 100 + static_cast<int>(share * 900);
        bars.burnPos = 20 + static_cast<int>(share * 200);
        return;
    case TDiscProgressKind::Burn:
        bars.imageMax = bars.burnMax = 1000;
        bars.imagePos = 1000;
        bars.burnPos = 250 + static_cast<int>(share * 750);
        return;
    case TDiscProgressKind::Reset:
        bars.imagePos = bars.burnPos = 0;
        return;
    case TDiscProgressKind::Erase:
        bars.burnPos = p;
        bars.burnMax = m;
        return;
    }
}

TDiscBurn::TDiscBurn(IDiscBurnView& view, const TCachedDocuments& documents, TArchiveDB* archive)
    : m_view(view), m_documents(documents), m_archive(archive)
{
}

void TDiscBurn::Execute(const TDiscBurnOptions& options)
{
    m_options = options;
    m_cancel = false;
    m_view.AddSeparator();
    m_burning = true;
    m_view.UpdateControls();
    struct EndOfBurn {
        TDiscBurn& burn;
        ~EndOfBurn()
        {
            burn.m_burning = false;
            burn.m_view.UpdateControls();
            burn.m_view.SetProgress(TDiscProgressKind::Reset, 0, 0);
        }
    } end{*this};

    const bool ok = !m_options.recorderAddress.isEmpty() && burn() && !m_cancel;
    if (!ok || m_options.journalText.isEmpty())
        return;
    m_view.AddMessage(LoadResString(rsDiscProtocol) + kEllipsis);
    for (int i = 0; i < m_documents.Count(); ++i)
        if (m_archive && i < static_cast<int>(m_burnt.size()) && m_burnt[i])
            m_archive->WriteProtocol(m_documents.Get(i)->DocID, m_options.journalText, jtFileSendTo, true);
    m_view.AddMessage(Capitalize(LoadResString(rsDiscDone)));
}

TDiscNames TDiscBurn::createFileList(TDiscIndexFiles& files)
{
    TDiscIndexPage page;
    if (m_options.createIndex)
        page.Prepare();
    const int total = m_documents.Count() + (m_options.createIndex ? 3 : 0);
    int step = 0;
    TDiscNames names;
    // An index page that could not be prepared gets no entries, so that no "autorun.inf"
    // names a page that is not there.
    if (page.Exists())
        CreateIndexEntries(names, files, [&] { m_view.SetProgress(TDiscProgressKind::FileList, ++step, total); });
    else
        step += m_options.createIndex ? 3 : 0;

    m_view.AddMessage(LoadResString(rsDiscCreateFileList));
    for (int i = 0; i < m_documents.Count(); ++i) {
        const TCachedDocument& document = *m_documents.Get(i);
        QString message;
        const QString name = names.AddDocument(document.Project, document.FileName, &message);
        if (!message.isEmpty())
            m_view.AddMessage(message);
        page.AddEntry(document, name);
        m_view.SetProgress(TDiscProgressKind::FileList, ++step, total);
        m_view.ProcessMessages();
        if (m_cancel)
            throw EUserCancel();
    }
    if (const QString count = names.CorrectionCountLine(); !count.isEmpty())
        m_view.AddMessage(count);
    page.Save(files.page);
    if (DevActive)
        MessageDlgText(nullptr, names.Lines().join(u'\n'), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return names;
}

bool TDiscBurn::burn()
{
    const QString caption = m_view.Caption();
    TDiscIndexFiles files;
    struct CleanUp {
        TDiscBurn& burn;
        const QString& caption;
        const TDiscIndexFiles& files;
        ~CleanUp()
        {
            burn.m_view.SetCaption(caption);
            burn.m_view.SetImageProgressPaused(false);
            files.Remove();
        }
    } cleanUp{*this, caption, files};

    TDiscImage image;
    if (!m_options.discName.isEmpty())
        image.SetVolumeName(m_options.discName);
    const TDiscNames names = createFileList(files);

    m_view.AddMessage(SafeFormat(LoadResString(rsDiscCreate), {LoadResString(rsDiscImage)}));
    const QStringList& lines = names.Lines();
    const int firstDocument = static_cast<int>(lines.size()) - m_documents.Count();
    m_burnt.assign(m_documents.Count(), false);
    // The folders made, by their path in lower case, each with the spelling it was made in: names
    // on the disc are told apart without regard to case, so each folder is made once.
    QHash<QString, QString> foldersMade;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype eq = line.indexOf(u'=');
        const QString name = line.left(eq);
        const QString source = line.mid(eq + 1);
        if (!QFileInfo(source).isFile()) {
            Beep();
            m_view.AddMessage(SafeFormat(LoadResString(rsFileNotFound), {source}));
            continue;
        }
        QStringList folders = name.split(u'\\');
        const QString leaf = folders.takeLast();
        QString parent = QStringLiteral("\\");
        for (const QString& folder : folders) {
            QString made = childPath(parent, folder);
            const QString key = made.toLower();
            if (const auto found = foldersMade.constFind(key); found != foldersMade.cend()) {
                made = *found;
            } else {
                foldersMade.insert(key, made);
                image.AddDirectory(parent, folder);
            }
            parent = made;
        }
        image.AddFile(parent, leaf, source);
        if (i >= firstDocument)
            m_burnt[i - firstDocument] = true;
        m_view.SetProgress(TDiscProgressKind::Image, i + 1, static_cast<int>(lines.size()));
    }
    m_view.ProcessMessages();
    if (m_cancel)
        throw EUserCancel();

    m_view.SetImageProgressPaused(true);
    m_firstBurnInfo = true;
    m_firstCancelInfo = true;
    m_lastAction = -1;
    try {
        DiscDrives().Write(m_options.recorderAddress, image, [this](const TWriteStatus& status) { WriteUpdate(status); });
    } catch (const EZeError&) {
        if (!m_cancel)
            throw;
    }
    if (m_options.ejectAfter)
        DiscDrives().Eject(m_options.recorderAddress);
    return true;
}

void TDiscBurn::WriteUpdate(const TWriteStatus& status)
{
    try {
        if (m_cancel && m_firstCancelInfo) {
            m_firstCancelInfo = false;
            m_view.AddMessage(LoadResString(rserrUserCancel));
            DiscDrives().CancelWrite();
        }
        QString caption = SafeFormat(LoadResString(rsDiscRemaining), {status.TotalTime - status.ElapsedTime});
        // The state is polled, so a line is added when the action changes, not at every look.
        const bool newAction = status.CurrentAction != m_lastAction;
        m_lastAction = status.CurrentAction;
        QString line;
        switch (static_cast<TWriteAction>(status.CurrentAction)) {
        case TWriteAction::Validating: line = LoadResString(rsDiscValidating) + kEllipsis; break;
        case TWriteAction::Formatting: line = LoadResString(rsDiscFormatting) + kEllipsis; break;
        case TWriteAction::Initializing:
            line = LoadResString(rsDiscInitializing) + QStringLiteral(": ") + LoadResString(rsDiscRecorder) + kEllipsis;
            break;
        case TWriteAction::Calibrating: line = LoadResString(rsDiscCalibrating); break;
        case TWriteAction::Writing:
            if (m_firstBurnInfo) {
                m_firstBurnInfo = false;
                m_view.AddMessage(Capitalize(LoadResString(rsDiscBurnVerb)) + kEllipsis);
            }
            m_view.SetProgress(TDiscProgressKind::Burn, status.LastWrittenLba - status.StartLba, status.SectorCount);
            break;
        case TWriteAction::Finalizing:
            line = SafeFormat(LoadResString(rsDiscFinish), {LoadResString(rsDiscBurning)}) + kEllipsis;
            caption = line;
            m_view.SetCancelEnabled(false);
            break;
        case TWriteAction::Completed: line = LoadResString(rsDiscCompleted); break;
        case TWriteAction::Verifying: line = LoadResString(rsDiscVerifying) + kEllipsis; break;
        default: line = LoadResString(rsDiscUnknownAction) + QString::number(status.CurrentAction) + kEllipsis;
        }
        if (newAction && !line.isEmpty())
            m_view.AddMessage(line);
        m_view.SetCaption(caption);
        m_view.ProcessMessages();
    } catch (...) {
        // A failing report must not break off the write.
    }
}

}  // namespace zv
