// Unit: form_import_path (the folder import dialog offscreen: its texts, drops, the clipboard
// watch, closing while running, the command-line run)

#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

#include "capture/import/form_import_path.h"
#include "capture/import/importable_file.h"
#include "capture/import/importer.h"
#include "foundation/form_environment.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/form_settings.h"
#include "tests/capture/import_support.h"

namespace zv {
namespace {

// The dialog shown offscreen over an SQLite archive with the document types of ImportPlace.
class FormImportPathTest : public ::testing::Test {
protected:
    FormImportPathTest()
    {
        QDir().mkpath(root());
        form = std::make_unique<TFormImportPath>();
        form->Logic().Importer().SetArchive(p.archive.get());
        form->Logic().Pause = [](int) {};
        form->show();
    }
    QString root() const { return p.place.dir.filePath(QStringLiteral("Dateien")) + u'/'; }
    QString file(const QString& name, const QByteArray& bytes = "Inhalt")
    {
        QFile out(root() + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
    void drop(const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : files)
            urls << QUrl::fromLocalFile(name);
        data.setUrls(urls);
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &dropped);
    }
    // The list as shown: each path, "-" for unticked, "x" for disabled, "*" for the current one.
    QStringList shown() const
    {
        QStringList rows;
        for (int i = 0; i < form->ListboxFiles->count(); ++i) {
            const QListWidgetItem* item = form->ListboxFiles->item(i);
            QString row = QFileInfo(item->text()).fileName();
            if (item->checkState() != Qt::Checked)
                row += u'-';
            if (!item->flags().testFlag(Qt::ItemIsEnabled))
                row += u'x';
            if (form->ListboxFiles->currentRow() == i)
                row += u'*';
            rows << row;
        }
        return rows;
    }

    // Form settings files go to the place's folder "Formulare" until the guard goes.
    [[nodiscard]] auto formSettingsHere()
    {
        const QString folder = p.place.dir.filePath(QStringLiteral("Formulare")) + u'/';
        QDir().mkpath(folder);
        const FormEnvironmentProvider previous = InstallFormEnvironmentProvider([folder] {
            TFormEnvironment environment;
            environment.userSettingsPath = folder;
            return std::optional<TFormEnvironment>(environment);
        });
        return qScopeGuard([previous] { InstallFormEnvironmentProvider(previous); });
    }

    test::ImportPlace p;
    std::unique_ptr<TFormImportPath> form;
};

// The captions and hints set at creation.
TEST_F(FormImportPathTest, Texts)
{
    struct Case {
        const char* name;
        const char* text;
        const char* hint;
    };
    const Case cases[] = {
        {"LabelPath", "&Verzeichnis", nullptr},
        {"EditPath", nullptr, "Suche beginnt in"},
        {"BtnDefaultFields", "&Optionen...", "Feldwerte für Dokumente"},
        {"BtnExecute", "&Importieren", "Dateien importieren"},
        {"BtnExecuteSearchpath", "Su&chen", "Suche nach Dokumenten starten"},
        {"MPopupSearchNormal", "Su&chen", "Suche nach Dokumenten starten"},
        {"MPopupImportSilence", "Ohne Rückfrage importieren...", nullptr},
        {"BtnCancelSearchpath", "&Abbrechen", "Suche abbrechen"},
        {"BtnClose", "&Schließen", "Fenster schließen"},
        {"MPopupImportHelp", "&Hilfe", "Hilfeüberblick"},
        {"PopupBrowsePath", "Durchsuchen...", "Verzeichnis wählen"},
        {"PopupDirWatch", "&Überwachtes Verzeichnis", "Dokument aus überwachtem Verzeichnis importieren"},
        {"GroupheaderSearchPath", "1a. Verzeichnis durchsuchen", nullptr},
        {"GroupheaderClipboardWatch", "1b. Und/oder Zwischenablage überwachen", nullptr},
        {"GroupheaderOptions", "2. Bei Bedarf die Optionen anpassen", nullptr},
        {"GroupheaderImport", "3. Dateien importieren", nullptr},
        {"CBClipboardWatch", "&Zwischenablage überwachen", nullptr},
        {"CBOnlyNewFiles", "Nur &neue Dateien importieren", "Prüft vor Import, ob eine identische Datei bereits im Archiv ist"},
        {"LinkLabelClipboardWatchInfo", nullptr, "Explorer ausführen"},
        {"LinkLabelImportTip", nullptr, "Hilfethema"},
        {"LabelFileList",
         "Liste der zu importierenden Dateien. Entfernen Sie die Markierung vor einer Datei, wenn Sie diese nicht "
         "importieren möchten.\nRechte Maustaste öffnet das lokale Menü.",
         nullptr},
        {"PopupFilelistClear", "&Liste leeren...", "Liste leeren"},
        {"PopupFilelistInfo", "Information", "Dateianzahl"},
        {"PopupFilelistSelectAll", "&Alles markieren", "Alles markieren"},
        {"PopupFilelistUnselect", "&Markierungen aufheben", "Markierungen aufheben"},
        {"PopupFilelistSorted", "Liste &sortieren", "Sortiert die Liste in alphabetischer Reihenfolge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QObject* control = form->findChild<QObject*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr);
        if (c.text) {
            EXPECT_EQ(control->property("text").toString().toStdString(), std::string(c.text));
        }
        if (c.hint) {
            EXPECT_EQ(control->property("toolTip").toString().toStdString(), std::string(c.hint));
        }
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Dokumentdateien importieren"));
    EXPECT_TRUE(form->LinkLabelImportTip->text().contains(QLatin1String("Drag&amp;Drop")));
    EXPECT_FALSE(form->PanelFiles->isVisible());
    EXPECT_FALSE(form->BtnCancelSearchpath->isVisible());
    EXPECT_FALSE(form->BtnCancel->isVisible());
}

// Dropped files: an accepted one is listed ticked and current, the file panel shows and the
// dialog doubles its width; a refused one beeps.
TEST_F(FormImportPathTest, DroppedFiles)
{
    const int narrow = form->width();
    const QString pdf = file(QStringLiteral("brief.pdf"));
    const QString unknown = file(QStringLiteral("fremd.abc"));
    const int beeps = p.place.ui.beeps();
    drop({pdf, unknown});
    EXPECT_EQ(shown(), QStringList {QStringLiteral("brief.pdf*")});
    EXPECT_EQ(p.place.ui.beeps() - beeps, 1);
    EXPECT_TRUE(form->PanelFiles->isVisible());
    EXPECT_EQ(form->GroupheaderImport->text(), QStringLiteral("3. Datei importieren"));
    EXPECT_TRUE(form->BtnExecute->isEnabled());
    EXPECT_GE(form->width(), 2 * form->PanelLeft->width());
    EXPECT_GT(form->width(), narrow);

    // Unticking in the list reaches the import group.
    form->ListboxFiles->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->GroupheaderImport->text(), QStringLiteral("3. Dateien importieren"));
    EXPECT_FALSE(form->BtnExecute->isEnabled());
}

// The width follows the file panel also over a saved width: a dialog left wide with its panel
// opens narrow, without it.
TEST_F(FormImportPathTest, SavedWidthFollowsThePanel)
{
    const auto settingsHere = formSettingsHere();
    form = std::make_unique<TFormImportPath>();
    form->show();
    const int narrow = form->width();
    drop({file(QStringLiteral("brief.pdf"))});
    ASSERT_GT(form->width(), narrow);
    form.reset();
    form = std::make_unique<TFormImportPath>();
    form->show();
    EXPECT_FALSE(form->PanelFiles->isVisible());
    EXPECT_EQ(form->width(), narrow);
}

// While the watch is on, each existing file of a file list copied to the clipboard, as a URI
// list or in the file managers' format, is listed; every other path beeps. Off, nothing is
// taken.
TEST_F(FormImportPathTest, ClipboardWatch)
{
    const QString first = file(QStringLiteral("eins.pdf"));
    const QString second = file(QStringLiteral("zwei.txt"));
    const QString third = file(QStringLiteral("drei.txt"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto copy = [&](QMimeData* data) {
        clipboard->setMimeData(data);
        QCoreApplication::processEvents();
    };
    form->CBClipboardWatch->setChecked(true);
    const int beeps = p.place.ui.beeps();

    auto* uriList = new QMimeData;
    uriList->setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(root() + QStringLiteral("fehlt.pdf"))});
    copy(uriList);
    EXPECT_EQ(shown(), QStringList {QStringLiteral("eins.pdf*")});
    EXPECT_EQ(p.place.ui.beeps() - beeps, 1);

    auto* copied = new QMimeData;
    copied->setData(QStringLiteral("x-special/gnome-copied-files"),
                    "copy\n" + QUrl::fromLocalFile(second).toEncoded() + '\n');
    copy(copied);
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("eins.pdf"), QStringLiteral("zwei.txt*")}));

    form->CBClipboardWatch->setChecked(false);
    auto* later = new QMimeData;
    later->setUrls({QUrl::fromLocalFile(third)});
    copy(later);
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(p.place.ui.beeps() - beeps, 1);
}

// While the search runs the dialog refuses to close, its close button disabled and the cancel
// button offered; afterwards it closes.
TEST_F(FormImportPathTest, RefusesToCloseWhileRunning)
{
    file(QStringLiteral("fremd.qqq"));
    p.place.config.ImpRegApplInAutoImp = true;
    const test::RestoreInstallPoints points {"ImportFileTypeRegistrar"};
    bool visibleAfterClose = false;
    bool closeEnabled = true;
    bool cancelShown = false;
    InstallImportFileTypeRegistrar([&](const QString&, const QString&) {
        form->close();
        visibleAfterClose = form->isVisible();
        closeEnabled = form->BtnClose->isEnabled();
        cancelShown = form->BtnCancelSearchpath->isVisible() && form->BtnCancelSearchpath->isEnabled();
        return false;
    });
    form->Logic().SetEditPathText(root());
    form->BtnExecuteSearchpath->click();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(form->BtnClose->isEnabled());
    EXPECT_TRUE(form->MemoInfo->isVisible());
    EXPECT_TRUE(form->MemoInfo->toPlainText().contains(QLatin1String(".qqq")));
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// The command line's folder is searched and imported without a dialog per file, and the
// dialog goes a second later with the blockchain value back and its settings file unchanged.
TEST_F(FormImportPathTest, CommandLineRun)
{
    const auto settingsHere = formSettingsHere();
    const QString settings = GetFormSettingsFileName(form.get());
    form.reset();
    QFile saved(settings);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray before = "[Options]\r\nEditPath.Text=/alt/\r\n";
    saved.write(before);
    saved.close();
    file(QStringLiteral("eins.txt"), "eins");
    QDir().mkpath(root() + QStringLiteral("tief"));
    file(QStringLiteral("tief/zwei.txt"), "zwei");
    const test::RestoreInstallPoints points {"Importer"};
    SetImporter(std::make_unique<TImporter>());
    ExistingImporter()->SetArchive(p.archive.get());
    p.place.config.BlockchainAutoStore = 1;
    p.place.ui.answer(mrNo);

    TFormImportPath::ImportPathFromCommandLine(root());

    EXPECT_EQ(p.documents().size(), 2);
    EXPECT_TRUE(p.dialog.shown.empty());
    TFormImportPath* shownForm = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<TFormImportPath*>(widget))
            shownForm = candidate;
    ASSERT_NE(shownForm, nullptr);
    EXPECT_EQ(p.place.config.BlockchainAutoStore, 0);
    QSignalSpy destroyed(shownForm, &QObject::destroyed);
    EXPECT_TRUE(destroyed.wait(10000));
    EXPECT_EQ(p.place.config.BlockchainAutoStore, 1);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
}

}  // namespace
}  // namespace zv
