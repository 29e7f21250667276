#pragma once

// The dialog for one item of a pick list: its text, its recognition phrases, its display
// properties and, for document categories, its retention period.

#include <QDialog>
#include <QStringList>

#include "database/pick_item_ex.h"
#include "forms/form_edit_pick_item_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace zv {

class TArchiveDB;

ZV_RESTEXT(rsPickItemReset, "Auf Standard zurücksetzen?");

// The address and site name of the page with suggested retention periods that the period
// page links to.
struct TRetentionLinkSettings {
    QString Address;
    QString SiteName;
};
// The installation's values (admin.ini [Maker] RetentionPeriodsUrl and RetentionPeriodsSite),
// the program's own page for each one it leaves empty.
TRetentionLinkSettings RetentionLinkSettings();

class TFormEditPickItem : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditPickItem(QWidget* parent = nullptr);
    ~TFormEditPickItem() override;

    // Shows the dialog for the text `value` below the parent path `path`. `pickItemEx` may be
    // null (no extended page); `periods` shows the period page with `periodValue`. True when
    // confirmed with OK and anything changed; then value, periodValue (with the period page),
    // recogModified, recogPhrases and the item's fields are updated. False leaves every
    // argument as it was.
    static bool EditChoiceListItem(const QString& fieldName, const QString& formCaption, const QString& path,
                                   QString& value, TPickItemEx* pickItemEx, bool periods, int& periodValue,
                                   bool& recogModified, QStringList& recogPhrases, int fieldSize,
                                   TArchiveDB* archiveDB);
    // The same for an existing item: its Text below TreePathParent of its FullPath, no period
    // page; the item takes the new text through its Text.
    static bool EditChoiceListItem(const QString& fieldName, const QString& formCaption, TPickItemEx& pickItemEx,
                                   bool& recogModified, QStringList& recogPhrases, int fieldSize,
                                   TArchiveDB* archiveDB);

    // The instance used at a time; null when none exists. A caller that edits many items (the
    // pick-list editor) creates it for its own lifetime.
    static TFormEditPickItem* Instance();

    // Opens help on the topic of the current page.
    void ShowPageHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool run(const QString& fieldName, const QString& formCaption, const QString& path, QString& value,
             TPickItemEx* pickItemEx, bool periods, int& periodValue, bool& recogModified,
             QStringList& recogPhrases, int fieldSize, TArchiveDB* archiveDB);
    void updateOkButton();
    void resetProperties();
    TPeriodPage readPeriodPage() const;
    void showPeriodPage(const TPeriodPage& page);

    bool m_firstShow = true;
    bool m_periods = false;
    bool m_extended = false;
    int m_fieldSize = 0;
    QString m_parentPath;
    QString m_fieldName;
    QString m_oldCaption;
    TArchiveDB* m_archiveDB = nullptr;

    QTabWidget* m_tabs;
    QWidget* m_tabGeneral;
    QWidget* m_tabEx;
    QWidget* m_tabPeriod;
    QLineEdit* m_editCaption;
    QPlainTextEdit* m_memoRecognition;
    QPlainTextEdit* m_memoHint;
    QComboBox* m_coboxImage;
    QComboBox* m_coboxFontColor;
    QComboBox* m_coboxBackgrdColor;
    QCheckBox* m_cbBold;
    QCheckBox* m_cbItalic;
    QCheckBox* m_cbStrikeOut;
    QCheckBox* m_cbWarning;
    QRadioButton* m_rbNone;
    QRadioButton* m_rbDays;
    QRadioButton* m_rbYears;
    QRadioButton* m_rbInfinity;
    QSpinBox* m_editDays;
    QSpinBox* m_editYears;
    QPushButton* m_btnOk;
};

}  // namespace zv
