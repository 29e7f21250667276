#pragma once

// The "Optionen" page of the main window's backstage view: the program's five option areas as
// command-link buttons, each bound to the main window's action that does the work, each with a
// pair of help links beside it. An area the protection hides from the current user stays
// visible, greyed out, with a note saying so.
//
// Thread rule: main thread only.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include "foundation/res_text.h"

class QCommandLinkButton;
class QLabel;

namespace zv {

class TZeAction;

// The pair of help links of a command or page: its help context and its support address.
ZV_RESTEXT(rsHelpAndSupportLinks,
           "<a href=\"helpcontext:%d\">Lokale Hilfe</a>\r\n<a href=\"%s\">Support-Recherche</a>");
ZV_RESTEXT(rsLocalHelpLink, "<a href=\"helpcontext:%d\">Lokale Hilfe</a>");

// The pair of links as rich text, one a line. Without a support address only the help link is
// shown, so that no link leads nowhere.
QString HelpAndSupportLinksHtml(int helpContext, const QString& supportAddress);

class TOptionsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsFrame(QWidget* parent = nullptr);
    ~TOptionsFrame() override;

    // Binds each button to its action among the main window's actions, or locks it when the
    // action is hidden or missing.
    void ProtectActions();
    void ProtectActions(const QList<TZeAction*>& actions);
    // A link of the help labels: "helpcontext:<n>" opens help topic n (a link without a valid
    // number raises EZeError); any other goes to the desktop.
    static void HelpAndSupportLinkClick(const QString& link);

    // The support address of a link label: the support site's search page, the search key, and
    // the part after "#".
    static QString SupportSearchAddress(const QString& searchPage, const QString& key, bool preferences);

    QLabel* GroupheaderOptions = nullptr;
    QCommandLinkButton* BtnChoiceLists = nullptr;
    QCommandLinkButton* BtnOptAppl = nullptr;
    QCommandLinkButton* BtnAssist = nullptr;
    QCommandLinkButton* BrnPreferences = nullptr;
    QCommandLinkButton* BtnAdminLogin = nullptr;
    QLabel* LinkLabelChoiceLists = nullptr;
    QLabel* LinkLabelOptAppl = nullptr;
    QLabel* LinkLabelAssist = nullptr;
    QLabel* LinkLabelPreferences = nullptr;
    QLabel* LinkLabelAdminLogin = nullptr;

private:
    struct TBinding {
        QCommandLinkButton* button = nullptr;
        QString actionName;
        QString caption;
        QString note;
        QList<QMetaObject::Connection> connections;
    };
    void create();
    void bind(TBinding& binding, TZeAction* action);
    void unbind(TBinding& binding);

    QList<TBinding> m_bindings;
};

}  // namespace zv
