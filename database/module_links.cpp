/*
 * Holds three process-wide callbacks, one per accessor function, and pairs each with a function
 * that installs it and one that calls it. Installing swaps the new callback in and hands back the
 * old one, so a caller can put it back later. Without a callback the two expanders return their
 * input unchanged and the setter call returns false.
 */
#include "module_links.h"

#include <utility>

namespace zv {

namespace {
TMacroLineExpander& macroLineExpander()
{
    // Built on the first call, so an install during another source file's static initialisation
    // already finds it.
    static TMacroLineExpander expander;
    return expander;
}

TMacroLineExpander& dataLineExpander()
{
    static TMacroLineExpander expander;
    return expander;
}

TPrivateVariableSetter& privateVariableSetter()
{
    static TPrivateVariableSetter setter;
    return setter;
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

TMacroLineExpander InstallDataLineExpander(TMacroLineExpander expander)
{
    return std::exchange(dataLineExpander(), std::move(expander));
}

QString ExpandZeDataLine(const QString& text)
{
    const TMacroLineExpander& expander = dataLineExpander();
    return expander ? expander(text) : text;
}

TPrivateVariableSetter InstallPrivateVariableSetter(TPrivateVariableSetter setter)
{
    return std::exchange(privateVariableSetter(), std::move(setter));
}

bool SetZePrivateVariable(const QString& name, const QString& value)
{
    const TPrivateVariableSetter& setter = privateVariableSetter();
    if (!setter)
        return false;
    setter(name, value);
    return true;
}

}  // namespace zv
