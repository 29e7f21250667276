// The main window's database status file, recently opened documents, start panel and
// archive-change guard.

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPixmap>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "foundation/settings/configuration.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/selection/start_panel.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"

namespace zv {

namespace {

constexpr int kLinkLabelLeftMargin = 40;

}  // namespace

// ---------------------------------------------------------------- status file

void TFormZeMain::WriteArchiveStatus()
{
    const TArchiveDB* archive = m_gridColumns->Archive;
    // Nothing is written unless the archive is connected and has a file name, because the name
    // tells the archives apart in the shared status file.
    if (!archive || !archive->GetConnected() || archive->DBFileName().isEmpty())
        return;
    TArchiveStatus status;
    status.CurrDocID = archive->CurrDocID();
    status.ProjectIndex = FirstSelectedNavigatorIndex(*ProjectNavigator);
    // isHidden tells whether the field itself was hidden, unlike isVisible, which is also false
    // while the window is not shown yet. The full-text entries are thus stored even if the window
    // is already closed.
    const bool withFti = !EditFTI->isHidden();
    if (withFti) {
        status.FtiText = EditFTI->text();
        status.FtiLookupItems = ftiLookupItems()->stringList();
    }
    // The flag tells the writer whether the full-text part of the status was filled in; without it
    // those members still hold their defaults.
    WriteArchiveStatusFile(DbStatusFileName(), archive->DBFileName(), status, withFti);
}

void TFormZeMain::ReadArchiveStatus(int& lastDocID, int& navigatorIndex)
{
    const TArchiveDB* archive = m_gridColumns->Archive;
    // Without an archive the lookup runs with an empty file name, and both output values are still
    // set from the returned status.
    const TArchiveStatus status =
        ReadArchiveStatusFile(DbStatusFileName(), archive ? archive->DBFileName() : QString());
    lastDocID = status.CurrDocID;
    navigatorIndex = status.ProjectIndex;
    // The same test as in WriteArchiveStatus, so text and lookup list are restored only where they
    // would also be saved.
    if (!EditFTI->isHidden()) {
        EditFTI->setText(status.FtiText);
        ftiLookupItems()->setStringList(status.FtiLookupItems);
    }
}

void TFormZeMain::WriteContactStatus()
{
    const TContactDB* contacts = m_gridColumns->ContactDB;
    // Unlike the archive's status, this needs only a file name and no open connection.
    if (!contacts || contacts->DBFileName().isEmpty())
        return;
    WriteContactStatusFile(DbStatusFileName(), contacts->DBFileName(), contacts->CurrContactGuid());
}

QUuid TFormZeMain::ReadContactStatus() const
{
    const TContactDB* contacts = m_gridColumns->ContactDB;
    // A null id stands for "no contact remembered".
    if (!contacts || contacts->DBFileName().isEmpty())
        return {};
    return ReadContactStatusFile(DbStatusFileName(), contacts->DBFileName());
}

// ---------------------------------------------------------------- recently opened documents

void TFormZeMain::AddToLastOpenedMenu(int docID)
{
    // Precondition: an archive is set and docID belongs to its current document, since name and
    // file name are taken from there.
    TArchiveDB& archive = *m_gridColumns->Archive;
    const TArchiveDocument& document = archive.CurrDocument();
    const QString entry = LastOpenedEntryText(docID, document.GetFieldValue(QStringLiteral("name")), document.FileName());
    // Entries are kept per document table. The menu is enabled only when the list reports that it
    // took the entry.
    if (m_lastOpenedDocs.Add(archive.DocTableSource(), entry))
        MDocOpenLast->setEnabled(true);
}

void TFormZeMain::ClearLastOpenedMenus()
{
    // List and menu change together, so the menu is never left enabled over an emptied list.
    m_lastOpenedDocs.Clear();
    MDocOpenLast->setEnabled(false);
}

// ---------------------------------------------------------------- start panel and guard

void TFormZeMain::ShowStartPanel(bool showWorkArea, bool fill, const EDBDriverMissing* driverMissing)
{
    // Picture and text are prepared only if asked for and if the start panel will really be seen.
    // Every other call just switches between work area and start panel.
    if (fill && !showWorkArea) {
        const TStartPanelPicture picture =
            ChooseStartPanelPicture(QCoreApplication::applicationDirPath(), width(), height());
        // The label does not own its movie, so a refill would pile up old ones. It is detached
        // first and deleted later, when pending events can no longer touch it.
        if (QMovie* old = ImageEmptyBackground->movie()) {
            ImageEmptyBackground->setMovie(nullptr);
            old->deleteLater();
        }
        bool loaded = false;
        switch (picture.kind) {
        case TStartPanelPicture::Logo: {
            const QPixmap pixmap(picture.fileName);
            loaded = !pixmap.isNull();
            ImageEmptyBackground->setPixmap(pixmap);
            ImageEmptyBackground->setFixedSize(pixmap.size());
            break;
        }
        case TStartPanelPicture::AnimatedLogo: {
            // The label as parent removes the movie at the latest with itself.
            auto* movie = new QMovie(picture.fileName, QByteArray(), ImageEmptyBackground);
            loaded = movie->isValid();
            ImageEmptyBackground->setMovie(movie);
            movie->start();
            // An unreadable animation has no usable frame size; the label keeps its size and is
            // hidden below.
            if (loaded)
                ImageEmptyBackground->setFixedSize(movie->frameRect().size());
            break;
        }
        case TStartPanelPicture::ProgramIcon: {
            const QPixmap pixmap = QApplication::windowIcon().pixmap(picture.iconSize, picture.iconSize);
            loaded = !pixmap.isNull();
            ImageEmptyBackground->setPixmap(pixmap);
            ImageEmptyBackground->setFixedSize(picture.iconSize, picture.iconSize);
            break;
        }
        }
        ImageEmptyBackground->setToolTip(picture.hint);
        ImageEmptyBackground->setAttribute(Qt::WA_TranslucentBackground);
        // If the picture could not be loaded, only the picture disappears; the text with its links
        // to open or create a database is still shown.
        ImageEmptyBackground->setVisible(loaded);

        LinkLabelEmptyBackground->setContentsMargins(kLinkLabelLeftMargin, 0, 0, 0);
        LinkLabelEmptyBackground->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        LinkLabelEmptyBackground->setText(StartPanelText(driverMissing, QStringLiteral("ActFileDbOpen"),
                                                         QStringLiteral("ActFileDBNew"),
                                                         ConfigurationOrDefaults().MakerWebAddress));
        LinkLabelEmptyBackground->setVisible(true);
    }
    // Runs for every call, and both panels always get opposite visibility before the stack selects
    // the current one.
    PanelMain->setVisible(showWorkArea);
    PanelEmptyBackground->setVisible(!showWorkArea);
    WorkArea->setCurrentWidget(showWorkArea ? PanelMain : PanelEmptyBackground);
}

bool TFormZeMain::CanChangeArchive()
{
    TArchiveChangeChecks checks;
    const QString openCommand = QStringLiteral("ActFileDbOpen");
    // The checks are passed as functions, so each is evaluated when the guard asks and not in
    // advance. They are used only within this call, which makes capturing this sufficient.
    checks.openCommandLocked = [this, openCommand] { return ActionIsProtected(openCommand); };
    // If the command is not in the list, the caption stays at its default.
    if (const QAction* open = MainActionList->Find(openCommand))
        checks.openCommandCaption = open->text();
    checks.archiveBusy = [this] {
        TArchiveDB* archive = m_gridColumns->Archive;
        // Only a connected archive that refuses to close counts as busy; no archive or a
        // disconnected one does not hold up the change.
        return archive && archive->GetConnected() && !archive->CanClose();
    };
    checks.layoutDesignerOpen = [] { return LayoutDesignerActive(); };
    // The prefix selects the free function; without it the name would resolve to this method.
    return zv::CanChangeArchive(checks, this);
}

}  // namespace zv
