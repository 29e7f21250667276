#include "module_links.h"

#include <utility>

namespace zv {

namespace {
TMacroLineExpander& macroLineExpander()
{
    static TMacroLineExpander expander;
    return expander;
}
}  // namespace

TMacroLineExpander InstallMacroLineExpander(TMacroLineExpander expander)
{
    return std::exchange(macroLineExpander(), std::move(expander));
}

QString ExecuteZeMacroLine(const QString& line)
{
    const TMacroLineExpander& expander = macroLineExpander();
    return expander ? expander(line) : line;
}

}  // namespace zv
