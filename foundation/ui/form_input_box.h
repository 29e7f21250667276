#pragma once

#include <optional>

#include <QString>

namespace zv {

// The real input-box handler: a modal one-line text dialog over the active window with the
// caption, the prompt and the field holding `text`; the edited text for OK, nothing for Cancel.
std::optional<QString> ExecInputBox(const QString& caption, const QString& prompt, const QString& text);

}  // namespace zv
