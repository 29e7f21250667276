#include "output/disc/disc_image.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <libisofs/libisofs.h>

#include "foundation/ze_error.h"

namespace zv {

namespace {

// libisofs stays started for the rest of the run once it was; names are handed over as UTF-8.
// A file that cannot be read while the image is written ends the writing instead of going onto
// the disc as zeros; the messages telling of it are queued, never printed.
void startLibrary()
{
    static const int started = [] {
        const int result = iso_init();
        if (result >= 0) {
            iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
            iso_set_msgs_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                                    const_cast<char*>("libisofs: "));
            iso_set_abort_severity(const_cast<char*>("MISHAP"));
        }
        return result;
    }();
    if (started < 0)
        throw EZeError(QString::fromUtf8(iso_error_to_msg(started)));
}

// The queued messages of libisofs, oldest first, joined by line ends.
QString takeMessages()
{
    QStringList lines;
    int code = 0;
    int imageId = 0;
    char text[ISO_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    while (iso_obtain_msgs(const_cast<char*>("SORRY"), &code, &imageId, text, severity) == 1)
        lines << QString::fromUtf8(text);
    return lines.join(u'\n');
}

void check(int result)
{
    if (result < 0)
        throw EZeError(QString::fromUtf8(iso_error_to_msg(result)));
}

}  // namespace

struct TDiscImage::Private {
    IsoImage* image = nullptr;
    QStringList sources;

    IsoDir* folder(const QString& path) const
    {
        IsoDir* dir = iso_image_get_root(image);
        for (const QString& name : path.split(u'\\', Qt::SkipEmptyParts)) {
            IsoNode* node = nullptr;
            if (iso_dir_get_node(dir, name.toUtf8().constData(), &node) != 1 || !ISO_NODE_IS_DIR(node))
                check(static_cast<int>(ISO_NODE_DOESNT_EXIST));
            dir = ISO_DIR(node);
        }
        return dir;
    }
};

TDiscImage::TDiscImage() : d(std::make_unique<Private>())
{
    startLibrary();
    const QByteArray date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toUtf8();
    check(iso_image_new(date.constData(), &d->image));
    iso_tree_set_follow_symlinks(d->image, 1);
}

TDiscImage::~TDiscImage()
{
    if (d->image)
        iso_image_unref(d->image);
}

QString TDiscImage::VolumeName() const
{
    return QString::fromUtf8(iso_image_get_volume_id(d->image));
}

void TDiscImage::SetVolumeName(const QString& name)
{
    iso_image_set_volume_id(d->image, name.toUtf8().constData());
}

QString TDiscImage::AddDirectory(const QString& parentPath, const QString& name)
{
    check(iso_tree_add_new_dir(d->folder(parentPath), name.toUtf8().constData(), nullptr));
    return (parentPath.endsWith(u'\\') ? parentPath : parentPath + u'\\') + name;
}

void TDiscImage::AddFile(const QString& folderPath, const QString& name, const QString& sourceFile)
{
    check(iso_tree_add_new_node(d->image, d->folder(folderPath), name.toUtf8().constData(),
                                sourceFile.toUtf8().constData(), nullptr));
    d->sources << sourceFile;
}

burn_source* TDiscImage::CreateResultImage()
{
    takeMessages();
    IsoWriteOpts* opts = nullptr;
    check(iso_write_opts_new(&opts, 0));
    // Level 2 keeps the names of up to 31 characters that the disc's names are cut to.
    iso_write_opts_set_iso_level(opts, 2);
    iso_write_opts_set_joliet(opts, 1);
    burn_source* source = nullptr;
    const int result = iso_image_create_burn_source(d->image, opts, &source);
    iso_write_opts_free(opts);
    check(result);
    return source;
}

void TDiscImage::CheckResultImage(burn_source* source)
{
    std::size_t size = 0;
    std::size_t free = 0;
    const int status = iso_ring_buffer_get_status(source, &size, &free);
    QString messages = takeMessages();
    // 3: the image's writing ended with an error; 7: it did, and the reader stopped after it.
    if (status != 3 && status != 7)
        return;
    if (messages.isEmpty())
        messages = QString::fromUtf8(iso_error_to_msg(ISO_FILE_CANT_WRITE));
    // The files that cannot be read now are named, so that the user knows which one it was.
    for (const QString& file : std::as_const(d->sources)) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly) || QFileInfo(file).isDir())
            messages += u'\n' + file;
    }
    throw EZeError(messages);
}

}  // namespace zv
