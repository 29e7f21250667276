#include "foundation/ui/form_input_box.h"

#include <QApplication>
#include <QInputDialog>

namespace zv {

std::optional<QString> ExecInputBox(const QString& caption, const QString& prompt, const QString& text)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

}  // namespace zv
