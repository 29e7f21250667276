#pragma once

// What the two CAD set-up wizards share: hints, pictures, the row of page buttons, the program
// search's message and the type names of the application database.
//
// Thread rule: main thread only.

#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace zv {

class TApplDatabase;

// Short hint as tool tip, long hint as status tip ("short|long").
void SetWizardHint(QWidget* control, const QString& hint);
// The picture as PNG bytes (empty for none).
QByteArray WizardPictureBytes(const QPixmap& pixmap);
// A 16 × 16 picture of a document type (drawing or part).
QPixmap WizardTypePicture(bool part);

struct TWizardButtons {
    QPushButton* prev = nullptr;
    QPushButton* next = nullptr;
    QPushButton* finish = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
};
// The five buttons with their texts, hints and help contexts, in a row at the bottom of the
// layout's owner; Finish stands where Next does and is hidden.
TWizardButtons MakeWizardButtons(QWidget* owner);

// A line edit with a browse button beside it, both in a row under the parent.
QLineEdit* MakeBrowseEdit(QWidget* parent, const char* name, QToolButton*& button);

// The welcome page's message about the program found and its icon: none ("kein %s"), a valid
// program (its icon, shrunk to 48 pixels) or a missing one (this program's icon).
void ShowProgramSearch(QLabel* label, QLabel* icon, const QString& program, const QString& programFile,
                       const QString& lineBreak);

// The names of the document types whose column has the value, in table order; the table keeps
// its current row.  `cs` tells how values compare.
QStringList WizardTypeNames(TApplDatabase& applDB, const QString& column, const QString& value,
                            Qt::CaseSensitivity cs);

// The text shortened in the middle to the width in the label's font; sets the full text as tool
// tip only when it was shortened.
void SetElidedLabel(QLabel* label, const QString& text, int width);

}  // namespace zv
