// Document types made from what the desktop knows about a file type, and the built-in types of
// notes, web addresses and e-mails.

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "database/application/appl_database.h"
#include "database/application/appl_templates.h"
#include "database/auto_registration.h"
#include "database/doc_type_commands.h"
#include "database/letter_codes.h"
#include "database/record_routines.h"
#include "database/sql_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_paths.h"
#include "foundation/ui/image_lists.h"
#include "foundation/platform/shell_registration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QString kApplName = QStringLiteral("applname");

// The registration questions: Yes, No and Help, Yes the default; only Yes goes on.
bool confirmed(const QString& title, const QString& text)
{
    const TMsgDlgButtons buttons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp};
    const int answer = title.isEmpty() ? MessageDlgText(nullptr, text, TMsgDlgType::mtConfirmation, buttons,
                                                        kAutoRegistHelpContext, TMsgDlgBtn::mbYes)
                                       : MessageDlgTitled(nullptr, title, text, TMsgDlgType::mtConfirmation, buttons,
                                                          kAutoRegistHelpContext, TMsgDlgBtn::mbYes);
    return answer == mrYes;
}

QString noApplQuestion(const QString& ext, const ResText& secondLine, const QString& name)
{
    return SafeFormat(LoadResString(rsNoApplRegistered), {ext}) + u'\n' + SafeFormat(LoadResString(secondLine), {name});
}

QByteArray pngBytes(const QPixmap& pixmap)
{
    // An empty result means no picture; the callers then leave the image field alone or try
    // another image.
    if (pixmap.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Asks OnGetActionProtect whether changing the types is locked. Without a handler, or with one
// that leaves value untouched, nothing is protected. The registering methods ask before their
// first change to a table.
bool TApplDatabase::actionProtected()
{
    bool value = false;
    if (OnGetActionProtect)
        OnGetActionProtect(this, QLatin1String(kActOptionsApplication), value);
    return value;
}

bool TApplDatabase::docTypeExists(const QString& name)
{
    // Counts in the database rather than searching m_tableAppl, so the table's current row and an
    // edit in progress stay as they are while names are tried out.
    return Connection()
               .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM appl WHERE applname=:parApplName"), {name})
               .toInt() > 0;
}

QByteArray TApplDatabase::docImage(int index) const
{
    return m_docImages ? pngBytes(m_docImages->Pixmap(index)) : QByteArray();
}

// Posts TableAppl's row as it stands: the checks and defaults of the before-post handler are
// for rows the user edits.
void TApplDatabase::postApplWithoutChecks()
{
    TFDQuery& t = *m_tableAppl;
    auto beforePost = std::move(t.BeforePost);
    // What a moved-from handler still holds is not defined, so it is emptied explicitly; the guard
    // below puts the handler back even when Post throws.
    t.BeforePost = nullptr;
    const auto reattach = qScopeGuard([&] { t.BeforePost = std::move(beforePost); });
    TruncateStringFields(t, nullptr);
    t.Post();
}

// Adds without looking for a duplicate: the caller has made applName current and searched for ext
// beforehand.
void TApplDatabase::addFileExtRow(const QString& applName, const QString& ext, const QString& extName)
{
    TFDQuery& t = *m_tableFileExt;
    t.Append();
    t.FieldByName(kApplName).SetAsString(applName);
    t.FieldByName(QStringLiteral("fileext")).SetAsString(ext);
    t.FieldByName(QStringLiteral("dlgfiltername")).SetAsString(extName);
    TruncateStringFields(t, nullptr);
    t.Post();
}

// Gives a type one more extension. True means that the type has the extension afterwards, whether
// the row is new or was there before; showInfo adds a message in the second case alone.
bool TApplDatabase::AutoRegistFileExt(const QString& ext, const QString& extName, const QString& applName,
                                      bool showInfo)
{
    if (actionProtected())
        return false;
    // One leading dot is cut: ".txt" and "txt" both search for "txt", and a lone "." ends as empty
    // and is refused.
    const QString e = ext.startsWith(u'.') ? ext.mid(1) : ext;
    if (e.isEmpty())
        return false;
    // The extension rows shown are the current type's: the type becomes current first, so that
    // an existing row is found and no row is made for a type that does not exist.
    if (!LocateApplication(applName))
        return false;
    if (!LocateNoRaise(*m_tableFileExt, QStringLiteral("applname;fileext"), QVariantList{applName, e})) {
        addFileExtRow(applName, e, extName.isEmpty() ? DefaultExtName(e) : extName);
    } else if (showInfo) {
        MessageDlgTitled(nullptr, u'"' + e + u'"' + LoadResString(rsExtAlreadyExistsTitle),
                         SafeFormat(LoadResString(rsExtAlreadyRegistered), {e, applName}),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    return true;
}

// Finds or makes a document type for a file or an extension. The desktop's facts about the
// extension are gathered first, DecideAutoRegistWay picks the way from them, and every way but
// NewType returns from inside the switch. False covers a locked action, an extension the desktop
// has no name for, a No and an extension that is its type's main one already.
bool TApplDatabase::AutoRegistDocType(const QString& docFileOrExt, bool confirm, const QString& applName)
{
    if (actionProtected())
        return false;
    const QString ext = RegistrationExtension(docFileOrExt);
    if (ext.isEmpty())
        return false;
    TFileTypeProvider& types = FileTypes();
    const QString friendlyName = types.FriendlyTypeName(ext);
    if (friendlyName.isEmpty())
        return false;
    const QString program = types.AssociatedProgram(ext);

    TAutoRegistFacts facts;
    facts.ext = ext;
    facts.applName = applName;
    facts.programExists = !program.isEmpty() && QFileInfo(program).isFile();
    facts.extensionKnown = types.KnowsExtension(ext);
    // The search moves m_tableAppl to the type that runs this program, and both facts are read
    // from that row; without a match they stay empty.
    if (!program.isEmpty() && LocateApplicationByExe(program)) {
        facts.typeByProgram = CurrApplName();
        facts.typeByProgramMainExt = m_tableAppl->FieldByName(QStringLiteral("fileext")).AsString();
    }

    switch (DecideAutoRegistWay(facts)) {
    case TAutoRegistWay::DefaultImportType: {
        const TConfiguration* config = Configuration();
        const QString defaultType = config ? config->ImpDefaultAppl : QString();
        if (defaultType.isEmpty() || !LocateApplication(defaultType))
            return false;
        if (confirm && !confirmed({}, noApplQuestion(ext, rsRegisterStandardAppl, defaultType)))
            return false;
        // Here confirm doubles as showInfo: a run without questions gives no message either when
        // the extension is already there.
        return AutoRegistFileExt(ext, QString(), defaultType, confirm);
    }
    case TAutoRegistWay::AlreadyMain:
        return false;
    case TAutoRegistWay::ExistingType:
        if (confirm && !confirmed({}, noApplQuestion(ext, rsRegisterStandardAppl, facts.typeByProgram)))
            return false;
        return AutoRegistFileExt(ext, friendlyName, facts.typeByProgram, true);
    case TAutoRegistWay::EMailType:
        if (confirm && !confirmed({}, noApplQuestion(ext, rsRegisterEMailType, ext)))
            return false;
        return AutoRegistSpecialDocType(dctEMail, false, QString());
    case TAutoRegistWay::NewType:
        break;
    }

    if (confirm && !confirmed(u'"' + friendlyName + u'"' + LoadResString(rsRegisterTitle),
                              noApplQuestion(ext, rsRegisterStandardAppl, friendlyName)))
        return false;
    TFDQuery& t = *m_tableAppl;
    const QString name = UniqueDocTypeName(
        NewDocTypeBaseName(applName, friendlyName, ext, t.FieldByName(kApplName).Size()),
        [this](const QString& candidate) { return docTypeExists(candidate); });
    // A row already being edited or inserted is filled in place; otherwise a new one is appended.
    if (t.State() != dsEdit && t.State() != dsInsert)
        t.Append();
    t.FieldByName(kApplName).SetAsString(name);
    t.FieldByName(QStringLiteral("doctype")).SetAsString(QStringLiteral("D"));
    t.FieldByName(QStringLiteral("fileext")).SetAsString(ext.toLower());

    QString shellNewValue;
    QString shellNewData;
    // A default template in the common files folder wins over what GetShellNewTemplate finds for
    // the extension. If neither gives a value, "NullFile" is stored, the Windows ShellNew entry
    // for an empty new file.
    const QString defaultTemplate =
        QDir(TemplateFolderOf(CurrentCommonFilesPath())).filePath(QLatin1String(kDefaultTemplateBaseName) + u'.' + ext);
    if (QFileInfo(defaultTemplate).isFile()) {
        shellNewValue = QLatin1String(kShellNewFileName);
        shellNewData = defaultTemplate;
    } else {
        GetShellNewTemplate(u'.' + ext, shellNewValue, shellNewData);
    }
    if (shellNewValue.isEmpty())
        shellNewValue = QStringLiteral("NullFile");
    t.FieldByName(QStringLiteral("shellnewvalue")).SetAsString(shellNewValue);
    t.FieldByName(QStringLiteral("shellnewdata")).SetAsString(shellNewData);

    // The program's own icon is taken if its file exists, else the icon of the dotted extension.
    // An empty picture falls back to the image list, and if that has none either, the field stays
    // unset.
    QByteArray picture = pngBytes(types.TypeIcon(facts.programExists ? program : u'.' + ext));
    if (picture.isEmpty())
        picture = docImage(FallbackDocTypeImage(ext));
    if (!picture.isEmpty())
        t.FieldByName(QStringLiteral("applimage")).SetAsBytes(picture);
    t.FieldByName(QStringLiteral("docpreview")).SetAsString(QStringLiteral("A"));
    // The commands added below belong to a stored type, so the row has to be posted while it has
    // none; the checks, which read the command "open", wait for the second post.
    postApplWithoutChecks();

    // AddDefaultCmds gets no type name and works on the current type, so the new row must be
    // current before it runs.
    LocateApplication(name);
    AddDefaultCmds(program);
    for (const TExtraExtension& extra : ExtraExtensionsOf(ext))
        AutoRegistFileExt(extra.ext, extra.name, name, false);
    // Posted once more through the checks, which take the icon file from the command "open".
    t.Edit();
    t.Post();
    return true;
}

// Creates one of the built-in types: the row, its default commands, its extensions and, for
// e-mails, a viewer macro. It asks no question itself; AutoRegistDocType does so before the call
// when confirm is set. A type that already has the wanted name is not reused, as the new one gets
// a name that docTypeExists does not find.
bool TApplDatabase::AutoRegistSpecialDocType(TDocType docType, bool showInfoPopup, const QString& applName)
{
    if (actionProtected())
        return false;
    SpecialDocTypeInfo(docType, false);  // refuses a kind that is no built-in one
    const bool outlookExists = LocateApplicationByField(QStringLiteral("applintern"), QStringLiteral("Outlook.Application"));
    const TSpecialDocTypeInfo info = SpecialDocTypeInfo(docType, outlookExists);
    TFDQuery& t = *m_tableAppl;
    // The name is cut to the column's size before a free one is sought, since LocateApplication
    // has to find the stored text again by this same name.
    const QString name = UniqueDocTypeName(
        (applName.isEmpty() ? info.name : applName).left(t.FieldByName(kApplName).Size()),
        [this](const QString& candidate) { return docTypeExists(candidate); });

    if (t.State() != dsEdit && t.State() != dsInsert)
        t.Append();
    t.FieldByName(kApplName).SetAsString(name);
    t.FieldByName(QStringLiteral("doctype")).SetAsString(QString(DocTypeToChar(docType)));
    const QByteArray picture = docImage(info.imageIndex);
    if (!picture.isEmpty())
        t.FieldByName(QStringLiteral("applimage")).SetAsBytes(picture);
    t.FieldByName(QStringLiteral("docpreview")).SetAsString(QStringLiteral("A"));
    postApplWithoutChecks();

    LocateApplication(name);
    AddDefaultCmds(info.programExt.isEmpty() ? QString() : FileTypes().AssociatedProgram(info.programExt));
    for (const TExtraExtension& extra : info.extensions) {
        if (!LocateNoRaise(*m_tableFileExt, QStringLiteral("applname;fileext"), QVariantList{name, extra.ext}))
            addFileExtRow(name, extra.ext, extra.name);
    }
    // The command "open" may be missing after AddDefaultCmds, so it is looked up rather than
    // assumed.
    if (docType == dctEMail && LocateCmd(QLatin1String(kCmdOpen))) {
        TFDQuery& cmd = *m_tableCmd;
        try {
            cmd.Edit();
            cmd.FieldByName(QStringLiteral("zemacro")).SetAsString(EMailViewerMacro());
            cmd.FieldByName(QStringLiteral("macrolang")).SetAsString(QStringLiteral("ZeAPI"));
            cmd.Post();
        } catch (const EZeError&) {
            // The type works with the program's command; the viewer macro is a convenience.
            FinishDataSetEdit(&cmd, dsoCancel);
        }
    }

    const bool current = CurrApplName() == name;
    if (current && showInfoPopup && OnShowHintPopup)
        OnShowHintPopup(this, SafeFormat(LoadResString(rsSpecialDocTypeCreated), {name, info.plural}));
    return current;
}

// Leaves m_tableAppl on the type that handles the document and tells how it was found. Files, and
// documents of unknown kind, are matched by extension, and allowCreate matters to them alone.
// Notes, web addresses and e-mails are matched by kind, and a missing built-in type is made on the
// spot.
TExtType TApplDatabase::LocateApplicationForDocument(TDataSet& docDataSet, bool allowCreate, bool showCreateInfo)
{
    const TDocType kind = DocTypeFromField(docDataSet.FindField(QStringLiteral("doctype")));
    switch (kind) {
    case dctUnknown:
    case dctFile: {
        TField* field = docDataSet.FindField(QStringLiteral("filename"));
        const QString fileName = field ? field->AsString() : QString();
        const QString ext = ExtractFileExtNoDot(fileName);
        TExtType found = FindApplicationForExt(ext);
        // The second search is needed because the registration may have given the extension to an
        // existing type or to a new one, and the search tells which kind of match that is.
        if (found == extNone && allowCreate && AutoRegistDocType(fileName, false, QString()))
            found = FindApplicationForExt(ext);
        return found;
    }
    case dctNote:
    case dctUrl:
    case dctEMail:
        // The || binds tighter than ?:, so a type found by kind skips the creation, and either
        // success gives extDefault.
        return LocateApplicationByType(kind) || AutoRegistSpecialDocType(kind, showCreateInfo, QString()) ? extDefault
                                                                                                           : extNone;
    }
    return extNone;
}

}  // namespace zv
