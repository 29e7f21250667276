/*
 * Puts Qt widgets behind two services of the database layer. One function registers a handler that
 * turns a file-dialog request into a modal QFileDialog and the user's choice into an answer; the
 * other rebuilds the tail of a popup menu from a menu file. They share no state. Filter numbers
 * are 1-based in requests and answers, but 0-based in the Qt list.
 */
#include "database/dmodul_widgets.h"

#include <algorithm>

#include <QAction>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenu>

#include "database/dmodul_services.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui/context_help.h"

namespace zv {

void InstallOpenFileDialog()
{
    InstallOpenFileDialogHandler([](const TOpenFileDialogRequest& request) {
        QFileDialog dialog(request.owner, request.title, request.initialDir);
        const QStringList filters = toQtFileFilter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        SetHelpContext(&dialog, request.helpContext);
        if (request.helpContext != 0)
            InstallContextHelp(&dialog);
        if (request.save) {
            // The dialog appends the suffix before it asks about replacing a file, so the
            // question names the file that will be written.
            const auto followFilter = [&dialog, &request, &filters](const QString& chosen) {
                // A filter that is not in the list has index -1 and so asks for number 0. A
                // pattern such as "*.*" yields no usable suffix, so the default suffix is then
                // emptied.
                const QString extension = GetFilterExt(request.filter, int(filters.indexOf(chosen)) + 1);
                const bool wildcard = extension.contains(u'*') || extension.contains(u'?');
                dialog.setDefaultSuffix(wildcard ? QString() : extension);
            };
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
            // The signal reports only later selections, so the starting filter is applied by hand;
            // when saving, this replaces the request's default suffix.
            followFilter(filters.value(request.filterIndex - 1));
        }
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex - 1));
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted)
            return TFileDialogAnswer();
        // The second filter has index 1 and is answered as 2; a name not found gives 0, which is
        // raised to 1 below.
        const int chosenFilter = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return TFileDialogAnswer(dialog.selectedFiles().value(0), std::max(chosenFilter, 1));
    });
}

void FillPopupMenuFromFile(QMenu& menu, int keepCount, const QString& fileName, bool withShortCuts,
                           const TMenuItemClickHandler& onClick)
{
    QList<QAction*> actions = menu.actions();
    // With five items and keepCount 3 the last two go; a negative keepCount counts as 0.
    while (actions.size() > std::max(keepCount, 0)) {
        QAction* action = actions.takeLast();
        menu.removeAction(action);
        // Actions owned elsewhere are only taken out of the menu. Deletion waits for the event
        // loop, so an action whose click is still being handled stays valid until then.
        if (action->parent() == &menu)
            action->deleteLater();
    }

    int i = 0;
    for (const TMenuFileItem& entry : ReadMenuFile(fileName)) {
        auto* item = new QAction(entry.caption, &menu);
        if (!entry.hint.isEmpty())
            item->setStatusTip(entry.hint);
        if (withShortCuts && i < 9)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        // The lambda holds its own copy of the handler, so the caller's may go out of scope.
        if (onClick)
            QObject::connect(item, &QAction::triggered, &menu, [onClick, item] { onClick(item); });
        menu.addAction(item);
        ++i;
    }
}

}  // namespace zv
