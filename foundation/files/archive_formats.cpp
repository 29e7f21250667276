#include "foundation/files/archive_formats.h"

#include <archive.h>

namespace zv {

void SupportArchiveFormats(archive* reader, bool zipOnly)
{
    archive_read_support_filter_all(reader);
    archive_read_support_format_zip_seekable(reader);
    if (zipOnly)
        return;
    archive_read_support_format_tar(reader);
    archive_read_support_format_cab(reader);
    archive_read_support_format_7zip(reader);
    archive_read_support_format_rar(reader);
    archive_read_support_format_rar5(reader);
}

}  // namespace zv
