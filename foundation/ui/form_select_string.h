#pragma once

// The pick-a-string dialog: a filter box above the list, the list, and an optional free-text
// field below it. Installed behind the pick-a-string seam of foundation/ui_seams.h.
//
// Thread rule: main thread only.

#include <QDialog>
#include <QListWidget>
#include <QPoint>
#include <QStringList>

#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

class QAction;
class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zv {

ZV_RESTEXT(rsSelectStringCaption, "Eintrag wählen");
ZV_RESTEXT(rsSelectStringFilter, "Filter");
ZV_RESTEXT(rsSelectStringReset, "Zurücksetzen");
ZV_RESTEXT(rsSelectStringOk, "&OK");
ZV_RESTEXT(rsSelectStringOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsSelectStringCancel, "&Abbrechen");
ZV_RESTEXT(rsSelectStringCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsSelectStringSearch, "Suchen");
ZV_RESTEXT(rsSelectStringCloseHint, "Fenster schließen");

// The list of the dialog: an item dragged within the list moves to the item it is dropped on.
class TSelectStringListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TSelectStringListBox(QWidget* parent = nullptr);

    // Moves the item at row `from` to row `to`; it becomes current and selected.
    void MoveItem(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint FStartingPoint;
};

class TFormSelectString : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectString(QWidget* owner = nullptr);
    ~TFormSelectString() override;

    // Sets the dialog up for the request: choices, caption, preselection, free text, multiple
    // selection, and the search look for Search mode.
    void Prepare(const SelectStringRequest& request);
    // The answer as the seam hands it back, read after the dialog closed.
    SelectStringAnswer Answer() const;

    // Filters the list by the filter box now.
    void FilterNow();

    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QFrame* PanelMain = nullptr;
    QLineEdit* EditSearch = nullptr;
    QAction* BtnResetSearch = nullptr;
    TSelectStringListBox* ListBox = nullptr;
    QLineEdit* EditAlternative = nullptr;
    QTimer* TimerSearch = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listBoxClick();
    void alternativeEdited(const QString& text);
    void selectItemEqualTo(const QString& text);
    bool multiSelect() const;

    QStringList FStrings;
    bool FFirstShow = true;
    SelectStringRequest::Mode m_mode = SelectStringRequest::Mode::Text;
};

// Shows the dialog modally for the request and returns the answer.
SelectStringAnswer RunSelectStringDialog(const SelectStringRequest& request);

// Installs the dialog behind the pick-a-string seam and returns the previous handler.
SelectStringHandler InstallSelectStringDialog();

}  // namespace zv
