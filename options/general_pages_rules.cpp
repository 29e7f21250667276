/*
 * Proposes database paths below a common folder and has the main window's layouts stored globally.
 * StoreGlobalGridLayouts returns the names of the files written, which GridLayoutsStoredText can
 * turn into the message. The functions keep no state of their own.
 */
#include "options/general_pages_rules.h"

#include <utility>

#include <QFileInfo>

#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "options/options_main_window.h"

namespace zv {

namespace {

ZV_RESTEXT(rsOptStoredPattern, "%s gespeichert");
ZV_RESTEXT(rsOptGridSettings, "Tabelleneinstellungen");

}  // namespace

TDefaultDatabases ProposeDefaultDatabases(const QString& commonFilesFolder, const TDefaultDatabases& current)
{
    const QString folder = WithTrailingSlash(commonFilesFolder) + QStringLiteral("Archive/");
    TDefaultDatabases proposals;
    // With "D:/Data" and "C:/Old/main.db" the proposal is "D:/Data/Archive/main.db". An empty
    // current name leaves just the folder.
    for (std::size_t i = 0; i < current.size(); ++i)
        proposals[i] = folder + QFileInfo(current[i].trimmed()).fileName();
    return proposals;
}

bool NamesProposedDatabase(const QString& text, const QString& proposal)
{
    // Only the edit's text is trimmed; the proposal is compared as it was built.
    return text.trimmed().compare(proposal, Qt::CaseInsensitive) == 0;
}

QStringList StoreGlobalGridLayouts(const TLayoutDatabase& archive, const TLayoutDatabase& contacts)
{
    QStringList fileNames;
    // An empty name means that no file was written, so the result can be shorter than the number
    // of layouts tried.
    const auto add = [&fileNames](const QString& fileName) {
        if (!fileName.isEmpty())
            fileNames << fileName;
    };
    // The pairs hold pointers, so the database names are not copied; both databases outlive the
    // loop.
    for (const auto& [view, database] : {std::pair{TMainGridView::Document, &archive},
                                         std::pair{TMainGridView::Contact, &contacts}}) {
        if (OptionsGridViewHasData(view))
            add(OptionsStoreGridLayout(view, smgmGlobalLayout, database->dbFileName, database->layoutFileName));
    }
    // Unlike the grids, the scheduler is asked without a check for data.
    add(OptionsStoreSchedulerLayout(smgmGlobalLayout, archive.dbFileName, archive.layoutFileName));
    return fileNames;
}

QString GridLayoutsStoredText(const QStringList& fileNames)
{
    return SafeFormat(LoadResString(rsOptStoredPattern), {LoadResString(rsOptGridSettings)}) + QLatin1Char(':') +
           QLatin1Char('\n') + fileNames.join(QLatin1Char('\n'));
}

}  // namespace zv
