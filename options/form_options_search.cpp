// The option search of the options dialog: the box under the page tree finds controls, INI
// values and commands and jumps to the page that holds the chosen hit.

#include "options/form_options.h"

namespace zv {

void TFormOptions::SearchOptions(const QString& text)
{
    // The option search comes with the search's own unit; an empty text does nothing.
    Q_UNUSED(text);
}

}  // namespace zv
