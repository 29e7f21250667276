#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QDir>
#include <QFile>

#include <libisofs/libisofs.h>

#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "output/disc/disc_burn.h"
#include "output/disc/disc_drives.h"
#include "tests/output/disc_support.h"

namespace zv {
namespace {

// The dialog as the burn sees it: what it was told, and a hook for the window's events.
class RecordingView : public IDiscBurnView {
public:
    void AddMessage(const QString& text) override { messages << text; }
    void AddSeparator() override
    {
        if (!messages.isEmpty())
            messages << QString(80, u'-');
    }
    void SetProgress(TDiscProgressKind kind, int position, int maximum) override
    {
        progress.push_back({kind, position, maximum});
    }
    void SetImageProgressPaused(bool paused) override { imagePaused = paused; }
    QString Caption() const override { return caption; }
    void SetCaption(const QString& text) override { caption = text; }
    void SetCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    void UpdateControls() override { ++updates; }
    void ProcessMessages() override
    {
        if (onEvents)
            onEvents();
    }

    struct Progress {
        TDiscProgressKind kind;
        int position;
        int maximum;
    };
    QStringList messages;
    std::vector<Progress> progress;
    QString caption = QStringLiteral("Markierte Dokumente auf CD brennen");
    bool imagePaused = false;
    bool cancelEnabled = true;
    int updates = 0;
    std::function<void()> onEvents;
};

// The files of an ISO image as libisofs reads it back, Joliet names preferred: the path from
// the root with "/" and the bytes; and the volume name.
struct DiscContents {
    QString volume;
    std::map<QString, QByteArray> files;
};

void readFolder(IsoDir* dir, const QString& path, DiscContents& contents)
{
    IsoDirIter* iter = nullptr;
    ASSERT_EQ(iso_dir_get_children(dir, &iter), 1);
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) {
        const QString name = path + u'/' + QString::fromUtf8(iso_node_get_name(node));
        if (ISO_NODE_IS_DIR(node)) {
            readFolder(ISO_DIR(node), name, contents);
        } else if (ISO_NODE_IS_FILE(node)) {
            IsoStream* stream = iso_file_get_stream(ISO_FILE(node));
            ASSERT_EQ(iso_stream_open(stream), 1);
            QByteArray bytes;
            char buffer[4096];
            int n = 0;
            while ((n = iso_stream_read(stream, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, n);
            iso_stream_close(stream);
            contents.files[name] = bytes;
        }
    }
    iso_dir_iter_free(iter);
}

DiscContents readDisc(const QString& imageFile)
{
    DiscContents contents;
    EXPECT_GE(iso_init(), 0);
    iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
    IsoDataSource* source = nullptr;
    EXPECT_EQ(iso_data_source_new_from_file(imageFile.toUtf8().constData(), &source), 1);
    IsoReadOpts* opts = nullptr;
    iso_read_opts_new(&opts, 0);
    iso_read_opts_set_preferjoliet(opts, 1);
    IsoImage* image = nullptr;
    iso_image_new("read", &image);
    IsoReadImageFeatures* features = nullptr;
    const int imported = iso_image_import(image, source, opts, &features);
    EXPECT_GE(imported, 0) << iso_error_to_msg(imported);
    if (imported >= 0) {
        contents.volume = QString::fromUtf8(iso_image_get_volume_id(image));
        readFolder(iso_image_get_root(image), QString(), contents);
        iso_read_image_features_destroy(features);
    }
    iso_image_unref(image);
    iso_read_opts_free(opts);
    iso_data_source_unref(source);
    return contents;
}

// The volume name of the image's Joliet descriptor (the supplementary volume descriptor of
// type 2 among the descriptors from sector 16 on; the name in UCS-2 big endian at byte 40).
QString jolietVolumeName(const QString& imageFile)
{
    QFile file(imageFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<fehlt>");
    for (int sector = 16; sector < 32; ++sector) {
        file.seek(sector * 2048);
        const QByteArray descriptor = file.read(2048);
        if (descriptor.size() < 72 || static_cast<unsigned char>(descriptor.at(0)) == 255)
            break;
        if (descriptor.at(0) != 2)
            continue;
        QString name;
        for (int i = 40; i < 72; i += 2)
            name += QChar(static_cast<char16_t>((static_cast<unsigned char>(descriptor.at(i)) << 8) |
                                                static_cast<unsigned char>(descriptor.at(i + 1))));
        return name.trimmed();
    }
    return QStringLiteral("<keine>");
}

class DiscBurnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disc.ready());
        disc.place.ui.allowUnscripted();
    }
    void TearDown() override { ClearPseudoRecorders(); }

    // An empty file as a blank medium in a pseudo recorder; returns the recorder's address.
    QString blankMedium(const QString& name)
    {
        const QString file = disc.place.dir.filePath(name);
        QFile medium(file);
        EXPECT_TRUE(medium.open(QIODevice::WriteOnly));
        medium.close();
        AddPseudoRecorder(file);
        return QStringLiteral("stdio:") + file;
    }

    static TDiscBurnOptions options(const QString& address)
    {
        TDiscBurnOptions o;
        o.recorderAddress = address;
        o.createIndex = true;
        o.discName = QStringLiteral("Belege 2026");
        o.journalText = QStringLiteral("Datei auf CD kopiert");
        return o;
    }

    test::DiscPlace disc;
    test::CachedDocExpander expander;
    RecordingView view;
};

// A whole burn onto a pseudo recorder: the disc holds the index page, its icon and
// "autorun.inf" in the root, a folder per project level with Joliet names, the files' bytes and
// the volume name; a file that vanished is reported and left out, and only the burnt documents
// get their protocol entry; the temporary files are made unique and gone afterwards.
TEST_F(DiscBurnTest, WholeBurnToAPseudoRecorder)
{
    disc.addDocument(1, QStringLiteral("Kunden\\Meier"), QStringLiteral("Brief an Herrn Meier.txt"), "Hallo Welt");
    disc.addDocument(2, QString(), QStringLiteral("Überweisung März!.pdf"), "%PDF-1.4 Überweisung");
    disc.addDocument(3, QStringLiteral("Kunden"), QStringLiteral("Angebot.txt"), "Angebot");
    const QString vanished = disc.addDocument(4, QStringLiteral("Kunden"), QStringLiteral("Weg.txt"), "weg");
    disc.writeTemplate("<ul>\n{BeginLoop}\n<li>{cacheddoc:docno} {FileNameOnCD}</li>\n{EndLoop}\n</ul>\n");
    QFile icon(disc.place.config.CommonFilesPath + QStringLiteral("sendcd.ico"));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("ICON");
    icon.close();
    QFile stray(WorkFolder + QStringLiteral("~sendcdindex.inf"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    const QString address = blankMedium(QStringLiteral("disc.iso"));
    bool listed = false;
    for (const TDiscRecorder& recorder : DiscDrives().Recorders())
        listed = listed || recorder.Address == address;
    EXPECT_TRUE(listed);
    const TMediaInfo2 medium = DiscDrives().MediaInfo(address);
    EXPECT_TRUE(medium.IsPresent);
    EXPECT_TRUE(medium.IsBlank);
    EXPECT_EQ(medium.MedType, 12);
    EXPECT_EQ(medium.MedTypeStr, QStringLiteral("Disk"));

    TCachedDocuments& docs = disc.documents();
    QFile::remove(vanished);
    QStringList duringBurn;
    view.onEvents = [&] {
        if (duringBurn.isEmpty())
            duringBurn = disc.temporaryFiles();
    };
    TDiscBurn burn(view, docs, disc.archive.get());
    burn.Execute(options(address));

    const DiscContents contents = readDisc(disc.place.dir.filePath(QStringLiteral("disc.iso")));
    EXPECT_EQ(contents.volume, QStringLiteral("BELEGE_2026"));
    EXPECT_EQ(jolietVolumeName(disc.place.dir.filePath(QStringLiteral("disc.iso"))), QStringLiteral("Belege 2026"));
    std::map<QString, QByteArray> expected = {
        {"/Kunden/Meier/Brief an Herrn Meier.txt", "Hallo Welt"},
        {"/Überweisung März.pdf", QByteArray("%PDF-1.4 Überweisung")},
        {"/Kunden/Angebot.txt", "Angebot"},
        {"/CD.ico", "ICON"},
        {"/autorun.inf", "[autorun]\r\nOPEN=explorer .\\Zevara-Index.html\r\nICON=CD.ico\r\n"},
        {"/Zevara-Index.html", "<ul>\n<li>R-1 Kunden\\Meier\\Brief an Herrn Meier.txt</li>\n"
                               "<li>R-2 \xDC" "berweisung M\xE4rz.pdf</li>\n<li>R-3 Kunden\\Angebot.txt</li>\n"
                               "<li>R-4 Kunden\\Weg.txt</li>\n</ul>\n"},
    };
    EXPECT_EQ(contents.files, expected);

    EXPECT_EQ(disc.sentToProtocols(),
              (QStringList{"1:Datei auf CD kopiert", "2:Datei auf CD kopiert", "3:Datei auf CD kopiert"}));
    EXPECT_TRUE(view.messages.contains("Die Datei \"" + vanished + "\" wurde nicht gefunden."));
    EXPECT_EQ(disc.place.ui.beeps(), 1);
    for (const char* line : {"Erstelle Dateiliste...", "Erstelle Image...", "Brennvorgang abgeschlossen",
                             "Protokoll...", "Fertig"})
        EXPECT_TRUE(view.messages.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(view.caption, QStringLiteral("Markierte Dokumente auf CD brennen"));
    EXPECT_FALSE(view.imagePaused);
    EXPECT_FALSE(burn.IsBurning());
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back().kind, TDiscProgressKind::Reset);

    EXPECT_EQ(duringBurn, (QStringList{"~sendcdindex.ico", "~sendcdindex.inf", "~sendcdindex1.inf"}));
    EXPECT_EQ(disc.temporaryFiles(), QStringList{"~sendcdindex.inf"});

    // A second burn makes its files again and removes them again.
    QFile::remove(stray.fileName());
    duringBurn.clear();
    TDiscBurn again(view, docs, disc.archive.get());
    again.Execute(options(blankMedium(QStringLiteral("disc2.iso"))));
    EXPECT_EQ(duringBurn, (QStringList{"~sendcdindex.ico", "~sendcdindex.inf"}));
    EXPECT_TRUE(disc.temporaryFiles().isEmpty());
    EXPECT_EQ(readDisc(disc.place.dir.filePath(QStringLiteral("disc2.iso"))).files, expected);
}

// Projects that differ only in case share one folder on the disc, in the spelling first met,
// and the names in it are kept apart without regard to case.
TEST_F(DiscBurnTest, FoldersDifferingInCaseAreOne)
{
    disc.addDocument(1, QStringLiteral("Kunden"), QStringLiteral("a.pdf"), "eins");
    disc.addDocument(2, QStringLiteral("kunden"), QStringLiteral("a.pdf"), "zwei");
    disc.addDocument(3, QStringLiteral("KUNDEN\\Meier"), QStringLiteral("b.pdf"), "drei");
    TDiscBurnOptions o = options(blankMedium(QStringLiteral("disc.iso")));
    o.createIndex = false;
    TDiscBurn burn(view, disc.documents(), disc.archive.get());
    burn.Execute(o);
    const std::map<QString, QByteArray> expected = {
        {"/Kunden/a.pdf", "eins"}, {"/Kunden/a1.pdf", "zwei"}, {"/Kunden/Meier/b.pdf", "drei"}};
    EXPECT_EQ(readDisc(disc.place.dir.filePath(QStringLiteral("disc.iso"))).files, expected);
    EXPECT_EQ(disc.sentToProtocols().size(), 3);
}

// A file that can no longer be read once the image is made breaks off the burn with an error
// instead of going onto the disc as zeros, and no document gets a protocol entry.
TEST_F(DiscBurnTest, FileUnreadableDuringTheWriteFailsTheBurn)
{
    disc.addDocument(1, QString(), QStringLiteral("Brief.txt"), "Hallo");
    const QString gone = disc.addDocument(2, QString(), QStringLiteral("Weg.txt"), QByteArray(5000, 'x'));
    TDiscBurnOptions o = options(blankMedium(QStringLiteral("disc.iso")));
    o.createIndex = false;
    view.onEvents = [&] {
        if (view.messages.contains(QStringLiteral("Erstelle Image...")))
            QFile::remove(gone);
    };
    TDiscBurn burn(view, disc.documents(), disc.archive.get());
    try {
        burn.Execute(o);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().contains(gone)) << e.message().toStdString();
    }
    EXPECT_FALSE(view.messages.contains(QStringLiteral("Brennvorgang abgeschlossen")));
    EXPECT_TRUE(disc.sentToProtocols().isEmpty());
    EXPECT_FALSE(burn.IsBurning());
}

// A medium written in place holds its disc: it is no longer blank, a second write is refused
// with a clear error, and an erase makes it blank and writable again.
TEST_F(DiscBurnTest, WrittenPseudoMediumIsNotBlank)
{
    disc.addDocument(1, QString(), QStringLiteral("Brief.txt"), "Hallo");
    const QString address = blankMedium(QStringLiteral("disc.iso"));
    TDiscBurnOptions o = options(address);
    o.createIndex = false;
    TDiscBurn(view, disc.documents(), disc.archive.get()).Execute(o);
    EXPECT_FALSE(DiscDrives().MediaInfo(address).IsBlank);
    try {
        TDiscBurn(view, disc.documents(), disc.archive.get()).Execute(o);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Das Medium in " + address + " ist nicht leer.");
    }
    DiscDrives().Erase(address, false, {});
    EXPECT_TRUE(DiscDrives().MediaInfo(address).IsBlank);
    TDiscBurn(view, disc.documents(), disc.archive.get()).Execute(o);
    const std::map<QString, QByteArray> expected = {{"/Brief.txt", "Hallo"}};
    EXPECT_EQ(readDisc(disc.place.dir.filePath(QStringLiteral("disc.iso"))).files, expected);
}

// A template that cannot be read is reported and the burn goes on without the page and without
// the two files that would point to it.
TEST_F(DiscBurnTest, MissingTemplateBurnsWithoutPage)
{
    disc.addDocument(1, QString(), QStringLiteral("Brief.txt"), "Hallo");
    const QString address = blankMedium(QStringLiteral("disc.iso"));
    TDiscBurn burn(view, disc.documents(), disc.archive.get());
    burn.Execute(options(address));
    const std::map<QString, QByteArray> expected = {{"/Brief.txt", "Hallo"}};
    EXPECT_EQ(readDisc(disc.place.dir.filePath(QStringLiteral("disc.iso"))).files, expected);
    ASSERT_FALSE(disc.place.ui.dialogs().empty());
    EXPECT_TRUE(disc.place.ui.dialogs().front().text.startsWith(QStringLiteral("Dokumentenindex\rDie Datei \"")));
    EXPECT_EQ(disc.sentToProtocols(), QStringList{"1:Datei auf CD kopiert"});
    EXPECT_TRUE(disc.temporaryFiles().isEmpty());
}

// A cancel during the file list ends the burn with the user's cancel: nothing reaches the
// medium, no protocol entry is made and the temporary files are gone.
TEST_F(DiscBurnTest, CancelDuringTheFileList)
{
    disc.addDocument(1, QStringLiteral("Kunden"), QStringLiteral("Brief.txt"), "Hallo");
    disc.addDocument(2, QStringLiteral("Kunden"), QStringLiteral("Angebot.txt"), "Angebot");
    disc.writeTemplate("{BeginLoop}\n{FileNameOnCD}\n{EndLoop}\n");
    const QString address = blankMedium(QStringLiteral("disc.iso"));
    TCachedDocuments& docs = disc.documents();
    TDiscBurn burn(view, docs, disc.archive.get());
    view.onEvents = [&] { burn.SetCancel(true); };
    EXPECT_THROW(burn.Execute(options(address)), EUserCancel);
    EXPECT_EQ(QFileInfo(disc.place.dir.filePath(QStringLiteral("disc.iso"))).size(), 0);
    EXPECT_TRUE(disc.sentToProtocols().isEmpty());
    EXPECT_TRUE(disc.temporaryFiles().isEmpty());
    EXPECT_FALSE(burn.IsBurning());
}


// A drive layer that only counts the cancel requests.
class CancelCounter : public IDiscDrives {
public:
    QString LibraryName() override { return {}; }
    QList<TDiscRecorder> Recorders() override { return {}; }
    TMediaInfo2 MediaInfo(const QString&) override { return {}; }
    void Erase(const QString&, bool, const TEraseUpdate&) override {}
    void Write(const QString&, TDiscImage&, const TWriteUpdate&) override {}
    void CancelWrite() override { ++cancels; }
    void Eject(const QString&) override {}
    int cancels = 0;
};

// A failing write passes its error on after the clean-up, with no protocol entry; the same
// error after a confirmed cancel is swallowed, still without protocol entries.
TEST_F(DiscBurnTest, WriteFailureWritesNoProtocol)
{
    struct FailingWriter : CancelCounter {
        void Write(const QString&, TDiscImage&, const TWriteUpdate& update) override
        {
            TWriteStatus status;
            status.CurrentAction = static_cast<int>(TWriteAction::Writing);
            update(status);
            throw EZeError(QStringLiteral("Schreibfehler"));
        }
    } drives;
    IDiscDrives* previous = InstallDiscDrives(&drives);
    disc.addDocument(1, QString(), QStringLiteral("Brief.txt"), "Hallo");
    disc.writeTemplate("{BeginLoop}\n{FileNameOnCD}\n{EndLoop}\n");
    TDiscBurn burn(view, disc.documents(), disc.archive.get());
    try {
        burn.Execute(options(QStringLiteral("stdio:/nirgends")));
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Schreibfehler"));
    }
    EXPECT_TRUE(disc.sentToProtocols().isEmpty());
    EXPECT_TRUE(disc.temporaryFiles().isEmpty());
    EXPECT_FALSE(burn.IsBurning());
    EXPECT_EQ(view.caption, QStringLiteral("Markierte Dokumente auf CD brennen"));

    view.messages.clear();
    view.onEvents = [&] {
        if (view.messages.contains(QStringLiteral("Brennen...")))
            burn.SetCancel(true);
    };
    EXPECT_NO_THROW(burn.Execute(options(QStringLiteral("stdio:/nirgends"))));
    EXPECT_EQ(drives.cancels, 0);
    EXPECT_TRUE(disc.sentToProtocols().isEmpty());
    InstallDiscDrives(previous);
}

// The progress reports of a write become message lines (one per change of the action, the
// writing line only once), the remaining time in the caption, the finalisation disables
// cancelling, and a cancel is passed to the writer once.
TEST_F(DiscBurnTest, WriteProgressReports)
{
    CancelCounter drives;
    IDiscDrives* previous = InstallDiscDrives(&drives);
    TCachedDocuments none;
    TDiscBurn burn(view, none, nullptr);
    auto report = [&](int action, int elapsed, int total, int written) {
        TWriteStatus status;
        status.CurrentAction = action;
        status.ElapsedTime = elapsed;
        status.TotalTime = total;
        status.StartLba = 100;
        status.SectorCount = 200;
        status.LastWrittenLba = 100 + written;
        burn.WriteUpdate(status);
    };
    burn.SetCancel(false);
    report(2, 0, 0, 0);
    report(2, 1, 0, 0);
    report(0, 1, 0, 0);
    report(1, 1, 0, 0);
    report(3, 1, 0, 0);
    report(4, 2, 9, 50);
    EXPECT_EQ(view.caption, QStringLiteral("Restdauer ungefähr 7 Sekunden"));
    report(4, 3, 9, 100);
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back().kind, TDiscProgressKind::Burn);
    EXPECT_EQ(view.progress.back().position, 100);
    EXPECT_EQ(view.progress.back().maximum, 200);
    report(7, 4, 9, 200);
    report(9, 4, 9, 200);
    EXPECT_TRUE(view.cancelEnabled);
    report(5, 5, 9, 200);
    EXPECT_FALSE(view.cancelEnabled);
    EXPECT_EQ(view.caption, QStringLiteral("Brennvorgang abschließen..."));
    burn.SetCancel(true);
    report(6, 6, 6, 200);
    report(6, 6, 6, 200);
    EXPECT_EQ(drives.cancels, 1);
    EXPECT_EQ(view.messages,
              (QStringList{"Initialisierung: Rekorder...", "Prüfung des Datenträgers...", "Datenträger-Formatierung...",
                           "Optimum Power Calibration (OPC)...", "Brennen...", "Prüfung der Daten...",
                           "Unknown action: 9...", "Brennvorgang abschließen...", "Abbruch durch Benutzer",
                           "Brennvorgang abgeschlossen"}));
    InstallDiscDrives(previous);
}

// The profile numbers of the drives' command set become the dialog's medium types, with their
// text and whether they can be erased.
TEST(DiscMediaTypeTest, ProfilesAndTheirTypes)
{
    struct Case {
        int profile;
        int medType;
        const char* text;
        bool rewritable;
        bool present;
    };
    const Case cases[] = {
        {0x1a, 7, "DVD+RW", true, true},  {0x1b, 6, "DVD+R", false, true},  {0x13, 10, "DVD-RW", true, true},
        {0x14, 10, "DVD-RW", true, true}, {0x0a, 3, "CD-RW", true, true},   {0x09, 2, "CD-R", false, true},
        {0x41, 13, "", false, true},      {0, 0, "", false, false},
    };
    for (const Case& c : cases) {
        TMediaInfo2 info;
        info.IsPresent = true;
        info.MedType = MediaTypeOfProfile(c.profile);
        ApplyMediaType(info);
        EXPECT_EQ(info.MedType, c.medType) << c.profile;
        EXPECT_EQ(info.MedTypeStr, QString::fromLatin1(c.text)) << c.profile;
        EXPECT_EQ(info.IsRW, c.rewritable) << c.profile;
        EXPECT_EQ(info.IsPresent, c.present) << c.profile;
    }
}

TEST(DiscProgressTest, BarsByKind)
{
    struct Case {
        TDiscProgressKind kind;
        int p, m;
        TDiscBars expected;
    };
    const std::vector<Case> cases = {
        {TDiscProgressKind::FileList, 1, 2, {50, 1000, 12, 1000}},
        {TDiscProgressKind::Image, 1, 3, {400, 1000, 86, 1000}},
        {TDiscProgressKind::Burn, 3, 4, {1000, 1000, 812, 1000}},
        {TDiscProgressKind::Erase, 3, 40, {5, 1000, 3, 40}},
        {TDiscProgressKind::Reset, 0, 1, {0, 1000, 0, 1000}},
        {TDiscProgressKind::Burn, 3, 0, {0, 1000, 0, 1000}},
    };
    for (const Case& c : cases) {
        TDiscBars bars{5, 1000, 7, 1000};
        ApplyDiscProgress(bars, c.kind, c.p, c.m);
        EXPECT_EQ(bars.imagePos, c.expected.imagePos) << static_cast<int>(c.kind);
        EXPECT_EQ(bars.imageMax, c.expected.imageMax);
        EXPECT_EQ(bars.burnPos, c.expected.burnPos);
        EXPECT_EQ(bars.burnMax, c.expected.burnMax);
    }
}

}  // namespace
}  // namespace zv
