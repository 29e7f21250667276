// The full-text index page of the options dialog: the index mode per engine, the word list and
// file-type editors, the rebuild and the SQL Server full-text button.

#include "options/form_options.h"

namespace zv {

void TFormOptions::CoBoxFtiCreateModeChange()
{
    // Items: 0 no index, 1 database, 2 database and attributes, 3 database and file contents.
    const int mode = m_model.Int(QStringLiteral("CoBoxFtiCreateMode"));
    for (const char* name : {"CBFtiIgnoreDigits", "LabelIgnoreLength", "EditIgnoreLength", "LabelStopWords",
                             "BtnStopWords"})
        m_model.SetEnabled(QLatin1String(name), mode > 0);
    // Only an index of the file contents reads the files.
    for (const char* name : {"BtnFileExt", "LabelMaxFileSize1", "EditMaxFileSize", "LabelMaxFileSize2"})
        m_model.SetEnabled(QLatin1String(name), mode == 3);
}

}  // namespace zv
