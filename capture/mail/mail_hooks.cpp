#include "capture/mail/mail_hooks.h"

#include "capture/mail/mail_files.h"
#include "database/doc_file_attributes.h"

namespace zv {

void InstallMailFileHooks()
{
    // The OCR worker updates attributes too: there the reader goes by the built-in settings, and
    // the caller has tested ReadMsgMail of its own.
    DocFileHooks().ReadMailFileProperties = [](const QString& fileName) {
        QStringList properties;
        ReadMailFileProperties(fileName, properties, false, false, false);
        return properties;
    };
}

}  // namespace zv
