#pragma once

// The rules of the document, archiving and audit pages of the options dialog that need no
// widget: the project sub-path of the document folder, the file-name templates of the popup,
// the states of the write-once buttons by the archive's mode, and the texts of the RDX WORM
// question, of its result and of the time-server test.

#include <QDateTime>
#include <QString>

#include "archive/worm_texts.h"
#include "database/audit_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/project_sub_path.h"
#include "foundation/ui_seams.h"

namespace zv {

// The time server's name, in the test's title and in its result.
ZV_RESTEXT(rsOptTimeServer, "Zeitserver");

// What the project box shows for a document folder text.
struct TProjectSubDirsState {
    bool checked = false;  // the folder contains the project sub-path (any case)
    bool enabled = false;  // no other macro token than the project sub-path is in the folder
};
TProjectSubDirsState ProjectSubDirsState(const QString& folder);

// The folder text with the project sub-path switched on (appended after a path delimiter unless
// the folder already contains it) or off (its first occurrence removed, any case).
QString WithProjectSubDirs(const QString& folder, bool on);

// The template the file-name popup's item with the tag puts into the edit.
QString FileNameTemplateOfTag(int tag);
// The edit the file-name popup fills, by the popup's tag: 2 the export syntax, 3 the archive's
// own syntax, anything else the general syntax.
QString FileNameSyntaxEditOfTag(int tag);
// The popup's tag for the edit whose button opened it (the general syntax for any other name).
int FileNameSyntaxTagOfEdit(const QString& editName);

// The archive folder applies only when archiving copies or moves the files (item 0 or 1).
bool ArchFolderApplies(int fileOperation);

// The audit page by the open archive's mode: whether the activation button is enabled, and the
// state text (empty: the label is hidden).
struct TAuditPageState {
    bool activateEnabled = false;
    QString stateText;
};
TAuditPageState AuditPageState(TWormMode mode);

// Whether the RDX WORM button may be used in the mode (not in audit-proof mode).
bool RdxWormButtonEnabled(TWormMode mode);

// The question before switching RDX WORM retention on (active: off); the footer names the
// administrator rights when the password is still required.
TaskDialogRequest RdxWormQuestion(bool active, bool adminPasswordRequired);
// The message after switching RDX WORM retention on (activated) or off; the German user
// interface adds its note on the field or on the retention periods.
QString RdxWormDoneText(bool activated, bool germanResources);

// The result of the time-server test: the local time and the server's, each in the program's
// date and time format (serverText replaces the server's time when the query failed).
QString TimeServerResultText(const QDateTime& local, const QDateTime& server);
QString TimeServerResultText(const QDateTime& local, const QString& serverText);

}  // namespace zv
