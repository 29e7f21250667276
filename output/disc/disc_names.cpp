/*
 * Turns a document's project and file name into a unique path on the disc and keeps the
 * "name=source" lines. AddDocument cleans the path, shortens its parts and then numbers it until
 * Contains finds no equal name. The entries added before count as taken, so fixed names have to go
 * in first to keep theirs.
 */
#include "output/disc/disc_names.h"

#include <QFileInfo>

#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"

namespace zv {

namespace {

// The extension with its dot ("" when the name has none).
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The folder part with its trailing "\" ("" in the root) and the name.
std::pair<QString, QString> splitName(const QString& path)
{
    // Without a "\" the index is -1, which gives an empty folder and the whole path as the name.
    const qsizetype sep = path.lastIndexOf(u'\\');
    return {path.left(sep + 1), path.mid(sep + 1)};
}

// Corrections with a line of their own in the message list; the next one gets "...".
constexpr int kListedCorrections = 30;

}  // namespace

bool ShortenPathParts(QString& path, int max)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    bool cut = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString& part = parts[i];
        if (part.size() <= max)
            continue;
        cut = true;
        if (i == parts.size() - 1) {
            const QString ext = extensionOf(part);
            // With max 31, a 40-character name ending in ".pdf" keeps 27 characters of its base,
            // and 27 + 4 makes 31.
            part = part.left(part.size() - ext.size()).left(std::max<qsizetype>(0, max - ext.size())) + ext;
        } else {
            part.truncate(max);
        }
    }
    if (cut)
        path = parts.join(u'\\');
    return cut;
}

void TDiscNames::AddFixed(const QString& name, const QString& source)
{
    m_lines << name + u'=' + source;
}

bool TDiscNames::Contains(const QString& name) const
{
    for (const QString& line : m_lines)
        if (QStringView(line).left(line.indexOf(u'=')).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TDiscNames::AddDocument(const QString& project, const QString& fileName, QString* message)
{
    QString name = project;
    if (!name.endsWith(u'\\'))
        name += u'\\';
    name += QFileInfo(fileName).fileName();
    // An empty project would leave a leading "\"; without it the file lies in the root.
    if (name.startsWith(u'\\'))
        name.remove(0, 1);
    // The cleaning works on "/" levels; the list keeps "\" between them.
    name = CleanFileName(name, false).replace(u'/', u'\\');
    name.remove(u'!');
    bool corrected = ShortenPathParts(name, kDiscNamePartMax);

    const auto [folder, leaf] = splitName(name);
    const QString ext = extensionOf(leaf);
    const QString base = leaf.left(leaf.size() - ext.size());
    // Runs after the shortening, as two long names can become equal by the cut. Each try starts
    // from the unnumbered base, so "a.pdf" is followed by "a1.pdf" and "a2.pdf", not "a12.pdf".
    for (int counter = 1; Contains(name); ++counter) {
        corrected = true;
        const QString digits = QString::number(counter);
        // The digits take their room from the base: with ".pdf" and counter 10, 31 - 4 - 2 leaves
        // 25 characters.
        name = folder + base.left(std::max<qsizetype>(0, kDiscNamePartMax - ext.size() - digits.size())) + digits + ext;
    }
    m_lines << name + u'=' + fileName;

    if (message)
        message->clear();
    if (corrected) {
        ++m_corrections;
        // From the 32nd correction on, the message stays empty.
        if (message && m_corrections <= kListedCorrections + 1)
            *message = LoadResString(rsDiscNameCorrected) + QStringLiteral(": ") +
                       (m_corrections <= kListedCorrections ? name : QStringLiteral("..."));
    }
    return name;
}

QString TDiscNames::CorrectionCountLine() const
{
    if (m_corrections < kListedCorrections)
        return {};
    return LoadResString(rsDiscNameCorrected) + QStringLiteral(": ") + QString::number(m_corrections) + u' ' +
           LoadResString(rsDiscFiles);
}

}  // namespace zv
