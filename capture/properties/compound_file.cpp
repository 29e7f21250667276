#include "capture/properties/compound_file.h"

#include <QFile>
#include <QStringList>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include "capture/compound_file_library.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_errors.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

constexpr int kClassIdSize = 16;
constexpr gsf_off_t kCopyChunk = 64 * 1024;

bool isStorage(GsfInput* child)
{
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

void copyClassId(GsfInfile* from, GsfOutfile* to)
{
    guint8 classId[kClassIdSize];
    if (GSF_IS_INFILE_MSOLE(from) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(from), classId))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(to), classId);
}

bool writeAll(GsfOutput* output, const QByteArray& bytes)
{
    return bytes.isEmpty() || gsf_output_write(output, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
}

// Copies every child of the storage; false when libgsf reports a failure.
bool copyStorage(GsfInfile* from, GsfOutfile* to, const QString& prefix, const QHash<QString, QByteArray>& streams)
{
    const int count = gsf_infile_num_children(from);
    for (int i = 0; i < count; ++i) {
        const char* rawName = gsf_infile_name_by_index(from, i);
        GPtr<GsfInput> child(gsf_infile_child_by_index(from, i));
        if (!rawName || !child)
            return false;
        const QString path = prefix + QString::fromUtf8(rawName);
        const bool storage = isStorage(child.get());
        GPtr<GsfOutput> target(gsf_outfile_new_child(to, rawName, storage));
        if (!target)
            return false;
        bool ok = true;
        if (storage) {
            copyClassId(GSF_INFILE(child.get()), GSF_OUTFILE(target.get()));
            ok = copyStorage(GSF_INFILE(child.get()), GSF_OUTFILE(target.get()), path + u'/', streams);
        } else if (const auto replaced = streams.constFind(path); replaced != streams.constEnd()) {
            ok = writeAll(target.get(), *replaced);
        } else {
            ok = gsf_input_copy(child.get(), target.get());
        }
        if (!gsf_output_close(target.get()) || !ok)
            return false;
    }
    return true;
}

// The stream at the path; null when the file holds no stream there.
GPtr<GsfInput> openStream(GsfInfile* root, const QString& fileName, const QString& path)
{
    if (!root)
        raiseFileError(sFileNotReadable, fileName);
    GPtr<GsfInput> current;
    GsfInfile* storage = root;
    const QStringList names = path.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!storage)
            return {};
        GPtr<GsfInput> child(gsf_infile_child_by_name(storage, names.at(i).toUtf8().constData()));
        if (!child)
            return {};
        current = std::move(child);
        storage = isStorage(current.get()) ? GSF_INFILE(current.get()) : nullptr;
    }
    if (storage)
        return {};
    return current;
}

}  // namespace

struct TCompoundFile::Private {
    QString fileName;
    GPtr<GsfInfile> root;
};

TCompoundFile::TCompoundFile(const QString& fileName) : d(std::make_unique<Private>())
{
    InitCompoundFileLibrary();
    d->fileName = fileName;
    GError* error = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(fileName).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input)
        raiseFileError(sFileNotReadable, fileName);
    error = nullptr;
    d->root.reset(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!d->root)
        throw EZeError(SafeFormat(LoadResString(rsNoCompoundFile), {fileName}));
}

TCompoundFile::~TCompoundFile() = default;
TCompoundFile::TCompoundFile(TCompoundFile&&) noexcept = default;
TCompoundFile& TCompoundFile::operator=(TCompoundFile&&) noexcept = default;

const QString& TCompoundFile::FileName() const
{
    return d->fileName;
}

std::optional<qint64> TCompoundFile::StreamSize(const QString& path) const
{
    const GPtr<GsfInput> current = openStream(d->root.get(), d->fileName, path);
    if (!current)
        return std::nullopt;
    const gsf_off_t size = gsf_input_size(current.get());
    if (size < 0)
        raiseFileError(sFileNotReadable, d->fileName);
    return qint64(size);
}

std::optional<QByteArray> TCompoundFile::ReadStream(const QString& path) const
{
    const GPtr<GsfInput> current = openStream(d->root.get(), d->fileName, path);
    if (!current)
        return std::nullopt;
    QByteArray bytes;
    const gsf_off_t size = gsf_input_size(current.get());
    if (size < 0)
        raiseFileError(sFileNotReadable, d->fileName);
    bytes.resize(qsizetype(size));
    for (gsf_off_t done = 0; done < size;) {
        const gsf_off_t part = std::min(kCopyChunk, size - done);
        if (!gsf_input_read(current.get(), size_t(part), reinterpret_cast<guint8*>(bytes.data() + done)))
            raiseFileError(sFileNotReadable, d->fileName);
        done += part;
    }
    return bytes;
}

void TCompoundFile::SaveReplacingStreams(const QHash<QString, QByteArray>& streams)
{
    if (!d->root)
        raiseFileError(sFileNotReadable, d->fileName);
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    GPtr<GsfOutfile> out(gsf_outfile_msole_new(sink.get()));
    if (!out)
        raiseFileError(sFileNotWritable, d->fileName);
    copyClassId(d->root.get(), out.get());
    const bool copied = copyStorage(d->root.get(), out.get(), QString(), streams);
    if (!gsf_output_close(GSF_OUTPUT(out.get())) || !copied)
        raiseFileError(sFileNotWritable, d->fileName);
    const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    if (!bytes || size <= 0)
        raiseFileError(sFileNotWritable, d->fileName);
    WriteAnsiStringToFile(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)), d->fileName, true);
    // The file is written. When it cannot be opened again, the old one's streams must not be
    // read in its place: the object then has none, and reading raises the read error.
    d->root.reset();
    try {
        *this = TCompoundFile(d->fileName);
    } catch (const EZeError&) {
    }
}

}  // namespace zv
